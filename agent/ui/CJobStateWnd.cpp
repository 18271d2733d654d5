#include "agent/ui/CJobStateWnd.h"

#include "agent/engine/CJobMangerWnd.h"
#include "agent/ui/AgentUi.h"
#include "platform/forms/FormsRuntime.h"
#include "shared/WindowMessages.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace velt::agent::ui {

namespace {
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 22;
}  // namespace

CJobStateWnd::CJobStateWnd(CJobStateHostWnd* pHost, CJobMangerWnd* pManager)
    : QWidget(pHost), m_pHost(pHost), m_pManager(pManager) {
    setFont(AgentDialogFont());
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1060"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setHeaderLabels({QStringLiteral("Job Type"), QStringLiteral("Job ID"), ResText(156), ResText(157)});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    // The kind and the id are there for the row lookups, not to be seen.
    m_list->setColumnWidth(kColType, 0);
    m_list->setColumnWidth(kColJobId, 0);
    m_list->setColumnHidden(kColType, true);
    m_list->setColumnHidden(kColJobId, true);
    m_list->setColumnWidth(kColSubject, 100);
    m_list->setColumnWidth(kColState, 350);
    // Grid lines; a style sheet for the items also takes their selected
    // look from the style, so the selected row is given its colours again
    // (its texts were left white on a pale ground).
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                         "border-bottom: 1px solid #d0d0d0; }"
                                         "QTreeView::item:selected { background: palette(highlight); "
                                         "color: palette(highlighted-text); }"));

    m_btnCancel = new QPushButton(ResText(144), this);
    m_btnCancel->setObjectName(QStringLiteral("1052"));
    m_btnCancel->setEnabled(false);
    m_btnClose = new QPushButton(ResText(177), this);
    m_btnClose->setObjectName(QStringLiteral("1037"));

    m_popup = new QMenu(this);
    QAction* cancel = m_popup->addAction(ResText(144));
    cancel->setData(ID_CANCEL_JOB);

    connect(m_btnCancel, &QPushButton::clicked, this, [this] { velt::forms::runUserHandler([&] { OnCancelJob(); }); });
    connect(cancel, &QAction::triggered, this, [this] { velt::forms::runUserHandler([&] { OnCancelJob(); }); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnClose(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnItemChanged(); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { OnRightClick(pos); });
    LayoutControls();
}

void CJobStateWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CJobStateWnd::LayoutControls() {
    // The list fills the view but for 30 pixels at the bottom, where the two
    // buttons stand at the right.
    const QRect client = rect();
    m_list->setGeometry(0, 0, client.width(), std::max(0, client.height() - 30));
    const int top = client.height() - 30 + (30 - kButtonHeight) / 2;
    m_btnClose->setGeometry(client.width() - 5 - kButtonWidth, top, kButtonWidth, kButtonHeight);
    m_btnCancel->setGeometry(client.width() - 10 - 2 * kButtonWidth, top, kButtonWidth, kButtonHeight);
}

void CJobStateWnd::AddRowNow(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                             const std::string& strState, bool bAtTop) {
    auto* item = new QTreeWidgetItem;
    item->setText(kColType, QString::number(nJobKind));
    item->setText(kColJobId, QString::number(nJobId));
    item->setText(kColSubject, Qs(strSubject));
    item->setText(kColState, Qs(strState));
    if (bAtTop)
        m_list->insertTopLevelItem(0, item);
    else
        m_list->addTopLevelItem(item);
}

int CJobStateWnd::FindRowText(const QString& jobIdText) const {
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        if (m_list->topLevelItem(row)->text(kColJobId) == jobIdText) return row;
    return -1;
}

void CJobStateWnd::SetRowText(std::int32_t nJobId, const std::string& strState) {
    const int row = FindRowText(QString::number(nJobId));
    if (row >= 0) m_list->topLevelItem(row)->setText(kColState, Qs(strState));
}

void CJobStateWnd::TakeRow(QTreeWidgetItem* item) {
    // When the current row goes, the list selects the next one (a list of
    // single selection keeps one row selected), a job the user never chose:
    // a second click on "취소" would cancel it too. The row stops being
    // current first, and no row stays selected until the user selects one.
    // The current row need not be selected: the list makes its first row
    // current when the window gets the focus.
    const bool chosen = item->isSelected() || m_list->currentItem() == item;
    if (chosen) m_list->setCurrentItem(nullptr);
    delete m_list->takeTopLevelItem(m_list->indexOfTopLevelItem(item));
    if (chosen) {
        m_list->clearSelection();
        m_nSelectedRow = -1;
        m_btnCancel->setEnabled(false);
    }
}

void CJobStateWnd::RemoveRow(std::int32_t nJobId) {
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (m_list->topLevelItem(row)->text(kColJobId).toLongLong() == nJobId) {
            TakeRow(m_list->topLevelItem(row));
            break;
        }
    }
    if (m_list->topLevelItemCount() == 0 && m_pHost) m_pHost->hide();
}

void CJobStateWnd::AddRow(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                          const std::string& strState) {
    velt::forms::runOnGuiThread([&] { AddRowNow(nJobKind, nJobId, strSubject, strState, false); });
}

void CJobStateWnd::InsertRowAtTop(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                                  const std::string& strState) {
    velt::forms::runOnGuiThread([&] { AddRowNow(nJobKind, nJobId, strSubject, strState, true); });
}

void CJobStateWnd::OnJobStateText(std::int32_t nJobId, const std::string& strText) {
    velt::forms::runOnGuiThread([&] { SetRowText(nJobId, strText); });
}

void CJobStateWnd::OnJobStateDone(std::int32_t nJobId) {
    velt::forms::runOnGuiThread([&] { RemoveRow(nJobId); });
}

int CJobStateWnd::GetRowCount() {
    int count = 0;
    velt::forms::runOnGuiThread([&] { count = m_list->topLevelItemCount(); });
    return count;
}

void CJobStateWnd::ShowJobState(bool bShow) {
    velt::forms::runOnGuiThread([&] {
        if (!m_pHost) return;
        if (bShow) {
            show();
            RaiseWindow(m_pHost);
        } else {
            m_pHost->hide();
        }
    });
}

void CJobStateWnd::OnCancelJob() {
    // The row selected now, not the row of an older notification: rows may
    // have moved or gone since (a job's end removes its row).
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() != 1) return;
    QTreeWidgetItem* item = selected.front();
    const std::int32_t jobId = static_cast<std::int32_t>(item->text(kColJobId).toLongLong());
    TakeRow(item);
    if (m_pManager) m_pManager->OnCommand(velt::ID_JOB_CANCEL, jobId);
    if (m_list->topLevelItemCount() == 0 && m_pHost) m_pHost->hide();
}

void CJobStateWnd::OnClose() {
    if (m_pHost) m_pHost->hide();
}

void CJobStateWnd::OnItemChanged() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    m_nSelectedRow = selected.size() == 1 ? m_list->indexOfTopLevelItem(selected.front()) : -1;
    m_btnCancel->setEnabled(selected.size() == 1);
}

void CJobStateWnd::OnRightClick(const QPoint& viewportPos) {
    QTreeWidgetItem* item = m_list->itemAt(viewportPos);
    m_nSelectedRow = item ? m_list->indexOfTopLevelItem(item) : -1;
    if (!item) return;
    m_list->setCurrentItem(item);
    m_popup->popup(m_list->viewport()->mapToGlobal(viewportPos));
}

CJobStateHostWnd::CJobStateHostWnd(CJobMangerWnd* pManager) : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("_VELTNOLK_JOB_STATE_WND"));
    setWindowTitle(ResText(164));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    m_pView = new CJobStateWnd(this, pManager);
    m_pView->setGeometry(rect());
}

void CJobStateHostWnd::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

CJobStateHostWnd* CreateJobStateWindow(CJobMangerWnd& manager) {
    auto* host = new CJobStateHostWnd(&manager);
    // The whole window, its title bar and borders included, stays inside
    // the desktop's work area, clear of its panels.
    PlaceInWorkArea(host, Qt::BottomRightCorner, 30);
    manager.OnCreate(host->m_pView);
    return host;
}

}  // namespace velt::agent::ui
