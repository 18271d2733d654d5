#pragma once
// The editor family's tests: the fixture base with a subject of ten
// patents, and helpers that drive the record editor as the analyst does.
//
// Tree: R (top) > S. S holds KR-01 .. KR-10; KR-02, KR-05 and KR-09 pass
// the stored filter. R holds the same patents.

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/frmEdit.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "tests/support/DataManagerTest.h"

#include <memory>
#include <string>
#include <vector>

namespace velt::mgr::editor::test {

using velt::testsupport::Fields;
using velt::testsupport::N;
using velt::testsupport::Row;
using velt::testsupport::Rows;
using Texts = std::vector<std::string>;

class EditorTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override {
        DataManagerTest::SetUp();
        r = addSubject("R");
        s = addSubject("편집 주제", r);
        for (int i = 1; i <= 10; ++i) {
            const std::string num = (i < 10 ? "KR-0" : "KR-") + std::to_string(i);
            const bool passes = i == 2 || i == 5 || i == 9;
            Fields fields = {{"title", "제목 " + std::to_string(i)}, {"filter_flag", passes ? 1 : 0}};
            if (i == 2) {
                fields = {{"title", "반도체 메모리"},
                          {"filter_flag", 1},
                          {"appl_date", "2001-02-03"},
                          {"appl_country", "KR"},
                          {"patent_class", "21"},
                          {"code_importance", "A"},
                          {"inventors", "홍길동| 김철수 |이영희"},
                          {"inventors_country", "KR| US"},
                          {"ipc", "H01L|  |G06F"},
                          {"abstract", "첫 줄\n\n둘째 줄"},
                          {"review_comment", "검토"}};
            }
            addPatent(s, r, num, fields);
            addPatent(r, r, num, fields);
        }
        db().execute("DELETE FROM Country");
        db().execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국'), ('US', '미국'), "
                     "('JP', NULL)");
        db().execute("INSERT INTO CodeImportance (root_id, code, code_name) VALUES (?, 'A', '핵심'), (?, 'B', '중요')",
                     {r, r});
        db().execute("INSERT INTO CodeTech (root_id, code, class1_name, class2_name) VALUES (?, 'H01', '반도체', "
                     "'소자')",
                     {r});
    }
    void TearDown() override {
        if (m_form && m_form->Loaded()) m_form->Unload();
        m_form.reset();
        DataManagerTest::TearDown();
    }

    frmEdit& open(std::int32_t subjectId) {
        if (m_form && m_form->Loaded()) m_form->Unload();
        m_form = std::make_unique<frmEdit>();
        m_form->lngSubjectId = subjectId;
        m_form->Show(velt::forms::vbModal);
        return *m_form;
    }
    frmEdit& form() { return *m_form; }

    // Moves the scroll bar as the analyst does.
    void moveTo(int position) {
        form().hsbEdit->setValue(position);
        form().hsbEdit_Change();
    }
    // Focus, a new text, and leaving: a typed change of a text field.
    void type(const std::string& field, velt::forms::TextBox* box, const std::string& text) {
        form().Field_GotFocus(field);
        box->setText(text);
        form().Field_LostFocus(field);
    }
    // A click on a list cell, a text typed into the overlay editor.
    void typeCell(velt::grid::FlexGrid* grid, int row, int col, const std::string& text) {
        grid->setRow(row);
        grid->setCol(col);
        form().List_Click(grid);
        form().txtCell->setText(text);
    }
    Texts column(velt::grid::FlexGrid* grid, int col) {
        Texts out;
        for (int row = 1; row < grid->Rows(); ++row) out.push_back(grid->TextMatrix(row, col));
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    Rows workingCopy(const std::string& sql, const velt::db::Params& params = {}) {
        velt::db::Recordset rs(sharedConn().conn(), sql, params);
        Rows out;
        for (; !rs.eof(); rs.moveNext()) {
            Row row;
            for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
            out.push_back(std::move(row));
        }
        return out;
    }
    // The edit list, in number order: appl_num, seq_total, seq_filter, state.
    Rows editList() {
        return workingCopy("SELECT appl_num, seq_total, seq_filter, state FROM TempEdit ORDER BY appl_num");
    }

    std::int32_t r = 0, s = 0;

private:
    std::unique_ptr<frmEdit> m_form;
};

}  // namespace velt::mgr::editor::test
