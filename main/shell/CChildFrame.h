#pragma once
// The window of one analysis inside the frame's client area. It always shows
// maximised and has no minimise button; its view sets its title.

#include <QMdiSubWindow>

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);

    // Shows the window maximised, whatever state was asked for.
    void ActivateFrame();

    // The name of the subject whose analysis the window shows, set when the
    // window is made; the tab strip tells windows of one analysis apart by it.
    QString m_strSubjectName;

protected:
    // A closed window's view is closed with it at once (its snapshot goes back
    // to the frame then), although the window itself is deleted later.
    void closeEvent(QCloseEvent* event) override;
};
