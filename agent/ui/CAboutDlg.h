#pragma once
// The agent's about box "VELT정보": version, update date and a notice line.

#include <QDialog>

class QLabel;
class QPushButton;

namespace velt::agent::ui {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Reads "Version" and "Date" under the VELT key (key missing: version
    // "0", date empty) into the three lines.
    void OnInitDialog();

    QLabel* m_staticVersion = nullptr;  // 1103
    QLabel* m_staticDate = nullptr;     // 1105
    QLabel* m_staticNotice = nullptr;   // 1104
    QPushButton* m_btnOK = nullptr;
};

}  // namespace velt::agent::ui
