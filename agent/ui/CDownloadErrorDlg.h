#pragma once
// The question after a download with failed hits: ignore them, retry them
// now or reserve them. Unanswered for a minute, it answers itself with a
// reservation an hour later.

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace velt::agent::ui {

class CDownloadErrorDlg : public QDialog {
public:
    static constexpr int IDC_MESSAGE = 1096;
    static constexpr int IDC_IGNORE = 1097;
    static constexpr int IDC_RETRY = 1098;
    static constexpr int IDC_RESERVE = 1099;
    static constexpr int IDC_ELAPSED = 1101;
    static constexpr int kTimerId = 10000;
    static constexpr int kTimeoutTicks = 60;

    // Results.
    static constexpr int kIgnore = 0;
    static constexpr int kRetry = 1;
    static constexpr int kReserve = 2;
    static constexpr int kTimedOut = 3;

    CDownloadErrorDlg(const std::string& strSubject, int nTotal, int nFailed, QWidget* parent = nullptr);

    // The answer, read after the dialog has closed.
    int GetResult() const { return m_nResult; }

    // One tick of the one-second timer: the elapsed line shows the seconds
    // 1 to 59; at the sixtieth tick the dialog ends as timed out.
    void OnTimer();
    // OK (also Enter and the close box): the checked choice, or 3 when the
    // time ran out.
    void OnOK();
    // Escape: ends with "ignore".
    void OnCancel();

    QLabel* m_staticMessage = nullptr;
    QRadioButton* m_radioIgnore = nullptr;
    QRadioButton* m_radioRetry = nullptr;
    QRadioButton* m_radioReserve = nullptr;
    QPushButton* m_btnOK = nullptr;
    QLabel* m_staticElapsed = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::string m_strSubject;
    int m_nTotal;
    int m_nFailed;
    bool m_bTimedOut = false;
    int m_nSeconds = 0;
    int m_nResult = kIgnore;
    bool m_bEnded = false;
    QTimer* m_timer = nullptr;
};

}  // namespace velt::agent::ui
