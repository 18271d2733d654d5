#pragma once
// The prepared statements a connection keeps for reuse. Internal to
// platform_db: Connection::execute, Connection::scalar and Recordset::open
// take their statements from here, so a text run again and again (a
// many-row insert, a lookup per record) is compiled once.
//
// A kept statement is always reset, with its values unbound, between uses:
// it holds no lock, no read snapshot and no value while it waits. SQLite
// compiles a kept statement again by itself when the schema it was made for
// has changed (a table made, altered or dropped, here or by another
// connection, also a TEMP table that now hides a table of the file), so a
// kept statement behaves as a freshly prepared one would.
//
// The statements of an open connection are found by its handle, so the
// Connection class itself carries nothing for them; Connection::close()
// finalizes them (forgetStatements) before it closes the handle. A statement
// out on a lease then (a forward-only record set still walking) is finalized
// when its lease goes; the handle, closed with sqlite3_close_v2, finishes
// closing after that.
#include "platform/db/SqliteUtil.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velt::db::detail {

class StatementCache {
public:
    // The most statements kept; the one unused longest goes for a new one.
    static constexpr std::size_t kCapacity = 48;

    // A kept statement and whether a lease has it.
    struct Slot {
        StmtPtr stmt;
        bool inUse = false;
        // Forgotten by the cache while out: the lease finalizes it.
        bool orphaned = false;
    };

    // A statement for one use: reset and unbound again (or finalized, when
    // it is not kept) when the lease goes.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        sqlite3_stmt* get() const noexcept { return m_stmt; }

    private:
        friend class StatementCache;
        Lease(sqlite3_stmt* stmt, std::shared_ptr<Slot> slot, StmtPtr owned) noexcept;
        sqlite3_stmt* m_stmt;
        std::shared_ptr<Slot> m_slot;  // the kept statement's; null for one not kept
        StmtPtr m_owned;
    };

    // The statement of exactly one SQL statement (prepareOne's rules): the
    // kept one when the text was prepared before and is not in use, else a
    // new one, kept from then on. Throws DbError like prepareOne.
    Lease acquire(sqlite3* db, std::string_view sql);

    // Finalizes every kept statement (before the connection closes); one out
    // on a lease is finalized when the lease goes.
    void clear() noexcept;

    std::size_t size() const noexcept { return m_entries.size(); }

private:
    struct Entry {
        std::shared_ptr<Slot> slot;
        std::uint64_t lastUse = 0;
    };
    void evictOne();

    // Found by the text as the caller has it, without a copy of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> m_entries;
    std::uint64_t m_clock = 0;
};

// The statements kept for an open connection's handle (made on first use).
// A connection belongs to one thread at a time, and so do its statements;
// finding them is safe from any thread.
StatementCache& statementsOf(sqlite3* db);

// Finalizes the statements kept for the handle; call before closing it.
void forgetStatements(sqlite3* db) noexcept;

}  // namespace velt::db::detail
