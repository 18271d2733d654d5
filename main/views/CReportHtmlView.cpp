#include "main/views/CReportHtmlView.h"

#include "main/shell/CChartRecordset.h"
#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/views/CReportPage.h"
#include "main/views/ViewTexts.h"
#include "platform/base/FileWriting.h"
#include "platform/db/DbError.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Constants.h"
#include "platform/html/FakeHtmlPage.h"
#include "platform/html/HtmlView.h"
#include "platform/win/FileFolders.h"
#include "shared/COdbcQuery.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <utility>

namespace orbinal::views {

namespace {

// The save dialog's filter, as the form code writes it.
constexpr const char* kReportFilter = "HTML파일(*.HTML)|*.html||";

bool s_browserless = false;

std::filesystem::path PathOf(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The most bytes one unit of a value takes on a page: "&amp;" for "&" (a
// UTF-16 unit becomes at most three bytes, a byte of UTF-8 at most one).
constexpr qsizetype kMostBytesPerUnit = 5;

// Makes room for `units` units at the end of `page` and returns where they
// go; EndPage cuts the page back to what was written. The buffer is written
// through a pointer: a page of many small pieces is built without a call per
// piece.
char* RoomFor(QByteArray& page, qsizetype units) {
    const qsizetype start = page.size();
    page.resize(start + units * kMostBytesPerUnit);
    return page.data() + start;
}
void EndPage(QByteArray& page, const char* end) {
    page.resize(end - page.constData());
}

// One ASCII unit `c` as a page shows it, `next` the unit after it (0 at the
// end): "&", "<" and ">" as entities, each line end (CR LF or a lone CR) as a
// line feed.
template <class Unit>
char* PutAscii(char* out, Unit c, Unit next) {
    switch (c) {
        case '&':
            std::memcpy(out, "&amp;", 5);
            return out + 5;
        case '<':
            std::memcpy(out, "&lt;", 4);
            return out + 4;
        case '>':
            std::memcpy(out, "&gt;", 4);
            return out + 4;
        case '\r':  // the LF after it stands for both
            if (next != '\n') *out++ = '\n';
            return out;
        default:
            *out++ = char(c);
            return out;
    }
}

// UTF-8 text as a page shows it, appended to `page`. None of the bytes
// escaped occurs inside a multi-byte character, so working on the bytes
// gives exactly PageValue's text, without a detour through a second string.
void AppendPageText(QByteArray& page, const char* p, const char* end) {
    char* out = RoomFor(page, end - p);
    for (; p != end; ++p) {
        const char c = *p;
        if (c != '&' && c != '<' && c != '>' && c != '\r')
            *out++ = c;
        else
            out = PutAscii(out, c, p + 1 == end ? '\0' : p[1]);
    }
    EndPage(page, out);
}

// A value's UTF-16 text as a page shows it, made UTF-8 and escaped in one
// pass. False, with the page as it was, at a lone surrogate: that value goes
// the long way, as QString::toUtf8 writes it.
bool AppendPageText(QByteArray& page, const QString& value) {
    const qsizetype before = page.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(value.utf16());
    const char16_t* const end = p + value.size();
    char* out = RoomFor(page, value.size());
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            if (c != u'&' && c != u'<' && c != u'>' && c != u'\r')
                *out++ = char(c);
            else
                out = PutAscii(out, c, p + 1 == end ? u'\0' : p[1]);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xDC00 && p + 1 != end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
            ++p;
            *out++ = char(0xF0 | (cp >> 18));
            *out++ = char(0x80 | ((cp >> 12) & 0x3F));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        } else {
            page.resize(before);
            return false;
        }
    }
    EndPage(page, out);
    return true;
}

}  // namespace

namespace reportpage {
void PutValue(QByteArray& page, const QString& value) {
    if (AppendPageText(page, value)) return;
    const QByteArray utf8 = value.toUtf8();
    AppendPageText(page, utf8.constData(), utf8.constData() + utf8.size());
}

void PutValue(QByteArray& page, std::string_view utf8) {
    AppendPageText(page, utf8.data(), utf8.data() + utf8.size());
}

void PutNamedHead(QByteArray& page, const QString& name) {
    Put(page, kMetaPrefix);
    PutValue(page, name);
    Put(page, kBodyOpening);
    PutValue(page, name);
}

void PutListRows(QByteArray& page, const std::vector<std::vector<QString>>& rows, const char* const* widths,
                 int columns) {
    for (const auto& row : rows) {
        for (int c = 0; c < columns; ++c) {
            Put(page, c == 0 ? "<tr><td width=" : "<td width=");
            Put(page, widths[c]);
            Put(page, " align=center><p>");
            const QString& value = row[size_t(c)];
            if (value.isEmpty())
                Put(page, "&nbsp");
            else
                PutValue(page, value);
            Put(page, c == columns - 1 ? "</td></tr>" : "</td>");
        }
    }
}
}  // namespace reportpage

void CReportHtmlView::SetBrowserlessForTesting(bool browserless) {
    s_browserless = browserless;
}

CReportHtmlView::CReportHtmlView(ViewContext& context, int nIndex, ReportViewSpec spec, QWidget* parent)
    : QWidget(parent),
      m_context(&context),
      m_alive(context.Alive()),
      m_nIndex(nIndex),
      m_spec(std::move(spec)),
      m_strChartName(context.ChartName()),
      m_strSubjectName(context.SubjectName()),
      m_strFilterText(context.FilterText()),
      m_strConditionText(context.ConditionText()),
      m_strReportDir(context.ReportDir(m_spec.folder)) {
    setObjectName(QStringLiteral("CReportHtmlView"));
    m_strPagePath = QDir(m_strReportDir).filePath(m_spec.pageFile);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (s_browserless) {
        m_page = new velt::html::FakeHtmlPage(this);
    } else {
        auto* view = new velt::html::HtmlView(this);
        layout->addWidget(view);
        m_browser = view;
        m_page = &view->page();
    }
    connect(m_page, &velt::html::HtmlPage::loadFinished, this, [](const velt::html::LoadResult& result) {
        if (!result.ok)
            qWarning("report page %s not shown: %s", qUtf8Printable(result.url.toString()),
                     qUtf8Printable(result.errorText));
    });
}

CReportHtmlView::~CReportHtmlView() {
    ReturnSnapshot();
}

void CReportHtmlView::closeEvent(QCloseEvent* event) {
    ReturnSnapshot();
    QWidget::closeEvent(event);
}

void CReportHtmlView::ReturnSnapshot() {
    if (ViewContext* frame = Context()) frame->RemoveSnapshotOf(Owner());
}

QString CReportHtmlView::Text(int position) const {
    ViewContext* frame = Context();
    return frame ? frame->TextAt(position) : QString();
}

QString CReportHtmlView::ShownPath(const QString& pageFile) const {
    return m_ownPages ? QDir(m_ownPages->path()).filePath(pageFile) : QString();
}

const CChartSnapshot* CReportHtmlView::Snapshot() const {
    ViewContext* frame = Context();
    return frame ? frame->SnapshotOf(Owner()) : nullptr;
}

void CReportHtmlView::OnInitialUpdate() {
    if (m_bInitialized) return;
    m_bInitialized = true;
    setWindowTitle(m_strChartName);
    m_ownPages = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("orbinal-page-XXXXXX")));
    if (!m_ownPages->isValid()) {
        orbinal::MessageBox(
            orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_REPORT, QDir::tempPath() + u'\n' + m_ownPages->errorString()),
            orbinal::kAppTitle);
        m_ownPages.reset();
    }
    LoadAndWritePages();
    const QString shown = ShownPath(m_spec.pageFile);
    if (!shown.isEmpty() && QFile::exists(shown)) {
        m_strShownPath = shown;
        m_page->openFile(shown);
    } else {
        // Nothing of an older analysis is shown in its place.
        m_page->navigate(QUrl(QStringLiteral("about:blank")));
    }
}

size_t CReportHtmlView::CountByQuery(const QString& countSql) {
    // Only the number of rows is wanted: the database counts them without
    // handing over their values.
    COdbcQuery query(QString::fromLatin1(COdbcQuery::kDataSource), QString::fromLatin1(COdbcQuery::kUser),
                     QString::fromLatin1(COdbcQuery::kPassword));
    const QByteArray counting = "select count(*) from (" + countSql.toUtf8() + ")";
    size_t count = 0;
    if (query.Execute(counting.constData()) != COdbcQuery::SQL_SUCCESS)
        orbinal::MessageBox(QStringLiteral("Query Error."), QStringLiteral("Velt2.0"));
    else if (query.Fetch() == COdbcQuery::SQL_SUCCESS)
        count = size_t(std::max(0LL, query.GetColumn(1).toLongLong()));
    query.ResetStatement();
    return count;
}

bool CReportHtmlView::StreamByQuery(const QString& sql, int nCols,
                                    const std::function<bool(std::vector<QString>&)>& row) {
    COdbcQuery query(QString::fromLatin1(COdbcQuery::kDataSource), QString::fromLatin1(COdbcQuery::kUser),
                     QString::fromLatin1(COdbcQuery::kPassword));
    return query.ExecuteRows(sql.toUtf8().constData(), nCols, row) == COdbcQuery::SQL_SUCCESS;
}

void CReportHtmlView::ShowReadError() {
    orbinal::MessageBox(QStringLiteral("Query Error."), QStringLiteral("VELT 2.1"));
}

std::vector<std::vector<QString>> CReportHtmlView::ReadByQuery(const QString& countSql, const QString& readSql,
                                                               int nCols) {
    const size_t count = CountByQuery(countSql);
    // The rows pass through one at a time; only their texts are kept.
    std::vector<std::vector<QString>> rows;
    rows.reserve(count);
    const bool read = StreamByQuery(readSql, nCols, [&](std::vector<QString>& values) {
        if (rows.size() >= count) return false;
        rows.push_back(values);
        return rows.size() < count;
    });
    if (!read) {
        ShowReadError();
        rows.clear();
    }
    // Rows counted but not read stay empty.
    rows.resize(count, std::vector<QString>(size_t(nCols)));
    return rows;
}

std::vector<std::vector<QString>> CReportHtmlView::ReadSortedByQuery(const QString& from, const QString& columns,
                                                                     int nCols, const QString& orderBy) {
    // The row ids in order count the rows too: no pass of its own counts them.
    std::vector<qint64> order;
    bool read = StreamByQuery(QStringLiteral("select rowid from ") + from + QStringLiteral(" ORDER BY ") + orderBy, 1,
                              [&](std::vector<QString>& values) {
                                  order.push_back(values[0].toLongLong());
                                  return true;
                              });
    std::vector<std::vector<QString>> rows(order.size(), std::vector<QString>(size_t(nCols)));
    if (read) {
        std::unordered_map<qint64, size_t> place;
        place.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) place.emplace(order[i], i);
        read = StreamByQuery(QStringLiteral("select rowid, ") + columns + QStringLiteral(" from ") + from, nCols + 1,
                             [&](std::vector<QString>& values) {
                                 const auto at = place.find(values[0].toLongLong());
                                 if (at != place.end())
                                     std::move(values.begin() + 1, values.end(), rows[at->second].begin());
                                 return true;
                             });
    }
    if (read) return rows;
    // A table without row ids: the database sorts the whole rows.
    return ReadByQuery(QStringLiteral("select * from ") + from,
                       QStringLiteral("select ") + columns + QStringLiteral(" from ") + from +
                           QStringLiteral(" ORDER BY ") + orderBy,
                       nCols);
}

std::vector<std::vector<QString>> CReportHtmlView::ReadFrameSet() {
    std::vector<std::vector<QString>> rows;
    ViewContext* frame = Context();
    CChartRecordset* set = frame ? frame->ChartSet(m_nIndex) : nullptr;
    if (!set) return rows;
    try {
        set->Requery();
        for (; !set->IsEOF(); set->MoveNext()) {
            std::vector<QString> row;
            for (int i = 0; i < set->GetFieldCount(); ++i) row.push_back(set->GetFieldText(i));
            rows.push_back(std::move(row));
        }
    } catch (const velt::db::DbError& e) {
        // The user reads a sentence; the database's own words go to the log.
        qWarning("report rows of %s: %s", qUtf8Printable(m_strChartName), e.what());
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_READ_CHART_DATA), orbinal::kAppTitle);
        rows.clear();
    }
    return rows;
}

std::unique_ptr<CChartSnapshot> CReportHtmlView::NewListSnapshot(int nRows, int nCols, int nExtra, int nKind) const {
    auto snapshot = std::make_unique<CChartSnapshot>(nRows + 1, nCols, nExtra,
                                                     m_strChartName + u'(' + m_strSubjectName + u')', QString());
    snapshot->m_nKind = nKind;
    snapshot->m_strFilterInfo = m_strFilterText;
    snapshot->m_strConditionInfo = m_strConditionText;
    return snapshot;
}

void CReportHtmlView::KeepSnapshot(std::unique_ptr<CChartSnapshot> snapshot) {
    ViewContext* frame = Context();
    if (!frame) return;
    frame->RemoveSnapshotOf(Owner());
    frame->AddSnapshot(std::move(snapshot), Owner());
}

void CReportHtmlView::PutCaptionsAndRows(CChartSnapshot& snapshot, const QStringList& captions,
                                         const std::vector<std::vector<QString>>& rows, const QString& emptyAs) {
    const size_t nCols = size_t(captions.size());
    for (size_t c = 0; c < nCols && c < snapshot.m_ppCells[0].size(); ++c) {
        snapshot.m_ppCells[0][c] = captions[qsizetype(c)];
        if (c < snapshot.m_pExtra.size()) snapshot.m_pExtra[c] = captions[qsizetype(c)];
    }
    for (size_t r = 0; r < rows.size() && r + 1 < snapshot.m_ppCells.size(); ++r) {
        std::vector<QString>& cells = snapshot.m_ppCells[r + 1];
        for (size_t c = 0; c < nCols && c < cells.size() && c < rows[r].size(); ++c) {
            const QString& value = rows[r][c];
            cells[c] = value.isEmpty() ? emptyAs : value;
        }
    }
}

bool CReportHtmlView::WritePage(const QString& pageFile, const QByteArray& page) {
    return WritePage(pageFile, [&page](reportpage::PageSink& sink) { sink.text = page; });
}

bool CReportHtmlView::WritePage(const QString& pageFile, const std::function<void(reportpage::PageSink&)>& build) {
    const QString target = QDir(m_strReportDir).filePath(pageFile);
    const QString own = ShownPath(pageFile);
    // The reason names the file.
    const auto tell = [](const QString& reason) {
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_REPORT, reason), orbinal::kAppTitle);
    };
    if (own.isEmpty()) {
        // Without a folder of its own the window still leaves the report file.
        reportpage::PageSink sink;
        build(sink);
        const QString failure = CReportPage::WriteFile(target, sink.text);
        if (!failure.isEmpty()) tell(failure);
        return false;
    }
    // The window's folder is new and this name is written once, so the page
    // is made in place with plain writes: a failure removes it, and nothing
    // older stands under that name. Pages are output that every opening
    // makes again, so they are never forced to the disk (a sync, a rename
    // and a folder sync per page made the gist pages of a large subject
    // twenty times slower).
    const QByteArray ownName = QFile::encodeName(own);
    const int fd = ::open(ownName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        tell(QString::fromStdString(velt::fileErrorReason(error, PathOf(own))));
        return false;
    }
    int error = 0;
    reportpage::PageSink sink([fd, &error](const QByteArray& text) {
        if (error == 0) error = velt::writeAll(fd, std::string_view(text.constData(), size_t(text.size())));
    });
    build(sink);
    sink.Finish();
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
        ::unlink(ownName.constData());
        tell(QString::fromStdString(velt::fileErrorReason(error, PathOf(own))));
        return false;
    }
    // The report folder's name: a second name of the same file (no second
    // write) where the file system allows it, else a copy; whole or as it
    // was, and not forced to the disk either.
    if (const velt::FileFailure failure = velt::placeFileAs(PathOf(own), PathOf(target), velt::FileSync::None)) {
        // The other pages go on into the window's folder; the report folder's
        // refusal is said for the first of them only.
        if (!m_bToldReportFolder) tell(QString::fromStdString(failure.reason()));
        m_bToldReportFolder = true;
    }
    return true;
}

QString CReportHtmlView::AskSavePath() {
    velt::forms::CommonDialog dialog;
    dialog.setFilter(kReportFilter);
    dialog.setDefaultExt("html");
    // The dialog has no read-only box to hide; it asks before replacing a file.
    dialog.setFlags(velt::forms::cdlOFNOverwritePrompt);
    // It starts where the user last saved a report page (the documents
    // folder the first time), never where the program was started.
    dialog.setInitDir(velt::win::startFolderFor(velt::win::kReportFiles));
    if (!dialog.ShowSave()) return {};
    velt::win::rememberFolderOf(velt::win::kReportFiles, dialog.FileName());
    return QString::fromStdString(dialog.FileName());
}

void CReportHtmlView::ShowSaveFailed() {
    orbinal::MessageBox(Text(text::kSaveFailed), QStringLiteral("VELT 2.1"));
}

void CReportHtmlView::OnSaveHtml() {
    const QString path = AskSavePath();
    if (path.isEmpty()) return;
    QFile shown(m_strShownPath);
    if (m_strShownPath.isEmpty() || !shown.open(QIODevice::ReadOnly)) {
        ShowSaveFailed();
        return;
    }
    const QByteArray page = shown.readAll();
    if (shown.error() != QFileDevice::NoError || !CReportPage::WriteFile(path, page).isEmpty()) ShowSaveFailed();
}

void CReportHtmlView::OnSaveExcel() {
    if (ViewContext* frame = Context()) frame->ExportSnapshotToExcel(Owner());
}

void CReportHtmlView::OnSaveAllExcel() {
    if (ViewContext* frame = Context()) frame->ExportAllToExcel();
}

}  // namespace orbinal::views
