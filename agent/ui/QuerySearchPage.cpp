// The general and number search pages.

#include "agent/engine/AgentClock.h"
#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/ui/AgentControls.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CMainFrame.h"
#include "agent/ui/SearchPages.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Replace.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velt::agent::ui {

namespace {

QPushButton* Button(QWidget* parent, const char* id, int textId, const QRect& place) {
    auto* button = new QPushButton(ResText(textId), parent);
    button->setObjectName(QLatin1String(id));
    button->setGeometry(place);
    return button;
}

QPlainTextEdit* TextBox(QWidget* parent, const char* id, const QRect& place, bool bReadOnly) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(id));
    edit->setGeometry(place);
    edit->setReadOnly(bReadOnly);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setFrameShape(QFrame::StyledPanel);
    return edit;
}

// Turns each CR LF pair into a single LF for the text boxes; a CR standing alone stays.
QString WindowsLines(std::string text) {
    text::replaceAll(text, "\r\n", "\n");
    return QString::fromStdString(text);
}

}  // namespace

// Makes no controls yet: the derived constructors call Build first, then FillSiteList, which needs
// the list Build made.
CQuerySearchPage::CQuerySearchPage(HistoryTable table, bool bNumber, QWidget* parent)
    : QWidget(parent), m_table(table), m_bNumber(bNumber) {}

CQuerySearchPage::~CQuerySearchPage() = default;

void CQuerySearchPage::Build(int textLabelId, int column2Id) {
    setFont(AgentDialogFont());
    // The dialog units are measured from the page's font, so the font has to be set before this
    // line.
    const DialogUnits du(font());
    setMinimumSize(du.size(341, 266));

    m_list = new CEditListCtrl(this);
    m_list->setObjectName(QStringLiteral("1035"));
    m_list->setGeometry(du.rect(7, 7, 327, 87));
    m_list->setHeaderLabels({QStringLiteral("DB"), ResText(154), ResText(column2Id)});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 315);

    auto* exampleLabel = new QLabel(ResText(226), this);
    exampleLabel->setObjectName(QStringLiteral("1105"));
    exampleLabel->setGeometry(du.rect(7, 103, 31, 9));
    // The number page's box ends at 101 + 62 = 163 units, which leaves room for its help text at
    // 167; the general page's box runs down to 200.
    m_examples = TextBox(this, "1062", m_bNumber ? du.rect(38, 101, 296, 62) : du.rect(38, 101, 296, 99), true);

    auto* textLabel = new QLabel(textLabelId == 155 ? ResText(155) + QStringLiteral(":") : ResText(textLabelId), this);
    textLabel->setObjectName(QStringLiteral("1075"));
    textLabel->setGeometry(du.rect(5, 204, 33, 9));
    m_queryEdit = TextBox(this, "1061", du.rect(38, 203, 296, 38), false);

    m_combo = new CXTFlatComboBox(this);
    m_combo->setObjectName(QStringLiteral("1047"));
    m_combo->setEditable(true);
    // Enter in the combo must not add the typed text to the drop-down; the history grows through
    // RecordQuery only.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->hide();
    m_combo->SetAutoComplete(true);

    m_search = Button(this, "1015", 175, du.rect(61, 249, 50, 14));
    m_clear = Button(this, "1037", 176, du.rect(117, 249, 50, 14));
    m_close = Button(this, "1052", 177, du.rect(173, 249, 50, 14));

    connect(m_search, &QPushButton::clicked, this, &CQuerySearchPage::OnSearch);
    connect(m_clear, &QPushButton::clicked, this, &CQuerySearchPage::OnClear);
    connect(m_close, &QPushButton::clicked, this, &CQuerySearchPage::OnClose);
    connect(m_list, &CEditListCtrl::clicked, this, &CQuerySearchPage::OnSiteClick);
    connect(m_list, &CEditListCtrl::doubleClicked, this, &CQuerySearchPage::OnSiteDblClk);
    connect(m_list, &CEditListCtrl::command, this, [this](int nId) {
        if (nId == 1001) EndCellEdit(true);
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { OnSiteChanged(); });
    // A cell changed from elsewhere, such as by EndCellEdit, reaches the query box this way.
    // OnQueryEditChanged blocks the list's signals, so the two do not call each other in a circle.
    connect(m_list, &QTreeWidget::itemChanged, this, [this] { OnSiteChanged(); });
    connect(m_combo, &CXTFlatComboBox::command, this, &CQuerySearchPage::CommandFromCombo);
    connect(m_queryEdit, &QPlainTextEdit::textChanged, this, &CQuerySearchPage::OnQueryEditChanged);
}

// m_examplesByRow and m_history run parallel to the list's rows and are indexed by row number.
// Rows may therefore only be added here, and sorting or removing them in the list alone would give
// a site the history of another.
void CQuerySearchPage::AddSiteRow(const std::string& name, const std::string& description, std::string examples) {
    m_examplesByRow.push_back(std::move(examples));
    m_history.emplace_back();
    auto* item = new QTreeWidgetItem({Qs(name), Qs(description), QString()});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    m_list->addTopLevelItem(item);
}

// The subject must be stored before LoadHistory, which reads by it. The database name is taken
// once here and handed to the result view with the job when a search starts.
void CQuerySearchPage::SetSubject(std::int32_t nJobId, std::int32_t nSubjectId) {
    m_nJobId = nJobId;
    m_nSubjectId = nSubjectId;
    m_strDatabase = CPatentDBAdapter::CurrentDatabase();
    LoadHistory();
}

// A failed read is not reported: the site just has an empty drop-down, and its entry stays marked
// as not loaded. The `ui::` is needed because the member of the same name hides the free function.
void CQuerySearchPage::LoadHistory() {
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        ui::LoadHistory(m_table, m_nSubjectId, m_list->GetItemText(row, 0), m_history[static_cast<std::size_t>(row)]);
}

void CQuerySearchPage::RecordQuery(int row, const std::string& text) {
    if (row < 0 || row >= m_list->GetItemCount()) return;
    ui::RecordQuery(m_history[static_cast<std::size_t>(row)], text, AgentNow());
}

void CQuerySearchPage::SaveHistory() {
    // A site whose stored rows could not be read keeps them.
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        ui::SaveHistory(m_table, m_nSubjectId, m_list->GetItemText(row, 0), m_history[static_cast<std::size_t>(row)]);
}

// Collects the checked rows, records their texts in the histories, turns the texts into what the
// search takes and starts it in the result view. Each refusal shows its message and leaves the
// page as it is.
void CQuerySearchPage::OnSearch() {
    // First, so that a text still being typed in the combo is in its cell before the cells are
    // read.
    EndCellEdit(true);
    m_collectedNames.clear();
    m_collectedQueries.clear();
    std::vector<int> rows;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (!m_list->GetCheck(row)) continue;
        rows.push_back(row);
        // Names and queries are filled in step: PrepareTexts finds the site of text i in
        // m_collectedNames[i].
        m_collectedNames.push_back(m_list->GetItemText(row, 0));
        m_collectedQueries.push_back(m_list->GetItemText(row, 2));
    }
    if (m_bNumber && rows.empty()) {
        forms::MsgBox(LoadResString(215));
        return;
    }
    // Recorded before PrepareTexts, so the history offers the text as the user typed it and not
    // its encoded form. It keeps the text even when the search is refused below; an empty cell
    // records nothing.
    for (int row : rows) RecordQuery(row, m_list->GetItemText(row, 2));
    SaveHistory();
    if (rows.empty()) {
        forms::MsgBox(LoadResString(215));
        return;
    }
    // A copy, because PrepareTexts rewrites the texts in place while m_collectedQueries keeps the
    // cells' wording.
    std::vector<std::string> texts = m_collectedQueries;
    if (!PrepareTexts(texts)) {
        forms::MsgBox(LoadResString(216));
        return;
    }
    if (!m_pResultView) {
        forms::MsgBox(MissingResultsText());
        return;
    }
    SendToMainFrame(static_cast<int>(CMainFrame::ID_SHOW_RESULTS_GENERAL));
    m_pResultView->SetJob(m_nJobId, m_strDatabase);
    m_pResultView->StartSearch(m_nSubjectId, m_collectedNames, texts, m_bNumber);
}

// Empties the query of every row, checked or not; the check marks and the histories stay.
void CQuerySearchPage::OnClear() {
    for (int row = 0; row < m_list->GetItemCount(); ++row) m_list->SetItemText(row, 2, {});
}

void CQuerySearchPage::OnClose() {
    EndCellEdit(true);
    // Closes the whole top-level window this page sits in, not just the page.
    if (QWidget* top = window()) top->close();
}

// Closes the combo over the cell, writing its text to the cell when bKeep is set. Without an open
// edit m_nEditRow is negative and nothing is written, so callers need not ask first.
void CQuerySearchPage::EndCellEdit(bool bKeep) {
    m_combo->update();
    if (m_nEditRow < 0) return;
    if (bKeep) m_list->SetItemText(m_nEditRow, m_nEditColumn, m_combo->currentText().toStdString());
    m_combo->hide();
    m_nEditRow = m_nEditColumn = -2;
}

// Typing passes from the combo to the query box, whose change signal runs OnQueryEditChanged and
// so updates the cell: all three show the same text during an edit.
void CQuerySearchPage::CommandFromCombo(int nId) {
    if (nId == ID_COMBO_COMMIT) EndCellEdit(true);
    else if (nId == ID_COMBO_CANCEL) EndCellEdit(false);
    else if (nId == ID_COMBO_EDITCHANGE) m_queryEdit->setPlainText(m_combo->currentText());
}

// Lays the combo over the query cell of `row` and gives it the focus. With bRefill the drop-down
// is rebuilt from the row's history; otherwise it keeps the entries it has.
void CQuerySearchPage::StartCellEdit(int row, bool bRefill) {
    m_nEditRow = row;
    m_nEditColumn = 2;
    const QString cell = Qs(m_list->GetItemText(row, 2));
    if (bRefill) {
        // Clearing and filling an editable combo changes its text; unblocked, those changes could
        // reach CommandFromCombo and overwrite the query box.
        const QSignalBlocker quiet(m_combo);
        m_combo->clear();
        for (const CQueryHistory::Entry& entry : m_history[static_cast<std::size_t>(row)].m_entries)
            m_combo->addItem(Qs(entry.m_strText));
    }
    QRect place = m_list->CellRect(row, 2, this);
    place.translate(3, 0);
    // Two pixels narrower than the cell, and never past the list's right edge: a cell at 100 of
    // width 315 starts at 103 after the shift and gets 313, but only 297 when the list ends at
    // 400.
    place.setWidth(std::min(place.width() - 2, m_list->geometry().right() - place.left()));
    // At least the height the combo asks for, as a list row may be lower than that.
    place.setHeight(std::max(place.height(), m_combo->sizeHint().height()));
    m_combo->setGeometry(place);
    m_combo->show();
    m_combo->raise();
    m_combo->setFocus();
    {
        // Set after the filling, because the first item added to an empty combo becomes its text:
        // without this the last query would stand in place of the cell's own.
        const QSignalBlocker quiet(m_combo);
        m_combo->setEditText(cell);
    }
}

// Uses the list's m_nClickedRow rather than the row passed in, the same value that OnSiteChanged
// and OnQueryEditChanged go by.
void CQuerySearchPage::OnSiteClick(int /*row*/, int column) {
    // Before the new row is shown: m_nEditRow still names the row being left, so the typed text
    // lands there.
    EndCellEdit(true);
    const int row = m_list->m_nClickedRow;
    if (row < 0) {
        m_queryEdit->setEnabled(false);
        return;
    }
    m_queryEdit->setEnabled(true);
    // Tells OnQueryEditChanged that the page and not the user sets the text, so that it is not
    // written back to the cell.
    m_bSettingEdit = true;
    m_queryEdit->setPlainText(Qs(m_list->GetItemText(row, 2)));
    m_bSettingEdit = false;
    m_list->setCurrentItem(m_list->topLevelItem(row));
    if (column == 2) StartCellEdit(row, true);
}

// On the query column a double click opens the edit without refilling the drop-down; on another
// column it opens the site's home page, if the site is known and has one.
void CQuerySearchPage::OnSiteDblClk(int row, int column) {
    if (row < 0) return;
    m_bSettingEdit = true;
    m_queryEdit->setPlainText(Qs(m_list->GetItemText(row, 2)));
    m_bSettingEdit = false;
    if (column == 2) {
        StartCellEdit(row, false);
        return;
    }
    const CSearchSiteList* sites = AgentSiteList();
    const CSearchSite* site = sites ? sites->FindSite(m_list->GetItemText(row, 0)) : nullptr;
    if (site && !site->GetHomePageUrl().empty()) OpenInExternalBrowser(site->GetHomePageUrl());
}

// Brings the query box and the examples in line with the clicked row. Without a valid row the
// query box is disabled; the number page leaves its examples enabled.
void CQuerySearchPage::OnSiteChanged() {
    const int row = m_list->m_nClickedRow;
    if (row < 0 || row >= m_list->GetItemCount() || row >= static_cast<int>(m_examplesByRow.size())) {
        m_queryEdit->setEnabled(false);
        if (!m_bNumber) m_examples->setEnabled(false);
        return;
    }
    m_queryEdit->setEnabled(true);
    m_examples->setEnabled(true);
    const QString text = Qs(m_list->GetItemText(row, 2));
    // Only when the text differs, since setPlainText moves the cursor to the start and drops the
    // undo history.
    if (m_queryEdit->toPlainText() != text) {
        m_bSettingEdit = true;
        m_queryEdit->setPlainText(text);
        m_bSettingEdit = false;
    }
    m_examples->setPlainText(WindowsLines(m_examplesByRow[static_cast<std::size_t>(row)]));
}

void CQuerySearchPage::OnQueryEditChanged() {
    if (m_bSettingEdit) return;
    // The word wrap's soft breaks are no part of the text; a line break the
    // user typed or pasted separates like a blank ("5146634" and "D339456"
    // on two lines are two numbers, not one).
    std::string joined = m_queryEdit->toPlainText().toStdString();
    text::replaceAll(joined, "\r\n", " ");
    text::replaceAll(joined, "\n", " ");
    text::replaceAll(joined, "\r", " ");
    const int row = m_list->m_nClickedRow;
    if (row < 0 || row >= m_list->GetItemCount()) return;
    // Unblocked, the cell's change would run OnSiteChanged, which would find "a b" in the cell and
    // "a\nb" in the box, and reset the box under the user's cursor.
    const QSignalBlocker quiet(m_list);
    m_list->SetItemText(row, 2, joined);
}

// The ids of the checked sites whose results carry no patent number, judged by the rule this page
// searches with: the number rule or the quick rule. Empty when there is no site list.
std::vector<std::string> CQuerySearchPage::SitesWithoutPatentNumber() const {
    std::vector<std::string> out;
    const CSearchSiteList* sites = AgentSiteList();
    if (!sites) return out;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (!m_list->GetCheck(row)) continue;
        const CSearchSite* site = sites->FindSite(m_list->GetItemText(row, 0));
        if (site && CSearchSiteList::HoldsNoPatentNumber(m_bNumber ? site->GetRuleNumber() : site->GetRuleQuick()))
            out.push_back(site->GetDbId());
    }
    return out;
}

bool CQuerySearchPage::event(QEvent* event) {
    // Enter and Escape neither close the page nor press a button.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt asks with ShortcutOverride before it uses a key as a shortcut; accepting it claims
        // Escape for the open edit. Without an edit the event takes its usual way.
        if (key->key() == Qt::Key_Escape && m_nEditRow >= 0) {
            EndCellEdit(false);
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CQuerySearchPage::keyPressEvent(QKeyEvent* event) {
    // Accepted even when no cell is being edited: an unaccepted key goes on to the parent, where a
    // QDialog closes on Escape and presses its default button on Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        if (m_nEditRow >= 0) EndCellEdit(event->key() != Qt::Key_Escape);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- general

CGeneralSearchDlg::CGeneralSearchDlg(QWidget* parent) : CQuerySearchPage(HistoryTable::Query, false, parent) {
    setObjectName(QStringLiteral("IDD_134"));
    Build(155, 155);
    auto* help = Button(this, "1053", 178, DialogUnits(font()).rect(229, 249, 50, 14));
    help->hide();
    help->setEnabled(false);
    FillSiteList();
    if (m_list->GetItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
    m_search->setEnabled(m_list->GetItemCount() > 0);
}

std::string CGeneralSearchDlg::ExamplesOf(const std::string& site) {
    if (site == "USPTO") return LoadResString(223);
    if (site == "EPO" || site == "PAJ") return LoadResString(224);
    if (site == "DELPHION") return LoadResString(225);
    return {};
}

// Fills the list once. A second run would append every site again, so a list with rows is left
// alone; with no site list it stays empty and the constructor disables the search button.
void CGeneralSearchDlg::FillSiteList() {
    if (m_list->GetItemCount() > 0) return;
    const CSearchSiteList* sites = AgentSiteList();
    if (!sites) return;
    for (int i = 0; i < sites->GetCount(); ++i) {
        const CSearchSite* site = sites->GetAt(i);
        const std::string& name = site->GetDbId();
        if (name == "DELPHION" || name == "PAJ" || !site->IsUsable()) continue;
        // A site without an address template for the quick search gets no row.
        if (site->GetRuleQuick().Values().m_strUrlTemplate.empty()) continue;
        AddSiteRow(name, site->GetDescription(), ExamplesOf(name));
    }
}

// Strips leading blanks and encodes each query for its own site. One empty query refuses the whole
// search, not just that site.
bool CGeneralSearchDlg::PrepareTexts(std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string query = texts[i];
        // For "  abc" the first two characters go; a text of blanks alone is erased completely and
        // fails the test below.
        query.erase(0, query.find_first_not_of(" \t\r\n") == std::string::npos ? query.size()
                                                                                 : query.find_first_not_of(" \t\r\n"));
        if (query.empty()) return false;
        texts[i] = g_engineSearch.EncodeQuery(m_collectedNames[i], query);
    }
    return true;
}

// ---------------------------------------------------------------- number

CNumberSearchDlg::CNumberSearchDlg(QWidget* parent) : CQuerySearchPage(HistoryTable::Number, true, parent) {
    setObjectName(QStringLiteral("IDD_149"));
    Build(227, 166);
    const DialogUnits du(font());
    auto* helpLabel = new QLabel(ResText(178) + QStringLiteral(":"), this);
    helpLabel->setObjectName(QStringLiteral("1076"));
    helpLabel->setGeometry(du.rect(7, 168, 31, 9));
    m_help = TextBox(this, "1045", du.rect(38, 167, 296, 32), true);
    m_help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_help->setPlainText(WindowsLines(LoadResString(167)));
    // After Build, which makes the list, and before the lines below, which depend on whether it
    // has rows.
    FillSiteList();
    if (m_list->GetItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
    m_search->setEnabled(m_list->GetItemCount() > 0);
}

std::string CNumberSearchDlg::ExamplesOf(const std::string& site) {
    if (site == "USPTO") return LoadResString(231);
    if (site == "DELPHION") return LoadResString(232);
    if (site == "EPO") return LoadResString(233);
    if (site == "PAJ") return LoadResString(234);
    return {};
}

void CNumberSearchDlg::FillSiteList() {
    if (m_list->GetItemCount() > 0) return;
    const CSearchSiteList* sites = AgentSiteList();
    if (!sites) return;
    for (int i = 0; i < sites->GetCount(); ++i) {
        const CSearchSite* site = sites->GetAt(i);
        const std::string& name = site->GetDbId();
        if (name == "DELPHION" || name == "PAJ" || !site->IsUsable()) continue;
        // Only sites whose number rule is of this type can be searched by number.
        if (site->GetRuleNumber().Values().m_strSearchType != "NUMBER") continue;
        // Examples only for a site whose quick search has an address.
        const bool quick = !site->GetRuleQuick().Values().m_strUrlTemplate.empty();
        AddSiteRow(name, site->GetDescription(), quick ? ExamplesOf(name) : std::string());
    }
}

// Trims the text, then drops one blank of a pair until no pair is left: "a   b" becomes "a  b",
// then "a b". Tabs and line breaks inside the text stay.
std::string CNumberSearchDlg::CollapseSpaces(const std::string& text) {
    std::string out = TrimBlanks(text);
    std::size_t at;
    while ((at = out.find("  ")) != std::string::npos) out.erase(at, 1);
    return out;
}

// Unlike the general page, the numbers are not encoded here; StartSearch gets them as plain text,
// with m_bNumber set. One empty number refuses the search for all sites.
bool CNumberSearchDlg::PrepareTexts(std::vector<std::string>& texts) {
    for (std::string& text : texts) {
        text = CollapseSpaces(text);
        if (text.empty()) return false;
    }
    return true;
}

}  // namespace velt::agent::ui
