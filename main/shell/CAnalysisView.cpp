#include "main/shell/CAnalysisView.h"

#include "main/shell/MainFrame.h"
#include "shared/ChartCatalogue.h"

CAnalysisView::CAnalysisView(QWidget* parent) : QTreeWidget(parent), m_pMainFrame(g_pMainFrame) {
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CAnalysisView::OnSelChanged);
    BuildTree();
}

void CAnalysisView::BuildTree() {
    if (!m_pMainFrame) return;
    const QString label = m_pMainFrame->m_strSubjectLabel;
    clear();
    m_hRoot = new QTreeWidgetItem(this, QStringList{label});
    for (int c = 0; c < velt::catalogue::kCategoryCount; ++c) {
        auto* category = new QTreeWidgetItem(m_hRoot, QStringList{m_pMainFrame->m_astrCategory[size_t(c)]});
        for (int index : velt::catalogue::indexesOfCategory(c))
            new QTreeWidgetItem(category, QStringList{m_pMainFrame->m_astrChartName[size_t(index)]});
    }
    setCurrentItem(m_hRoot);
    m_hRoot->setExpanded(true);
}

void CAnalysisView::OnSelChanged() {
    QTreeWidgetItem* item = currentItem();
    m_strSelText = item ? item->text(0) : QString();
    if (m_pMainFrame) m_pMainFrame->m_strChartName = m_strSelText;
}
