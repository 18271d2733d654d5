#include "main/views/CReportHtmlView.h"

#include "main/shell/CChartRecordset.h"
#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/views/CReportPage.h"
#include "main/views/ViewTexts.h"
#include "platform/db/DbError.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Constants.h"
#include "platform/html/FakeHtmlPage.h"
#include "platform/html/HtmlView.h"
#include "shared/COdbcQuery.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace orbinal::views {

namespace {

// The save dialog's filter, as the form code writes it.
constexpr const char* kReportFilter = "HTML파일(*.HTML)|*.html||";

bool s_browserless = false;

// Puts a finished page file at `target` as one more name of the same file
// (no second write), replacing what was there only once it is complete.
// False when the file system cannot link the two.
bool LinkInto(const QString& source, const QString& target) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray part = QFile::encodeName(target + QStringLiteral(".part"));
    const QByteArray to = QFile::encodeName(target);
    ::unlink(part.constData());
    if (::link(from.constData(), part.constData()) != 0) return false;
    if (std::rename(part.constData(), to.constData()) != 0) {
        ::unlink(part.constData());
        return false;
    }
    return true;
}

}  // namespace

namespace reportpage {
void PutValue(QByteArray& page, const QString& value) {
    page.append(PageValue(value).toUtf8());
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

std::vector<std::vector<QString>> CReportHtmlView::ReadByQuery(const QString& countSql, const QString& readSql,
                                                               int nCols) {
    const QString dsn = QString::fromLatin1(COdbcQuery::kDataSource);
    const QString user = QString::fromLatin1(COdbcQuery::kUser);
    const QString password = QString::fromLatin1(COdbcQuery::kPassword);
    size_t count = 0;
    {
        COdbcQuery query(dsn, user, password);
        if (query.Execute(countSql.toUtf8().constData()) != COdbcQuery::SQL_SUCCESS) {
            orbinal::MessageBox(QStringLiteral("Query Error."), QStringLiteral("Velt2.0"));
        } else {
            while (query.Fetch() == COdbcQuery::SQL_SUCCESS) ++count;
        }
        query.ResetStatement();
    }
    std::vector<std::vector<QString>> rows(count, std::vector<QString>(size_t(nCols)));
    COdbcQuery query(dsn, user, password);
    if (query.Execute(readSql.toUtf8().constData()) != COdbcQuery::SQL_SUCCESS) {
        orbinal::MessageBox(QStringLiteral("Query Error."), QStringLiteral("VELT 2.1"));
        return rows;
    }
    for (size_t i = 0; i < count && query.Fetch() == COdbcQuery::SQL_SUCCESS; ++i)
        for (int c = 0; c < nCols; ++c) rows[i][size_t(c)] = query.GetColumn(c + 1);
    query.ResetStatement();
    return rows;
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

bool CReportHtmlView::WritePage(const QString& pageFile, const QByteArray& page) {
    const QString target = QDir(m_strReportDir).filePath(pageFile);
    const QString own = ShownPath(pageFile);
    if (own.isEmpty()) {
        // Without a folder of its own the window still leaves the report file.
        const QString failure = CReportPage::WriteFile(target, page);
        if (!failure.isEmpty())
            orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_REPORT, target + u'\n' + failure),
                                orbinal::kAppTitle);
        return false;
    }
    const QString failure = CReportPage::WriteFile(own, page);
    if (!failure.isEmpty()) {
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_REPORT, own + u'\n' + failure),
                            orbinal::kAppTitle);
        return false;
    }
    if (LinkInto(own, target)) return true;
    const QString reportFailure = CReportPage::WriteFile(target, page);
    if (!reportFailure.isEmpty())
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_REPORT, target + u'\n' + reportFailure),
                            orbinal::kAppTitle);
    return true;
}

QString CReportHtmlView::AskSavePath() {
    velt::forms::CommonDialog dialog;
    dialog.setFilter(kReportFilter);
    dialog.setDefaultExt("html");
    // The dialog has no read-only box to hide; it asks before replacing a file.
    dialog.setFlags(velt::forms::cdlOFNOverwritePrompt);
    if (!dialog.ShowSave()) return {};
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
