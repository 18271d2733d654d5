/*
 * Asks for three texts in a grid of labelled edits and hands them over through public members. The
 * caller runs the dialog and reads the members only after it was accepted.
 */
#include "main/shell/CSubjectDlg.h"

#include "main/shell/MainFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CSubjectDlg::CSubjectDlg(QWidget* parent) : QDialog(parent), m_pMainFrame(g_pMainFrame) {
    setWindowTitle(QStringLiteral("VELT 2"));
    auto* grid = new QGridLayout(this);
    // The edit is passed as a reference to the pointer, so each call fills the member that OnOK
    // reads later.
    auto row = [&](int r, const QString& label, QLineEdit*& edit, const char* id) {
        auto* text = new QLabel(label, this);
        text->setAlignment(Qt::AlignCenter);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(id));
        grid->addWidget(text, r, 0);
        grid->addWidget(edit, r, 1);
    };
    row(0, QStringLiteral("주        제:"), m_editSubject, "edit1025");
    row(1, QStringLiteral("주제설명:"), m_editComment, "edit1026");
    row(2, QStringLiteral("작  성  자:"), m_editOwner, "edit1027");

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CSubjectDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The texts are copied before accept ends the dialog; Cancel goes straight to reject and leaves
// the members as they were.
void CSubjectDlg::OnOK() {
    m_strSubject = m_editSubject->text();
    m_strComment = m_editComment->text();
    m_strOwner = m_editOwner->text();
    accept();
}
