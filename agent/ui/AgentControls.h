#pragma once
// Editing controls of the agent's dialogs. Each tells its parent of keys and
// edits by a command signal with a fixed id (as the dialogs' command
// handlers expect).

#include <QColor>
#include <QComboBox>
#include <QLineEdit>

namespace velt::agent::ui {

inline constexpr int ID_COMBO_COMMIT = 1001;
inline constexpr int ID_COMBO_CANCEL = 1002;
inline constexpr int ID_COMBO_EDITCHANGE = 1003;
inline constexpr int ID_EDIT_CHANGED = 2001;
inline constexpr int ID_EDIT_COMMIT = 10000;

// An editable combo box with a flat frame that rises while the mouse is over
// it or it has the focus, and, when switched on, completion from its own
// list: typed text is completed with the first entry that begins with it
// (case ignored), the completed tail selected so that typing replaces it.
// Sends 1001 when it loses the focus and 1003 when the user edits its text.
class CXTFlatComboBox : public QComboBox {
    Q_OBJECT
public:
    // Frame states of DrawFlatFrame.
    static constexpr int kNormal = 1;
    static constexpr int kHot = 2;
    static constexpr int kPressed = 3;

    explicit CXTFlatComboBox(QWidget* parent = nullptr);

    virtual void SetAutoComplete(bool bOn);
    virtual bool IsMouseOver() const;
    // The frame in a state, drawn over the control's client area.
    virtual void DrawFlatFrame(QPainter& dc, int nState, const QColor& clrTopLeft, const QColor& clrBottomRight);
    // The state the frame shows now.
    int FrameState() const;

    int m_nThumbWidth;
    bool m_bLButtonDown = false;
    bool m_bHot = false;
    bool m_bHasFocus = false;
    bool m_bAutoComplete = false;
    bool m_bNoComplete = false;
    QColor m_clrHighlight;
    QColor m_clrShadow;
    QColor m_clrFace;

signals:
    void command(int nId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnTextEdited(const QString& text);
    void ReadColours();
    void WatchLineEdit();
    bool m_bMouseOver = false;
};

// A combo box whose Enter, Escape and loss of focus become 1001, 1002 and
// 1001; the keys go on to the dialog as usual.
class CEnterComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CEnterComboBox(QWidget* parent = nullptr);
signals:
    void command(int nId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);
};

// An edit box that sends 2001 on every change of its text, by the user or
// by the program.
class CNotifyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNotifyEdit(QWidget* parent = nullptr);
signals:
    void command(int nId);
};

// An edit box whose Enter commits its text and sends 10000, and whose Escape
// brings back the last committed text (or the text it had when it got the
// focus); neither key reaches the dialog.
class CCommitEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CCommitEdit(QWidget* parent = nullptr);
    QString m_strCommitted;
signals:
    void command(int nId);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace velt::agent::ui
