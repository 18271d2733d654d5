#pragma once
// The dialog in which the user changes a subject's name, description and
// author. It checks nothing: the caller asks again while the name is empty.
// Laid out in dialog units of its font (Arial 9 points), 174 x 93.

#include <QDialog>

class QLineEdit;

class CSubjectInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSubjectInfoDlg(QWidget* parent = nullptr);

    // Puts the members into the edits (the dialog is shown after this).
    void OnInitDialog();
    // The OK button: the texts are taken from the edits, the dialog closes
    // with Accepted.
    void OnOK();

    QString m_strSubject;  // edit 1025
    QString m_strComment;  // edit 1026, the comment column
    QString m_strOwner;    // edit 1027, the owner column

    QLineEdit* m_editSubject = nullptr;
    QLineEdit* m_editComment = nullptr;
    QLineEdit* m_editOwner = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
