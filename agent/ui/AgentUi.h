#pragma once
// Small helpers of the agent's windows: numbered texts as QStrings, dialog
// units, bringing a window to the front and centring it.

#include <QFont>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace velt::agent::ui {

// The agent's text of that number (empty when there is none).
QString ResText(int id);
inline QString Qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The font of the agent's dialogs and windows.
QFont AgentDialogFont();

// Dialog units of a font: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int x(int units) const;
    int y(int units) const;
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};

// Shows the window normal, on top of the others and active.
void RaiseWindow(QWidget* window);
// Moves a top-level window (not shown) to the middle of the desktop.
void CentreOnDesktop(QWidget* window);

// Where the desktop lets a top-level window stand: its work area (the screen
// less its panels and docks) and the frame that the window manager draws
// around a window (title bar and borders; none before any window of the
// program has been framed).
struct DesktopLayout {
    QRect workArea;
    QMargins frame;
};
DesktopLayout GetDesktopLayout(QWidget* window);
// Tests put a desktop of their own in place; an empty source is the real one.
using DesktopLayoutSource = std::function<DesktopLayout(QWidget* window)>;
void SetDesktopLayoutSource(DesktopLayoutSource source);

// Moves a top-level window into a corner of the work area, its frame
// included: against the work area's left or right edge, and `margin` pixels
// from its top or bottom edge (never beyond the work area's top or left).
// The frame is known only once the window manager has framed a window, so
// a window placed while hidden is placed again when it is first on the
// screen, by the frame it got.
void PlaceInWorkArea(QWidget* window, Qt::Corner corner, int margin);

}  // namespace velt::agent::ui
