#include "agent/ui/AgentUi.h"

#include "agent/engine/AgentStrings.h"
#include "platform/forms/FormsRuntime.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

namespace {

DesktopLayoutSource& LayoutSource() {
    static DesktopLayoutSource source;
    return source;
}

// The frame of the last window the window manager framed: the one every
// window of the program gets, as far as a window not yet shown can know.
QMargins& LastKnownFrame() {
    static QMargins frame;
    return frame;
}

QPoint CornerPosition(const DesktopLayout& desktop, const QSize& client, Qt::Corner corner, int margin) {
    const QMargins& f = desktop.frame;
    const QRect& work = desktop.workArea;
    const int width = client.width() + f.left() + f.right();
    const int height = client.height() + f.top() + f.bottom();
    const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
    const int x = right ? work.x() + work.width() - width : work.x();
    const int y = bottom ? work.y() + work.height() - height - margin : work.y() + margin;
    return QPoint(std::max(work.left(), x), std::max(work.top(), y));
}

// Places a window once more when it is first on the screen, by the frame it
// got. (Its position while the window manager maps it passes through
// passing values, so no move of its own can be told from them; nothing
// moves a hidden window but code.)
class FramedPlacement : public QObject {
public:
    FramedPlacement(QWidget* window, Qt::Corner corner, int margin, QMargins frame)
        : QObject(window), m_window(window), m_corner(corner), m_margin(margin), m_frame(frame) {
        window->winId();  // the native window, whose first exposure is awaited
        if (QWindow* handle = window->windowHandle()) handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            const DesktopLayout desktop = GetDesktopLayout(m_window);
            if (desktop.frame != m_frame) m_window->move(CornerPosition(desktop, m_window->size(), m_corner, m_margin));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
    Qt::Corner m_corner;
    int m_margin;
    QMargins m_frame;
};

}  // namespace

void SetDesktopLayoutSource(DesktopLayoutSource source) {
    LayoutSource() = std::move(source);
}

DesktopLayout GetDesktopLayout(QWidget* window) {
    if (LayoutSource()) return LayoutSource()(window);
    DesktopLayout desktop;
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) desktop.workArea = screen->availableGeometry();
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (handle && handle->isExposed() && !handle->frameMargins().isNull()) LastKnownFrame() = handle->frameMargins();
    desktop.frame = LastKnownFrame();
    return desktop;
}

void PlaceInWorkArea(QWidget* window, Qt::Corner corner, int margin) {
    if (!window) return;
    const DesktopLayout desktop = GetDesktopLayout(window);
    window->move(CornerPosition(desktop, window->size(), corner, margin));
    if (!window->isVisible()) new FramedPlacement(window, corner, margin, desktop.frame);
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
