/*
 * Lists one column of a matrix beside the row heads in a modal form. The constructor builds the
 * controls; the public fields must be set before DoModal, because loading the form runs
 * OnInitDialog, which fills the list from them and sets the title and the focus. The matrix is
 * held by pointer, so it has to outlive the call of DoModal.
 */
#include "main/views/CPartnerListDlg.h"

#include "main/views/FormLayout.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Constants.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Twips.h"

#include <QHeaderView>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

using orbinal::views::DialogUnitsToPixels;
using velt::forms::pixelsToTwips;

// Dialog units of the template to the twips of the forms runtime.
int Twips(int units) {
    // Goes through pixels, because the form's sizes and positions are set in twips while the
    // template measures in dialog units.
    return pixelsToTwips(DialogUnitsToPixels(units));
}

constexpr int kIdOk = 1;
constexpr int kIdList = 1077;

}  // namespace

CPartnerListDlg::CPartnerListDlg(QWidget* /*pParent*/) {
    setObjectName(QStringLiteral("CPartnerListDlg"));
    setCaption("VELT 2 - List");
    setBorderStyle(velt::forms::vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setWidth(Twips(147));
    setHeight(Twips(126));

    m_list = new velt::forms::ListView(this);
    m_list->setObjectName(QString::number(kIdList));
    m_list->Move(Twips(7), Twips(7), Twips(77), Twips(112));
    m_btnOk = new velt::forms::CommandButton(this);
    m_btnOk->setObjectName(QString::number(kIdOk));
    m_btnOk->setCaption("OK");
    m_btnOk->setDefault(true);
    m_btnOk->Move(Twips(90), Twips(7), Twips(50), Twips(14));
    // The result is stored before the form unloads, so DoModal finds 1 when Show returns.
    connect(m_btnOk, &velt::forms::CommandButton::Click, this, [this] {
        m_nResult = 1;
        Unload();
    });
}

int CPartnerListDlg::DoModal() {
    // Reset on every call, so a dialog shown again and closed by its box does not return the 1 of
    // an earlier OK.
    m_nResult = 2;
    Show(velt::forms::vbModal);
    return m_nResult;
}

void CPartnerListDlg::Form_Load() {
    OnInitDialog();
}

bool CPartnerListDlg::OnInitDialog() {
    // Info tips, full-row selection and grid lines.
    m_list->setFullRowSelect(true);
    m_list->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"));
    FillList();
    setCaption(m_strTitle.toStdString());
    m_btnOk->setFocus();
    return true;
}

void CPartnerListDlg::FillList() {
    // Items and columns are both cleared first, so filling the list again does not double them.
    // Without a matrix the list ends up with its two headings and no items.
    m_list->ListItems().Clear();
    m_list->ColumnHeaders().Clear();
    m_list->ColumnHeaders().Add(m_strColumnTitle.toStdString(), pixelsToTwips(100), velt::forms::lvwColumnLeft);
    m_list->ColumnHeaders().Add("Num", pixelsToTwips(50), velt::forms::lvwColumnLeft);
    if (!m_ppMatrix) return;
    const std::vector<std::vector<QString>>& matrix = *m_ppMatrix;
    // Takes the smaller of the stated count and the real size, so a count that is too large cannot
    // lead past the matrix.
    const int rows = std::min(m_nMatrixRows, int(matrix.size()));
    for (int r = 1; r < rows; ++r) {
        const std::vector<QString>& row = matrix[size_t(r)];
        const QString head = row.empty() ? QString() : row[0];
        // A column that is negative or beyond the row gives an empty text: a row of three cells
        // with m_nValueCol 3 is listed with no value.
        const QString value =
            m_nValueCol >= 0 && size_t(m_nValueCol) < row.size() ? row[size_t(m_nValueCol)] : QString();
        velt::forms::ListItem item = m_list->ListItems().Add(head.toStdString());
        // The item's own text fills the first column; sub-item 1 is the second.
        item.setSubItems(1, value.toStdString());
        // The info tip shows a text that its column cuts.
        QTreeWidgetItem* line = m_list->topLevelItem(r - 1);
        // Matrix row 1 is the list's item 0, hence r - 1. This holds because the list was emptied
        // above and gains one item per row, in row order.
        line->setToolTip(0, head);
        line->setToolTip(1, value);
    }
}
