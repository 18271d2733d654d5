/*
 * Gives each merge test a new database, registered under the name velt2, and a connection of the
 * test's own on the same file. SetUp creates the file before it registers and opens it, as the
 * connection expects an existing one. The free functions take any connection, so a second file can
 * be filled in the same way, while the fixture's readers go through db(), which reopens the
 * connection if a test has closed it.
 */
#include "MergeFixture.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/intake/IntakeSchema.h"
#include "datamgr/core/merge/MergeSchema.h"
#include "datamgr/core/tree/SubjectCommands.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"

namespace mergetest {

using velt::db::Variant;

void makeAnalysisDatabase(const std::filesystem::path& file) {
    velt::mgr::CreateAnalysisDatabase(file);
    velt::db::Connection conn(file, velt::db::OpenMode::MustExist);
    velt::mgr::createMergeTables(conn);
    velt::mgr::intake::createIntakeTables(conn);
    // The chart tables come with the database as the chart side makes them:
    // a table the deletion names but the database lacks must fail here, as
    // it would for the user.
}

std::int32_t insertSubject(velt::db::Connection& conn, const std::string& name, std::int32_t parent,
                           std::optional<std::int64_t> cntTotal) {
    // A missing cntTotal is stored as NULL, which stays distinct from a total of 0.
    conn.execute(
        "INSERT INTO ArcSubjectTree(subject_name, parent, status, reg_date, cnt_total) "
        "VALUES (?, ?, 2, '2024-01-01 00:00:00', ?)",
        {name, parent, cntTotal ? Variant(static_cast<long long>(*cntTotal)) : Variant::null()});
    // SQLite keeps this id per connection, so it is read from the one that has just inserted.
    return static_cast<std::int32_t>(conn.lastInsertId());
}

void insertPatent(velt::db::Connection& conn, std::int32_t root, std::int32_t subject, const std::string& applNum,
                  const Fields& fields) {
    // The entries of fields are appended to this list, so they must not name these four columns
    // again, filter_flag included.
    std::string columns = "root_id, subject_id, appl_num, filter_flag";
    std::string marks = "?, ?, ?, 1";
    velt::db::Params params{root, subject, applNum};
    for (const auto& [column, v] : fields) {
        columns += ", " + column;
        marks += ", ?";
        params.push_back(v);
    }
    conn.execute("INSERT INTO ApplMain(" + columns + ") VALUES (" + marks + ")", params);
}

void MergeTest::SetUp() {
    velt::mgr::resetModuleState();
    m_dbPath = m_home.file("velt21.db");
    makeAnalysisDatabase(m_dbPath);
    velt::db::registerDataSource("velt2", m_dbPath);
    m_db.emplace(m_dbPath, velt::db::OpenMode::MustExist);
}

void MergeTest::TearDown() {
    velt::mgr::discardProgress();
    velt::mgr::resetModuleState();
    m_db.reset();
}

void MergeTest::addPatentWithAncestors(std::int32_t subject, const std::string& applNum, const Fields& fields) {
    std::vector<std::int32_t> chain;
    // Climbs from the subject to the one directly below row 1. For 7 under 5 under 1 the chain is
    // 7, 5 and the root is 5, so both subjects get a row with root_id 5. The subject must not be 1
    // itself, or the chain stays empty and has no last element.
    for (std::int32_t s = subject; s != 1;) {
        chain.push_back(s);
        s = static_cast<std::int32_t>(value("SELECT parent FROM ArcSubjectTree WHERE subject_id = ?", {s}).toInt64());
    }
    const std::int32_t root = chain.back();
    for (std::int32_t s : chain) addPatent(root, s, applNum, fields);
}

Variant MergeTest::value(const std::string& sql, const velt::db::Params& params) {
    return db().scalar(sql, params);
}

std::int64_t MergeTest::count(const std::string& sql, const velt::db::Params& params) {
    return value(sql, params).toInt64();
}

std::vector<std::string> MergeTest::numbersOf(std::int32_t subject) {
    velt::db::Recordset rs(db(), "SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {subject});
    std::vector<std::string> out;
    for (; !rs.eof(); rs.moveNext()) out.push_back(rs.field(0).toString());
    return out;
}

}  // namespace mergetest
