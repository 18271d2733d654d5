// The search window and its tabs view.

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/ResultListView.h"
#include "agent/ui/SearchPages.h"
#include "platform/text/Replace.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>

namespace velt::agent::ui {

// ---------------------------------------------------------------- tabs view

namespace {

// Keeps a widget over the whole rows area of a list, a few pixels in. The
// list takes its rows area's resize events before a layout would see them,
// and the area can change size (its header placed) without this filter
// seeing one; so the widget is fitted again whenever the area is painted or
// resized, before the list sees the event.
class FillRows : public QObject {
public:
    FillRows(QWidget* rows, QWidget* child) : QObject(child), m_child(child) {
        rows->installEventFilter(this);
        Fit(rows);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Paint || event->type() == QEvent::Show)
            Fit(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void Fit(const QWidget* rows) {
        const QRect place = rows->rect().adjusted(4, 4, -4, -4);
        if (m_child->geometry() != place) m_child->setGeometry(place);
    }
    QWidget* m_child;
};

}  // namespace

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
    // Over the empty rows of each page's site list, filling them.
    QAbstractScrollArea* const siteLists[] = {m_general->m_list, m_field->m_list, m_number->m_list};
    for (std::size_t page = 0; page < m_noSite.size(); ++page) {
        QWidget* rows = siteLists[page]->viewport();
        // The text scrolls within the rows: it names every site that lacks
        // its plug-in, however many.
        auto* area = new QScrollArea(rows);
        area->setObjectName(QStringLiteral("noSiteArea"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->viewport()->setAutoFillBackground(false);
        auto* line = new QLabel;
        line->setObjectName(QStringLiteral("noSite"));
        line->setStyleSheet(QStringLiteral("color: #c00000;"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The folders can be copied from it.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setText(Qs(NoSiteText()));
        area->setWidget(line);
        new FillRows(rows, area);
        m_noSite[page] = line;
    }
    UpdateNoSiteLine();

    m_siteWarning = new QLabel(this);
    m_siteWarning->setObjectName(QStringLiteral("siteWarning"));
    m_siteWarning->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_siteWarning->setTextFormat(Qt::PlainText);
    m_siteWarning->setGeometry(10, 5, 626, 16);
    m_siteWarning->hide();
    const auto update = [this] { UpdateSiteWarning(); };
    connect(m_general->m_list, &QTreeWidget::itemChanged, this, update);
    connect(m_number->m_list, &QTreeWidget::itemChanged, this, update);
    connect(m_field->m_list, &QTreeWidget::itemChanged, this, update);
    connect(m_tabs, &QTabWidget::currentChanged, this, update);
}

void CWebSearchingView::UpdateSiteWarning() {
    std::vector<std::string> sites;
    switch (m_tabs->currentIndex()) {
        case 0:
            sites = m_general->SitesWithoutPatentNumber();
            break;
        case 1:
            sites = m_field->SitesWithoutPatentNumber();
            break;
        case 2:
            sites = m_number->SitesWithoutPatentNumber();
            break;
        default:
            break;
    }
    std::string text = NoPatentNumberWarning(sites);
    // One line: sites beyond the first are counted when all their names do
    // not fit; the tooltip names them all.
    const QFontMetrics metrics(m_siteWarning->font());
    if (sites.size() > 1 && metrics.horizontalAdvance(Qs(text)) > m_siteWarning->width())
        text = NoPatentNumberWarning({sites.front() + " 외 " + std::to_string(sites.size() - 1) + "곳"});
    m_siteWarning->setText(Qs(text));
    std::string where = "search_url.cfg";
    try {
        if (const CSearchSiteList* list = AgentSiteList())
            where = (list->GetConfigFolder() / "search_url.cfg").string();
    } catch (const std::exception&) {
        // No working folder: the file's name alone.
    }
    std::string names;
    for (const std::string& site : sites) names += (names.empty() ? "" : ", ") + site;
    m_siteWarning->setToolTip(Qs(names + ": " + kNoPatentNumberDetail + "\n" + where));
    // In the subject's line, which comes back when no such site is ticked.
    m_siteWarning->setVisible(!sites.empty());
    m_title->setVisible(sites.empty());
}

void CWebSearchingView::UpdateNoSiteLine() {
    const bool none = m_general->m_list->GetItemCount() == 0 && m_field->RowCount() == 0 &&
                      m_number->m_list->GetItemCount() == 0;
    // The scroll area that holds the line shows and hides with it.
    for (QLabel* line : m_noSite) {
        line->setVisible(none);
        if (QWidget* area = line->parentWidget() ? line->parentWidget()->parentWidget() : nullptr)
            area->setVisible(none);
    }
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
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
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
