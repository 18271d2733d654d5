/*
 * Builds a fresh analysis database for each test and reads back what the tested procedures wrote.
 * SetUp creates the file and opens a connection, which the arranging and reading helpers reach
 * through db(), so they still work after a test has closed it. Reads pass through readRows into
 * plain rows, which describe turns into text for failure messages and whole-database dumps.
 */
#include "tests/support/DataManagerTest.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "platform/db/Recordset.h"
#include "tests/support/AnalysisDatabase.h"

#include <sstream>

namespace velt::testsupport {

using velt::db::Variant;

void insertPatent(velt::db::Connection& conn, std::int32_t subjectId, std::int32_t rootId, const std::string& applNum,
                  const Fields& fields) {
    std::string columns = "root_id, subject_id, appl_num";
    std::string marks = "?, ?, ?";
    velt::db::Params params{rootId, subjectId, applNum};
    bool flagGiven = false;
    // Column names go into the statement as they stand; only the values are bound. One field "c"
    // gives "root_id, subject_id, appl_num, c, filter_flag" with marks "?, ?, ?, ?, 1".
    for (const auto& [column, v] : fields) {
        columns += ", " + column;
        marks += ", ?";
        params.push_back(v);
        // A filter_flag given as null also counts as given, so the default never names the column
        // twice.
        flagGiven = flagGiven || column == "filter_flag";
    }
    if (!flagGiven) {
        columns += ", filter_flag";
        marks += ", 1";
    }
    conn.execute("INSERT INTO ApplMain (" + columns + ") VALUES (" + marks + ")", params);
}

std::string describe(const Rows& rows) {
    std::ostringstream out;
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out << (i ? " | " : "") << row[i];
        out << "\n";
    }
    return out.str();
}

void DataManagerTest::SetUp() {
    velt::mgr::resetModuleState();
    m_dbPath = m_home.file("velt21.db");
    newAnalysisDatabase(m_dbPath);
    // MustExist opens no new file, so the database has to be made first.
    m_db.emplace(m_dbPath, velt::db::OpenMode::MustExist);
}

void DataManagerTest::TearDown() {
    velt::mgr::discardProgress();
    velt::mgr::resetModuleState();
    // Closes the connection while m_home still exists, as members are destroyed only after
    // TearDown.
    m_db.reset();
}

velt::db::Connection& DataManagerTest::db() {
    if (!m_db) m_db.emplace(m_dbPath, velt::db::OpenMode::MustExist);
    return *m_db;
}

std::int32_t DataManagerTest::addSubject(const std::string& name, std::int32_t parent) {
    // Qualified because the member of the same name hides the free function.
    return velt::testsupport::addSubject(db(), name, parent);
}

std::int32_t DataManagerTest::addJob(std::int32_t subjectId, const std::string& jobType) {
    return velt::testsupport::addJob(db(), subjectId, jobType);
}

void DataManagerTest::addPatent(std::int32_t subjectId, std::int32_t rootId, const std::string& applNum,
                                const Fields& fields) {
    insertPatent(db(), subjectId, rootId, applNum, fields);
}

Rows readRows(velt::db::Connection& conn, const std::string& sql, const velt::db::Params& params) {
    velt::db::Recordset rs(conn, sql, params);
    Rows out;
    // A result without rows is at its end from the start and gives an empty Rows.
    for (; !rs.eof(); rs.moveNext()) {
        Row row;
        for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
        out.push_back(std::move(row));
    }
    return out;
}

Rows DataManagerTest::rows(const std::string& sql, const velt::db::Params& params) {
    return readRows(db(), sql, params);
}

Variant DataManagerTest::value(const std::string& sql, const velt::db::Params& params) {
    return db().scalar(sql, params);
}

std::int64_t DataManagerTest::count(const std::string& sql, const velt::db::Params& params) {
    return value(sql, params).toInt64();
}

std::string DataManagerTest::dumpDatabase() {
    std::ostringstream out;
    for (const Row& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::string name = table[0].toString();
        // The fixed order of tables and rows lets two dumps be compared as strings; ordering by
        // rowid needs tables that have one.
        out << "== " << name << "\n" << describe(rows("SELECT * FROM " + name + " ORDER BY rowid"));
    }
    return out.str();
}

std::vector<std::string> DataManagerTest::messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : m_script.messages()) out.push_back(m.prompt);
    return out;
}

}  // namespace velt::testsupport
