// The main analysis program.
#include "main/shell/COrbinalApp.h"
#include "main/shell/MainFrame.h"
#include "main/views/ViewClasses.h"
#include "platform/forms/App.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/QtTranslation.h"
#include "platform/html/Engine.h"
#include "shared/Velt2MgrInterfaces.h"

#include <QApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace {

int s_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_signalPipe[1], &byte, 1);
}

// A request to end the program (the session ends, or kill) closes the main
// window as the user would: the agent is told and the chart folder deleted.
void CloseOnTerminationSignals(CMainFrame* frame) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, frame);
    QObject::connect(notifier, &QSocketNotifier::activated, frame, [frame] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(s_signalPipe[0], &byte, 1);
        frame->close();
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
    // The report pages' browser engine is readied before the application exists.
    velt::html::prepareEngine();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbinal"));
    velt::forms::loadQtKoreanTranslation();
    velt::forms::initialiseFormsRuntime();
    velt::forms::App.setTitle("Velt 2");
    Velt2Mgr_Register();

    COrbinalApp app;
    // A file named on the command line opens nothing.
    if (!app.InitInstance(&orbinal::views::ViewClassOfIndex)) return 0;
    CloseOnTerminationSignals(app.m_pMainWnd.get());
    const int exitCode = QApplication::exec();
    Velt2Mgr_Shutdown();
    return exitCode;
}
