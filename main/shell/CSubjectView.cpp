#include "main/shell/CSubjectView.h"

#include "main/shell/MainFrame.h"

CSubjectView::CSubjectView(QWidget* parent) : QTreeWidget(parent), m_pMainFrame(g_pMainFrame) {
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CSubjectView::OnSelChanged);
    Reload();
}

void CSubjectView::Reload() {
    clear();
    m_hRoot = new QTreeWidgetItem(this, QStringList{m_pMainFrame ? m_pMainFrame->m_strDbName : QString()});
    m_hRoot->setExpanded(true);
    setCurrentItem(m_hRoot);
    OnSelChanged();
}

void CSubjectView::OnSelChanged() {
    QTreeWidgetItem* item = currentItem();
    m_strSelText = item ? item->text(0) : QString();
    m_nSelRow = -1;
    if (item == m_hRoot && m_pMainFrame) {
        // The root is the database itself: no subject is chosen.
        m_pMainFrame->m_nSubjectId = 1;
        m_pMainFrame->m_strSubjectLabel = m_strSelText;
        m_pMainFrame->m_strSubjectName.clear();
    }
}
