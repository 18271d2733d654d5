#pragma once
// The frame of the analyses shown as report pages in the embedded browser
// (family map, claim point map, gist map, gist pages, inventor movements,
// field list). A view of this frame reads its chart's rows once when it opens,
// hands the frame one list snapshot for the Excel exports, writes its page
// file(s) into its report folder and shows them:
//
//   OnInitialUpdate (run once by CreateReportView, right after construction):
//                  window title := chart name, then LoadAndWritePages() of the
//                  view (read, snapshot, pages written with WritePage), then
//                  the browser is pointed at the first page.
//   commands       OnSaveExcel (32795, this view's snapshot), OnSaveHtml
//                  (32796, a copy of this view's page), OnSaveAllExcel (32797).
//   close          the view's own snapshot goes back to the frame.
//
// Every page is written twice over: into the report folder under the name the
// analysis has always used (the next analysis of the kind replaces it), and
// into a folder of this window's own, which the browser shows and the save
// command copies, so that a later window of the same kind never changes what
// an earlier one shows or saves. A page is written whole or not at all; a
// page that cannot be written is reported with its path and the reason and
// never shown as an older page of that name.
//
// Page text is plain UTF-8 built by the views without any browser; every
// value in it is escaped (PageValue, CReportPage.h). UI thread only.

#include "main/views/ViewContext.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class CChartSnapshot;
class QTemporaryDir;

namespace velt::html {
class HtmlPage;
}

namespace orbinal::views {

namespace reportpage {
class PageSink;
}

// What a report view says of itself.
struct ReportViewSpec {
    ReportFolder folder;  // where its page files go
    QString pageFile;     // "pfm.html", ... (the first page for the gist pages)
};

class CReportHtmlView : public QWidget {
    Q_OBJECT
public:
    ~CReportHtmlView() override;

    // The opening steps (see above); runs once, later calls do nothing.
    void OnInitialUpdate();

    // Tests: views made from now on drive a page without a browser
    // (velt::html::FakeHtmlPage) instead of starting the engine.
    static void SetBrowserlessForTesting(bool browserless);

    int Index() const { return m_nIndex; }
    // The page the browser is driven through.
    velt::html::HtmlPage& Page() const { return *m_page; }
    // The browser widget, or null without one.
    QWidget* Browser() const { return m_browser; }
    // The first page in the report folder (the file the analysis names).
    QString PagePath() const { return m_strPagePath; }
    // This window's own copy of a page file, as the browser shows it.
    QString ShownPath(const QString& pageFile) const;
    // The page shown first (this window's copy); empty when none could be written.
    QString ShownPath() const { return m_strShownPath; }
    // This view's own snapshot as the frame keeps it, or null.
    const CChartSnapshot* Snapshot() const;

public slots:
    void OnSaveExcel();
    // A copy of this view's page where the user chooses; "저장하는데 문제가
    // 생겼습니다..." when it cannot be written. The gist pages save their set.
    virtual void OnSaveHtml();
    void OnSaveAllExcel();

protected:
    CReportHtmlView(ViewContext& context, int nIndex, ReportViewSpec spec, QWidget* parent);

    // Reads the rows, keeps the snapshot (KeepSnapshot) and writes the pages
    // (WritePage). The first page its ReportViewSpec names is then shown.
    virtual void LoadAndWritePages() = 0;

    // ---- services for the views ----
    ViewContext* Context() const { return m_alive ? m_context : nullptr; }
    QString ChartName() const { return m_strChartName; }
    QString SubjectName() const { return m_strSubjectName; }
    // Entry of the frame's text table; empty without a frame.
    QString Text(int position) const;
    // The report folder of this view's analysis.
    QString ReportDir() const { return m_strReportDir; }

    // The two passes through the query helper: counts the rows of countSql,
    // then reads at most that many rows of readSql, columns 1 to nCols by
    // position (values as the helper gives them: trailing blanks removed, at
    // most 8191 bytes). A statement that cannot run shows "Query Error."
    // (caption "Velt2.0" for the count, "VELT 2.1" for the read); the rows
    // counted then stay empty.
    std::vector<std::vector<QString>> ReadByQuery(const QString& countSql, const QString& readSql, int nCols);
    // The two passes apart, for a view that reads its rows in steps of its
    // own: the count of countSql ("Query Error." as above), and the rows of a
    // statement handed to `row` one at a time as the helper gives them
    // (false from `row` stops), without a box: false when it cannot run.
    size_t CountByQuery(const QString& countSql);
    bool StreamByQuery(const QString& sql, int nCols, const std::function<bool(std::vector<QString>&)>& row);
    // The rows of "select <columns> from <from>" (from: a table and its
    // condition) in the order of `orderBy` as the database sorts it, as many
    // as the sorted row ids, each read as ReadByQuery reads it. Sorting whole rows of long abstracts and
    // claims makes the database spill them to temporary files, so it sorts
    // only the row ids and the rows are read once in table order and put in
    // place; a table without row ids has the database sort the whole rows.
    std::vector<std::vector<QString>> ReadSortedByQuery(const QString& from, const QString& columns, int nCols,
                                                        const QString& orderBy);
    // The box of a read that cannot run.
    static void ShowReadError();

    // The rows of the record set the frame opened for this analysis, its
    // fields in order (texts of at most 255 characters), from its first row.
    // A set that cannot be read is told ("차트 자료를 읽을 수 없습니다.") and
    // gives no rows; without a set nothing is read.
    std::vector<std::vector<QString>> ReadFrameSet();

    // A list snapshot of rows + 1 rows: title "chart(subject)", the filter
    // and condition texts, no picture; the view fills the cells.
    std::unique_ptr<CChartSnapshot> NewListSnapshot(int nRows, int nCols, int nExtra, int nKind) const;
    // Hands the snapshot to the frame as this view's own and makes it current.
    void KeepSnapshot(std::unique_ptr<CChartSnapshot> snapshot);

    // Fills a list snapshot's captions (row 0 and the extra row) and, below
    // them, the rows read, column for column as far as the captions go; an
    // empty value is written as `emptyAs`. Separator cells are the view's.
    static void PutCaptionsAndRows(CChartSnapshot& snapshot, const QStringList& captions,
                                   const std::vector<std::vector<QString>>& rows, const QString& emptyAs = {});

    // Writes one page whole into this window's folder and into the report
    // folder. False after telling the user (path and reason) when this
    // window's copy cannot be written; a report-folder file that cannot be
    // written is told too (once for the window's pages: a subject of many
    // patents would otherwise bring a box per page), but the window still
    // shows its own copy.
    bool WritePage(const QString& pageFile, const QByteArray& page);
    // The same for a long page: `build` appends its text to the sink, which
    // writes it out in large pieces as it grows, so the page is never held
    // whole. A file that fails part way is removed, never shown.
    bool WritePage(const QString& pageFile, const std::function<void(reportpage::PageSink&)>& build);

    // Asks for the file a save writes (the save dialog of the report pages).
    // Empty when the user cancels.
    QString AskSavePath();
    // The failure box of the save command.
    void ShowSaveFailed();

    // The owner under which the frame keeps this view's snapshot.
    const void* Owner() const { return static_cast<const QWidget*>(this); }

    void closeEvent(QCloseEvent* event) override;

private:
    void ReturnSnapshot();

    ViewContext* m_context;
    QPointer<QObject> m_alive;
    int m_nIndex;
    ReportViewSpec m_spec;
    bool m_bInitialized = false;
    QString m_strChartName;
    QString m_strSubjectName;
    QString m_strFilterText;
    QString m_strConditionText;
    QString m_strReportDir;
    QString m_strPagePath;
    QString m_strShownPath;
    std::unique_ptr<QTemporaryDir> m_ownPages;
    // The report folder refused a page and the user was told.
    bool m_bToldReportFolder = false;
    velt::html::HtmlPage* m_page = nullptr;
    QWidget* m_browser = nullptr;
};

// Creates a report view and runs its opening steps, as the analysis's
// template does: the factory of ViewClasses.cpp and tests both use it.
template <class View>
View* CreateReportView(ViewContext& context, int nIndex, QWidget* parent = nullptr) {
    auto* view = new View(context, nIndex, parent);
    view->OnInitialUpdate();
    return view;
}

// Pieces of the report pages' text shared by the views.
namespace reportpage {
// "<meta charset="utf-8"><html><head><title>": the pages are UTF-8.
inline constexpr const char* kMetaPrefix = "<meta charset=\"utf-8\"><html><head><title>";
// "</title></head><body ...><p align=left><font size=5 color=#6666FF><b>".
inline constexpr const char* kBodyOpening =
    "</title></head><body bgcolor=white text=black link=blue vlink=purple alink=red><p align=left><font size=5 "
    "color=#6666FF><b>";
// Appends fixed markup (UTF-8 text of the program).
inline void Put(QByteArray& page, const char* markup) { page.append(markup); }
// Appends a value as the page shows it (PageValue of CReportPage.h, in UTF-8).
void PutValue(QByteArray& page, const QString& value);
// The same for a value that is UTF-8 already.
void PutValue(QByteArray& page, std::string_view utf8);
// The head of the pages titled with the analysis's name: kMetaPrefix, the
// name, kBodyOpening, the name again (the view goes on after it).
void PutNamedHead(QByteArray& page, const QString& name);
// The rows of a list table: one centred cell per column, the column's width
// from `widths`, an empty value as "&nbsp".
void PutListRows(QByteArray& page, const std::vector<std::vector<QString>>& rows, const char* const* widths,
                 int columns);

// The text of a page as a view builds it. At the points the view marks with
// Drain() a writer may take the text built so far to its file, so a long page
// is never held whole; without a writer the text simply grows.
class PageSink {
public:
    using Writer = std::function<void(const QByteArray& text)>;
    explicit PageSink(Writer writer = {}) : m_writer(std::move(writer)) {}

    QByteArray text;  // what is built and not yet written

    void Drain() {
        if (m_writer && text.size() >= kDrainBytes) {
            m_writer(text);
            text.resize(0);  // keeps the buffer for the next piece
        }
    }
    // Hands what is left to the writer.
    void Finish() {
        if (!m_writer) return;
        if (!text.isEmpty()) m_writer(text);
        text.resize(0);
    }

private:
    static constexpr qsizetype kDrainBytes = qsizetype(1) << 20;
    Writer m_writer;
};
}  // namespace reportpage

}  // namespace orbinal::views
