#include "datamgr/core/db/ScratchTables.h"

#include "datamgr/core/db/Schema.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Savepoint.h"
#include "platform/text/AsciiCase.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace velt::mgr {

namespace {

constexpr const char* kScratchTables[] = {"TempTb", "TempTb1", "TempTb2", "TempTb3"};

struct ScratchIndex {
    const char* name;
    const char* table;
    const char* column;
};
constexpr ScratchIndex kScratchIndexes[] = {
    {"ix_TempTb_col_str", "TempTb", "col_str"},
    {"ix_TempTb2_col_str", "TempTb2", "col_str"},
    {"ix_TempTb_col_str1", "TempTb", "col_str1"},
};

bool among(const ScratchIndex& index, ScratchIndexes which) {
    switch (which) {
        case ScratchIndexes::Every:
            return true;
        case ScratchIndexes::PatentsOnly:
            return std::string_view(index.column) == "col_str1";
        case ScratchIndexes::None:
            return false;
    }
    return true;
}

std::string createIndex(const ScratchIndex& index) {
    return std::string("CREATE INDEX IF NOT EXISTS temp.") + index.name + " ON " + index.table + " (" +
           index.column + ")";
}

const schema::Table& scratchTable(const char* name) {
    for (const schema::Table& table : schema::tables()) {
        if (table.name == name) return table;
    }
    throw velt::db::DbError(std::string("no definition of the scratch table ") + name);
}

}  // namespace

void usePrivateScratchTables(velt::db::Connection& conn) {
    if (hasPrivateScratchTables(conn)) return;
    // Creating them again after they were dropped is the same as emptying
    // them: readers that keep what they read know it by the counted writes.
    for (const char* name : kScratchTables) {
        const schema::Table& table = scratchTable(name);
        std::string sql = "CREATE TEMP TABLE IF NOT EXISTS " + table.name + " (";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += table.columns[i].name + " " + schema::columnDeclaration(table.columns[i]);
        }
        sql += ")";
        conn.execute(sql);
    }
    for (const ScratchIndex& index : kScratchIndexes) conn.execute(createIndex(index));
}

void useScratchIndexes(velt::db::Connection& conn, const std::string& table, ScratchIndexes which) {
    for (const ScratchIndex& index : kScratchIndexes)
        if (table == index.table && among(index, which)) conn.execute(createIndex(index));
}

void refillScratchTable(velt::db::Connection& conn, const std::string& table, const std::function<void()>& fill,
                        ScratchIndexes made) {
    const char* found = nullptr;
    for (const char* name : kScratchTables)
        if (table == name) found = name;
    if (!found) throw velt::db::DbError("not a scratch table: " + table);
    velt::db::Savepoint unit(conn, "refill_scratch");
    conn.execute(std::string("DELETE FROM temp.") + found);
    for (const ScratchIndex& index : kScratchIndexes)
        if (table == index.table) conn.execute(std::string("DROP INDEX IF EXISTS temp.") + index.name);
    fill();
    for (const ScratchIndex& index : kScratchIndexes)
        if (table == index.table && among(index, made)) conn.execute(createIndex(index));
    unit.release();
}

namespace {

// What the PrivateTableCopies objects of each connection hold, and the
// copies they could not free from their names, by connection and name
// (ASCII lower case). Connections belong to one thread at a time, but
// several threads have connections of their own.
struct CopyName {
    std::uint64_t connection;
    std::string name;
};

struct CopyNames {
    std::mutex mutex;
    std::vector<CopyName> held;
    std::vector<CopyName> left;
};

CopyNames& copyNames() {
    static CopyNames names;
    return names;
}

bool among(const std::vector<CopyName>& names, const velt::db::Connection& conn, const std::string& lowered) {
    for (const CopyName& n : names)
        if (n.connection == conn.id() && n.name == lowered) return true;
    return false;
}

void forget(std::vector<CopyName>& names, const velt::db::Connection& conn, const std::string& lowered) noexcept {
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (it->connection == conn.id() && it->name == lowered) {
            names.erase(it);
            return;
        }
    }
}

void holdCopy(const velt::db::Connection& conn, const std::string& table) {
    CopyNames& names = copyNames();
    const std::lock_guard<std::mutex> lock(names.mutex);
    names.held.push_back({conn.id(), velt::text::asciiLower(table)});
}

// The object lets its copy go: freed from its name or, when `left`, not.
void letCopyGo(const velt::db::Connection& conn, const std::string& table, bool left) noexcept {
    CopyNames& names = copyNames();
    const std::lock_guard<std::mutex> lock(names.mutex);
    const std::string lowered = velt::text::asciiLower(table);
    forget(names.held, conn, lowered);
    if (left && !among(names.left, conn, lowered)) {
        try {
            names.left.push_back({conn.id(), lowered});
        } catch (...) {
            // Without memory for the note the copy is still never taken for
            // one of a living object: a chart's table is cleared by name
            // (clearLeftPrivateCopy), whoever left it.
        }
    }
}

bool wasLeft(const velt::db::Connection& conn, const std::string& table) {
    CopyNames& names = copyNames();
    const std::lock_guard<std::mutex> lock(names.mutex);
    return among(names.left, conn, velt::text::asciiLower(table));
}

void forgetLeft(const velt::db::Connection& conn, const std::string& table) {
    CopyNames& names = copyNames();
    const std::lock_guard<std::mutex> lock(names.mutex);
    forget(names.left, conn, velt::text::asciiLower(table));
}

// Copies set aside take names of this beginning, which no table of the
// file has.
constexpr const char* kAsidePrefix = "PrivateCopyAside_";

void setAside(velt::db::Connection& conn, const std::string& table) {
    static std::atomic<unsigned long> counter{0};
    std::string aside;
    do {
        aside = kAsidePrefix + std::to_string(++counter);
    } while (hasTemporaryTable(conn, aside));
    conn.execute("ALTER TABLE temp." + table + " RENAME TO " + aside);
}

// Frees the name `table` of the connection's TEMP table: dropped, or, while
// a statement of the connection reads and SQLite refuses the drop, set
// aside. Throws DbError when the name still means the TEMP table.
void freeName(velt::db::Connection& conn, const std::string& table) {
    if (!hasTemporaryTable(conn, table)) return;
    if (conn.statementsRunning())
        setAside(conn, table);
    else
        conn.execute("DROP TABLE temp." + table);
    if (hasTemporaryTable(conn, table))
        throw velt::db::DbError("the private copy of " + table + " is still on the connection");
}

// Drops the copies set aside, once nothing of the connection is reading.
// Their names mean no table of the file and they take only TEMP pages, so
// one that cannot be dropped now harms nothing; a later call drops it.
void dropSetAside(velt::db::Connection& conn) noexcept {
    try {
        if (conn.statementsRunning()) return;
        std::vector<std::string> aside;
        {
            velt::db::Recordset rs(conn, "SELECT name FROM sqlite_temp_master WHERE type = 'table' AND name GLOB ?",
                                   {std::string(kAsidePrefix) + "*"});
            for (; !rs.eof(); rs.moveNext()) aside.push_back(rs.field(0).toString());
        }
        for (const std::string& name : aside) conn.execute("DROP TABLE IF EXISTS temp." + name);
    } catch (const std::exception&) {
    }
}

}  // namespace

bool hasTemporaryTable(velt::db::Connection& conn, const std::string& name) {
    return conn.scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                       {name})
               .toInt64() > 0;
}

bool holdsPrivateCopy(const velt::db::Connection& conn, const std::string& table) {
    CopyNames& names = copyNames();
    const std::lock_guard<std::mutex> lock(names.mutex);
    return among(names.held, conn, velt::text::asciiLower(table));
}

void freePrivateTableName(velt::db::Connection& conn, const std::string& table) {
    freeName(conn, table);
}

void clearLeftPrivateCopy(velt::db::Connection& conn, const std::string& table) {
    if (holdsPrivateCopy(conn, table)) return;
    freeName(conn, table);
    forgetLeft(conn, table);
}

PrivateTableCopies::PrivateTableCopies(velt::db::Connection& conn, const std::vector<std::string>& tables)
    : m_conn(conn) {
    dropSetAside(conn);
    try {
        for (const std::string& name : tables) {
            if (holdsPrivateCopy(conn, name)) continue;
            if (wasLeft(conn, name)) {
                freeName(conn, name);
                forgetLeft(conn, name);
            }
            // Another private table of the name (a dialog's private working
            // copy) is the one its statements mean.
            if (hasTemporaryTable(conn, name)) continue;
            const std::string sql =
                conn.scalar("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                            {name})
                    .toString();
            constexpr std::string_view kCreate = "CREATE TABLE";
            if (sql.size() < kCreate.size() || sql.compare(0, kCreate.size(), kCreate) != 0)
                throw velt::db::DbError("no such table: " + name);
            conn.execute("CREATE TEMP TABLE" + sql.substr(kCreate.size()));
            m_made.push_back(name);
            holdCopy(conn, name);
        }
    } catch (...) {
        releaseQuietly();
        throw;
    }
}

PrivateTableCopies::~PrivateTableCopies() {
    releaseQuietly();
}

void PrivateTableCopies::release() {
    for (const std::string& name : m_made) {
        if (!hasTemporaryTable(m_conn, name)) continue;
        setAside(m_conn, name);
    }
}

void PrivateTableCopies::releaseQuietly() noexcept {
    for (const std::string& name : m_made) {
        bool left = false;
        try {
            freeName(m_conn, name);
        } catch (...) {
            // Remembered: whoever copies the table next, or writes a chart
            // into it, gets rid of the copy first or refuses, so it never
            // takes rows meant for the file's table.
            left = true;
        }
        letCopyGo(m_conn, name, left);
    }
    m_made.clear();
    dropSetAside(m_conn);
}

bool hasPrivateScratchTables(velt::db::Connection& conn) {
    const std::int64_t found = conn.scalar(
                                       "SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name IN "
                                       "('TempTb', 'TempTb1', 'TempTb2', 'TempTb3')")
                                   .toInt64();
    return found == 4;
}

}  // namespace velt::mgr
