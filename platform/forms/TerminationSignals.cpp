#include "platform/forms/TerminationSignals.h"

#include "platform/forms/Form.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <vector>

namespace velt::forms {
namespace {

int s_signalPipe[2] = {-1, -1};

// The action of the latest closeOnTerminationSignals, and its context.
QPointer<QObject> s_context;
std::function<void()> s_close;

std::atomic<void (*)()> s_atOnce{nullptr};

// Only an async-signal-safe write (and the program's own async-signal-safe
// step) happens in the handler itself.
void OnTerminationSignal(int) {
    if (void (*atOnce)() = s_atOnce.load()) atOnce();
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_signalPipe[1], &byte, 1);
}

// Watches a box that an end from outside waits for: once it is hidden or
// gone, the end's action runs from the event loop (after the code that
// showed the box went on), and the watcher goes.
class AnswerWatcher : public QObject {
public:
    explicit AnswerWatcher(QWidget* box) : QObject(box), m_box(box) {
        box->installEventFilter(this);
        connect(box, &QObject::destroyed, this, [this] { answered(); });
    }
    bool waiting() const { return !m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::Hide) answered();
        return false;
    }

private:
    void answered() {
        if (m_done) return;
        m_done = true;
        if (s_context && s_close) QTimer::singleShot(0, s_context.data(), s_close);
        if (m_box) m_box->removeEventFilter(this);
        // Not deleted at once: the box may be in the middle of its own
        // deletion, which takes this child with it.
        deleteLater();
    }

    QPointer<QWidget> m_box;
    bool m_done = false;
};

}  // namespace

void onTerminationSignalsAtOnce(void (*step)()) {
    s_atOnce.store(step);
}

void closeOnTerminationSignals(QObject* context, std::function<void()> close) {
    if (s_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0) return;
    s_context = context;
    s_close = close;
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

void endAgainOnceAnswered(QWidget* box) {
    if (!box || !box->isVisible()) return;
    for (QObject* child : box->children())
        if (auto* watcher = dynamic_cast<AnswerWatcher*>(child); watcher && watcher->waiting()) return;
    new AnswerWatcher(box);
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
