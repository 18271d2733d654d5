#pragma once
// The agent's about box "VELT정보": version, update date and a notice line.

#include <QDialog>

class QLabel;
class QPushButton;

namespace velt::agent::ui {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Reads "Version" and "Date" under the VELT key into the three lines;
    // a value the settings do not hold is this build's (BuildVersion,
    // BuildDate).
    void OnInitDialog();

    // The project's version; the day this build ran (not the day the
    // program file was copied or installed).
    static QString BuildVersion();
    static QString BuildDate();

    QLabel* m_staticVersion = nullptr;  // 1103
    QLabel* m_staticDate = nullptr;     // 1105
    QLabel* m_staticNotice = nullptr;   // 1104
    QPushButton* m_btnOK = nullptr;
};

}  // namespace velt::agent::ui
