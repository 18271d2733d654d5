// The search agent: one hidden instance per user, with a tray icon.
#include "agent/engine/AgentStrings.h"
#include "agent/engine/HeldNotes.h"
#include "agent/ui/CMainFrame.h"
#include "platform/forms/App.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/QtTranslation.h"
#include "platform/forms/StringTable.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/db/BusyRetry.h"
#include "platform/html/Engine.h"
#include "platform/win/Messages.h"
#include "platform/win/Registry.h"
#include "shared/Velt2MgrInterfaces.h"
#include "shared/WindowMessages.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Another agent runs (this one is not needed), or none runs any more. One
// whose end has begun is waited for: its last writes (the reservations, the
// notes kept for the next start) come before this one reads them, and the
// main program's agent start that found it ending is not lost.
bool AnotherAgentRuns() {
    const auto until = std::chrono::steady_clock::now() + velt::kEndingAgentWait;
    while (velt::win::FindWindow(velt::kEndingAgentWindowClass) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return static_cast<bool>(velt::win::FindWindow(velt::kAgentWindowClass));
}

}  // namespace

int main(int argc, char** argv) {
    // Another agent runs: this one ends before it makes any window.
    if (AnotherAgentRuns()) return 0;

    velt::html::prepareEngine();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veltagent"));
    // Hidden windows closing must not end the agent; only its own end does.
    QApplication::setQuitOnLastWindowClosed(false);
    velt::forms::loadQtKoreanTranslation();
    velt::forms::initialiseFormsRuntime();
    velt::forms::registerStringTable(velt::agent::kStringModule, velt::agent::AgentStrings());
    velt::forms::App.setTitle(velt::agent::LoadResString(57344));
    Velt2Mgr_Register();
    // The agent's own writers (the entries of its jobs in the database) wait
    // for another program's write lock as long as the data manager's do.
    velt::db::setBusyRetryLimit(std::chrono::seconds(velt::win::regGetDword(
        velt::win::kVeltRegistryKey, "BusyRetrySeconds",
        static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(velt::db::kDefaultBusyRetryLimit).count()))));

    // A box nobody may wait for (the job worker's, or any once the end has
    // begun) is told later, or kept for the next start.
    velt::forms::setRefusedBoxHandler(velt::agent::TellRefusedBoxLater);

    int exitCode = 0;
    // Held from the end's first step until the last write of this agent.
    std::unique_ptr<velt::win::WindowClassRegistration> ending;
    {
        velt::agent::ui::AgentGlobals globals;
        velt::agent::ui::CMainFrame frame(globals);
        std::string error;
        if (!frame.Create(&error)) {
            // Another agent took the class meanwhile.
            if (velt::win::FindWindow(velt::kAgentWindowClass)) return 0;
            std::fprintf(stderr, "veltagent: %s\n", error.c_str());
            return 1;
        }
        frame.hide();
        frame.setWindowTitle(QString::fromStdString(velt::agent::LoadResString(142)));
        // exit(), not quit(): quit() first asks every window to close, and
        // one that only hides (or a dialog left open) would cancel the end.
        // exit() ends the event loop and every modal loop inside it.
        // From the end's first step no box is shown: the end waits for the
        // job worker, and a box there would wait for nobody's answer.
        frame.SetClosedHandler([] {
            velt::forms::refuseBoxesFromNow();
            velt::db::stopWaitingForLocks();
            QApplication::exit(0);
        });
        // The session's end (or kill) ends the agent as "종료." does: reservations
        // are saved and a running download is cancelled.
        // Nor does it wait for another program's write lock, however long
        // that program holds it: what is not written then waits for the
        // next start, as a job the end interrupts does. The waits stop in
        // the signal handler itself, since the thread that would carry the
        // signal into the event loop may be the one waiting.
        velt::forms::onTerminationSignalsAtOnce(&velt::db::stopWaitingForLocks);
        velt::forms::closeOnTerminationSignals(&frame, [&frame] {
            velt::forms::refuseBoxesFromNow();
            velt::db::stopWaitingForLocks();
            frame.OnClose();
        });
        exitCode = QApplication::exec();
        velt::forms::refuseBoxesFromNow();
        velt::db::stopWaitingForLocks();
        ending = frame.TakeEndingRegistration();
    }
    // What the end kept from being shown waits for the next start.
    velt::agent::HoldUnshownNotes();
    Velt2Mgr_Shutdown();
    ending.reset();
    return exitCode;
}
