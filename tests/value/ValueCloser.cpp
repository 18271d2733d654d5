// Loaded into the real value program (LD_PRELOAD) by its program test, to do
// what a user does with the mouse: once the evaluation window shows, its
// "닫기" button is pressed. The library takes itself out of LD_PRELOAD at
// once, so that programs started from the value program do not load it.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

void StartCloser() {
    if (!std::getenv("VELT_TEST_PRESS_CLOSE")) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (!button->isVisible() || button->text() != QStringLiteral("닫기")) continue;
                timer->stop();
                QMetaObject::invokeMethod(button, [button] { button->click(); }, Qt::QueuedConnection);
                return;
            }
        }
    });
    timer->start(100);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartCloser)

__attribute__((constructor)) static void LeavePreload() {
    ::unsetenv("LD_PRELOAD");
}
