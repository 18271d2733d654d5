#pragma once
// The partner list of a correlation map: for the item of one matrix column,
// every row item of the map with its value in that column (for example the
// co-applicants of one applicant with the number of their common
// applications). The caller hands over its matrix, the column and the texts;
// the dialog only shows them, reads no database and keeps nothing after it
// closes.
//
// A modal form (template 245, 147 x 126 dialog units): the list 1077 in
// report mode with the columns m_strColumnTitle (100 px) and "Num" (50 px),
// and the default button "OK", which closes it. Shown through the forms
// runtime, so tests answer it from their script. UI thread only.

#include "platform/forms/Form.h"

#include <QString>

#include <vector>

namespace velt::forms {
class CommandButton;
class ListView;
}  // namespace velt::forms

class CPartnerListDlg : public velt::forms::Form {
    Q_OBJECT
public:
    // The callers pass no parent window.
    explicit CPartnerListDlg(QWidget* pParent = nullptr);

    // Shows the dialog and returns when the user closes it: 1 (OK) or 2
    // (the close box). The callers ignore it.
    int DoModal();

    // Fills the list: the columns, then one item per matrix row from 1 (row
    // 0 holds the column heads) with the row head, cell [row][0], and the
    // cell [row][m_nValueCol]. Every row is listed, whatever its value; a
    // row without that cell shows it empty.
    void FillList();

    velt::forms::ListView* m_list = nullptr;        // 1077
    velt::forms::CommandButton* m_btnOk = nullptr;  // 1
    // The caller's matrix [row][col], row 0 the column heads, column 0 the
    // row heads; read while the dialog is open, never changed or freed.
    const std::vector<std::vector<QString>>* m_ppMatrix = nullptr;
    int m_nValueCol = 0;
    QString m_strColumnTitle;
    QString m_strTitle;
    int m_nMatrixRows = 0;  // matrix rows, the head row included

protected:
    // The dialog's initialisation: list styles, FillList, the window title.
    void Form_Load() override;
    bool OnInitDialog();

private:
    int m_nResult = 2;
};
