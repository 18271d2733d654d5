#pragma once
// The navigator family's tests: the fixture base with a subject tree that
// shows where a saved edit goes, and helpers that drive the navigator as
// the analyst does (its handlers, a selection, a double click).
//
// Tree: R (top) > S > C, R > S2; another top-level subject T.
//   S holds KR-1 .. KR-4 (KR-3 fails the stored filter); R holds them too,
//   as an ancestor does; S2 holds its own copy of KR-1; C holds KR-2; T holds
//   KR-1 of its own tree.

#include "datamgr/navigator/frmNavigator.h"
#include "tests/support/DataManagerTest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velt::mgr::navigator::test {

using velt::testsupport::Fields;
using velt::testsupport::N;
using velt::testsupport::Row;
using velt::testsupport::Rows;

// Column 1 of every data row of a navigator, in grid order.
std::vector<std::string> gridKeysOf(const frmNavigator& form);

class NavigatorTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A patent of the subject, and the same row in each of its ancestors.
    void addPatentWithAncestors(std::int32_t subject, const std::string& applNum, const Fields& fields = {});

    // Shows the navigator on a subject (the script keeps the modal show
    // from blocking); the Load has run.
    frmNavigator& open(std::int32_t subjectId);
    frmNavigator& form() { return *m_form; }

    // The grid's texts of a row, columns 1 .. 27.
    std::vector<std::string> gridRow(int row);
    // Column 1 of every data row, in grid order.
    std::vector<std::string> gridKeys();
    // Selects rows r1..r2 over columns c1..c2 (current cell r1, c1).
    void select(int r1, int c1, int r2, int c2);
    // The grid row of an application number, -1 when not shown.
    int rowOf(const std::string& applNum);
    // A key press in the grid, as the grid reports it.
    void gridKey(int keyCode, int shift = 0);
    // A real double click on a cell, through the window; the pointer moved
    // over a cell.
    void doubleClickCell(int row, int col);
    void pointAt(int row, int col);

    // The private working copy, read on the dialog's connection.
    Rows workingCopy(const std::string& sql, const velt::db::Params& params = {});

    std::int32_t r = 0, s = 0, c = 0, s2 = 0, t = 0;

private:
    std::unique_ptr<frmNavigator> m_form;
};

}  // namespace velt::mgr::navigator::test
