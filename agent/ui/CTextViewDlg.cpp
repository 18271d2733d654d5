/*
 * Shows a long text in a read-only box with fixed scroll bars, and supplies a list control that
 * turns mouse moves into hover signals. The two classes share no state; the list's OnMouseMove can
 * also be called directly with a position, without a mouse event.
 */
#include "agent/ui/CTextViewDlg.h"

#include "agent/ui/AgentUi.h"

#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velt::agent::ui {

CTextViewDlg::CTextViewDlg(const std::string& strText, QWidget* parent) : QDialog(parent) {
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.size(195, 163));
    m_editText = new QPlainTextEdit(this);
    m_editText->setObjectName(QStringLiteral("1045"));
    m_editText->setGeometry(du.rect(7, 7, 181, 133));
    m_editText->setReadOnly(true);
    m_editText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setGeometry(du.rect(72, 144, 50, 14));
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // CR LF, CR and LF all break lines.
    QString text = Qs(strText);
    // The pairs must go first: replacing single CRs first would turn "a\r\nb" into "a\n\nb", with
    // an empty line between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_editText->setPlainText(text);
}

CHoverListCtrl::CHoverListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setMouseTracking(true);
    // The viewport receives the mouse events; without tracking, Qt sends moves only while a button
    // is held.
    viewport()->setMouseTracking(true);
}

void CHoverListCtrl::OnMouseMove(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    if (item) {
        m_lastPos = pos;
        // The row is a top-level index; for a nested item indexOfTopLevelItem would give -1.
        emit itemHover(indexOfTopLevelItem(item), m_lastPos);
    } else {
        emit noItemHover();
    }
}

void CHoverListCtrl::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint());
    // The base class still gets the event, so the tree's own mouse handling goes on.
    QTreeWidget::mouseMoveEvent(event);
}

}  // namespace velt::agent::ui
