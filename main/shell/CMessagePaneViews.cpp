#include "main/shell/CMessagePaneViews.h"

CErrorMesView::CErrorMesView(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    ShowText();
}

void CErrorMesView::AppendText(const QString& text) {
    m_strText += text + QStringLiteral("\r\n");
    ShowText();
}

void CErrorMesView::ShowText() {
    // The edit shows lines; the kept text ends each one with "\r\n".
    setPlainText(QString(m_strText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    moveCursor(QTextCursor::End);
}
