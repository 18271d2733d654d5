/*
 * Gives each test a fresh analysis database, with helpers that fill it and drive the evaluation
 * window through its controls. Two connections work on that file: the fixture's own, for preparing
 * and checking rows, and the global one of the value program, which loading a window opens. Rows
 * that the window reads at start have to be there before loadWindow. Messages are recorded by a
 * script and handed over by prompts().
 */
#include "tests/value/ValueFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/ValueRecordEditor.h"
#include "shared/RequestFile.h"
#include "tests/support/AnalysisDatabase.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"

namespace valuetest {

void ValueTest::SetUp() {
    velt::value::initialiseValueProgram();
    // The connection is global, so one left open earlier is closed before this test's file is
    // made.
    velt::value::CloseValueDatabase();
    m_dbPath = m_home.file("velt21.db");
    velt::testsupport::newAnalysisDatabase(m_dbPath);
    m_db.emplace(m_dbPath);
}

std::uint32_t ValueTest::fileTag() const {
    return velt::databaseFileTag(m_dbPath);
}

// With both tables empty, the next loadWindow writes the default grades, unless the test puts in
// rows of its own first.
void ValueTest::emptyGradeTables() {
    db().execute("DELETE FROM ValueItem");
    db().execute("DELETE FROM ValueLargeItem");
}

void ValueTest::TearDown() {
    // The record editor a test opened, and the data manager's connection.
    velt::mgr::editor::destroyValueRecordEditor();
    velt::mgr::resetModuleState();
    velt::value::CloseValueProgress();
    velt::value::CloseValueDatabase();
    m_db.reset();
}

std::int32_t ValueTest::addSubject(const std::string& name, std::int32_t parent) {
    return velt::testsupport::addSubject(db(), name, parent);
}

void ValueTest::addPatent(std::int32_t subjectId, const std::string& applNum, const std::optional<std::string>& title,
                          int filterFlag) {
    db().execute(
        "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, title, public_date, "
        "filter_flag, state) VALUES (?, ?, ?, 'KR', '2001-02-23', ?, '2002-08-30', ?, 0)",
        {subjectId, subjectId, applNum, title ? velt::db::Variant(*title) : velt::db::Variant::null(), filterFlag});
}

std::unique_ptr<velt::value::frmValueEvaluation> ValueTest::loadWindow() {
    auto window = std::make_unique<velt::value::frmValueEvaluation>();
    window->Load();
    return window;
}

// Goes by list position, because text set directly chooses nothing. The subject comes first, as
// choosing it fills the patent list. A failed ASSERT leaves just this function; the calling test
// goes on.
void ValueTest::choose(velt::value::frmValueEvaluation& w, const std::string& subject, const std::string& applNum) {
    for (int i = 0; i < w.cboSubject->ListCount(); ++i)
        if (w.cboSubject->List(i) == subject) w.cboSubject->setListIndex(i);
    ASSERT_EQ(w.cboSubject->Text(), subject);
    for (int i = 0; i < w.cboApplNum->ListCount(); ++i)
        if (w.cboApplNum->List(i) == applNum) w.cboApplNum->setListIndex(i);
    ASSERT_EQ(w.cboApplNum->Text(), applNum);
}

// Boxes count from 1 and the arrays from 0. Score s is taken to sit at list position s - 1, so a 3
// selects position 2; this fits the five default grades, not a list with other scores.
void ValueTest::grade(velt::value::frmValueEvaluation& w, const std::array<int, 18>& scores,
                      const std::array<int, 18>& weights) {
    for (int n = 1; n <= 18; ++n) {
        w.cbo[n][0]->setListIndex(scores[n - 1] - 1);
        w.txtW[n]->setText(std::to_string(weights[n - 1]));
    }
}

// The counts come in the order small, large, history. A table name cannot be bound as a parameter,
// so it is joined into the text.
std::array<std::int64_t, 3> ValueTest::savedRows(std::int32_t subjectId, const std::string& applNum) {
    std::array<std::int64_t, 3> out{};
    int i = 0;
    for (const char* table : {"ValueResultSmall", "ValueResultLarge", "ValueHistory"})
        out[i++] = db().scalar(std::string("SELECT count(*) FROM ") + table + " WHERE subject_id = ? AND appl_num = ?",
                               {subjectId, applNum})
                       .toInt64();
    return out;
}

// Reading also clears the record: a second call returns just what was prompted since the first.
std::vector<std::string> ValueTest::prompts() {
    std::vector<std::string> out;
    for (const auto& m : m_script.messages()) out.push_back(m.prompt);
    m_script.clearRecords();
    return out;
}

}  // namespace valuetest
