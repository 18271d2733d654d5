#include "platform/forms/TerminationSignals.h"

#include "platform/forms/Form.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <vector>

namespace velt::forms {
namespace {

int s_signalPipe[2] = {-1, -1};

// Only an async-signal-safe write happens in the handler itself.
void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_signalPipe[1], &byte, 1);
}

}  // namespace

void closeOnTerminationSignals(QObject* context, std::function<void()> close) {
    if (s_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [close = std::move(close)] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(s_signalPipe[0], &byte, 1);
        close();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

bool closeFormsAsTheirCloseBoxes(QWidget* mainWindow) {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* form = qobject_cast<Form*>(modal);
        if (!form) {
            modal->raise();
            modal->activateWindow();
            return false;
        }
        if (!form->close() || QApplication::activeModalWidget() == modal) return false;
    }
    std::vector<QPointer<Form>> forms;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<Form*>(window); form && form->isVisible() && window != mainWindow)
            forms.emplace_back(form);
    if (auto* form = qobject_cast<Form*>(mainWindow)) forms.emplace_back(form);
    for (const QPointer<Form>& form : forms)
        if (form && form->isVisible() && !form->close()) return false;
    return true;
}

}  // namespace velt::forms
