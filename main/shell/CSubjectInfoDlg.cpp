/*
 * Edits three texts that the caller puts into the public members before showing the dialog. Each
 * show copies them into the edits, and OK copies the edits back; Cancel leaves the members
 * untouched, so the caller must look at the result.
 */
#include "main/shell/CSubjectInfoDlg.h"

#include "main/shell/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


CSubjectInfoDlg::CSubjectInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dialog133"));
    setWindowTitle(QStringLiteral("VELT 2"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    setFont(font);
    // The units come from the same font the dialog was just given, so a change of font rescales
    // the layout along with the texts.
    const orbinal::DialogUnits du(font);
    setFixedSize(du.px(174), du.py(93));

    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setGeometry(du.rect(36, 72, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("button2"));
    cancel->setGeometry(du.rect(97, 72, 50, 14));
    auto* prompt = new QLabel(QStringLiteral("새로운 주제명을 입력하세요."), this);
    prompt->setGeometry(du.rect(7, 7, 120, 9));

    auto edit = [&](const char* id, QRect r) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(id));
        e->setGeometry(r);
        return e;
    };
    m_editSubject = edit("edit1025", du.rect(41, 19, 125, 12));
    m_editComment = edit("edit1026", du.rect(41, 34, 125, 12));
    m_editOwner = edit("edit1027", du.rect(41, 50, 125, 13));
    auto label = [&](const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setGeometry(r);
    };
    // The labels end at 6 + 33 = 39, two units before the edits at 41, which end at 166 of the
    // 174.
    label(QStringLiteral("주        제:"), du.rect(6, 22, 33, 9));
    label(QStringLiteral("주제설명:"), du.rect(6, 36, 33, 9));
    label(QStringLiteral("작  성  자:"), du.rect(6, 52, 33, 9));

    connect(ok, &QPushButton::clicked, this, &CSubjectInfoDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSubjectInfoDlg::OnInitDialog() {
    m_editSubject->setText(m_strSubject);
    m_editComment->setText(m_strComment);
    m_editOwner->setText(m_strOwner);
    // The buttons were created first and so lead the tab order; without this the focus could start
    // on one of them.
    m_editSubject->setFocus();
}

// Filling before the base handler means members set after the show do not reach the edits until
// the next one.
void CSubjectInfoDlg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

void CSubjectInfoDlg::OnOK() {
    m_strSubject = m_editSubject->text();
    m_strComment = m_editComment->text();
    m_strOwner = m_editOwner->text();
    accept();
}
