/*
 * Builds a new database file for each test, fills it with a fixed subject tree and takes it down
 * again. The row helpers work on m_db, the test's own connection, while deliver and analyse hand
 * the intake only a job id and a message, never that connection. SetUp must have run before the
 * helpers are used, and what the intake wrote is read back through rows, value or dumpDatabase.
 */
#include "tests/datamgr/intake/IntakeFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/AnalyseRawData.h"
#include "datamgr/core/intake/IntakeSchema.h"
#include "platform/db/Recordset.h"
#include "tests/support/AnalysisDatabase.h"

#include <sstream>

namespace velt::mgr::intake::test {

using velt::db::Variant;

void IntakeTest::SetUp() {
    m_home = std::make_unique<velt::testsupport::TestHome>();
    m_file = m_home->file("velt21.db");
    velt::testsupport::newAnalysisDatabase(m_file);
    m_db = std::make_unique<velt::db::Connection>(m_file);
    createIntakeTables(*m_db);
    resetModuleState();

    m_tree.top = addSubject("Top", 1);
    m_tree.child = addSubject("Child", m_tree.top);
    // The apostrophe makes a statement fail if it pastes the name unescaped between quotes.
    m_tree.grandchild = addSubject("Grand'child", m_tree.child);
    m_tree.sibling = addSubject("Sibling", m_tree.top);
    m_tree.other = addSubject("Other", 1);
}

void IntakeTest::TearDown() {
    resetModuleState();
    // The connection closes while the folder that holds its file still stands.
    m_db.reset();
    m_home.reset();
}

std::int32_t IntakeTest::addSubject(const std::string& name, std::int32_t parent) {
    return velt::testsupport::addSubject(*m_db, name, parent);
}

std::int32_t IntakeTest::addJob(std::int32_t subjectId) {
    return velt::testsupport::addJob(*m_db, subjectId);
}

void IntakeTest::addPatent(std::int32_t subjectId, std::int32_t rootId, const std::string& applNum, Fields fields) {
    // The arguments overwrite entries of the same name; fields is the method's own copy, so the
    // caller's map stays as it was.
    fields["root_id"] = rootId;
    fields["subject_id"] = subjectId;
    fields["appl_num"] = applNum;
    // A caller that passes filter_flag, even as 0 or NULL, keeps its own value.
    if (!fields.count("filter_flag")) fields["filter_flag"] = 1;
    std::string columns, marks;
    velt::db::Params params;
    for (const auto& [column, v] : fields) {
        // One pass builds names, marks and values, so they line up. With only a title passed, the
        // map's order gives appl_num,filter_flag,root_id,subject_id,title and five marks.
        columns += (columns.empty() ? "" : ",") + column;
        marks += marks.empty() ? "?" : ",?";
        params.push_back(v);
    }
    m_db->execute("INSERT INTO ApplMain(" + columns + ") VALUES(" + marks + ")", params);
}

std::int16_t IntakeTest::deliver(std::int32_t jobId, SearchHit h, std::string* appMsg) {
    std::string msg;
    const std::int16_t status = InsertSearchResult(msg, jobId, h);
    if (appMsg) *appMsg = msg;
    return status;
}

std::int16_t IntakeTest::deliver(std::int32_t jobId, const std::string& applNum, const std::string& title) {
    SearchHit hit;
    hit.applNum = applNum;
    hit.title = title;
    return deliver(jobId, hit);
}

std::int16_t IntakeTest::analyse(std::int32_t jobId, std::string* appMsg) {
    // The text is not empty, so a test can tell a message left as it was from one cleared or
    // replaced.
    std::string msg = "caller's text";
    const std::int16_t status = AnalyseRawData(msg, jobId);
    if (appMsg) *appMsg = msg;
    return status;
}

void IntakeTest::setMergeType(const std::string& policy) {
    m_db->execute("UPDATE Options SET opt_value = ? WHERE name = 'merge_type'", {policy});
}

std::vector<Row> IntakeTest::rows(const std::string& sql, const velt::db::Params& params) {
    velt::db::Recordset rs(*m_db, sql, params);
    std::vector<Row> out;
    for (; !rs.eof(); rs.moveNext()) {
        Row row;
        for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
        out.push_back(std::move(row));
    }
    return out;
}

Variant IntakeTest::value(const std::string& sql, const velt::db::Params& params) {
    return m_db->scalar(sql, params);
}

std::string IntakeTest::dumpDatabase() {
    std::ostringstream out;
    // Tables go by name and rows by rowid, so dumps of equal contents are equal strings.
    for (const Row& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::string name = table[0].toString();
        out << "== " << name << "\n" << describe(rows("SELECT * FROM " + name + " ORDER BY rowid"));
    }
    return out.str();
}

std::string describe(const std::vector<Row>& rows) {
    std::ostringstream out;
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out << (i ? " | " : "") << row[i];
        out << "\n";
    }
    return out.str();
}

}  // namespace velt::mgr::intake::test
