/*
 * Builds the controls that the list dialogs share, fills them from the work tables when the form
 * loads, and has OK check the conditions before it builds the chart table. The year range and the
 * item lists are optional parts, added through addYearRange and addItemList, and the handlers
 * allow for their absence. Reads and the chart build run under the same m_workTables record, which
 * is also how refillWith recognises a call from inside a running read. A failed read ends in
 * fillFailed, which disables OK until a later read succeeds.
 */
#include "datamgr/charts/ChartDialogFrame.h"

#include "datamgr/charts/ChartMessages.h"
#include "datamgr/core/charts/WorkTableUse.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/global/WindowHandles.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TabStrip.h"

#include <stdexcept>

namespace velt::mgr::charts {

namespace {

// The lead texts of the failures the dialogs report (the reason follows on
// the next line).
constexpr const char* kFillFailed = "목록을 읽지 못했습니다. 확인 단추는 목록을 다시 읽을 때까지 쓸 수 없습니다.";

void showFailure(const char* lead, const std::string& reason) {
    velt::forms::MsgBox(std::string(lead) + "\n" + reason, velt::forms::vbCritical + velt::forms::vbOKOnly,
                        kMessageTitle);
}

// Closes the shared record set when it is open; a thread without one has
// nothing to close.
void closeRecordset() {
    // This runs while another failure is being handled, so an error from closing must not replace
    // the one about to be shown.
    try {
        closeSharedRsIfOpen();
    } catch (...) {
    }
}

template <class Control>
void place(Control* control, const TwipsRect& r) {
    control->Move(r.left, r.top, r.width, r.height);
}

}  // namespace

ChartDialogFrame::ChartDialogFrame(const FormSpec& spec) : m_spec(spec) {
    setBorderStyle(velt::forms::vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(velt::forms::vbFont("굴림체", 9));
    setWidth(spec.width);
    setHeight(spec.height);

    TabStrip1 = new velt::forms::TabStrip(this);
    place(TabStrip1, spec.tabStrip);
    cmdOk = new velt::forms::CommandButton(this);
    place(cmdOk, spec.okButton);
    cmdClose = new velt::forms::CommandButton(this);
    place(cmdClose, spec.closeButton);

    QObject::connect(cmdOk, &velt::forms::CommandButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &velt::forms::CommandButton::Click, this,
                     [this] { velt::forms::runUserHandler([this] { cmdClose_Click(); }); });
}

ChartDialogFrame::~ChartDialogFrame() = default;

// m_years owns the picker, and years is the plain pointer the handlers test; it stays null in a
// dialog without a year range. A second call throws before anything is replaced.
YearRangePicker& ChartDialogFrame::addYearRange(const YearRangeSpec& spec) {
    if (m_years) throw std::logic_error("a condition dialog has at most one year range");
    m_years = std::make_unique<YearRangePicker>(this, spec);
    years = m_years.get();
    QObject::connect(years->Combo1, &velt::forms::ComboBox::Click, this,
                     [this] { velt::forms::runUserHandler([this] { yearKind_Click(); }); });
    // The last year is wired only where the lists depend on it; elsewhere picking one reads
    // nothing.
    if (spec.lastYearRefillsLists)
        QObject::connect(years->Combo3, &velt::forms::ComboBox::Click, this,
                         [this] { velt::forms::runUserHandler([this] { lastYear_Click(); }); });
    return *m_years;
}

// The order of calls decides the names: the first list fills lst1Item and its companions, the
// second lst2Item and its companions. A third call throws.
ChartItemList& ChartDialogFrame::addItemList(const ItemListSpec& spec) {
    if (m_lists.size() >= 2) throw std::logic_error("a condition dialog has at most two item lists");
    m_lists.push_back(std::make_unique<ChartItemList>(this, spec));
    ChartItemList& list = *m_lists.back();
    const int index = static_cast<int>(m_lists.size()) - 1;
    if (index == 0) {
        lst1Item = list.list;
        cbo1Item = list.topN;
        chk1Item = list.allBox;
        Label1 = list.topNLabel;
    } else {
        lst2Item = list.list;
        cbo2Item = list.topN;
        chk2Item = list.allBox;
        Label2Item = list.topNLabel;
    }
    // Change and Click both lead to topN, so a typed count and a picked one tick the list alike.
    // The index is captured by value because the handlers outlive this call.
    QObject::connect(list.topN, &velt::forms::ComboBox::Change, this,
                     [this, index] { velt::forms::runUserHandler([this, index] { topN(index); }); });
    QObject::connect(list.topN, &velt::forms::ComboBox::Click, this,
                     [this, index] { velt::forms::runUserHandler([this, index] { topN(index); }); });
    QObject::connect(list.allBox, &velt::forms::CheckBox::Click, this,
                     [this, index] { velt::forms::runUserHandler([this, index] { all(index); }); });
    return list;
}

void ChartDialogFrame::Form_Initialize() {
    // Zero is what rebuildOnDemand takes as not yet built, so a new dialog does not rely on tables
    // built for an earlier one.
    if (m_spec.usesRebuildFlags) {
        gintTable1Built = 0;
        gintTable2Built = 0;
    }
}

void ChartDialogFrame::Form_Load() {
    ChartConditionForm::Form_Load();
    // While this is 1, yearKind_Click and lastYear_Click return at once, so restoring the year
    // boxes does not start further reads.
    intLoading = 1;
    try {
        ShowProgress(0);
        EnsureDatabase();
        usePrivateScratchTables(sharedConn().conn());
        strSubjectName = GetSubjectName(lngSubjectId);
        if (m_spec.readsRootId) lngRootId = GetRootId(lngSubjectId);
        setCaption("VELT 2.1 - " + strSubjectName);
        centreOnScreen();

        TabStrip1->Tabs(1).setCaption(LoadResString(1009));
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));
        for (const auto& list : m_lists) list->setCaptions();
        if (years) years->setCaptions();
        setCaptions();
        restoreOptions();
        // The order matters: the year range is restored from the sum table after the rebuild, and
        // the items are filled once the range is in place. All three steps share one steady read.
        onSteadyWorkTables([this] {
            rebuildWorkTables();
            if (years) years->restore(sumTable(), lngSubjectId);
            fillItems();
        });
    } catch (const std::exception& e) {
        // fillFailed also resets intLoading and closes the progress display, which this early
        // return would otherwise leave as they are.
        fillFailed(ErrorReason(e));
        return;
    }
    cmdOk->setEnabled(true);
    EndBusy();
    intLoading = 0;
    CloseProgress();
}

bool ChartDialogFrame::InitializeFormData() {
    return refillWith([this] { fillItems(); });
}

// Returns false once a failure has been shown to the user, so a caller needs no message of its
// own. In a nested call an exception passes through to the outer read instead.
bool ChartDialogFrame::refillWith(const std::function<void()>& fill) {
    // Called from the dialog's own reading (a handler raised while it
    // fills): its errors are that reading's, which may hold the write lock
    // and shows no box before it has ended.
    if (currentWorkTableUse() == &m_workTables) {
        fill();
        return true;
    }
    try {
        EnsureDatabase();
        usePrivateScratchTables(sharedConn().conn());
        onSteadyWorkTables(fill);
    } catch (const std::exception& e) {
        fillFailed(ErrorReason(e));
        return false;
    }
    cmdOk->setEnabled(true);
    return true;
}

// Ends the busy state, the record set and the progress display before the modal box appears, so
// none of them lasts while it waits for an answer. Clearing intLoading lets the year boxes respond
// again, and through them the user can start another read that enables OK.
void ChartDialogFrame::fillFailed(const std::string& reason) {
    EndBusy();
    closeRecordset();
    try {
        CloseProgress();
    } catch (...) {
        // Reached when closing the progress display itself fails; the original reason must still
        // get to the message box.
        discardProgress();
    }
    intLoading = 0;
    cmdOk->setEnabled(false);
    velt::forms::MsgBox(fillFailureText(reason), velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
}

std::string ChartDialogFrame::fillFailureText(const std::string& reason) const {
    return std::string(kFillFailed) + "\n" + reason;
}

void ChartDialogFrame::onSteadyWorkTables(const std::function<void()>& read) {
    runOnSteadyWorkTables(sharedConn().conn(), m_workTables, UseCheck::AfterWork, read);
}

// Rebuilds once per flag: the first call finds 0, rebuilds and sets -1, and the next returns at
// once. The flag is set after the rebuild, so one that throws is tried again on the next call.
void ChartDialogFrame::rebuildOnDemand(std::int16_t& flag, const std::function<void()>& rebuild) {
    if (flag != 0) return;
    ShowProgress(windowHandleOf(this));
    rebuild();
    flag = -1;
    CloseProgress();
}

// Checks the year range, then the options, then each list, and stops at the first problem with the
// dialog still open. Each early return has to end the busy state begun here.
void ChartDialogFrame::cmdOk_Click() {
    BeginBusy();
    if (years) {
        if (const std::optional<std::string> problem = years->rangeProblem()) {
            ShowMessage(*problem);
            EndBusy();
            return;
        }
    }
    if (!checkOptions()) {
        EndBusy();
        return;
    }
    for (const auto& list : m_lists) {
        // collect also gathers the list's selection, so it has to run for every list before
        // BuildChartTable.
        if (!list->collect()) {
            ShowMessage(list->selectionMessage());
            EndBusy();
            return;
        }
    }
    try {
        runOnSteadyWorkTables(sharedConn().conn(), m_workTables, UseCheck::InStore, [this] { BuildChartTable(); });
    } catch (const std::exception& e) {
        // The busy state, record set and progress display are cleared before the message, as in
        // fillFailed, but OK stays enabled because the lists are still valid.
        EndBusy();
        closeRecordset();
        try {
            CloseProgress();
        } catch (...) {
            discardProgress();
        }
        gintChartResult = -1;
        showFailure(kChartNotWritten, ErrorReason(e));
        return;
    }
    // Reached only when the build threw nothing, so outcome 1 is never set for a chart that
    // failed.
    finishWithChart();
    EndBusy();
}

void ChartDialogFrame::cmdClose_Click() {
    gintChartResult = -1;
    Unload();
}

// A new year kind reads only the range again. The items listed for the old range are cleared, and
// lastYear_Click fills them once a year is picked.
void ChartDialogFrame::yearKind_Click() {
    if (!years || intLoading == 1) return;
    try {
        EnsureDatabase();
        onSteadyWorkTables([this] { years->FillYearRange(lngSubjectId); });
    } catch (const std::exception& e) {
        fillFailed(ErrorReason(e));
        return;
    }
    // The lists wait for a new last year.
    for (const auto& list : m_lists) list->clear(false);
    cmdOk->setEnabled(true);
    intLoading = 0;
}

void ChartDialogFrame::lastYear_Click() {
    if (!years || intLoading == 1) return;
    // An unusable last year is reported without a read, which leaves the lists as they were.
    if (const std::optional<std::string> problem = years->lastYearProblem()) {
        ShowMessage(*problem);
        return;
    }
    InitializeFormData();
}

// The index is checked against the lists actually added, so a call for a list this dialog lacks
// does nothing.
void ChartDialogFrame::topN(int list) {
    if (list < itemListCount()) itemList(list).tickTopN();
}

void ChartDialogFrame::all(int list) {
    if (list < itemListCount()) itemList(list).tickAll();
}

void ChartDialogFrame::ShowMessage(const std::string& text) {
    velt::forms::MsgBox(text + "\n", velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
}

// Half the spare space goes on each side: a screen 15360 wide and a form 9000 wide give a left
// edge of 3180. A form larger than the screen gets a negative position.
void ChartDialogFrame::centreOnScreen() {
    setLeft((velt::forms::Screen.Width() - Width()) / 2);
    setTop((velt::forms::Screen.Height() - Height()) / 2);
}

}  // namespace velt::mgr::charts
