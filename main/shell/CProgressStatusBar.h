#pragma once
// The frame's status bar. Its one pane shows texts and, while a long read
// runs, a progress bar over the right two thirds of the pane.

#include <QStatusBar>

class QLabel;
class QProgressBar;

class CProgressStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CProgressStatusBar(QWidget* parent = nullptr);

    // Shows the progress bar at 0 of 100 with the pane text "데이터베이스 읽는중";
    // each AdvanceProgress adds nStep.
    void BeginProgress(int nStep);
    void AdvanceProgress();
    // Sets the bar to 0 and removes it; the pane text stays.
    void EndProgress();

    void SetPaneText(int nPane, const QString& text);
    // What pane 0 shows while no work runs.
    static const QString kIdleText;
    QString GetPaneText(int nPane) const;

    QProgressBar* m_wndProgress = nullptr;  // exists only between begin and end
    int m_nStep = 0;
    int m_nPos = 0;

private:
    QWidget* m_pane0 = nullptr;
    QLabel* m_paneText = nullptr;
};
