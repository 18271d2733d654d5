#pragma once
// A long text in a read-only box (the detail of a reservation), and the list
// control of the reservation dialog, which tells which row the mouse is over.

#include <QDialog>
#include <QTreeWidget>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace velt::agent::ui {

class CTextViewDlg : public QDialog {
public:
    static constexpr int IDC_TEXT = 1045;

    CTextViewDlg(const std::string& strText, QWidget* parent = nullptr);

    QPlainTextEdit* m_editText = nullptr;
    QPushButton* m_btnOK = nullptr;
};

// Reports every mouse move over it: itemHover (row, position in the list's
// viewport) over a row, noItemHover elsewhere.
class CHoverListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int WM_LIST_HOVER = 3024;
    static constexpr int WM_LIST_NO_HOVER = 3025;

    explicit CHoverListCtrl(QWidget* parent = nullptr);
    // What a mouse move at `pos` (viewport coordinates) reports.
    void OnMouseMove(const QPoint& pos);

signals:
    void itemHover(int nRow, QPoint pos);
    void noItemHover();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_lastPos;
};

}  // namespace velt::agent::ui
