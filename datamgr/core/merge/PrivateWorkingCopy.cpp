#include "datamgr/core/merge/PrivateWorkingCopy.h"

#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/VbError.h"
#include "datamgr/core/intake/IntakeSchema.h"
#include "datamgr/core/merge/MergeSchema.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velt::mgr {

namespace {

// The tables of each part of a copy, in creation order.
std::vector<std::string> tableNames(unsigned tables) {
    std::vector<std::string> names;
    if (tables & PrivateWorkingCopy::kRecords) {
        names.emplace_back("ApplMainTemp");
        names.emplace_back("ApplMainTemp1");
    }
    if (tables & PrivateWorkingCopy::kEditList) names.emplace_back("TempEdit");
    return names;
}

// The definition of a table of the file, wherever its part of the system
// keeps it.
const schema::Table& definitionOf(const std::string& name) {
    for (const schema::Table& table : schema::tables())
        if (table.name == name) return table;
    for (const schema::Table& table : mergeTables())
        if (table.name == name) return table;
    throw VbError(5, "No table definition for the working copy: " + name);
}

// An index of a private table; `where` makes it hold only the rows that
// some step looks for.
struct PrivateIndex {
    schema::Index index;
    std::string where;
};

std::vector<PrivateIndex> indexesOf(const std::string& table) {
    std::vector<PrivateIndex> out;
    for (const auto* list : {&schema::indexes(), &intake::intakeIndexes(), &mergeIndexes()})
        for (const schema::Index& index : *list)
            if (index.table == table) out.push_back({index, {}});
    // SaveGridEdits and SaveRecordEdits select the marked rows by state;
    // the private copy, whose every row is a subject's record, finds them
    // without reading the long texts of the others.
    if (table == "ApplMainTemp") out.push_back({{"ix_ApplMainTemp_state", table, {"state"}}, {}});
    // The record editor finds the shown record by its position in the whole
    // list or in the filtered one, at every step of its scroll bar. A
    // record outside the filter has no filtered place, and the list starts
    // with every state at 0: those rows stay out of the indexes, which the
    // opening would otherwise fill with 100,000 entries each for a subject
    // of that size. Every step asks for a place (a comparison, which SQLite
    // knows never holds for NULL), and Save All asks for the states not at
    // 0 in so many words, so both find the index.
    if (table == "TempEdit") {
        out.push_back({{"ix_TempEdit_total", table, {"seq_total"}}, {}});
        out.push_back({{"ix_TempEdit_filter", table, {"seq_filter"}}, "seq_filter IS NOT NULL"});
        out.push_back({{"ix_TempEdit_state", table, {"state"}}, "state IS NOT 0"});
    }
    return out;
}

// Every statement that makes one private table, in order.
std::vector<std::string> createStatements(const std::string& name) {
    const schema::Table& table = definitionOf(name);
    std::vector<std::string> out;
    std::string sql = "CREATE TEMP TABLE " + table.name + " (";
    bool numbered = false;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += table.columns[i].name + " " + schema::columnDeclaration(table.columns[i]);
        if (table.columns[i].kind == schema::Kind::Sequence) numbered = true;
    }
    out.push_back(sql + ")");
    for (const PrivateIndex& made : indexesOf(table.name)) {
        std::string columns;
        for (const std::string& column : made.index.columns) columns += (columns.empty() ? "" : ", ") + column;
        out.push_back("CREATE INDEX temp." + made.index.name + " ON " + table.name + " (" + columns + ")" +
                      (made.where.empty() ? "" : " WHERE " + made.where));
    }
    // The same numbering as the file's table: a row that arrives without
    // seq gets the next number of the private table.
    if (numbered)
        out.push_back("CREATE TEMP TRIGGER tr_" + table.name + "_seq AFTER INSERT ON temp." + table.name +
                      " WHEN NEW.seq IS NULL BEGIN UPDATE " + table.name + " SET seq = (SELECT ifnull(max(seq), 0) + 1 FROM " +
                      table.name + ") WHERE rowid = NEW.rowid; END");
    return out;
}

// Private tables held by live copies, per connection. Connections belong to
// one thread each, but copies of several threads meet here.
std::mutex g_ownedMutex;
std::set<std::pair<const velt::db::Connection*, std::string>> g_owned;

void dropTable(velt::db::Connection& conn, const std::string& name) {
    // Dropping the table takes its indexes and triggers with it.
    conn.execute("DROP TABLE IF EXISTS temp." + name);
}

}  // namespace

bool hasPrivateTable(velt::db::Connection& conn, const char* table) {
    return conn.scalar("SELECT count(*) FROM temp.sqlite_master WHERE type = 'table' AND name = ?", {table})
               .toInt32() > 0;
}

PrivateWorkingCopy::PrivateWorkingCopy(velt::db::Connection& conn, unsigned tables) : m_conn(conn), m_tables(tables) {
    const std::vector<std::string> names = tableNames(tables);
    {
        std::lock_guard<std::mutex> lock(g_ownedMutex);
        for (const std::string& name : names)
            if (g_owned.count({&conn, name}))
                throw VbError(5, "The working copy " + name + " is in use by another window of this program.");
        for (const std::string& name : names) g_owned.insert({&conn, name});
    }
    m_open = true;
    try {
        for (const std::string& name : names) {
            dropTable(conn, name);  // left by a copy that could not drop it
            for (const std::string& sql : createStatements(name)) conn.execute(sql);
        }
    } catch (...) {
        close();
        throw;
    }
}

PrivateWorkingCopy::PrivateWorkingCopy(MgrConnection& conn, unsigned tables) : PrivateWorkingCopy(conn.conn(), tables) {
    m_holder = &conn;
    m_holder->holdForWorkingCopy();
}

PrivateWorkingCopy::~PrivateWorkingCopy() {
    close();
}

void PrivateWorkingCopy::close() noexcept {
    if (!m_open) return;
    m_open = false;
    for (const std::string& name : tableNames(m_tables)) {
        try {
            dropTable(m_conn, name);
        } catch (...) {
            // The next copy on this connection drops it before it creates
            // its own.
        }
    }
    if (m_holder) m_holder->releaseWorkingCopy();
    m_holder = nullptr;
    std::lock_guard<std::mutex> lock(g_ownedMutex);
    for (const std::string& name : tableNames(m_tables)) g_owned.erase({&m_conn, name});
}

std::unique_ptr<PrivateWorkingCopy> OpenPrivateWorkingCopy(unsigned tables) {
    EnsureDatabase();
    return std::make_unique<PrivateWorkingCopy>(sharedConn(), tables);
}

}  // namespace velt::mgr
