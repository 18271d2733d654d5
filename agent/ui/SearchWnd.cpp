// The search window and its tabs view.

#include "agent/engine/AgentStrings.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/ResultListView.h"
#include "agent/ui/SearchPages.h"
#include "platform/text/Replace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>

namespace velt::agent::ui {

// ---------------------------------------------------------------- tabs view

CWebSearchingView::CWebSearchingView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IDD_136"));
    setFont(AgentDialogFont());
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("1051"));
    m_title->setGeometry(10, 5, 620, 16);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("1043"));
    m_general = new CGeneralSearchDlg;
    m_field = new CFieldSearchDlg;
    m_number = new CNumberSearchDlg;
    m_tabs->addTab(m_general, ResText(129));
    m_tabs->addTab(m_field, ResText(130));
    m_tabs->addTab(m_number, ResText(165));
    m_tabs->setGeometry(6, 23, 632, 490);
    m_noSite = new QLabel(Qs(kNoSiteText), this);
    m_noSite->setObjectName(QStringLiteral("noSite"));
    m_noSite->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_noSite->setAlignment(Qt::AlignCenter);
    m_noSite->setToolTip(Qs(NoSiteDetail()));
    // Over the rows of the site list, which stands in the same place on
    // each of the three pages.
    m_noSite->setGeometry(22, 130, 568, 20);
    UpdateNoSiteLine();
}

void CWebSearchingView::UpdateNoSiteLine() {
    const bool none = m_general->m_list->GetItemCount() == 0 && m_field->RowCount() == 0 &&
                      m_number->m_list->GetItemCount() == 0;
    m_noSite->setVisible(none);
    if (none) m_noSite->raise();
}

void CWebSearchingView::SetSubject(std::int32_t nJobId, std::int32_t nSubjectId, const std::string& strSubjectName) {
    m_nJobId = nJobId;
    m_nSubjectId = nSubjectId;
    m_strSubjectName = strSubjectName;
    m_title->setText(Qs(FilledText(131, "%%subject%%", strSubjectName)));
    m_general->SetSubject(nJobId, nSubjectId);
    m_field->SetSubject(nJobId, nSubjectId);
    m_number->SetTarget(nJobId, nSubjectId);
}

void CWebSearchingView::SelectPage(int index) {
    if (index < 0 || index >= m_tabs->count()) return;
    m_tabs->setCurrentIndex(index);
}

int CWebSearchingView::CurrentPage() const {
    return m_tabs->currentIndex();
}

void CWebSearchingView::SetJobText(const std::string& text) {
    SelectPage(1);
    m_field->SetJobText(text);
}

void CWebSearchingView::SetResultView(ISearchResultView* view) {
    m_general->SetResultView(view);
    m_field->SetResultView(view);
    m_number->SetResultView(view);
}

void CWebSearchingView::mousePressEvent(QMouseEvent* event) {
    // A click on the view's background ends a cell edit, keeping the text.
    m_general->EndCellEdit(true);
    m_number->EndCellEdit(true);
    QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------- window

CSearchWnd::CSearchWnd() {
    setObjectName(QStringLiteral("_VELTNOLK_SEARCH_MAIN_WND"));
    setWindowTitle(ResText(158));
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(650, 530);
    m_pSearchView = new CWebSearchingView(this);
    m_pSearchView->setGeometry(0, 0, 644, 516);
    m_pSearchView->hide();
    auto* results = new CSearchResultListView(this);
    results->setGeometry(0, 0, 644, 516);
    results->hide();
    m_pResultView = results;
    m_pSearchView->SetResultView(results);
    CentreOnDesktop(this);
}

CSearchWnd::~CSearchWnd() = default;

void CSearchWnd::ShowView(int nView, int nPage) {
    QWidget* view = nView == 1 ? static_cast<QWidget*>(m_pSearchView) : nView == 2 ? m_pResultView : nullptr;
    if (!view) return;
    if (m_pCurrentView && m_pCurrentView != view) m_pCurrentView->hide();
    view->show();
    m_pCurrentView = view;
    RaiseWindow(this);
    setFocus();
    if (nView == 1 && nPage >= 0) m_pSearchView->SelectPage(nPage);
}

void CSearchWnd::SetJobText(const std::string& strText) {
    m_pSearchView->SetJobText(strText);
}

void CSearchWnd::ShowForeground() {
    RaiseWindow(this);
}

void CSearchWnd::SetSubject(std::int32_t nJobId, std::int32_t nSubjectId, const std::string& strSubjectName) {
    m_pSearchView->SetSubject(nJobId, nSubjectId, strSubjectName);
}

void CSearchWnd::closeEvent(QCloseEvent* event) {
    // Closing only hides: the window lives as long as the agent.
    event->ignore();
    hide();
}

}  // namespace velt::agent::ui
