// The field search page.

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CMainFrame.h"
#include "agent/ui/SearchPages.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/AsciiText.h"
#include "platform/text/Replace.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace velt::agent::ui {

namespace {

// The four gazette kinds of the Japanese service, its first field on line 1.
const char* const kGazetteKinds[] = {
    "公開特許公報 (公開、公表、再公表)",
    "特許公報 (公告、特許)",
    "公開実用新案公報 (公開、公表、再公表、登録実用)",
    "実用新案公報 (公告、実用登録)",
};

// Cuts blanks at the front only: "  laser " becomes "laser ". A text of nothing but blanks becomes
// an empty string, which is why DescribeQuery treats such a line as not filled in.
std::string LeftTrimmed(const QString& text) {
    std::string out = text.toStdString();
    const std::size_t first = out.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : out.substr(first);
}

}  // namespace

// The font is set before `du` is made, because the dialog units are turned into pixels from it.
// The controls come first, then the rows, then the builder is filled for row 0, since
// ShowSiteFields needs both the boxes and the rows.
CFieldSearchDlg::CFieldSearchDlg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IDD_146"));
    setFont(AgentDialogFont());
    const DialogUnits du(font());
    setMinimumSize(du.size(341, 266));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1069"));
    m_list->setGeometry(du.rect(7, 7, 327, 94));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAllColumnsShowFocus(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels({QStringLiteral("DB"), ResText(154), ResText(168)});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 315);
    m_list->header()->setStretchLastSection(false);
    // Two filters are needed: the focus events come to the list itself, but Qt delivers the mouse
    // events of a scroll area to its viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("1070"));
    m_group->setGeometry(du.rect(7, 112, 327, 99));

    const char* fieldIds[] = {"1062", "1064", "1063", "1065"};
    const char* opIds[] = {"", "1066", "1067", "1068"};
    const char* valueIds[] = {"1045", "1046", "1047", "1048"};
    const int lineY[] = {123, 145, 167, 189};
    for (int line = 0; line < 4; ++line) {
        auto* field = new QComboBox(this);
        field->setObjectName(QLatin1String(fieldIds[line]));
        field->setGeometry(du.rect(68, lineY[line], 136, 14));
        m_fieldCombos[static_cast<std::size_t>(line)] = field;
        auto* value = new QLineEdit(this);
        value->setObjectName(QLatin1String(valueIds[line]));
        value->setGeometry(du.rect(213, lineY[line], 108, 14));
        m_valueEdits[static_cast<std::size_t>(line)] = value;
        if (line > 0) {
            auto* op = new QComboBox(this);
            op->setObjectName(QLatin1String(opIds[line]));
            op->setGeometry(du.rect(14, lineY[line], 48, 14));
            m_opCombos[static_cast<std::size_t>(line)] = op;
        }
    }
    m_op1 = m_opCombos[1];

    const auto button = [&](const char* id, int textId, int x) {
        auto* b = new QPushButton(ResText(textId), this);
        b->setObjectName(QLatin1String(id));
        b->setGeometry(du.rect(x, 249, 50, 14));
        return b;
    };
    m_search = button("1015", 175, 61);
    connect(m_search, &QPushButton::clicked, this, &CFieldSearchDlg::OnSearch);
    connect(button("1037", 176, 117), &QPushButton::clicked, this, &CFieldSearchDlg::OnClear);
    connect(button("1052", 177, 173), &QPushButton::clicked, this, [this] {
        if (QWidget* top = window()) top->close();
    });
    QPushButton* help = button("1053", 178, 229);
    help->hide();
    help->setEnabled(false);

    // Start-up: the rows, row 0 current in the builder.
    FillSiteList();
    EnableBuilder(false);
    if (RowCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
    // With an empty list this returns at once. Row 0 may still be set as the current one below,
    // because RefreshCurrentRow and SaveRowFields check it against RowCount before they use it.
    ShowSiteFields(0);
    m_nCurrentRow = 0;
    EnableBuilder(true);
    m_group->setTitle(Qs(FilledText(134, "%%dbname%%",
                                          RowCount() > 0 ? m_list->topLevelItem(0)->text(0).toStdString() : "")));
    m_search->setEnabled(RowCount() > 0);
}

int CFieldSearchDlg::RowCount() const {
    return m_list->topLevelItemCount();
}

// Goes by the ticks alone, whether or not a query was entered for the row. A ticked row whose name
// is not found in the site list is passed over.
std::vector<std::string> CFieldSearchDlg::SitesWithoutPatentNumber() const {
    std::vector<std::string> out;
    const CSearchSiteList* sites = AgentSiteList();
    if (!sites) return out;
    for (int row = 0; row < RowCount(); ++row) {
        if (m_list->topLevelItem(row)->checkState(0) != Qt::Checked) continue;
        const CSearchSite* site = sites->FindSite(m_list->topLevelItem(row)->text(0).toStdString());
        if (site && CSearchSiteList::HoldsNoPatentNumber(site->GetRuleAdvanced())) out.push_back(site->GetDbId());
    }
    return out;
}

void CFieldSearchDlg::SetSubject(std::int32_t nJobId, std::int32_t nSubjectId) {
    m_nJobId = nJobId;
    m_nSubjectId = nSubjectId;
    // The database current at this call is the one OnSearch later hands to the result view, so
    // this must be called before a search is started.
    m_strDatabase = CPatentDBAdapter::CurrentDatabase();
}

// Fills the list once; a second call with rows present does nothing. Each row adds one entry to
// m_fieldNames and one to m_sets, so a row number is also the index into both. Rows must therefore
// not be sorted, inserted or removed without changing the two vectors alike.
void CFieldSearchDlg::FillSiteList() {
    if (RowCount() > 0) return;
    const CSearchSiteList* sites = AgentSiteList();
    if (!sites) return;
    for (int i = 0; i < sites->GetCount(); ++i) {
        const CSearchSite* site = sites->GetAt(i);
        const std::string& name = site->GetDbId();
        if (!site->IsUsable() || name == "DELPHION" || name == "PAJ") continue;
        auto* item = new QTreeWidgetItem(m_list, {Qs(name), Qs(site->GetDescription()), QString()});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        m_fieldNames.push_back(site->GetBooleanFieldNames());
        m_sets.emplace_back();
    }
}

// Refills the boxes with what the site of `row` offers, but restores no stored query.
// ShowRowFields does that and has to come afterwards, because an index can be selected only once
// the items are there.
void CFieldSearchDlg::ShowSiteFields(int row) {
    if (row < 0 || row >= RowCount()) return;
    for (QComboBox* combo : m_fieldCombos) combo->clear();
    for (std::size_t i = 1; i < 4; ++i) m_opCombos[i]->clear();
    const std::vector<std::string>& names = m_fieldNames[static_cast<std::size_t>(row)];
    // The boxes have been emptied by now, so a site without field names shows an empty builder and
    // not the names of the site before it.
    if (names.empty()) return;
    const std::string site = m_list->topLevelItem(row)->text(0).toStdString();
    const bool ipdl = site == "IPDL";
    for (std::size_t line = 0; line < 4; ++line) {
        // For this site the first box offers the gazette kinds, which are added further down, in
        // place of field names.
        if (line == 0 && ipdl) continue;
        for (const std::string& name : names) m_fieldCombos[line]->addItem(Qs(name));
        m_fieldCombos[line]->setCurrentIndex(0);
    }
    if (site == "USPTO" || site == "DELPHION") {
        m_valueEdits[0]->show();
        m_op1->show();
        for (std::size_t i = 1; i < 4; ++i) {
            m_opCombos[i]->addItems({QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("andnot")});
            m_opCombos[i]->setCurrentIndex(0);
        }
    } else if (ipdl) {
        m_valueEdits[0]->hide();
        m_op1->hide();
        for (std::size_t i = 2; i < 4; ++i) {
            m_opCombos[i]->addItems({QStringLiteral("or"), QStringLiteral("and")});
            m_opCombos[i]->setCurrentIndex(0);
        }
        for (const char* kind : kGazetteKinds) m_fieldCombos[0]->addItem(QString::fromUtf8(kind));
        // Qt selects the first item added to an empty combo box. The selection is taken back so
        // that no kind counts as chosen until the user picks one; until then SaveRowFields stores
        // "-1" for it.
        m_fieldCombos[0]->setCurrentIndex(-1);
    } else {
        m_valueEdits[0]->show();
        m_op1->show();
        for (std::size_t i = 1; i < 4; ++i) {
            m_opCombos[i]->addItem(QStringLiteral("and"));
            m_opCombos[i]->setCurrentIndex(0);
        }
    }
}

// Takes the query from the boxes, not from the list, so it must run while the builder still shows
// `row`. The set is emptied first, so nothing of the older query remains. A row out of range, such
// as -1 for no current row, is ignored.
void CFieldSearchDlg::SaveRowFields(int row) {
    if (row < 0 || row >= RowCount()) return;
    CSearchFieldSet& set = m_sets[static_cast<std::size_t>(row)];
    set = CSearchFieldSet{};
    for (std::size_t line = 0; line < 4; ++line) {
        // Line index 2, for example, has base 6: its operator is in slot 6, its field in 7 and its
        // value in 8. Slot 0 stays empty.
        const std::size_t base = line * 3;  // operator, field, value; line 1 has no operator
        if (line > 0) set[base] = TrimBlanks(m_opCombos[line]->currentText().toStdString());
        // The field is kept as its position in the box, not as its name. It keeps its meaning only
        // while the site's field names stay in the same order.
        const std::string field = std::to_string(m_fieldCombos[line]->currentIndex());
        set[base + 1] = field;
        const std::string value = TrimBlanks(m_valueEdits[line]->text().toStdString());
        // Two rows take their value as typed for one field each.
        const bool asTyped = (row == 1 && field == "5") || (row == 2 && field == "4");
        // The parentheses keep a value of several words together when the lines are joined: "laser
        // or maser" is stored as "(laser or maser)". An empty value stays empty and does not
        // become "()".
        set[base + 2] = value.empty() || asTyped ? value : "(" + value + ")";
    }
}

// Puts the stored query of `row` into the boxes, the reverse of SaveRowFields. The boxes must
// already hold that site's items, so ShowSiteFields comes first.
void CFieldSearchDlg::ShowRowFields(int row) {
    if (row < 0 || row >= RowCount()) return;
    const CSearchFieldSet& set = m_sets[static_cast<std::size_t>(row)];
    for (std::size_t line = 0; line < 4; ++line) {
        const std::size_t base = line * 3;
        m_fieldCombos[line]->setCurrentIndex(text::parseLeadingInt(set[base + 1]));
        std::string value = set[base + 2];
        // Takes off the pair that SaveRowFields put round the value, so "(laser or maser)" is
        // shown as "laser or maser". Without this each showing and saving would add another pair.
        if (value.size() >= 2 && value.front() == '(' && value.back() == ')') value = value.substr(1, value.size() - 2);
        m_valueEdits[line]->setText(Qs(value));
        if (line > 0) {
            const std::string& op = set[base];
            m_opCombos[line]->setCurrentIndex(op == "or" ? 1 : op == "andnot" ? 2 : 0);
        }
    }
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
std::string CFieldSearchDlg::DescribeQuery() const {
    const auto field = [&](std::size_t line) { return m_fieldCombos[line]->currentText().toStdString(); };
    const auto value = [&](std::size_t line) { return LeftTrimmed(m_valueEdits[line]->text()); };
    // The first line decides: while its value is blank the whole description is empty, whatever
    // the lines below it hold.
    if (value(0).empty()) return {};
    std::string text = "<" + field(0) + "/" + value(0) + ">";
    for (std::size_t line = 1; line < 4 && !value(line).empty(); ++line)
        text += " " + m_opCombos[line]->currentText().toStdString() + " <" + field(line) + "/" + value(line) + ">";
    return text;
}
VELT_GCC12_FALSE_ALARMS_END

void CFieldSearchDlg::EnableBuilder(bool bOn) {
    for (QLineEdit* edit : m_valueEdits) edit->setEnabled(bOn);
    for (QComboBox* combo : m_fieldCombos) combo->setEnabled(bOn);
    for (std::size_t i = 1; i < 4; ++i) m_opCombos[i]->setEnabled(bOn);
}

// DescribeQuery reads the boxes, so the text is right only while the builder shows m_nCurrentRow.
// It has to be called before the boxes are refilled for another row.
void CFieldSearchDlg::RefreshCurrentRow() {
    if (m_nCurrentRow >= 0 && m_nCurrentRow < RowCount())
        m_list->topLevelItem(m_nCurrentRow)->setText(2, Qs(DescribeQuery()));
}

// Moves the builder from the current row to `row`. The old row's description and its stored set
// are both taken from the boxes, so both must be done before ShowSiteFields empties them.
// m_nCurrentRow changes only after that, since it tells where the old query belongs.
void CFieldSearchDlg::OnSiteClick(int row) {
    RefreshCurrentRow();
    // A click below the last row arrives here as -1. The old query is still saved, and with no
    // current row the later saves and refreshes do nothing.
    if (row < 0 || row >= RowCount()) {
        EnableBuilder(false);
        m_group->setTitle(Qs(FilledText(134, "%%dbname%%", "")));
        SaveRowFields(m_nCurrentRow);
        m_nCurrentRow = -1;
        return;
    }
    EnableBuilder(true);
    const std::string site = m_list->topLevelItem(row)->text(0).toStdString();
    m_group->setTitle(Qs(FilledText(134, "%%dbname%%", site)));
    const CSearchSiteList* sites = AgentSiteList();
    const CSearchSite* found = sites ? sites->FindSite(site) : nullptr;
    // A site that is not found, or whose advanced rule names no search type, can be selected but
    // not given a query.
    if (!found || found->GetRuleAdvanced().Values().m_strSearchType.empty()) EnableBuilder(false);
    SaveRowFields(m_nCurrentRow);
    ShowSiteFields(row);
    ShowRowFields(row);
    m_nCurrentRow = row;
    m_list->setCurrentItem(m_list->topLevelItem(row));
}

void CFieldSearchDlg::OnSiteDblClk(int row, int column) {
    // Only the first two columns open the home page; a double click on the query text in column 2
    // does nothing.
    if (row < 0 || row >= RowCount() || column > 1) return;
    const CSearchSiteList* sites = AgentSiteList();
    const CSearchSite* site = sites ? sites->FindSite(m_list->topLevelItem(row)->text(0).toStdString()) : nullptr;
    if (site && !site->GetHomePageUrl().empty()) OpenInExternalBrowser(site->GetHomePageUrl());
}

void CFieldSearchDlg::OnSearch() {
    // What was typed for the current row may so far exist only in the boxes, so it has to be
    // stored before the sets are collected.
    SaveRowFields(m_nCurrentRow);
    m_collectedNames.clear();
    m_collectedSets.clear();
    for (int row = 0; row < RowCount(); ++row) {
        if (m_list->topLevelItem(row)->checkState(0) != Qt::Checked) continue;
        m_collectedNames.push_back(m_list->topLevelItem(row)->text(0).toStdString());
        // Names and sets are filled in step: entry n of one belongs to entry n of the other.
        m_collectedSets.push_back(m_sets[static_cast<std::size_t>(row)]);
    }
    if (m_collectedNames.empty()) return;
    if (!m_pResultView) {
        forms::MsgBox(MissingResultsText());
        return;
    }
    SendToMainFrame(static_cast<int>(CMainFrame::ID_SHOW_RESULTS_FIELD));
    m_pResultView->SetJob(m_nJobId, m_strDatabase);
    m_pResultView->StartFieldSearch(m_nSubjectId, m_collectedNames, m_collectedSets);
}

// Empties the queries of all rows, not just the current one. The ticks and the choices in the
// combo boxes stay as they are.
void CFieldSearchDlg::OnClear() {
    for (QLineEdit* edit : m_valueEdits) edit->clear();
    for (int row = 0; row < RowCount(); ++row) {
        m_sets[static_cast<std::size_t>(row)] = CSearchFieldSet{};
        m_list->topLevelItem(row)->setText(2, QString());
    }
}

// Puts `text` into the first line of the sites named below and ticks them. DescribeQuery can only
// read the boxes, so each row is shown in the builder in turn to get its description. Nothing is
// saved from the boxes in the loop, so m_nCurrentRow may lag behind until the end, where row 0
// becomes current.
void CFieldSearchDlg::SetJobText(const std::string& text) {
    for (int row = 0; row < RowCount(); ++row) {
        const std::string site = m_list->topLevelItem(row)->text(0).toStdString();
        int field;
        if (site == "USPTO") field = 6;
        else if (site == "EPO" || site == "PAJ") field = 3;
        else continue;
        CSearchFieldSet& set = m_sets[static_cast<std::size_t>(row)];
        set[1] = std::to_string(field);
        set[2] = text;
        ShowSiteFields(row);
        ShowRowFields(row);
        m_list->topLevelItem(row)->setText(2, Qs(DescribeQuery()));
        m_list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }
    if (RowCount() == 0) return;
    m_list->setCurrentItem(m_list->topLevelItem(0));
    ShowSiteFields(0);
    ShowRowFields(0);
    m_nCurrentRow = 0;
    EnableBuilder(true);
    m_group->setTitle(Qs(FilledText(134, "%%dbname%%", m_list->topLevelItem(0)->text(0).toStdString())));
}

bool CFieldSearchDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::FocusOut) RefreshCurrentRow();
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The row is worked out now and handed over as a plain number, because the queued
                // call runs only after the list has dealt with the press. A press beside the rows
                // gives -1, which clears the current row.
                const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
                // The tick box changes with the press; the row click follows it.
                QMetaObject::invokeMethod(this, [this, row = index.isValid() ? index.row() : -1] { OnSiteClick(row); },
                                          Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
            if (index.isValid()) OnSiteDblClk(index.row(), index.column());
        }
    }
    // The events are only watched: they go on to the list, which still has to handle ticks,
    // selection and focus itself.
    return QWidget::eventFilter(watched, event);
}

void CFieldSearchDlg::hideEvent(QHideEvent* event) {
    RefreshCurrentRow();
    QWidget::hideEvent(event);
}

void CFieldSearchDlg::keyPressEvent(QKeyEvent* event) {
    // These keys are swallowed here so that they do not travel on to a parent window, where they
    // could press a default button or close it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velt::agent::ui
