/*
 * Builds a window with a column of buttons and runs one small trial per click, showing results in
 * message boxes, a list or a progress bar. The constructor wires each button from a table, and
 * every click passes through runUserHandler. Handlers that touch the database, the shared bar or
 * another dialog mostly run inside guarded(), which turns an exception into a message. The bar
 * trials first call newSharedBar() and then fetch the bar with currentProgressBar(). TestDialog
 * owns the form and reuses it for each show.
 */
#include "datamgr/tools/frmTest.h"

#include "datamgr/core/global/Global.h"
#include "datamgr/core/global/ProgressBarControl.h"
#include "datamgr/core/global/PumpEvents.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/intake/CountryNormalisation.h"
#include "datamgr/core/intake/IpcNormalisation.h"
#include "datamgr/core/tree/TreeDialogList.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace velt::mgr::tools {

namespace {

using velt::forms::runUserHandler;

constexpr std::int16_t kNavigatorMenuIndex = 1;

// The pause between the steps of the progress-bar run, so that each step
// can be seen.
constexpr std::chrono::milliseconds kRunPause{150};

// Works on whole seconds: a run of 0.3 s reads "0", or "1" when the clock ticks over during it.
std::string seconds(std::time_t start, std::time_t end) {
    return std::to_string(static_cast<long long>(std::difftime(end, start)));
}

// Reports what a button's call raised and goes on.
template <class F>
void guarded(F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        // The work may have thrown between opening the shared record set and closing it, so the
        // set is closed before the message is shown.
        closeSharedRsIfOpen();
        ShowActionFailed(e.what());
    }
}

}  // namespace

// A null registry falls back to treeMenuDialogs(), so m_dialogs is set before a button can use it.
frmTest::frmTest(TreeDialogRegistry* dialogs) : m_dialogs(dialogs ? dialogs : &treeMenuDialogs()) {
    using namespace velt::forms;
    setCaption("테스트");
    setWidth(12330);
    setHeight(11265);

    struct Button {
        CommandButton** member;
        const char* caption;
        void (frmTest::*handler)();
    };
    // The order here is the order on screen, which keeps the close button at the bottom.
    const Button buttons[] = {
        {&Command2, "Command2", &frmTest::Command2_Click},
        {&Command3, "GetChildList", &frmTest::Command3_Click},
        {&Command6, "zuno test", &frmTest::Command6_Click},
        {&Command10, "Command10", &frmTest::Command10_Click},
        {&Command12, "Command12", &frmTest::Command12_Click},
        {&Command13, "현행속도", &frmTest::Command13_Click},
        {&Command18, "로드(메모리-그리드)하는시간", &frmTest::Command18_Click},
        {&Command21, "프로그래스바 테스트", &frmTest::Command21_Click},
        {&Command22, "Command22", &frmTest::Command22_Click},
        {&Command23, "Command23", &frmTest::Command23_Click},
        {&Command24, "Command24", &frmTest::Command24_Click},
        {&Command17, "close", &frmTest::Command17_Click},
    };
    // Tops step by 600 for a height of 495, leaving a gap of 105; the twelfth button lands at 240
    // + 11 * 600 = 6840.
    int top = 240;
    for (const Button& b : buttons) {
        auto* button = new CommandButton(this);
        button->Move(240, top, 3600, 495);
        button->setCaption(b.caption);
        const auto handler = b.handler;
        // The lambda holds the handler pointer by value, because the table is gone once the
        // constructor returns and clicks come later.
        QObject::connect(button, &CommandButton::Click, this,
                         [this, handler] { runUserHandler([this, handler] { (this->*handler)(); }); });
        *b.member = button;
        top += 600;
    }
    List1 = new ListBox(this);
    List1->Move(4200, 240, 7800, 4000);
    Label1 = new Label(this);
    Label1->Move(4200, 4440, 3000, 375);
}

frmTest::~frmTest() = default;

void frmTest::Form_Load() {
    // A step that throws ends the sequence silently: without a database, for example, the label
    // and the list stay unfilled but the window still opens.
    try {
        EnsureDatabase();
        ShowProgress(windowHandleOf(this));
        Label1->setCaption(LoadResString(1001));
        StepProgress();
        Label1->setFont(velt::forms::vbFont("MS UI Gothic", 9));
        StepProgress();
        List1->AddItem("1111");
        List1->AddItem("2222");
    } catch (const std::exception&) {
        // The dialog shows what was done before.
    }
}

void frmTest::Command2_Click() {
    List1->AddItem("1");
    List1->AddItem("2");
}

void frmTest::Command3_Click() {
    // The collected descendants are not displayed; a click gives visible feedback only when the
    // walk throws.
    guarded([] {
        EnsureDatabase();
        CollectDescendants(kSampleSubjectId);
    });
}

void frmTest::Command6_Click() {
    if (!StartAgentJob(kSampleJobId))
        velt::forms::MsgBox("실행 중인 검색 에이전트가 없습니다.", velt::forms::vbInformation + velt::forms::vbOKOnly,
                            kMessageTitle);
}

void frmTest::Command10_Click() {
    // The count is repeated a fixed number of times, with the window's
    // events let through between the rounds.
    guarded([this] {
        EnsureDatabase();
        // The rounds let events through with the record set in hand: a call
        // running meanwhile must not replace it.
        const SharedConnectionUse use;
        // Counts completed rounds only: an exception in the fourth round leaves 3 here, and
        // lastCount keeps the third round's value.
        roundsCounted = 0;
        velt::db::Recordset& rs = sharedRs();
        const std::string sql = "select count(*) from cht001";
        for (int round = 0; round < kCountRounds; ++round) {
            // A set left open by earlier work is closed before the same object is opened again.
            closeSharedRsIfOpen();
            sharedConn().openRecordset(rs, sql);
            lastCount = rs.field(0).toInt32();
            rs.close();
            ++roundsCounted;
            PumpEvents();
        }
    });
}

void frmTest::Command12_Click() {
    std::string normalised;
    intake::NormaliseIpcList("C12-N-015/00|C07H-021/00", normalised);
    const std::string sample = vbTrim("Hergiswil, Switzerland");
    const std::string code = intake::NormaliseCountry(sample);
    velt::forms::MsgBox(sample + "::::" + code);
}

// Centres a 400 by 30 bar using the frame size: a window 1000 wide gives a left edge of 300.
// Create() reports failure through its status, which is raised as a VbError here so that the
// callers' guarded() can show it.
void frmTest::newSharedBar() {
    ProgressBarControl& bar = replaceProgressBar();
    const QRect rect = frameGeometry();
    const BarStatus status =
        bar.Create(windowHandleOf(this), (rect.width() - 400) / 2, (rect.height() - 30) / 2, 400, 30, 0, 1000, -1, 0);
    if (status.failed()) throw VbError(status.code, status.description, kPbrErrorSource);
}

void frmTest::Command13_Click() {
    guarded([this] {
        newSharedBar();
        ProgressBarControl& bar = *currentProgressBar();
        bar.Add(10, -1);
        // The clock starts after the bar is created and first advanced, so the time covers just
        // the two pointer changes and the second Add().
        const std::time_t start = std::time(nullptr);
        velt::forms::Screen.setMousePointer(velt::forms::vbHourglass);
        velt::forms::Screen.setMousePointer(velt::forms::vbDefault);
        bar.Add(10, -1);
        const std::time_t end = std::time(nullptr);
        velt::forms::MsgBox(seconds(start, end));
    });
}

void frmTest::Command17_Click() {
    Unload();
}

void frmTest::Command18_Click() {
    // Started before the lookup, so the figure covers finding the dialog and everything up to the
    // return of show(), including any time the dialog is held open modally.
    const std::time_t start = std::time(nullptr);
    const tree::MenuDialog* entry = tree::menuDialogOf(kNavigatorMenuIndex);
    // An unknown menu index and a form the registry cannot supply both end as a null navigator and
    // get the same kind of message.
    TreeMenuDialog* navigator = entry ? m_dialogs->instance(entry->form) : nullptr;
    if (!navigator) {
        velt::forms::MsgBox(tree::dialogNotAvailableText(entry ? entry->form : "frmNavigator"),
                            velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
        return;
    }
    guarded([&] {
        navigator->setSubjectId(0);
        navigator->show(velt::forms::vbModal);
        const std::time_t end = std::time(nullptr);
        velt::forms::MsgBox(seconds(start, end));
    });
}

// Takes the bar through 100, four additions of 100 up to 500, then 900 and 1000, and hides it. The
// lambda check turns a failed status into an exception, which ends the run at that step.
void frmTest::Command21_Click() {
    guarded([this] {
        newSharedBar();
        ProgressBarControl& bar = *currentProgressBar();
        const auto check = [](const BarStatus& status) {
            if (status.failed()) throw VbError(status.code, status.description, kPbrErrorSource);
        };
        // Sleeping blocks this thread, so events are pumped afterwards to let the window repaint
        // and respond.
        const auto pause = [] {
            std::this_thread::sleep_for(kRunPause);
            PumpEvents();
        };
        check(bar.put_Value(100));
        PumpEvents();
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(kRunPause);
            check(bar.Add(100, -1));
            PumpEvents();
        }
        pause();
        check(bar.put_Value(900));
        pause();
        check(bar.put_Value(1000));
        pause();
        bar.put_Visible(0);
    });
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
void frmTest::Command22_Click() {
    const velt::db::Variant quoted = SqlQuote(velt::db::Variant(std::string().substr(0, 2)));
    // A null is shown as bare NULL and text in quotes, so the two can be told apart; toString() is
    // called only on a non-null value.
    velt::forms::MsgBox(quoted.isNull() ? std::string("NULL") : "'" + quoted.toString() + "'");
}
VELT_GCC12_FALSE_ALARMS_END

void frmTest::Command23_Click() {
    // Created on the first click and kept in the member, so later clicks show the same window.
    if (!m_progress) m_progress = std::make_unique<frmProgress>();
    m_progress->Show(velt::forms::vbModeless);
}

void frmTest::Command24_Click() {
    guarded([this] {
        ShowProgress(windowHandleOf(this));
        for (int i = 0; i < 1000; ++i) StepProgress();
    });
}

// The form is built on the first call and kept. Raising and activating it after Show() brings a
// window that is already open to the front.
void TestDialog::show(int modal) {
    if (!m_form) m_form = std::make_unique<frmTest>();
    m_form->Show(modal);
    m_form->raise();
    m_form->activateWindow();
}

}  // namespace velt::mgr::tools
