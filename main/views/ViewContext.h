#pragma once
// What an analysis view reads of the main program and the commands it hands
// back to it. Views see the frame only through this: the texts of the request
// that opened them, the subject, the folders and the text table, the chart
// record set of their analysis, the frame's list of chart snapshots, and the
// frame commands a view's own commands forward to (the Excel exports, the
// review comment, the message pane). The frame (CMainFrame) implements it;
// tests may give a view a context of their own.
//
// UI thread only. The context lives as long as the frame; a view that may
// outlive it (its window is closed while the frame is destroyed) asks
// Alive() first.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CChartRecordset;
class CChartSnapshot;
class QWidget;

namespace orbinal::views {

// The report folders of the analyses shown as report pages ("PFM", "CPM",
// "PAL", "AM", "FAL", "IML" in the working folder).
enum class ReportFolder { Pfm, Cpm, Pal, Am, Fal, Iml };

// What a view writes into the database after it was opened.
enum class ViewWrite { ReviewNote, CitationCentre };

class ViewContext {
public:
    virtual ~ViewContext() = default;

    // ---- the request that opened the view ----
    // Display name of the analysis being opened.
    virtual QString ChartName() const = 0;
    // The subject selected in the subject tree, and its name.
    virtual std::int32_t SubjectId() const = 0;
    virtual QString SubjectName() const = 0;
    // The chart's review comment and its filter and condition texts, as the
    // data manager gave them back.
    virtual QString ReviewText() const = 0;
    virtual QString FilterText() const = 0;
    virtual QString ConditionText() const = 0;
    // The record set the request opened for this analysis index, or null.
    virtual CChartRecordset* ChartSet(int nIndex) const = 0;
    // The text the chart request gave back with the chart ("A" or another
    // map type for the entry maps, the number of heading columns for the
    // matrices with patent lists).
    virtual QString TableSel() const = 0;
    // The saved evaluations the value program named for the value chart
    // being opened (shared/ValueChartCells.h), in chart order: the view
    // reads the chart from these (on a file that can only be read, CHT100
    // cannot hold it). Empty when the request named none: the chart is
    // CHT100's. Taking them leaves none for the next chart.
    virtual std::vector<std::int64_t> TakeValueChartEvaluations() { return {}; }

    // ---- the program ----
    // The working folder, where the file dialogs of the views start.
    virtual QString WorkDir() const = 0;
    // The folder of this program's chart pictures (inside "Ch" of the
    // working folder).
    virtual QString ChartDir() const = 0;
    // The folder of one kind of report page, made when the program started.
    virtual QString ReportDir(ReportFolder folder) const = 0;
    // The analysis database's file name as the frame shows it.
    virtual QString DatabaseName() const = 0;
    // Entry `position` (0 to 169) of the frame's text table.
    virtual const QString& TextAt(int position) const = 0;

    // ---- the snapshots of the Excel export ----
    // Appends the view's snapshot and makes it current.
    virtual void AddSnapshot(std::unique_ptr<CChartSnapshot> snapshot, const void* owner) = 0;
    // Removes the view's snapshot (the view closes).
    virtual void RemoveSnapshotOf(const void* owner) = 0;
    // The view's own snapshot, or null when it kept none.
    virtual const CChartSnapshot* SnapshotOf(const void* owner) const = 0;

    // ---- frame commands the views forward ----
    virtual void ExportToExcel(int nUnused) = 0;
    // Exports the view's own snapshot (with its picture) to a new workbook;
    // "기존차트가 존재하지 않습니다." when the view kept none.
    virtual void ExportSnapshotToExcel(const void* owner) = 0;
    virtual void ExportAllToExcel() = 0;
    // The view's review text becomes the current one and is saved as the
    // comment of its chart for the subject the view was opened for.
    virtual void SaveReviewComment(const QString& reviewText, const QString& chartId, std::int32_t subjectId) = 0;
    // Whether the database file of the view's window is the one open now,
    // so that a write for its subject goes into that subject (every file
    // numbers its subjects from 2). When not, tells the user that the write
    // was not made, naming both files, and answers false; the view writes
    // nothing. A context that keeps no files answers true.
    virtual bool ViewFileIsOpen(const QWidget* view, ViewWrite write) {
        (void)view;
        (void)write;
        return true;
    }
    // Shows or hides the frame's message pane.
    virtual void OnMessageWindow() = 0;

    // The object whose life the context follows (for a QPointer guard).
    virtual QObject* Alive() = 0;
};

}  // namespace orbinal::views
