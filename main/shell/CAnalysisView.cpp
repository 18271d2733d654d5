/*
 * Turns a choice in the analysis tree into a chart request and, when that succeeds, into an open
 * view. The selected item's text is the link between the parts: OnSelChanged stores it,
 * AnalysisIndexOf turns it into a catalogue index, and the index gives the chart id for the data
 * manager. RunChartMgr reports through m_bRequestOk and leaves the returned texts in the frame
 * before a view opens. Popup choices are dispatched through OnCommand, while a double-click goes
 * to OnPmAnalysis directly. Subject, labels and chart names are read from the frame, and without
 * one the tree stays empty.
 */
#include "main/shell/CAnalysisView.h"

#include "main/shell/CEVPropertySheet.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/DataManagerCalls.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "shared/ChartCatalogue.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <memory>
#include <vector>

// The selection signal is connected before BuildTree runs, so that selecting the root there
// already fills m_strSelText. g_pMainFrame is copied once, here, so it has to be set before this
// view is created.
CAnalysisView::CAnalysisView(QWidget* parent) : QTreeWidget(parent), m_pMainFrame(g_pMainFrame) {
    setObjectName(QStringLiteral("CAnalysisView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeWidget::currentItemChanged, this, &CAnalysisView::OnSelChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblClick(); });
    BuildTree();
}

// Defined here and not in the header, because deleting m_pWizard needs the complete
// CEVPropertySheet type, which the header only declares.
CAnalysisView::~CAnalysisView() = default;

void CAnalysisView::OpenWizard() {
    // The old wizard is destroyed before the new one is constructed, so the two never exist
    // together.
    m_pWizard.reset();
    m_pWizard = std::make_unique<CEVPropertySheet>(this);
    m_pWizard->show();
}

void CAnalysisView::BuildTree() {
    if (!m_pMainFrame) return;
    const QString label = m_pMainFrame->m_strSubjectLabel;
    // The tree is built again each time its tab is chosen; the groups the
    // user opened stay open while the subject stays the same.
    const std::int32_t subjectId = m_pMainFrame->m_nSubjectId;
    std::vector<bool> open(size_t(velt::catalogue::kCategoryCount), false);
    // The open groups must be read before clear(), which deletes the items m_hRoot points to. On
    // the first build m_builtForSubject is empty and matches no subject, so every group starts
    // closed.
    if (m_hRoot && m_builtForSubject == subjectId && m_hRoot->childCount() == velt::catalogue::kCategoryCount)
        for (int c = 0; c < velt::catalogue::kCategoryCount; ++c) open[size_t(c)] = m_hRoot->child(c)->isExpanded();
    m_builtForSubject = subjectId;
    clear();
    m_hRoot = new QTreeWidgetItem(this, QStringList{label});
    for (int c = 0; c < velt::catalogue::kCategoryCount; ++c) {
        auto* category = new QTreeWidgetItem(m_hRoot, QStringList{m_pMainFrame->m_astrCategory[size_t(c)]});
        for (int index : velt::catalogue::indexesOfCategory(c))
            new QTreeWidgetItem(category, QStringList{m_pMainFrame->m_astrChartName[size_t(index)]});
    }
    // This fires OnSelChanged, so each rebuild resets the selection: m_strSelText and the frame's
    // m_strChartName become the subject label.
    setCurrentItem(m_hRoot);
    m_hRoot->setExpanded(true);
    for (int c = 0; c < velt::catalogue::kCategoryCount; ++c)
        if (open[size_t(c)]) m_hRoot->child(c)->setExpanded(true);
}

// Runs for clicks and for selection changes made in code. With no current item the text becomes
// empty, which AnalysisIndexOf is expected to answer with -1.
void CAnalysisView::OnSelChanged() {
    QTreeWidgetItem* item = currentItem();
    m_strSelText = item ? item->text(0) : QString();
    if (m_pMainFrame) m_pMainFrame->m_strChartName = m_strSelText;
}

int CAnalysisView::AnalysisIndexOf(const QString& title) const {
    if (!m_pMainFrame) return -1;
    // The first match wins: a title shared by 37 and 40 gives 37, so callers need to test for only
    // one index without a chart.
    for (int i = 0; i < velt::catalogue::kAnalysisCount; ++i)
        if (m_pMainFrame->m_astrChartName[size_t(i)] == title) return i;
    return -1;
}

void CAnalysisView::OnDblClick() {
    OnPmAnalysis();
    viewport()->update();
}

void CAnalysisView::OnPmAnalysis() {
    if (!m_pMainFrame) return;
    m_pMainFrame->m_strReviewText.clear();
    m_bRequestOk = true;
    const int i = AnalysisIndexOf(m_strSelText);
    // The root and the categories name no analysis; "Nothing Chart" (index
    // 37, also the title of 40) has no chart and no view.
    if (i < 0 || i == velt::catalogue::kNoAnalysisIndex) return;
    // Read before RunChartMgr, which sets m_bUseCurrentSubject back to true. Taken afterwards, a
    // request made for m_nShowSubjectId would open its chart under m_nSubjectId.
    const std::int32_t subjectId = m_bUseCurrentSubject ? m_pMainFrame->m_nSubjectId : m_pMainFrame->m_nShowSubjectId;
    RunChartMgr(QString::fromStdString(velt::catalogue::chartIdOfIndex(i)));
    if (m_bRequestOk) OpenChart(i, subjectId);
}

void CAnalysisView::OpenChart(int i, std::int32_t subjectId) {
    // The subject id is set only for the time of the opening. The record set stays open while the
    // view is created and is closed even when opening it failed, so the order of these calls
    // matters.
    m_pMainFrame->m_nOpeningSubjectId = subjectId;
    if (m_pMainFrame->OpenChartRecordset(i)) m_pMainFrame->OpenAnalysisView(i);
    m_pMainFrame->CloseChartRecordsets();
    m_pMainFrame->m_nOpeningSubjectId.reset();
}

void CAnalysisView::RunChartMgr(const QString& chartId) {
    m_bRequestOk = true;
    if (!m_pMainFrame) return;
    orbinal::ChartMenuCall call;
    call.subjectId = m_bUseCurrentSubject ? m_pMainFrame->m_nSubjectId : m_pMainFrame->m_nShowSubjectId;
    // The switch to m_nShowSubjectId holds for one request only; the next one uses the current
    // subject again unless the flag is cleared anew.
    m_bUseCurrentSubject = true;
    call.menuIndex = 0;
    call.chartId = chartId;
    // msg1 works both ways: the subject label goes in, and after the call it is read back as the
    // table selection.
    call.msg1 = m_pMainFrame->m_strSubjectLabel;
    m_pMainFrame->m_bBusy = true;
    m_pMainFrame->OnSetCursor();
    viewport()->update();
    QString failedClass;
    orbinal::CallChartMenu(call, true, &failedClass);
    // The data manager may have refused before its busy message, or left
    // through an error: the request is over either way.
    m_pMainFrame->EndBusyCursor();
    switch (call.stage) {
        case orbinal::CallStage::ComFailed:
            // Without the data manager the chart tables may hold another
            // subject's chart: nothing opens.
            m_bRequestOk = false;
            return;
        case orbinal::CallStage::CreateFailed:
            orbinal::MessageBox(QStringLiteral("CoCreateInstance Failed."), failedClass);
            m_bRequestOk = false;
            return;
        case orbinal::CallStage::CallFailed:
            orbinal::MessageBox(QStringLiteral("VeltMgrDll Failed."), QStringLiteral("Velt2.0"));
            // Leaves the switch without returning: the texts below are still copied to the frame,
            // and the stage test marks the request as not done.
            break;
        case orbinal::CallStage::Returned:
            break;
    }
    if (call.stage != orbinal::CallStage::Returned || call.result != 1) m_bRequestOk = false;
    // Only an answer from the data manager can hint that the subject is gone. A call that failed
    // says nothing about it, so the subject tree is left alone then.
    if (call.stage == orbinal::CallStage::Returned && call.result != 1) DropSubjectIfGone(call.subjectId);
    m_pMainFrame->m_strTableSel = call.msg1;
    m_pMainFrame->m_strReviewText = call.appMsg;
    m_pMainFrame->m_strFilterText = call.retMsg1;
    m_pMainFrame->m_strConditionText = call.retMsg2;
}

// Compares texts, not tree positions. An empty selection can pass this test, so OnPrevChart checks
// the index again itself.
bool CAnalysisView::OnUpdatePrevChart() const {
    if (!m_pMainFrame || m_strSelText == m_pMainFrame->m_strSubjectLabel) return false;
    for (const QString& category : m_pMainFrame->m_astrCategory)
        if (m_strSelText == category) return false;
    return true;
}

// Unlike RunChartMgr, this leaves m_bUseCurrentSubject and m_bRequestOk as they are, and a failed
// or refused call returns before any of the frame's texts are replaced.
void CAnalysisView::OnPrevChart() {
    if (!m_pMainFrame) return;
    const int i = AnalysisIndexOf(m_strSelText);
    if (i < 0 || i == velt::catalogue::kNoAnalysisIndex) return;
    orbinal::ChartMenuCall call;
    call.subjectId = m_pMainFrame->m_nSubjectId;  // always the selected subject
    call.menuIndex = 3;
    call.chartId = QString::fromStdString(velt::catalogue::chartIdOfIndex(i));
    viewport()->update();
    orbinal::CallChartMenu(call, false);
    m_pMainFrame->EndBusyCursor();
    switch (call.stage) {
        case orbinal::CallStage::ComFailed:
        case orbinal::CallStage::CreateFailed:
            orbinal::MessageBox(QStringLiteral("CoCreateInstance Failed."), QStringLiteral("VeltChartMgr"));
            return;
        case orbinal::CallStage::CallFailed:
            orbinal::MessageBox(QStringLiteral("VeltMgrDll Failed."), QStringLiteral("Velt2.0"));
            return;
        case orbinal::CallStage::Returned:
            break;
    }
    // Only a swapped chart opens: without one the tables hold whatever the
    // last request left (the data manager has told the user).
    if (call.result != 1) {
        DropSubjectIfGone(call.subjectId);
        return;
    }
    const velt::catalogue::AnalysisEntry& entry = velt::catalogue::analyses()[size_t(i)];
    // The table selection is taken over only for analyses whose catalogue entry says it comes
    // back; for the others the frame keeps the earlier value.
    if (entry.mapTypeBack || entry.cellCountBack) m_pMainFrame->m_strTableSel = call.msg1;
    m_pMainFrame->m_strReviewText = call.appMsg;
    m_pMainFrame->m_strFilterText = call.retMsg1;
    m_pMainFrame->m_strConditionText = call.retMsg2;
    OpenChart(i, call.subjectId);
}

void CAnalysisView::OpenValueChart() {
    if (!m_pMainFrame) return;
    m_bRequestOk = true;
    // Fixed before the request for the same reason as in OnPmAnalysis: RunChartMgr resets the flag
    // that chooses between the two subjects.
    const std::int32_t subjectId = m_bUseCurrentSubject ? m_pMainFrame->m_nSubjectId : m_pMainFrame->m_nShowSubjectId;
    RunChartMgr(QString::fromLatin1(velt::catalogue::kValueChartId));
    if (!m_bRequestOk) return;
    // The value chart's view reads its table itself: no record set.
    m_pMainFrame->m_nOpeningSubjectId = subjectId;
    m_pMainFrame->OpenAnalysisView(velt::catalogue::kValueChartIndex);
    m_pMainFrame->m_nOpeningSubjectId.reset();
}

// Passes the id on to the subject tree in the left pane; with no frame, pane or subject view there
// is nothing to do.
void CAnalysisView::DropSubjectIfGone(std::int32_t subjectId) {
    CSubjectView* subjects = m_pMainFrame && m_pMainFrame->m_wndLeftPane
                                 ? m_pMainFrame->m_wndLeftPane->GetView<CSubjectView>()
                                 : nullptr;
    if (subjects) subjects->DropSubjectIfGone(subjectId);
}

void CAnalysisView::OnFilter() {
    CSubjectView* subjects = m_pMainFrame && m_pMainFrame->m_wndLeftPane
                                 ? m_pMainFrame->m_wndLeftPane->GetView<CSubjectView>()
                                 : nullptr;
    if (!subjects) return;
    subjects->activateWindow();
    subjects->OnFiltering();
}

void CAnalysisView::OnOpenDatabase() {
    if (!m_pMainFrame) return;
    m_pMainFrame->OnOpenDatabase();
    CSubjectView* subjects =
        m_pMainFrame->m_wndLeftPane ? m_pMainFrame->m_wndLeftPane->GetView<CSubjectView>() : nullptr;
    if (!subjects) return;
    if (subjects->m_hRoot) subjects->m_hRoot->setExpanded(true);
    subjects->viewport()->update();
}

// A right press does not reach the base class, so OnRClick alone decides the selection before the
// popup appears. Other buttons keep the usual tree behaviour.
void CAnalysisView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        OnRClick(event->position().toPoint());
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CAnalysisView::contextMenuEvent(QContextMenuEvent* event) {
    // The subject commands are the subject tree's: this tree offers only the
    // popup of its items.
    event->accept();
}

void CAnalysisView::OnRClick(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    // Updates m_strSelText through OnSelChanged before the next lines use it to choose the popup.
    // A click on empty space passes null and so clears the text.
    setCurrentItem(item);
    if (!item) {
        clearSelection();
        return;
    }
    // itemAt also finds an item from the indentation to its left, which visualItemRect leaves out:
    // a click there selects the item but shows no popup.
    if (!visualItemRect(item).contains(pos)) return;
    const int index = m_pMainFrame && m_strSelText == m_pMainFrame->m_strSubjectLabel ? 4 : 3;
    std::unique_ptr<QMenu> menu(CreateContextMenu(index, this));
    const QPoint global = viewport()->mapToGlobal(pos);
    QAction* chosen = m_trackPopup ? m_trackPopup(*menu, global) : menu->exec(global);
    // The chosen action belongs to the menu, so its id is read while the unique_ptr still holds
    // the menu.
    if (chosen && chosen->isEnabled() && chosen->data().isValid()) OnCommand(chosen->data().toInt());
}

// The caller owns the menu. Any index but 4 gives the previous-chart menu: index 3 yields the
// object names "menu132_3" and "command32808". The command id travels in the action's data, where
// OnRClick picks it up.
QMenu* CAnalysisView::CreateContextMenu(int index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("menu132_%1").arg(index));
    const int id = index == 4 ? ID_FILTER : ID_PREV_CHART;
    QAction* a = menu->addAction(index == 4 ? QStringLiteral("필 터 링") : QStringLiteral("이전차트"));
    a->setObjectName(QStringLiteral("command%1").arg(id));
    a->setData(id);
    a->setEnabled(id == ID_FILTER || OnUpdatePrevChart());
    return menu;
}

// The conditions are tested here again, so a command id that arrives without passing through the
// popup meets the same rule. Unknown ids do nothing.
void CAnalysisView::OnCommand(int id) {
    switch (id) {
        case ID_PREV_CHART:
            if (OnUpdatePrevChart()) OnPrevChart();
            return;
        case ID_PM_ANALYSIS:
            OnPmAnalysis();
            return;
        case ID_FILTER:
            OnFilter();
            return;
        case ID_WIZARD:
            if (m_pMainFrame && m_pMainFrame->OnUpdateSubjectOnly()) OpenWizard();
            return;
        case ID_OPEN_DATABASE:
            OnOpenDatabase();
            return;
        case ID_VALUE_PROGRAM:
            if (m_pMainFrame && m_pMainFrame->OnUpdateSubjectOnly()) m_pMainFrame->OnValueProgram();
            return;
        case ID_ZAFI:
            if (m_pMainFrame && m_pMainFrame->OnUpdateSubjectOnly()) m_pMainFrame->OnZafi();
            return;
        default:
            return;
    }
}
