#pragma once
// The frame every chart and grid analysis view lives in: a form laid out by
// its template (dialog units), scrolling when the window is smaller. It
// carries the life cycle that all these views share and the five commands:
//
//   construction   the standard controls (caption 1089, review 1025, labels
//                  1085-1087, filter and condition texts) from the form; the
//                  derived constructor adds its own (chart area, list, grid)
//                  with Place(). The request's texts (chart name, subject,
//                  review, filter, condition, TableSel) are taken now, so a
//                  later request never changes what this view shows or saves.
//   OnInitialUpdate (run once by CreateChartView, right after construction):
//                  window title := chart name, review edit := review text,
//                  PrepareView(), LoadChartData() (reads the rows while the
//                  frame's set is open and hands over the snapshot with
//                  KeepSnapshot), FillView(), the caption, labels, filter and
//                  condition texts, then, in views with a picture, the
//                  picture written once into the chart folder.
//   commands       OnSaveExcel (32795), OnSaveHtml (32796), OnSaveAllExcel
//                  (32797), OnSaveReview (32812), OnMessageWindow (32813);
//                  every one works on this view's own snapshot and the
//                  subject it was opened for.
//   close          the view's own snapshot goes back to the frame.
//
// A view reaches the frame only through its ViewContext, and only while the
// context lives (Context() is null afterwards). UI thread only.

#include "main/views/CReportPage.h"
#include "main/views/FormLayout.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CChartRecordset;
class CChartSnapshot;
class QImage;
class QLabel;
class QPlainTextEdit;

namespace orbinal::views {

class ViewContext;

// What a view class says of itself.
struct ChartViewSpec {
    QString chartId;  // "CHTnnn": the chart whose comment the review command saves
    // The report page's form; kWithPicture also makes the view keep a chart
    // picture (named by its snapshot's timestamp) in the chart folder.
    CReportPage::Form report = CReportPage::kPlain;
    FormLayout form;
};

// The cells of a row/col/val chart table as read, in the order read.
struct ChartCells {
    struct Cell {
        int row;
        int col;
        QString val;
    };
    std::vector<Cell> cells;
    int maxRow = -1;  // -1 when the table holds no cell
    int maxCol = -1;
};

class CChartFormView : public QScrollArea {
    Q_OBJECT
public:
    ~CChartFormView() override;

    // The opening steps (see above); runs once, later calls do nothing.
    void OnInitialUpdate();

    int Index() const { return m_nIndex; }
    const ChartViewSpec& Spec() const { return m_spec; }
    QString ChartId() const { return m_spec.chartId; }
    // The subject the view was opened for.
    std::int32_t SubjectId() const { return m_nSubjectId; }
    QString SubjectName() const { return m_strSubjectName; }
    // This view's own snapshot as the frame keeps it; null when it kept none
    // or the frame is gone.
    const CChartSnapshot* Snapshot() const;
    // The chart picture in the chart folder; empty for a view without one.
    QString PicturePath() const { return m_strPicturePath; }
    // The review text as typed now (edit 1025).
    QString ReviewText() const;
    // The form inside the scroll area, sized as its template.
    QWidget* FormWidget() const { return m_form; }
    // A control of the form by its id (object name), or null.
    template <class T = QWidget>
    T* Control(int id) const {
        return m_form->findChild<T*>(QString::number(id));
    }

    // Writes the chart picture (ChartPicture()) to PicturePath(), whole or not
    // at all, making the chart folder when it is missing; false, after a
    // message with the path and the reason, when it cannot. Views with a picture call it once at opening; a view whose
    // Excel export must show the chart as it is now calls it again first.
    bool WriteChartPicture();

public slots:
    // The Excel export of this view's snapshot (its picture included).
    virtual void OnSaveExcel();
    // The report page of this view's snapshot, where the user chooses.
    virtual void OnSaveHtml();
    virtual void OnSaveAllExcel();
    // Saves the review text as the comment of this view's chart for the
    // subject the view was opened for.
    virtual void OnSaveReview();
    virtual void OnMessageWindow();

protected:
    CChartFormView(ViewContext& context, int nIndex, ChartViewSpec spec, QWidget* parent);

    // ---- steps the views give ----
    // Step 4: what a family prepares before reading (e.g. the map type or
    // the heading columns from TableSel()).
    virtual void PrepareView() {}
    // Reads the chart's rows, keeps them and hands the snapshot over with
    // KeepSnapshot (a view that cannot read keeps none or a heads-only one).
    virtual void LoadChartData() = 0;
    // Puts what LoadChartData kept into the chart, list or grid.
    virtual void FillView() = 0;
    // The chart area as drawn now, for the picture, in the size the form
    // gives it whatever the window's size. The default renders the widget
    // set with SetChartArea (its paint event draws it) offscreen, so the
    // picture exists even when the window was never shown.
    virtual QImage ChartPicture();
    // Puts the picture beside a report page (form kWithPicture). The default
    // copies the view's picture file; a view whose chart changes after
    // opening writes the chart as shown now instead. False with the reason.
    virtual bool WriteReportPicture(const QString& target, QString* reason);
    // The report page of the snapshot; the default is CReportPage::OfSnapshot
    // in the view's form. Views whose page differs build their own.
    virtual QByteArray BuildReportPage(const CChartSnapshot& snapshot, const QString& review);

    // ---- services for the steps ----
    // The context while the frame lives, else null.
    ViewContext* Context() const { return m_alive ? m_context : nullptr; }
    // The request's texts as they were when the view was made.
    QString ChartName() const { return m_strChartName; }
    QString FilterText() const { return m_strFilterText; }
    QString ConditionText() const { return m_strConditionText; }
    QString TableSel() const { return m_strTableSel; }
    // Entry of the frame's text table (ViewTexts.h); empty without a frame.
    QString Text(int position) const;

    // Places a control on the form at a rectangle in dialog units and names
    // it by its id.
    void Place(QWidget* control, const QRect& units, int id);
    // Lets the control placed at the form's area (the chart or the grid)
    // use a window larger than the form: it grows by the room the window
    // has beyond the form, the controls below it move down by as much, and
    // those below it widen (or move right, in its right half) with it. A
    // window a little shorter than the form takes up to a quarter of the
    // area's height from it before the form scrolls.
    void GrowWithWindow(QWidget* area);
    // How a placed control of a form without one growing area follows a
    // window larger than the form: the shares of the room beyond the form by
    // which it moves right and down and grows wider and taller. Controls
    // given none keep their places.
    struct Stretch {
        double moveX = 0, moveY = 0, growW = 0, growH = 0;
    };
    void StretchWithWindow(QWidget* control, Stretch stretch);
    // The widget that shows the chart; ChartPicture's default renders it.
    void SetChartArea(QWidget* area) { m_chartArea = area; }

    // A new snapshot of this view's result: title "chart(subject)", kind 0,
    // the filter and condition texts, and for a view with a picture a new
    // picture name (CChartSnapshot::MakeTimestamp in the chart folder).
    std::unique_ptr<CChartSnapshot> NewSnapshot(int nRows, int nCols, int nExtra = 0) const;
    // Hands the snapshot to the frame as this view's own (replacing one kept
    // before) and makes it current; sets PicturePath() from its timestamp.
    void KeepSnapshot(std::unique_ptr<CChartSnapshot> snapshot);
    // Reads the row, col and val cells of the record set the frame opened for
    // this analysis, from its first row, in one pass. A cell with a negative
    // row or column has no place and is skipped. False, after telling the
    // user that the chart data cannot be read, when the set cannot be read;
    // without a set nothing is read.
    bool ReadChartCells(ChartCells& out);
    // Reads every row of the record set the frame opened for this analysis,
    // from its first, handing each to `row` (the set positioned on it). On a
    // read failure: the user is told, and false. Without a set nothing is read.
    bool ReadChartRows(const std::function<void(CChartRecordset&)>& row);
    // Fills a rows x cols snapshot from the cells (cells outside it skipped).
    static void PutCells(CChartSnapshot& snapshot, const ChartCells& cells);

    // The owner under which the frame keeps this view's snapshot.
    const void* Owner() const { return static_cast<const QWidget*>(this); }

    QString m_strReview;  // the review text at the last command that took it

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateStandardControls();
    void ReturnSnapshot();
    // Lays the form out for the viewport's size (GrowWithWindow).
    void FitFormToWindow();

    ViewContext* m_context;
    QPointer<QObject> m_alive;  // the context's life
    int m_nIndex;
    ChartViewSpec m_spec;
    bool m_bInitialized = false;

    QString m_strChartName;
    std::int32_t m_nSubjectId = 0;
    QString m_strSubjectName;
    QString m_strReviewText;
    QString m_strFilterText;
    QString m_strConditionText;
    QString m_strTableSel;
    QString m_strPicturePath;

    QWidget* m_form = nullptr;
    QWidget* m_chartArea = nullptr;
    // Every placed control with its rectangle in pixels as the form's
    // template has it; the area that grows with the window, if any.
    struct Placed {
        QPointer<QWidget> control;
        QRect rect;
        std::optional<Stretch> stretch;
    };
    std::vector<Placed> m_placed;
    QPointer<QWidget> m_growing;
    bool m_stretching = false;  // some control has a Stretch
    QLabel* m_caption = nullptr;
    QPlainTextEdit* m_editReview = nullptr;
    QPlainTextEdit* m_editFilter = nullptr;
    QPlainTextEdit* m_editCondition = nullptr;
    QLabel* m_labelReview = nullptr;
    QLabel* m_labelFilter = nullptr;
    QLabel* m_labelCondition = nullptr;
};

// Creates a view of this frame and runs its opening steps, as the analysis's
// template does: the factory of ViewClasses.cpp and tests both use it.
template <class View>
View* CreateChartView(ViewContext& context, int nIndex, QWidget* parent = nullptr) {
    auto* view = new View(context, nIndex, parent);
    view->OnInitialUpdate();
    return view;
}

}  // namespace orbinal::views
