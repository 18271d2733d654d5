#include "datamgr/core/db/ScratchTables.h"

#include "datamgr/core/db/Schema.h"
#include "platform/db/DbError.h"
#include "platform/db/Savepoint.h"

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

PrivateTableCopies::PrivateTableCopies(velt::db::Connection& conn, const std::vector<std::string>& tables)
    : m_conn(conn) {
    try {
        for (const std::string& name : tables) {
            const std::int64_t present =
                conn.scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                            {name})
                    .toInt64();
            if (present > 0) continue;
            const std::string sql =
                conn.scalar("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                            {name})
                    .toString();
            constexpr std::string_view kCreate = "CREATE TABLE";
            if (sql.size() < kCreate.size() || sql.compare(0, kCreate.size(), kCreate) != 0)
                throw velt::db::DbError("no such table: " + name);
            conn.execute("CREATE TEMP TABLE" + sql.substr(kCreate.size()));
            m_made.push_back(name);
        }
    } catch (...) {
        dropMade();
        throw;
    }
}

PrivateTableCopies::~PrivateTableCopies() {
    dropMade();
}

void PrivateTableCopies::dropMade() noexcept {
    for (const std::string& name : m_made) {
        try {
            m_conn.execute("DROP TABLE IF EXISTS temp." + name);
        } catch (...) {
        }
    }
    m_made.clear();
}

bool hasPrivateScratchTables(velt::db::Connection& conn) {
    const std::int64_t found = conn.scalar(
                                       "SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name IN "
                                       "('TempTb', 'TempTb1', 'TempTb2', 'TempTb3')")
                                   .toInt64();
    return found == 4;
}

}  // namespace velt::mgr
