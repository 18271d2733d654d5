/*
 * Builds the records and drives the form for the navigator tests. Each test starts with a fresh
 * subject tree, then open() loads a form on one subject, and the grid helpers work on that form,
 * so open() must come before them. Edits are read back through workingCopy(), which uses the
 * dialog's connection rather than db().
 */
#include "tests/datamgr/navigator/NavigatorFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"

#include <QTest>
#include <QWindow>

namespace velt::mgr::navigator::test {

void NavigatorTest::SetUp() {
    DataManagerTest::SetUp();
    r = addSubject("R 주제");
    s = addSubject("S's 주제", r);
    c = addSubject("C", s);
    s2 = addSubject("S2", r);
    t = addSubject("T", 1);
    // KR-1 fills the columns that display tests check; its abstract mixes doubled, bare and CRLF
    // breaks so that normalising them shows.
    addPatentWithAncestors(s, "KR-1",
                           {{"title", "반도체 메모리"},
                            {"appl_date", "2001-02-03"},
                            {"patent_class", "21"},
                            {"reg_num", "KR100001"},
                            {"reg_country", "KR"},
                            {"abstract", "첫 줄\r\n\r\n둘째 줄\n셋째"},
                            {"code_importance", "A"}});
    addPatentWithAncestors(s, "KR-2", {{"title", "전극"}, {"patent_class", "11"}, {"assignees", "삼성전자|LG"}});
    addPatentWithAncestors(s, "KR-3", {{"title", "hidden by the filter"}, {"patent_class", "99"}, {"filter_flag", 0}});
    addPatentWithAncestors(s, "KR-4", {{"title", "it's"}});
    // Added singly, since R already holds KR-1 from the call for S; climbing again would add it to
    // R twice.
    addPatent(s2, r, "KR-1", {{"title", "반도체 메모리"}});
    addPatent(c, r, "KR-2", {{"title", "전극"}});
    addPatent(t, t, "KR-1", {{"title", "other tree"}});
    db().execute("INSERT INTO CodeImportance (root_id, code, code_name) VALUES (?, 'A', '상'), (?, 'B', '중')", {r, r});
    db().execute("INSERT INTO CodeTech (root_id, code) VALUES (?, 'H01')", {r});
}

void NavigatorTest::TearDown() {
    // Unload runs while the base fixture is still up, and the form is destroyed before the base
    // teardown.
    if (m_form && m_form->Loaded()) m_form->Unload();
    m_form.reset();
    DataManagerTest::TearDown();
}

// Climbs from the subject until the parent is null or at most 1, so the last holder is the top
// subject and serves as root for every copy. For S the holders are S and R, with R as root.
void NavigatorTest::addPatentWithAncestors(std::int32_t subject, const std::string& applNum, const Fields& fields) {
    std::vector<std::int32_t> holders{subject};
    for (;;) {
        const auto parent = value("SELECT parent FROM ArcSubjectTree WHERE subject_id = ?", {holders.back()});
        if (parent.isNull() || parent.toInt32() <= 1) break;
        holders.push_back(parent.toInt32());
    }
    for (std::int32_t holder : holders) addPatent(holder, holders.back(), applNum, fields);
}

// Replaces the earlier form, so a reference returned by a previous call dangles afterwards.
frmNavigator& NavigatorTest::open(std::int32_t subjectId) {
    if (m_form && m_form->Loaded()) m_form->Unload();
    m_form = std::make_unique<frmNavigator>();
    m_form->lngSubjectId = subjectId;
    m_form->Show(velt::forms::vbModal);
    return *m_form;
}

std::vector<std::string> NavigatorTest::gridRow(int row) {
    std::vector<std::string> out;
    for (int col = 1; col <= 27; ++col) out.push_back(m_form->msgGrid->TextMatrix(row, col));
    return out;
}

std::vector<std::string> gridKeysOf(const frmNavigator& form) {
    std::vector<std::string> out;
    for (int row = 1; row < form.msgGrid->Rows(); ++row) out.push_back(form.msgGrid->TextMatrix(row, 1));
    return out;
}

std::vector<std::string> NavigatorTest::gridKeys() {
    return gridKeysOf(*m_form);
}

// The current cell is set first, then the opposite corner; c2 may be smaller than c1, as in a
// selection from column 2 back to 1.
void NavigatorTest::select(int r1, int c1, int r2, int c2) {
    m_form->msgGrid->setRow(r1);
    m_form->msgGrid->setCol(c1);
    m_form->msgGrid->setRowSel(r2);
    m_form->msgGrid->setColSel(c2);
}

// Row 0 holds the heads, so the search starts at 1. Look the row up again after a sort or refresh,
// which can move records.
int NavigatorTest::rowOf(const std::string& applNum) {
    for (int row = 1; row < m_form->msgGrid->Rows(); ++row)
        if (m_form->msgGrid->TextMatrix(row, 1) == applNum) return row;
    return -1;
}

void NavigatorTest::gridKey(int keyCode, int shift) {
    m_form->msgGrid_KeyDown(keyCode, shift);
}

void NavigatorTest::doubleClickCell(int row, int col) {
    velt::grid::FlexGrid* grid = m_form->msgGrid;
    const QRect rect = grid->viewportCellRect(row, col);
    ASSERT_FALSE(rect.isEmpty()) << "cell " << row << "," << col << " is not in view";
    // The click goes to the window, so the cell's centre is mapped from viewport to form
    // coordinates. A failed assertion above leaves only this helper, not the calling test.
    const QPoint inWindow = grid->viewport()->mapTo(m_form.get(), rect.center());
    QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
}

void NavigatorTest::pointAt(int row, int col) {
    velt::grid::FlexGrid* grid = m_form->msgGrid;
    const QRect rect = grid->viewportCellRect(row, col);
    ASSERT_FALSE(rect.isEmpty()) << "cell " << row << "," << col << " is not in view";
    QTest::mouseMove(grid->viewport(), rect.center());
}

Rows NavigatorTest::workingCopy(const std::string& sql, const velt::db::Params& params) {
    velt::db::Recordset rs(sharedConn().conn(), sql, params);
    Rows out;
    for (; !rs.eof(); rs.moveNext()) {
        Row row;
        for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace velt::mgr::navigator::test
