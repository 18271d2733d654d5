#include "agent/ui/AgentUi.h"

#include "agent/engine/AgentStrings.h"
#include "platform/forms/FormsRuntime.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velt::agent::ui {

QString ResText(int id) {
    return QString::fromStdString(LoadResString(id));
}

QFont AgentDialogFont() {
    return velt::forms::defaultFormFont();
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the Latin letters, rounded as dialogs round it.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
    if (m_baseX < 1) m_baseX = 1;
    if (m_baseY < 1) m_baseY = 1;
}

int DialogUnits::x(int units) const {
    return (units * m_baseX + 2) / 4;
}

int DialogUnits::y(int units) const {
    return (units * m_baseY + 4) / 8;
}

QRect DialogUnits::rect(int left, int top, int width, int height) const {
    return QRect(x(left), y(top), x(width), y(height));
}

QSize DialogUnits::size(int width, int height) const {
    return QSize(x(width), y(height));
}

void RaiseWindow(QWidget* window) {
    if (!window) return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void CentreOnDesktop(QWidget* window) {
    if (!window) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect desk = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(desk.left() + desk.width() / 2 - size.width() / 2, desk.top() + desk.height() / 2 - size.height() / 2);
}

}  // namespace velt::agent::ui
