#pragma once
// The two message panes of the frame's bottom pane: "Error" and "History".
// Each keeps every text it received, each followed by "\r\n", and shows them
// all; what the user types there is replaced at the next message.

#include <QPlainTextEdit>

class CErrorMesView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CErrorMesView(QWidget* parent = nullptr);

    // Appends one text and its line end to m_strText and shows the whole.
    void AppendText(const QString& text);
    // Replaces the shown text by m_strText.
    void ShowText();

    QString m_strText;
};

class CHistoryMesView : public CErrorMesView {
    Q_OBJECT
public:
    using CErrorMesView::CErrorMesView;
};
