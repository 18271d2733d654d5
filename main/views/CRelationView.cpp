#include "main/views/CRelationView.h"

#include "main/shell/CChartRecordset.h"
#include "main/shell/CChartSnapshot.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/views/CColorListBox.h"
#include "main/views/ViewContext.h"
#include "main/views/ViewTexts.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/text/AsciiText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace views = orbinal::views;

namespace {

// Positions of the nine captions of CHT028 in the frame's text table, in
// column order: citing (number, applicants, IPC), the patent, cited.
constexpr int kCaptions[9] = {125, 126, 127, 128, 129, 130, 131, 132, 133};

// Form 213 (dialog units): no chart, no review; the controls are placed by
// the view itself.
views::FormLayout RelationForm() {
    views::FormLayout form;
    form.size = QSize(354, 251);
    return form;
}

// A read-only, centred, frameless edit on the white form.
QLineEdit* NewField(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// One of the two braces between the lists and the middle (30 x 250 pixels,
// grey-green): `opening` faces right.
QPixmap Brace(bool opening) {
    QPixmap pixmap(30, 250);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0xA0, 0x80), 3));
    QPainterPath path;
    const double x0 = opening ? 26 : 4, x1 = opening ? 15 : 15, tip = opening ? 4 : 26;
    path.moveTo(x0, 2);
    path.quadTo(x1, 2, x1, 30);
    path.lineTo(x1, 105);
    path.quadTo(x1, 125, tip, 125);
    path.quadTo(x1, 125, x1, 145);
    path.lineTo(x1, 220);
    path.quadTo(x1, 248, x0, 248);
    painter.drawPath(path);
    return pixmap;
}

int StateValue(const QString& state) {
    return velt::text::parseLeadingInt(state.toStdString());
}

}  // namespace

CRelationView::CRelationView(views::ViewContext& context, int nIndex, QWidget* parent)
    : CChartFormView(context, nIndex, {QStringLiteral("CHT028"), views::CReportPage::kPlain, RelationForm()}, parent),
      m_callChartMenu([](orbinal::ChartMenuCall& call) { orbinal::CallChartMenu(call, false); }) {
    QWidget* form = FormWidget();
    QPalette white = form->palette();
    white.setColor(QPalette::Window, Qt::white);
    form->setPalette(white);

    // The form's width is shared out so that a combined number such as
    // "10-1999-0012345(20-0234567)" shows whole in the middle and in the
    // lists: wide lists and middle, narrow braces, small margins.
    m_editName = NewField(form);
    Place(m_editName, QRect(126, 7, 100, 13), 1084);
    auto* group = new QGroupBox(form);
    Place(group, QRect(8, 19, 336, 162), 1078);
    m_editCiting = NewField(form);
    Place(m_editCiting, QRect(14, 31, 98, 12), 1025);
    m_lstCiting = new CColorListBox(form);
    Place(m_lstCiting, QRect(14, 47, 98, 123), 1081);
    auto* closing = new QLabel(form);
    closing->setPixmap(Brace(false));
    closing->setScaledContents(true);
    Place(closing, QRect(113, 45, 12, 125), 251);
    m_editChosen = NewField(form);
    Place(m_editChosen, QRect(126, 103, 100, 12), 1083);
    auto* opening = new QLabel(form);
    opening->setPixmap(Brace(true));
    opening->setScaledContents(true);
    Place(opening, QRect(227, 46, 12, 125), 250);
    m_editCited = NewField(form);
    Place(m_editCited, QRect(240, 31, 98, 12), 1026);
    m_lstCited = new CColorListBox(form);
    Place(m_lstCited, QRect(240, 47, 98, 123), 1082);
    for (QWidget* w : {static_cast<QWidget*>(group), static_cast<QWidget*>(closing), static_cast<QWidget*>(opening)})
        w->lower();
    // A larger window widens the two lists by half its extra width each and
    // lengthens them and the braces; the middle stays in the middle.
    StretchWithWindow(m_editName, {0.5, 0, 0, 0});
    StretchWithWindow(group, {0, 0, 1, 1});
    StretchWithWindow(m_editCiting, {0, 0, 0.5, 0});
    StretchWithWindow(m_lstCiting, {0, 0, 0.5, 1});
    StretchWithWindow(closing, {0.5, 0, 0, 1});
    StretchWithWindow(m_editChosen, {0.5, 0.5, 0, 0});
    StretchWithWindow(opening, {0.5, 0, 0, 1});
    StretchWithWindow(m_editCited, {0.5, 0, 0.5, 0});
    StretchWithWindow(m_lstCited, {0.5, 0, 0.5, 1});

    connect(m_lstCiting, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkCitingList(); });
    connect(m_lstCited, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkCitedList(); });
}

CRelationView::~CRelationView() {
    m_pSet.reset();
    m_db.reset();
}

bool CRelationView::OpenSet() {
    if (m_pSet) return true;
    if (m_bSetFailed) return false;
    try {
        m_db = std::make_unique<velt::db::Connection>(velt::db::dataSourcePath("velt2"), velt::db::OpenMode::MustExist);
        m_pSet = std::make_unique<CCHT028Set>(m_db.get());
        m_pSet->Open();
        return true;
    } catch (const std::exception& e) {
        m_pSet.reset();
        m_db.reset();
        m_bSetFailed = true;
        qWarning("citation relation: %s", e.what());
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_READ_CHART_DATA), orbinal::kAppTitle);
        return false;
    }
}

void CRelationView::CountChartRows() {
    m_nCiting = m_nCited = 0;
    // The middle shows only what this table holds (no patent of a previous
    // table stays when the new one has none).
    m_astrPatent = {};
    if (!OpenSet()) return;
    try {
        for (m_pSet->Requery(); !m_pSet->IsEOF(); m_pSet->MoveNext()) {
            switch (m_pSet->m_col) {
                case 0:
                    ++m_nCiting;
                    break;
                case 6:
                    ++m_nCited;
                    break;
                case 3:
                case 4:
                case 5:
                    m_astrPatent[size_t(m_pSet->m_col - 3)] = m_pSet->m_val;
                    break;
                default:
                    break;
            }
        }
    } catch (const velt::db::DbError& e) {
        m_nCiting = m_nCited = 0;
        qWarning("citation relation: %s", e.what());
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_READ_CHART_DATA), orbinal::kAppTitle);
    }
    m_ppCiting.assign(size_t(m_nCiting), Entry());
    m_ppCited.assign(size_t(m_nCited), Entry());
}

void CRelationView::ReadRows() {
    if (!m_pSet) return;
    int citing = 0, cited = 0;  // entries numbered in reading order
    try {
        for (m_pSet->Requery(); !m_pSet->IsEOF(); m_pSet->MoveNext()) {
            const long col = m_pSet->m_col, row = m_pSet->m_row;
            std::vector<Entry>& entries = col <= 2 ? m_ppCiting : m_ppCited;
            if (col == 0 || col == 6) {
                int& next = col == 0 ? citing : cited;
                if (next >= int(entries.size())) continue;
                entries[size_t(next)].number = m_pSet->m_val;
                entries[size_t(next)].state = m_pSet->m_state;
                ++next;
            } else if (col == 1 || col == 2 || col == 7 || col == 8) {
                if (row < 0 || row >= long(entries.size())) continue;
                Entry& entry = entries[size_t(row)];
                (col == 1 || col == 7 ? entry.applicants : entry.ipc) = m_pSet->m_val;
            }
        }
    } catch (const velt::db::DbError& e) {
        qWarning("citation relation: %s", e.what());
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_READ_CHART_DATA), orbinal::kAppTitle);
    }
}

void CRelationView::BuildSnapshot() {
    const int rows = 2 + std::max(m_nCiting, m_nCited);
    std::unique_ptr<CChartSnapshot> snapshot = NewSnapshot(rows, 9);
    for (int c = 0; c < 9; ++c) snapshot->m_ppCells[0][size_t(c)] = Text(kCaptions[c]);
    for (int k = 0; k < m_nCiting; ++k) {
        const Entry& e = m_ppCiting[size_t(k)];
        snapshot->m_ppCells[size_t(k) + 1][0] = e.number;
        snapshot->m_ppCells[size_t(k) + 1][1] = e.applicants;
        snapshot->m_ppCells[size_t(k) + 1][2] = e.ipc;
    }
    for (int k = 0; k < m_nCited; ++k) {
        const Entry& e = m_ppCited[size_t(k)];
        snapshot->m_ppCells[size_t(k) + 1][6] = e.number;
        snapshot->m_ppCells[size_t(k) + 1][7] = e.applicants;
        snapshot->m_ppCells[size_t(k) + 1][8] = e.ipc;
    }
    for (int c = 0; c < 3; ++c) snapshot->m_ppCells[1][size_t(c) + 3] = m_astrPatent[size_t(c)];
    // Replaces the view's own snapshot on every reload.
    KeepSnapshot(std::move(snapshot));
}

void CRelationView::LoadChartData() {
    CountChartRows();
    ReadRows();
    BuildSnapshot();
}

void CRelationView::FillView() {
    m_editName->setText(ChartName());
    m_editCiting->setText(Text(kCaptions[0]));
    m_editCited->setText(Text(kCaptions[6]));
    FillCitingList();
    FillCitedList();
    ShowChosenPatent();
}

void CRelationView::FillCitingList() {
    FillList(m_lstCiting, m_ppCiting);
}

void CRelationView::FillCitedList() {
    FillList(m_lstCited, m_ppCited);
}

void CRelationView::FillList(CColorListBox* list, const std::vector<Entry>& entries) {
    list->clear();
    for (const Entry& e : entries) {
        const int index = list->AddItem(e.number, StateValue(e.state) == 0 ? 255 : 0);
        // A number longer than any the form was sized for is cut at the
        // list's edge: the whole number stays at hand under the pointer.
        if (QListWidgetItem* item = list->item(index)) item->setToolTip(e.number);
    }
}

void CRelationView::ShowChosenPatent() {
    m_editChosen->setText(m_astrPatent[0]);
    // Shows the number from its start (the application number) should it
    // ever be wider than the field, and whole under the pointer.
    m_editChosen->setCursorPosition(0);
    m_editChosen->setToolTip(m_astrPatent[0]);
}

void CRelationView::OnDblclkCitingList() {
    OnDblclkList(m_lstCiting, m_ppCiting);
}

void CRelationView::OnDblclkCitedList() {
    OnDblclkList(m_lstCited, m_ppCited);
}

void CRelationView::OnDblclkList(CColorListBox* list, const std::vector<Entry>& entries) {
    for (int i = 0; i < list->count() && i < int(entries.size()); ++i) {
        if (!list->item(i)->isSelected()) continue;
        if (StateValue(entries[size_t(i)].state) == 0) return;  // not the subject's: red, nothing happens
        m_strSelected = list->item(i)->text();
        RecentreOnPatent();
        return;
    }
}

void CRelationView::RecentreOnPatent() {
    // The chart is made again in the file open: only for this window's file.
    if (views::ViewContext* frame = Context(); frame && !frame->ViewFileIsOpen(this, views::ViewWrite::CitationCentre))
        return;
    orbinal::ChartMenuCall call;
    call.subjectId = SubjectId();  // the subject the view was opened for
    call.menuIndex = 1;
    call.chartId = QStringLiteral("CHT028");
    call.msg1 = m_strSelected;
    m_callChartMenu(call);
    if (call.stage == orbinal::CallStage::CreateFailed)
        orbinal::MessageBox(QStringLiteral("CoCreateInstance Failed."), QStringLiteral("VeltChartMgr"));
    else if (call.stage == orbinal::CallStage::CallFailed)
        orbinal::MessageBox(QStringLiteral("VeltMgrDll Failed."), QStringLiteral("Velt2.0"));
    // The table is read again in every case: it shows what it now holds,
    // in the file open (the window's, which a 다른 이름으로 저장 may have
    // made another since the table was first read).
    m_pSet.reset();
    m_db.reset();
    ReloadRelation();
}

void CRelationView::ReloadRelation() {
    LoadChartData();
    FillCitingList();
    FillCitedList();
    ShowChosenPatent();
}

QByteArray CRelationView::BuildReportPage(const CChartSnapshot& snapshot, const QString&) {
    views::CReportPage page(views::CReportPage::kPlain,
                            {Text(views::text::kChartSection), Text(views::text::kFilterSection),
                             Text(views::text::kConditionSection), Text(views::text::kReviewSection)});
    page.AddHead(snapshot.m_strTitle);
    page.AddTableStart();
    if (snapshot.m_nRows > 0) page.AddRow(snapshot.m_ppCells[0]);
    // One data row: each column lists its values, every one followed by "<br>".
    QStringList cells;
    for (int c = 0; c < snapshot.m_nCols; ++c) {
        QString cell;
        for (int r = 1; r < snapshot.m_nRows; ++r)
            cell += views::HtmlEscape(snapshot.m_ppCells[size_t(r)][size_t(c)]) + QStringLiteral("<br>");
        cells << cell;
    }
    page.AddRowHtml(cells);
    page.AddFilter(snapshot.m_strFilterInfo);
    page.AddCondition(snapshot.m_strConditionInfo);
    page.AddEnd();
    return page.Bytes();
}
