#pragma once
#include <cstdint>
// A plain stand-in for an analysis view whose own drawing is not built yet:
// it shows the analysis texts and lists the rows of the chart's table as read
// (through the frame's record set, or from the table itself for the analyses
// that read their tables), keeps a snapshot of them with the frame for the
// Excel export, and gives it back when it closes. It reaches the frame
// through its ViewContext only.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace orbinal::views {
class ViewContext;
}
class QLabel;
class QLineEdit;
class QTableWidget;

class CChartRowsView : public QWidget {
    Q_OBJECT
public:
    CChartRowsView(orbinal::views::ViewContext& context, int nIndex, const QString& viewClass,
                   QWidget* parent = nullptr);
    ~CChartRowsView() override;

    // The table an analysis index reads when it takes no record set from the
    // frame (CHT100 for the value chart at index 40); empty for the others.
    static QString OwnTableOf(int nIndex);

    int m_nIndex;
    std::int32_t m_nSubjectId;  // the subject the view was opened for
    QString m_strViewClass;
    QStringList m_columns;
    std::vector<QStringList> m_rows;
    QString m_strLoadError;

public slots:
    void OnSaveExcel();
    void OnSaveAllExcel();
    // The review edit's text is saved as the comment of this view's chart.
    void OnSaveReview();

protected:
    // The window closes: the snapshot goes back to the frame.
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadChartData();
    void ReadFrameSet();
    void ReadOwnTable(const QString& table);
    void FillList();

    // The context's lifetime guard and the context itself, used only while
    // the guard lives.
    orbinal::views::ViewContext* context() const { return m_alive ? m_context : nullptr; }
    orbinal::views::ViewContext* m_context;
    QPointer<QObject> m_alive;
    QLineEdit* m_editReview = nullptr;  // edit 1025
    QTableWidget* m_list = nullptr;
};
