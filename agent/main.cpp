// The search agent: one hidden instance per user, with a tray icon.
#include "agent/engine/AgentStrings.h"
#include "agent/ui/CMainFrame.h"
#include "platform/forms/App.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/QtTranslation.h"
#include "platform/forms/StringTable.h"
#include "platform/html/Engine.h"
#include "platform/win/Messages.h"
#include "shared/Velt2MgrInterfaces.h"
#include "shared/WindowMessages.h"

#include <QApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

namespace {

int s_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_signalPipe[1], &byte, 1);
}

// The session's end (or kill) ends the agent as "종료." does: reservations
// are saved and a running download is cancelled.
void CloseOnTerminationSignals(velt::agent::ui::CMainFrame* frame) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, frame);
    QObject::connect(notifier, &QSocketNotifier::activated, frame, [frame] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(s_signalPipe[0], &byte, 1);
        frame->OnClose();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Another agent runs: this one ends before it makes any window.
    if (velt::win::FindWindow(velt::kAgentWindowClass)) return 0;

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

    int exitCode = 0;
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
        frame.SetClosedHandler([] { QApplication::quit(); });
        CloseOnTerminationSignals(&frame);
        exitCode = QApplication::exec();
    }
    Velt2Mgr_Shutdown();
    return exitCode;
}
