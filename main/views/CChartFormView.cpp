#include "main/views/CChartFormView.h"

#include "main/shell/CChartRecordset.h"
#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/views/ChartDrawing.h"
#include "main/views/ViewContext.h"
#include "main/views/ViewTexts.h"
#include "platform/base/FileWriting.h"
#include "platform/chart/PictureFile.h"
#include "platform/db/DbError.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Constants.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/win/FileFolders.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <utility>

namespace orbinal::views {

namespace {

// The save dialog's filter, as the form code writes it.
constexpr const char* kReportFilter = "HTML파일(*.HTML)|*.html||";

QPlainTextEdit* NewTextEdit(QWidget* parent, bool readOnly) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(readOnly);
    edit->setTabChangesFocus(true);
    return edit;
}

}  // namespace

CChartFormView::CChartFormView(ViewContext& context, int nIndex, ChartViewSpec spec, QWidget* parent)
    : QScrollArea(parent),
      m_context(&context),
      m_alive(context.Alive()),
      m_nIndex(nIndex),
      m_spec(std::move(spec)),
      m_strChartName(context.ChartName()),
      m_nSubjectId(context.SubjectId()),
      m_strSubjectName(context.SubjectName()),
      m_strReviewText(context.ReviewText()),
      m_strFilterText(context.FilterText()),
      m_strConditionText(context.ConditionText()),
      m_strTableSel(context.TableSel()) {
    setObjectName(m_spec.chartId.isEmpty() ? QStringLiteral("CChartFormView") : m_spec.chartId);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("form"));
    m_form->setFont(velt::forms::defaultFormFont());
    m_form->setFixedSize(DialogUnitsToPixels(m_spec.form.size));
    m_form->setAutoFillBackground(true);
    setWidget(m_form);
    CreateStandardControls();
}

CChartFormView::~CChartFormView() {
    ReturnSnapshot();
}

void CChartFormView::closeEvent(QCloseEvent* event) {
    ReturnSnapshot();
    QScrollArea::closeEvent(event);
}

void CChartFormView::ReturnSnapshot() {
    if (ViewContext* frame = Context()) frame->RemoveSnapshotOf(Owner());
}

void CChartFormView::Place(QWidget* control, const QRect& units, int id) {
    control->setParent(m_form);
    control->setGeometry(DialogUnitsToPixels(units));
    control->setObjectName(QString::number(id));
    control->setVisible(!units.isEmpty());
    m_placed.push_back({control, DialogUnitsToPixels(units), std::nullopt});
}

void CChartFormView::GrowWithWindow(QWidget* area) {
    m_growing = area;
    FitFormToWindow();
}

void CChartFormView::StretchWithWindow(QWidget* control, Stretch stretch) {
    for (Placed& placed : m_placed)
        if (placed.control == control) placed.stretch = stretch;
    m_stretching = true;
    FitFormToWindow();
}

void CChartFormView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    FitFormToWindow();
}

void CChartFormView::FitFormToWindow() {
    if (!m_growing && !m_stretching) return;
    const QSize form = DialogUnitsToPixels(m_spec.form.size);
    const QRect area = DialogUnitsToPixels(m_spec.form.area);
    // The form's own size is the least; a larger window lends the rest. A
    // window a little shorter than the form (a tall form in a maximised
    // window) takes the difference from the growing area, up to a quarter
    // of its height, so that the boxes under it stay in sight; a window
    // shorter still shows the whole form and scrolls.
    const int extraW = std::max(0, viewport()->width() - form.width());
    int extraH = viewport()->height() - form.height();
    if (extraH < 0 && !(m_growing && -extraH <= area.height() / 4)) extraH = 0;
    m_form->setFixedSize(form.width() + extraW, form.height() + extraH);
    for (const Placed& placed : m_placed) {
        QWidget* control = placed.control;
        if (!control) continue;
        QRect r = placed.rect;
        if (placed.stretch) {
            const Stretch& s = *placed.stretch;
            // Shares cut down, so that halves never reach past the form.
            r.translate(int(extraW * s.moveX), int(extraH * s.moveY));
            r.setWidth(r.width() + int(extraW * s.growW));
            r.setHeight(r.height() + int(extraH * s.growH));
        } else if (control == m_growing) {
            r.setWidth(r.width() + extraW);
            r.setHeight(r.height() + extraH);
        } else if (m_growing) {
            const bool below = r.top() >= area.bottom();
            const bool spans = r.left() <= area.left() + 2 && r.right() >= area.right() - 2;
            if (below) r.translate(0, extraH);
            if (spans) {
                r.setWidth(r.width() + extraW);
            } else if (below && r.center().x() < area.center().x()) {
                r.setWidth(r.width() + extraW / 2);
            } else if (below) {
                r.translate(extraW / 2, 0);
                r.setWidth(r.width() + extraW - extraW / 2);
            }
        }
        control->setGeometry(r);
    }
}

void CChartFormView::CreateStandardControls() {
    const FormLayout& form = m_spec.form;
    m_caption = new QLabel(form.caption);
    m_caption->setAlignment(Qt::AlignCenter);
    Place(m_caption, form.captionRect, kIdCaption);
    m_labelReview = new QLabel;
    Place(m_labelReview, form.reviewLabel, kIdReviewLabel);
    m_editReview = NewTextEdit(m_form, false);
    // Return starts a new line; long lines scroll sideways.
    m_editReview->setLineWrapMode(QPlainTextEdit::NoWrap);
    Place(m_editReview, form.review, kIdReview);
    m_labelFilter = new QLabel;
    Place(m_labelFilter, form.filterLabel, kIdFilterLabel);
    m_labelCondition = new QLabel;
    Place(m_labelCondition, form.conditionLabel, kIdConditionLabel);
    m_editFilter = NewTextEdit(m_form, true);
    Place(m_editFilter, form.filter, form.filterId);
    m_editCondition = NewTextEdit(m_form, true);
    Place(m_editCondition, form.condition, kIdCondition);
}

QString CChartFormView::Text(int position) const {
    ViewContext* frame = Context();
    return frame ? frame->TextAt(position) : QString();
}

void CChartFormView::OnInitialUpdate() {
    if (m_bInitialized) return;
    m_bInitialized = true;
    setWindowTitle(m_strChartName);
    m_editReview->setPlainText(m_strReviewText);
    PrepareView();
    LoadChartData();
    FillView();
    m_caption->setText(m_strChartName);
    const FormLayout& form = m_spec.form;
    m_labelReview->setText(form.fixedReviewLabel.isEmpty() ? Text(text::kReviewLabel) : form.fixedReviewLabel);
    m_labelFilter->setText(form.fixedFilterLabel.isEmpty() ? Text(text::kFilterLabel) : form.fixedFilterLabel);
    m_labelCondition->setText(form.fixedConditionLabel.isEmpty() ? Text(text::kConditionLabel)
                                                                  : form.fixedConditionLabel);
    m_editFilter->setPlainText(m_strFilterText);
    m_editCondition->setPlainText(m_strConditionText);
    // The picture is written once, as the chart is first drawn.
    if (!m_strPicturePath.isEmpty()) WriteChartPicture();
}

const CChartSnapshot* CChartFormView::Snapshot() const {
    ViewContext* frame = Context();
    return frame ? frame->SnapshotOf(Owner()) : nullptr;
}

QString CChartFormView::ReviewText() const {
    return m_editReview->toPlainText();
}

std::unique_ptr<CChartSnapshot> CChartFormView::NewSnapshot(int nRows, int nCols, int nExtra) const {
    QString timestamp;
    if (m_spec.report == CReportPage::kWithPicture) {
        ViewContext* frame = Context();
        timestamp = CChartSnapshot::MakeTimestamp(frame ? frame->ChartDir() : QString());
    }
    auto snapshot = std::make_unique<CChartSnapshot>(nRows, nCols, nExtra,
                                                     m_strChartName + u'(' + m_strSubjectName + u')', timestamp);
    snapshot->m_nKind = CChartSnapshot::kMatrix;
    snapshot->m_strFilterInfo = m_strFilterText;
    snapshot->m_strConditionInfo = m_strConditionText;
    return snapshot;
}

void CChartFormView::KeepSnapshot(std::unique_ptr<CChartSnapshot> snapshot) {
    ViewContext* frame = Context();
    if (!frame || !snapshot) return;
    m_strPicturePath = snapshot->m_strTimestamp.isEmpty()
                           ? QString()
                           : QDir(frame->ChartDir()).filePath(snapshot->m_strTimestamp + QStringLiteral(".bmp"));
    frame->RemoveSnapshotOf(Owner());
    frame->AddSnapshot(std::move(snapshot), Owner());
}

bool CChartFormView::ReadChartCells(ChartCells& out) {
    out = ChartCells();
    ViewContext* frame = Context();
    auto* set = frame ? dynamic_cast<CCellSet*>(frame->ChartSet(m_nIndex)) : nullptr;
    if (!set) return true;
    try {
        // The frame opened the set after the chart was computed, so its rows
        // are the chart's: read them from the first (a closed set is opened).
        if (set->IsOpen())
            set->MoveFirst();
        else
            set->Open();
        for (; !set->IsEOF(); set->MoveNext()) {
            if (set->m_row < 0 || set->m_col < 0 || set->m_row > INT_MAX || set->m_col > INT_MAX) continue;
            const int row = int(set->m_row);
            const int col = int(set->m_col);
            out.cells.push_back({row, col, set->m_val});
            if (row > out.maxRow) out.maxRow = row;
            if (col > out.maxCol) out.maxCol = col;
        }
    } catch (const velt::db::DbError& e) {
        out = ChartCells();
        // The user reads a sentence; the database's own words go to the log.
        qWarning("chart cells of %s: %s", qUtf8Printable(m_spec.chartId), e.what());
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_READ_CHART_DATA), orbinal::kAppTitle);
        return false;
    }
    return true;
}

bool CChartFormView::ReadChartRows(const std::function<void(CChartRecordset&)>& row) {
    ViewContext* frame = Context();
    CChartRecordset* set = frame ? frame->ChartSet(m_nIndex) : nullptr;
    if (!set) return true;
    try {
        if (set->IsOpen())
            set->MoveFirst();
        else
            set->Open();
        for (; !set->IsEOF(); set->MoveNext()) row(*set);
    } catch (const velt::db::DbError& e) {
        qWarning("chart rows of %s: %s", qUtf8Printable(m_spec.chartId), e.what());
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_READ_CHART_DATA), orbinal::kAppTitle);
        return false;
    }
    return true;
}

void CChartFormView::PutCells(CChartSnapshot& snapshot, const ChartCells& cells) {
    for (const ChartCells::Cell& cell : cells.cells)
        if (cell.row < snapshot.m_nRows && cell.col < snapshot.m_nCols)
            snapshot.m_ppCells[size_t(cell.row)][size_t(cell.col)] = cell.val;
}

QImage CChartFormView::ChartPicture() {
    if (!m_chartArea) return {};
    // A drawn chart is drawn afresh in the form's size when the window made
    // it larger, so that pictures of reports and workbooks keep one size.
    const QSize size = DialogUnitsToPixels(m_spec.form.area).size();
    if (auto* drawn = dynamic_cast<ChartAreaWidget*>(m_chartArea); drawn && drawn->size() != size)
        return drawn->Picture(size);
    return m_chartArea->grab().toImage();
}

bool CChartFormView::WriteChartPicture() {
    if (m_strPicturePath.isEmpty()) return false;
    // A chart folder removed while the program runs is made again, as at
    // start-up; a folder that cannot be made shows in the write's reason.
    QDir().mkpath(QFileInfo(m_strPicturePath).absolutePath());
    const QString error = velt::chart::WritePictureFile(ChartPicture(), m_strPicturePath);
    if (error.isEmpty()) return true;
    orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_CHART_PICTURE, error), orbinal::kAppTitle);
    return false;
}

bool CChartFormView::WriteReportPicture(const QString& target, QString* reason) {
    // Saving the page into the chart folder: the picture is there already.
    if (QFileInfo(target) == QFileInfo(m_strPicturePath)) return true;
    const velt::FileFailure failure =
        velt::copyFileWhole(std::filesystem::path(QFile::encodeName(m_strPicturePath).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()));
    if (!failure) return true;
    *reason = QString::fromStdString(failure.reason());
    return false;
}

QByteArray CChartFormView::BuildReportPage(const CChartSnapshot& snapshot, const QString& review) {
    const CReportPage::Sections sections{Text(text::kChartSection), Text(text::kFilterSection),
                                         Text(text::kConditionSection), Text(text::kReviewSection)};
    // The page shows the picture at its own size: the drawn charts' forms
    // are not all of the ranking's size.
    const QSize picture = m_strPicturePath.isEmpty() ? QSize() : QImageReader(m_strPicturePath).size();
    return CReportPage::OfSnapshot(snapshot, review, m_spec.report, sections,
                                   picture.isValid() ? picture : CReportPage::kPictureSize);
}

void CChartFormView::OnSaveExcel() {
    if (ViewContext* frame = Context()) frame->ExportSnapshotToExcel(Owner());
}

void CChartFormView::OnSaveAllExcel() {
    if (ViewContext* frame = Context()) frame->ExportAllToExcel();
}

void CChartFormView::OnMessageWindow() {
    if (ViewContext* frame = Context()) frame->OnMessageWindow();
}

void CChartFormView::OnSaveReview() {
    m_strReview = ReviewText();
    ViewContext* frame = Context();
    if (!frame || !frame->ViewFileIsOpen(this, ViewWrite::ReviewNote)) return;
    frame->SaveReviewComment(m_strReview, m_spec.chartId, m_nSubjectId);
}

void CChartFormView::OnSaveHtml() {
    const CChartSnapshot* snapshot = Snapshot();
    if (!snapshot) {
        orbinal::MessageBox(Text(text::kNoSnapshot), QStringLiteral("Velt2"));
        return;
    }
    // Taken before the dialog: the page shows the view as it was asked for.
    const QString timestamp = snapshot->m_strTimestamp;
    velt::forms::CommonDialog dialog;
    dialog.setFilter(kReportFilter);
    dialog.setDefaultExt("html");
    // The dialog has no read-only box to hide; it asks before replacing a file.
    dialog.setFlags(velt::forms::cdlOFNOverwritePrompt);
    // It starts where the user last saved a report page (the documents
    // folder the first time), never where the program was started.
    dialog.setInitDir(velt::win::startFolderFor(velt::win::kReportFiles));
    if (!dialog.ShowSave()) return;
    velt::win::rememberFolderOf(velt::win::kReportFiles, dialog.FileName());
    const QString path = QString::fromStdString(dialog.FileName());
    m_strReview = ReviewText();

    // The view may have been closed meanwhile with its snapshot.
    snapshot = Snapshot();
    if (!snapshot) return;
    const QString failure = CReportPage::WriteFile(path, BuildReportPage(*snapshot, m_strReview));
    if (!failure.isEmpty()) {
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_REPORT, failure),
                            orbinal::kAppTitle);
        return;
    }
    if (m_spec.report != CReportPage::kWithPicture || timestamp.isEmpty()) return;
    const QString target = QFileInfo(path).dir().filePath(timestamp + QStringLiteral(".bmp"));
    QString reason;
    if (!WriteReportPicture(target, &reason))
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_COPY_REPORT_PICTURE, reason), orbinal::kAppTitle);
}

}  // namespace orbinal::views
