#pragma once
// The window of one analysis inside the frame's client area. It always shows
// maximised and has no minimise button; its view sets its title.

#include <QMdiSubWindow>

// Set by a view whose chart names the subjects it was drawn from (the value
// chart: its evaluations may be of any subjects, none of them the one
// selected in the tree): the window is of those subjects.
inline constexpr const char* kDrawnSubjectsProperty = "drawnSubjects";

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);

    // Shows the window maximised, whatever state was asked for.
    void ActivateFrame();

    // The name of the subject whose analysis the window shows, set when the
    // window is made (the subject selected then, or the subjects the view
    // says it was drawn from); the tab strip tells windows of one analysis
    // apart by it.
    QString m_strSubjectName;
    // The database file whose analysis the window shows: the one open when
    // it was made, or the copy a 다른 이름으로 저장 of that file made since.
    // Its commands that write the database (a review note, another centre
    // of the citation chart) go ahead only while that file is the one open.
    QString m_strDatabaseFile;

protected:
    // A closed window's view is closed with it at once (its snapshot goes back
    // to the frame then), although the window itself is deleted later.
    void closeEvent(QCloseEvent* event) override;
};
