#pragma once
// The dialog in which the user types the name, description and author of a
// new subject. It checks nothing: the caller asks again while the name is
// empty.

#include <QDialog>

class QLineEdit;
class CMainFrame;

class CSubjectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSubjectDlg(QWidget* parent = nullptr);

    // The OK button: the three texts are taken from the edits, the dialog
    // closes with Accepted.
    void OnOK();

    CMainFrame* m_pMainFrame = nullptr;
    QString m_strSubject;  // edit 1025
    QString m_strComment;  // edit 1026
    QString m_strOwner;    // edit 1027

    QLineEdit* m_editSubject = nullptr;
    QLineEdit* m_editComment = nullptr;
    QLineEdit* m_editOwner = nullptr;
};
