#pragma once
// Small helpers of the agent's windows: numbered texts as QStrings, dialog
// units, bringing a window to the front and centring it.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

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

}  // namespace velt::agent::ui
