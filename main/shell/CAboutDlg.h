#pragma once
// The about box: the installed version and the date of the last update,
// read from the registry key of the system (this build's version and the
// day it was built where the settings name none), and a fixed line
// under them.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Fills the two lines from the registry; called by the constructor.
    void OnInitDialog();

    // The version this program was built as ("2.1"), and the day it was
    // built ("2025-03-14"), whenever its file was copied or installed.
    static QString BuildVersion();
    static QString BuildDate();

    QLabel* m_staticVersion = nullptr;  // static 1085
    QLabel* m_staticDate = nullptr;     // static 1086
    QLabel* m_staticNotice = nullptr;   // the fixed third line
    static const QString kNoticeText;
};
