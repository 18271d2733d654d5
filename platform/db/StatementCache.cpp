/*
 * Keeps compiled statements by their SQL text and lends them out one user at a time. acquire()
 * hands out a Lease, whose destructor makes the statement ready for the next use. Cache and lease
 * share the Slot, so a lease can outlive the cache entry it came from. A second map, guarded by a
 * mutex, finds the cache of each connection handle.
 */
#include "platform/db/StatementCache.h"

#include <memory>
#include <mutex>
#include <utility>

namespace velt::db::detail {

StatementCache::Lease::Lease(sqlite3_stmt* stmt, std::shared_ptr<Slot> slot, StmtPtr owned) noexcept
    : m_stmt(stmt), m_slot(std::move(slot)), m_owned(std::move(owned)) {}

// Moving empties the source's slot and owned statement, so its destructor does nothing and the
// statement is given back once.
StatementCache::Lease::Lease(Lease&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_slot(std::move(other.m_slot)),
      m_owned(std::move(other.m_owned)) {}

StatementCache::Lease::~Lease() {
    if (!m_slot) return;  // not kept (or moved from): m_owned finalizes it
    if (m_slot->orphaned) {
        m_slot->stmt.reset();
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_slot->inUse = false;
}

StatementCache::Lease StatementCache::acquire(sqlite3* db, std::string_view sql) {
    const auto found = m_entries.find(sql);
    if (found != m_entries.end() && !found->second.slot->inUse) {
        Entry& entry = found->second;
        entry.lastUse = ++m_clock;
        entry.slot->inUse = true;
        return Lease(entry.slot->stmt.get(), entry.slot, nullptr);
    }
    // Prepared before the map is touched, so a text that fails to compile evicts nothing and
    // leaves no entry.
    StmtPtr stmt = prepareOne(db, sql);
    // The same text already out (a statement run while another of the same
    // text is still stepping) gets a statement of its own, not kept.
    if (found != m_entries.end()) {
        // Read before the call, because the order in which arguments are evaluated is not fixed
        // and the move would empty stmt.
        sqlite3_stmt* raw = stmt.get();
        return Lease(raw, nullptr, std::move(stmt));
    }
    if (m_entries.size() >= kCapacity) evictOne();
    // Still full means all 48 kept statements are out on leases, so this one lives only as long as
    // its lease.
    if (m_entries.size() >= kCapacity) {
        sqlite3_stmt* raw = stmt.get();
        return Lease(raw, nullptr, std::move(stmt));
    }
    Entry& entry = m_entries[std::string(sql)];
    entry.slot = std::make_shared<Slot>();
    entry.slot->stmt = std::move(stmt);
    entry.slot->inUse = true;
    entry.lastUse = ++m_clock;
    return Lease(entry.slot->stmt.get(), entry.slot, nullptr);
}

void StatementCache::evictOne() {
    auto oldest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it->second.slot->inUse && (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    // An idle slot is held by the map alone, so erasing the entry finalizes its statement.
    if (oldest != m_entries.end()) m_entries.erase(oldest);
}

void StatementCache::clear() noexcept {
    // The marks must be set before the map lets go of the slots, as a lease learns only from its
    // slot that it has to finalize.
    for (auto& [text, entry] : m_entries)
        if (entry.slot->inUse) entry.slot->orphaned = true;
    m_entries.clear();
}

namespace {

std::mutex g_cachesMutex;
std::unordered_map<sqlite3*, std::unique_ptr<StatementCache>> g_caches;

}  // namespace

StatementCache& statementsOf(sqlite3* db) {
    const std::lock_guard lock(g_cachesMutex);
    // The map holds pointers, so the returned reference stays good when other handles are added
    // and the map rehashes.
    std::unique_ptr<StatementCache>& cache = g_caches[db];
    if (!cache) cache = std::make_unique<StatementCache>();
    return *cache;
}

void forgetStatements(sqlite3* db) noexcept {
    std::unique_ptr<StatementCache> gone;
    {
        const std::lock_guard lock(g_cachesMutex);
        const auto found = g_caches.find(db);
        if (found == g_caches.end()) return;
        gone = std::move(found->second);
        g_caches.erase(found);
    }
    // The statements are finalized outside the lock; one out on a lease
    // when its lease goes.
    gone->clear();
}

}  // namespace velt::db::detail
