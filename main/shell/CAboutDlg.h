#pragma once
// The about box: the installed version and the date of the last update,
// read from the registry key of the system, and a fixed line under them.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Fills the two lines from the registry; called by the constructor.
    void OnInitDialog();

    QLabel* m_staticVersion = nullptr;  // static 1085
    QLabel* m_staticDate = nullptr;     // static 1086
    QLabel* m_staticNotice = nullptr;   // the fixed third line
    static const QString kNoticeText;
};
