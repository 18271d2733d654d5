/*
 * Lists the rows of one analysis's chart table and keeps a copy of them with the frame for export.
 * The constructor loads the data, from the frame's record set or straight from the table, then
 * builds the texts and fills the list from m_columns and m_rows. The same two members feed the
 * snapshot, which is registered with the frame under this widget's pointer until the view closes
 * or is destroyed. Later calls reach the frame through context(), which yields null once the guard
 * object is gone, and then do nothing.
 */
#include "main/views/CChartRowsView.h"

#include "main/shell/CChartRecordset.h"
#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellStrings.h"
#include "main/views/ViewContext.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "shared/ChartCatalogue.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The first position of the message texts in the frame's text table.
constexpr int kMessageText = 81;

}  // namespace

CChartRowsView::CChartRowsView(orbinal::views::ViewContext& frame, int nIndex, const QString& viewClass,
                               QWidget* parent)
    : QWidget(parent), m_nIndex(nIndex), m_nSubjectId(frame.SubjectId()), m_strViewClass(viewClass), m_context(&frame), m_alive(frame.Alive()) {
    setObjectName(viewClass);
    setWindowTitle(frame.ChartName());
    // Loading comes before the widgets are built, because the error label depends on
    // m_strLoadError and the list on the rows read.
    LoadChartData();

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(frame.ChartName() + QStringLiteral("  [") + viewClass + u']', this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* form = new QFormLayout;
    m_editReview = new QLineEdit(frame.ReviewText(), this);
    m_editReview->setObjectName(QStringLiteral("edit1025"));
    auto* filter = new QLabel(frame.FilterText(), this);
    filter->setObjectName(QStringLiteral("static1074"));
    auto* condition = new QLabel(frame.ConditionText(), this);
    condition->setObjectName(QStringLiteral("static1073"));
    // The three labels come from positions 98, 99 and 100 of the text table (81 plus 17, 18 and
    // 19).
    form->addRow(frame.TextAt(kMessageText + 17), m_editReview);
    form->addRow(frame.TextAt(kMessageText + 18), filter);
    form->addRow(frame.TextAt(kMessageText + 19), condition);
    layout->addLayout(form);
    if (!m_strLoadError.isEmpty()) {
        // The user reads a sentence; the database's own words go to the log.
        qWarning("chart rows of %s: %s", qUtf8Printable(viewClass), qUtf8Printable(m_strLoadError));
        layout->addWidget(new QLabel(orbinal::ShellString(orbinal::IDS_CANNOT_READ_CHART_DATA), this));
    }
    m_list = new QTableWidget(this);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_list, 1);
    FillList();
}

// Covers a view that is deleted without a close event. One that was closed first asks for the
// removal a second time here.
CChartRowsView::~CChartRowsView() {
    if (auto* frame = context()) frame->RemoveSnapshotOf(this);
}

void CChartRowsView::closeEvent(QCloseEvent* event) {
    if (auto* frame = context()) frame->RemoveSnapshotOf(this);
    QWidget::closeEvent(event);
}

QString CChartRowsView::OwnTableOf(int nIndex) {
    // The table number is the index plus one, so 27 gives CHT028. Index 40 breaks the pattern and
    // takes its id from the catalogue.
    switch (nIndex) {
        case 27:
            return QStringLiteral("CHT028");
        case 28:
            return QStringLiteral("CHT029");
        case 39:
            return QStringLiteral("CHT040");
        case 40:
            return QString::fromLatin1(velt::catalogue::kValueChartId);
        case 41:
            return QStringLiteral("CHT042");
        case 42:
            return QStringLiteral("CHT043");
        case 43:
            return QStringLiteral("CHT044");
        default:
            return {};
    }
}

void CChartRowsView::LoadChartData() {
    const QString own = OwnTableOf(m_nIndex);
    if (own.isEmpty())
        ReadFrameSet();
    else
        ReadOwnTable(own);

    orbinal::views::ViewContext& frame = *m_context;
    // One row more than the data, for the column names: 3 rows of 2 columns make a 4 by 2 grid,
    // with data row r in grid row r + 1. After a failed read the snapshot is still made, from
    // whatever was read.
    auto snapshot = std::make_unique<CChartSnapshot>(int(m_rows.size()) + 1, int(m_columns.size()), 0,
                                                     frame.ChartName() + u'(' + frame.SubjectName() + u')', QString());
    snapshot->m_nKind = CChartSnapshot::kMatrix;
    for (int c = 0; c < m_columns.size(); ++c) snapshot->m_ppCells[0][size_t(c)] = m_columns[c];
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < m_columns.size() && c < m_rows[r].size(); ++c)
            snapshot->m_ppCells[r + 1][size_t(c)] = m_rows[r][c];
    snapshot->m_strFilterInfo = frame.FilterText();
    snapshot->m_strConditionInfo = frame.ConditionText();
    // Ownership of the snapshot is given up here, so its fields have to be filled before this
    // call.
    frame.AddSnapshot(std::move(snapshot), this);
}

void CChartRowsView::ReadFrameSet() {
    CChartRecordset* set = m_context->ChartSet(m_nIndex);
    // Without a record set the view stays empty, and no error text is set.
    if (!set) return;
    try {
        set->Requery();
        for (const QString& name : set->GetColumnNames()) m_columns << name;
        for (; !set->IsEOF(); set->MoveNext()) {
            QStringList row;
            for (int i = 0; i < set->GetFieldCount(); ++i) row << set->GetFieldText(i);
            // A row is kept only once its fields have all been read, so an error midway leaves the
            // earlier rows and no partial one.
            m_rows.push_back(row);
        }
    } catch (const velt::db::DbError& e) {
        m_strLoadError = QString::fromStdString(e.what());
    }
}

void CChartRowsView::ReadOwnTable(const QString& table) {
    try {
        // Declared before the record set that uses it, so it is destroyed after it.
        velt::db::Connection db(velt::db::dataSourcePath("velt2"), velt::db::OpenMode::MustExist);
        // The table name comes from the fixed list above.
        velt::db::Recordset rs(
            db, (QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] ORDER BY rowid")).toStdString());
        for (const std::string& name : rs.fieldNames()) m_columns << QString::fromStdString(name);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const velt::db::Variant& v = rs.field(i);
                // A database NULL becomes an empty cell and does not go through toString().
                row << (v.isNull() ? QString() : QString::fromStdString(v.toString()));
            }
            m_rows.push_back(row);
        }
    } catch (const velt::db::DbError& e) {
        m_strLoadError = QString::fromStdString(e.what());
    }
}

void CChartRowsView::FillList() {
    // The counts are set first, because header labels and items can only land in columns and rows
    // that exist. The table widget owns the items it is given.
    m_list->setColumnCount(int(m_columns.size()));
    m_list->setHorizontalHeaderLabels(m_columns);
    m_list->setRowCount(int(m_rows.size()));
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < m_rows[r].size(); ++c) m_list->setItem(int(r), c, new QTableWidgetItem(m_rows[r][c]));
    m_list->horizontalHeader()->setStretchLastSection(true);
}

void CChartRowsView::OnSaveExcel() {
    if (auto* frame = context()) frame->ExportSnapshotToExcel(this);
}

void CChartRowsView::OnSaveAllExcel() {
    if (auto* frame = context()) frame->ExportAllToExcel();
}

void CChartRowsView::OnSaveReview() {
    orbinal::views::ViewContext* frame = context();
    // Without a living frame, or when the frame refuses the review note for this view, nothing is
    // saved and the edit keeps its text.
    if (!frame || !frame->ViewFileIsOpen(this, orbinal::views::ViewWrite::ReviewNote)) return;
    const QString chartId = m_nIndex == velt::catalogue::kValueChartIndex
                                ? QString::fromLatin1(velt::catalogue::kValueChartId)
                                : QString::fromStdString(velt::catalogue::chartIdOfIndex(m_nIndex));
    // The subject is the one stored at construction, so the comment goes to it even if the frame
    // has since moved to another subject.
    frame->SaveReviewComment(m_editReview->text(), chartId, m_nSubjectId);
}
