// The search window's pages: the general and number searches with their
// histories, the field search's conditions, the tabs view, the window
// itself and the progress dialog of a fetch.

#include "agent/engine/AgentClock.h"
#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/ui/AgentControls.h"
#include "agent/ui/SearchPages.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Testing.h"
#include "platform/win/Shell.h"
#include "tests/agent/SiteFolder.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/FormPicture.h"
#include "tests/support/TextLines.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace velt::agent::ui::test {

namespace {

using Strings = std::vector<std::string>;
using velt::agent::test::SiteFolder;

// A result list that records what the pages hand it.
struct RecordingResults : ISearchResultView {
    void SetJob(std::int32_t nJobId, const std::string&) override { m_log.push_back("job " + std::to_string(nJobId)); }
    int StartSearch(std::int32_t nSubjectId, const Strings& names, const Strings& queries, bool bNumber) override {
        m_log.push_back(std::string(bNumber ? "number " : "general ") + std::to_string(nSubjectId));
        m_names = names;
        m_queries = queries;
        return 1;
    }
    int StartFieldSearch(std::int32_t nSubjectId, const Strings& names,
                         const std::vector<CSearchFieldSet>& sets) override {
        m_log.push_back("field " + std::to_string(nSubjectId));
        m_names = names;
        m_sets = sets;
        return 1;
    }
    Strings m_log, m_names, m_queries;
    std::vector<CSearchFieldSet> m_sets;
};

// Sites: USPTO (quick, field and number search), EPO (quick and number, no
// field search), PAJ and DELPHION (left out of the lists), IPDL (field
// search only), NOQ (number search, a quick entry without address), and
// BROKEN (no plug-in).
class SearchPagesTest : public ::testing::Test {
protected:
    SearchPagesTest() {
        std::string urls;
        // EPO's number search and IPDL's field search have no PATENT_NUM_PRE.
        const auto entry = [&](const std::string& id, const std::string& type, const std::string& url) {
            const bool numbered = !(id == "EPO" && type == "NUMBER") && id != "IPDL";
            urls += "#\nDB_ID:" + id + "\nHOME_PAGE_URL:http://127.0.0.1:9/" + id + "\nSEARCH_TYPE:" + type +
                    "\nURL_TEMPLATE:" + url + (numbered ? "\nPATENT_NUM_PRE:pn=\nPATENT_NUM_POST:&" : "") +
                    "\nVAR_LIST:PAGE:page;QUERY:q;\n";
        };
        for (const char* id : {"USPTO", "EPO", "PAJ", "DELPHION", "BROKEN"})
            entry(id, "QUICK", std::string("http://127.0.0.1:9/") + id + "/quick");
        entry("USPTO", "ADVANCED", "http://127.0.0.1:9/USPTO/adv");
        entry("IPDL", "ADVANCED", "http://127.0.0.1:9/IPDL/adv");
        entry("USPTO", "NUMBER", "http://127.0.0.1:9/USPTO/num");
        entry("EPO", "NUMBER", "http://127.0.0.1:9/EPO/num");
        entry("NOQ", "QUICK", "");
        entry("NOQ", "NUMBER", "http://127.0.0.1:9/NOQ/num");
        m_folder.Write("search_url.cfg", urls + "#\n");
        const std::string list = "LIST_TYPE:TABLE;REMOVE_TAG:NO;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;"
                                 "LIST_POS_PRE:[목록];LIST_POS_POST:[끝];LIST_SEP:|;FILED_SEP:/;"
                                 "FIELDS:PN_POS:0&TITLE_POS:1&;NUM_PER_PAGE:10;LINK_NUM_TYPE:PN;\n";
        std::string lists, details;
        for (const char* id : {"USPTO", "EPO", "PAJ", "DELPHION", "IPDL", "NOQ", "BROKEN"}) {
            lists += std::string("#\nDB_ID:") + id + ";" + list;
            details += std::string("#\nDB_ID:") + id + "%DESCRIPTION:" + id +
                       " 설명%REMOVE_TAG:NO%PATENT_RULE:AppNum|[출원번호]$[/]%\n";
            if (std::string(id) != "BROKEN") m_folder.AddPlugin(id, SEARCH_PLUGIN);
        }
        m_folder.Write("patent_list.cfg", lists + "#\n");
        m_folder.Write("detail_patent.cfg", details + "#\n");
        m_list = m_folder.Load();
        SetAgentSiteList(m_list.get());

        m_dbPath = m_folder.ConfigFolder() / "velt21.db";
        velt::testsupport::newAnalysisDatabase(m_dbPath);
        m_db.emplace(m_dbPath);
        m_subjectId = velt::testsupport::addSubject(*m_db, "레이저", 1);
        SetAgentClock([this] { return m_now; });
        SetMainFrameSink([this](int id) { m_commands.push_back(id); });
        m_launches = velt::win::setLaunchHook([this](const velt::win::LaunchRequest& request) {
            m_opened.push_back(request.url);
            return true;
        });
    }
    ~SearchPagesTest() override {
        velt::win::setLaunchHook(m_launches);
        SetMainFrameSink({});
        SetAgentClock({});
        SetAgentSiteList(nullptr);
    }

    static Strings Column(const CEditListCtrl& list, int column) {
        Strings out;
        for (int row = 0; row < list.GetItemCount(); ++row) out.push_back(list.GetItemText(row, column));
        return out;
    }
    static int RowOf(const CEditListCtrl& list, const std::string& site) {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemText(row, 0) == site) return row;
        return -1;
    }
    // Stored rows of (subject, site), newest first.
    Strings Stored(const char* table, const std::string& site) {
        Strings out;
        velt::db::Recordset rows(*m_db,
                                 std::string("SELECT query_expr FROM ") + table +
                                     " WHERE subject_id = ? AND db_name = ? ORDER BY reg_date DESC",
                                 {m_subjectId, site});
        for (; !rows.eof(); rows.moveNext()) out.push_back(rows[0].toString());
        return out;
    }
    // Searches one row of a page with a text, a second later than before.
    void SearchWith(CQuerySearchPage& page, int row, const std::string& text) {
        m_now += 1;
        for (int r = 0; r < page.m_list->GetItemCount(); ++r) page.m_list->SetCheck(r, r == row);
        page.m_list->SetItemText(row, 2, text);
        page.OnSearch();
    }

    SiteFolder m_folder;
    velt::forms::testing::Script m_script;
    std::unique_ptr<CSearchSiteList> m_list;
    std::filesystem::path m_dbPath;
    std::optional<velt::db::Connection> m_db;
    std::int32_t m_subjectId = 0;
    std::time_t m_now = 1700000000;
    std::vector<int> m_commands;
    Strings m_opened;
    velt::win::LaunchHook m_launches;
    RecordingResults m_results;
};

TEST_F(SearchPagesTest, GeneralPageListsUsableQuickSitesAndHandsEncodedQueriesOn) {
    CGeneralSearchDlg page;
    EXPECT_EQ(Column(*page.m_list, 0), (Strings{"USPTO", "EPO"}))
        << "no PAJ, DELPHION, site without plug-in, without quick address or without quick entry";
    page.SetResultView(&m_results);
    page.SetSubject(7, m_subjectId);

    // Nothing ticked: 215, yet the history is written.
    page.OnSearch();
    // One ticked site without a query: 216, the other's query in the history.
    page.m_list->SetCheck(0, true);
    page.m_list->SetCheck(1, true);
    page.m_list->SetItemText(0, 2, "  tennis (racket)  ");
    page.m_list->SetItemText(1, 2, "   ");
    page.OnSearch();
    auto messages = m_script.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].prompt, "선택된 DB가 없습니다.");
    EXPECT_EQ(messages[1].prompt, "선택된 DB중에 검색어가 없는 것이 있습니다.");
    EXPECT_TRUE(m_results.m_log.empty());
    EXPECT_EQ(Stored("AgtQueryHistory", "USPTO"), (Strings{"tennis (racket)"}));

    // Left-trimmed, then encoded byte by byte in the site's code page.
    page.m_list->SetItemText(1, 2, "레이저");
    page.OnSearch();
    EXPECT_EQ(m_commands, (std::vector<int>{5001}));
    EXPECT_EQ(m_results.m_log, (Strings{"job 7", "general " + std::to_string(m_subjectId)}));
    EXPECT_EQ(m_results.m_names, (Strings{"USPTO", "EPO"}));
    EXPECT_EQ(m_results.m_queries, (Strings{"tennis%20%28racket%29%20%20", "%B7%B9%C0%CC%C0%FA"}));
}

TEST_F(SearchPagesTest, HistoryKeepsTheTenNewestAndRefreshesARepeatedQuery) {
    CGeneralSearchDlg page;
    page.SetResultView(&m_results);
    page.SetSubject(1, m_subjectId);
    for (int i = 1; i <= 12; ++i) SearchWith(page, 0, "query " + std::to_string(i));
    Strings newest;
    for (int i = 12; i >= 3; --i) newest.push_back("query " + std::to_string(i));
    EXPECT_EQ(Stored("AgtQueryHistory", "USPTO"), newest) << "the two oldest are gone";

    SearchWith(page, 0, "query 5");
    Strings after = newest;
    after.erase(std::find(after.begin(), after.end(), "query 5"));
    after.insert(after.begin(), "query 5");
    EXPECT_EQ(Stored("AgtQueryHistory", "USPTO"), after) << "no new entry, only its time";
    EXPECT_EQ(m_db->scalar("SELECT count(*) FROM AgtQueryHistory").toInt64(), 10);
    EXPECT_EQ(m_db->scalar("SELECT reg_date FROM AgtQueryHistory WHERE query_expr = 'query 5'").toString(),
              HistoryTimeText(m_now));

    // A new page (a new agent) offers them newest first.
    CGeneralSearchDlg again;
    again.SetSubject(1, m_subjectId);
    again.show();
    QTest::mouseClick(again.m_list->viewport(), Qt::LeftButton, {}, again.m_list->CellRect(0, 2, again.m_list->viewport()).center());
    ASSERT_TRUE(again.m_combo->isVisible()) << "the combo box over the cell";
    Strings offered;
    for (int i = 0; i < again.m_combo->count(); ++i) offered.push_back(again.m_combo->itemText(i).toStdString());
    EXPECT_EQ(offered, after);
}

TEST_F(SearchPagesTest, HistoryStoresApostrophesAndKoreanAsTypedAndKeepsRowsItCouldNotRead) {
    CGeneralSearchDlg page;
    page.SetResultView(&m_results);
    page.SetSubject(1, m_subjectId);
    SearchWith(page, 0, " O'Brien's \"laser\" 레이저  프린터 ");
    EXPECT_EQ(Stored("AgtQueryHistory", "USPTO"), (Strings{"O'Brien's \"laser\" 레이저  프린터"}));
    page.LoadHistory();
    ASSERT_EQ(page.m_history[0].m_entries.size(), 1u);
    EXPECT_EQ(page.m_history[0].m_entries[0].m_strText, "O'Brien's \"laser\" 레이저  프린터");

    // The database is away while the history loads: nothing is read, and the
    // next search leaves the stored rows alone.
    velt::testsupport::useAsDataSource(m_folder.ConfigFolder() / "missing.db");
    page.LoadHistory();
    velt::testsupport::useAsDataSource(m_dbPath);
    SearchWith(page, 0, "other");
    EXPECT_EQ(Stored("AgtQueryHistory", "USPTO"), (Strings{"O'Brien's \"laser\" 레이저  프린터"}));
    EXPECT_EQ(Stored("AgtQueryHistory", "EPO"), Strings{}) << "EPO loaded empty and stays empty";
}

TEST_F(SearchPagesTest, HistoryTableIsMadeInADatabaseThatLacksIt) {
    m_db->execute("DROP TABLE AgtNumberQueryHistory");
    CNumberSearchDlg page;
    page.SetResultView(&m_results);
    page.SetTarget(1, m_subjectId);
    SearchWith(page, 0, "5,146,634");
    EXPECT_EQ(Stored("AgtNumberQueryHistory", "USPTO"), (Strings{"5,146,634"}));
}

TEST_F(SearchPagesTest, NumberPageCollapsesBlanksForTheSearchButNotForTheHistory) {
    CNumberSearchDlg page;
    EXPECT_EQ(Column(*page.m_list, 0), (Strings{"USPTO", "EPO", "NOQ"})) << "sites with a number search";
    page.SetResultView(&m_results);
    page.SetTarget(3, m_subjectId);
    page.OnSearch();
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, "선택된 DB가 없습니다.");

    page.m_list->SetCheck(0, true);
    page.m_list->SetCheck(2, true);
    page.m_list->SetItemText(0, 2, "  5,146,634   D339,456 ");
    page.OnSearch();
    ASSERT_EQ(m_script.messages().size(), 2u);
    EXPECT_EQ(m_script.messages()[1].prompt, "선택된 DB중에 검색어가 없는 것이 있습니다.");
    EXPECT_EQ(Stored("AgtNumberQueryHistory", "USPTO"), (Strings{"5,146,634   D339,456"}));

    page.m_list->SetItemText(2, 2, "1  2");
    page.OnSearch();
    EXPECT_EQ(m_results.m_log, (Strings{"job 3", "number " + std::to_string(m_subjectId)}));
    EXPECT_EQ(m_results.m_queries, (Strings{"5,146,634 D339,456", "1 2"}));
    EXPECT_EQ(m_commands, (std::vector<int>{5001}));
    EXPECT_EQ(page.m_help->toPlainText().toStdString(),
              "여러 특허를 입력할때는 특허번호와 특허번호 사이를 띄어쓰기 하십시요.\n델피온은 하나의 특허번호만 입력가능합니다.");
}

TEST_F(SearchPagesTest, EditingACellThroughTheListTheComboAndTheTextEdit) {
    CGeneralSearchDlg page;
    page.SetSubject(1, m_subjectId);
    page.show();
    EXPECT_EQ(page.m_list->m_nClickedRow, 0) << "before any press";
    // Before any press a change of the text edit goes to row 0.
    page.m_queryEdit->setPlainText(QStringLiteral("abc"));
    EXPECT_EQ(page.m_list->GetItemText(0, 2), "abc");

    // A press below the rows: no row, the text edit disabled.
    QTest::mouseClick(page.m_list->viewport(), Qt::LeftButton, {}, QPoint(5, page.m_list->viewport()->height() - 3));
    EXPECT_EQ(page.m_list->m_nClickedRow, -1);
    EXPECT_FALSE(page.m_queryEdit->isEnabled());

    // Row 1's query cell: the combo box over it; its text goes into the cell
    // when the list scrolls (command 1001), Escape drops a later edit.
    QTest::mouseClick(page.m_list->viewport(), Qt::LeftButton, {}, page.m_list->CellRect(1, 2, page.m_list->viewport()).center());
    EXPECT_EQ(page.m_list->m_nClickedRow, 1);
    EXPECT_EQ(page.m_examples->toPlainText().toStdString().substr(0, 8), "예제01") << "EPO's examples";
    ASSERT_TRUE(page.m_combo->isVisible());
    EXPECT_EQ(page.m_nEditRow, 1);
    page.m_combo->setEditText(QStringLiteral("mouse AND trap"));
    emit page.m_list->command(1001);
    EXPECT_FALSE(page.m_combo->isVisible());
    EXPECT_EQ(page.m_list->GetItemText(1, 2), "mouse AND trap");
    page.OnSiteClick(1, 2);
    page.m_combo->setEditText(QStringLiteral("dropped"));
    page.EndCellEdit(false);
    EXPECT_EQ(page.m_list->GetItemText(1, 2), "mouse AND trap");

    // A line break typed in the text edit separates like a blank; the word
    // wrap's soft breaks are no part of the text.
    page.m_queryEdit->setPlainText(QStringLiteral("laser\nprinter"));
    EXPECT_EQ(page.m_list->GetItemText(1, 2), "laser printer");
    const QString longQuery = QStringLiteral("tennis AND racket ").repeated(20).trimmed();
    page.m_queryEdit->setPlainText(longQuery);
    EXPECT_EQ(page.m_list->GetItemText(1, 2), longQuery.toStdString());
    page.OnClear();
    EXPECT_EQ(Column(*page.m_list, 2), (Strings{"", ""}));

    // A double-click on the DB cell opens the home page.
    page.OnSiteDblClk(0, 0);
    EXPECT_EQ(m_opened, (Strings{"http://127.0.0.1:9/USPTO"}));
}

// ---------------------------------------------------------------- field page

TEST_F(SearchPagesTest, FieldSetsKeepValuesInParenthesesAndDescribeUpToTheFirstEmptyLine) {
    CFieldSearchDlg page;
    ASSERT_EQ(page.RowCount(), 4) << "USPTO, EPO, IPDL, NOQ";
    EXPECT_EQ(page.m_group->title().toStdString(), "DB명 : USPTO");
    // USPTO: the plug-in's three fields, and/or/andnot.
    ASSERT_EQ(page.m_fieldCombos[0]->count(), 3);
    EXPECT_EQ(page.m_opCombos[1]->count(), 3);
    page.m_valueEdits[0]->setText(QStringLiteral("  rotor "));
    page.m_fieldCombos[1]->setCurrentIndex(1);
    page.m_opCombos[1]->setCurrentIndex(2);
    page.m_valueEdits[1]->setText(QStringLiteral("blade"));
    page.m_opCombos[3]->setCurrentIndex(1);
    page.m_valueEdits[3]->setText(QStringLiteral("fan"));
    EXPECT_EQ(page.DescribeQuery(), "<발명의명칭/rotor > andnot <요약/blade>");
    page.SaveRowFields(0);
    const CSearchFieldSet expected{"", "0", "(rotor)", "andnot", "1", "(blade)", "and", "0", "", "or", "0", "(fan)"};
    EXPECT_EQ(page.m_sets[0], expected);

    // Another row and back: the values without their parentheses.
    page.OnSiteClick(1);
    EXPECT_EQ(page.m_list->topLevelItem(0)->text(2).toStdString(), "<발명의명칭/rotor > andnot <요약/blade>");
    EXPECT_FALSE(page.m_valueEdits[0]->isEnabled()) << "EPO has no field search";
    EXPECT_EQ(page.m_opCombos[1]->count(), 1) << "others: and";
    page.OnSiteClick(0);
    EXPECT_EQ(page.m_valueEdits[0]->text().toStdString(), "rotor");
    EXPECT_EQ(page.m_opCombos[1]->currentText().toStdString(), "andnot");

    // Below the rows: the builder off, no site name.
    page.OnSiteClick(-1);
    EXPECT_FALSE(page.m_valueEdits[0]->isEnabled());
    EXPECT_EQ(page.m_group->title().toStdString(), "DB명 : ");
    EXPECT_EQ(page.m_nCurrentRow, -1);
}

TEST_F(SearchPagesTest, FieldSetsTakeTwoPositionalValuesAsTyped) {
    CFieldSearchDlg page;
    const auto typed = [&](int row, int field) {
        page.OnSiteClick(row);
        page.m_fieldCombos[0]->setCurrentIndex(field);
        page.m_valueEdits[0]->setText(QStringLiteral(" x "));
        page.SaveRowFields(row);
        return page.m_sets[static_cast<std::size_t>(row)][2];
    };
    // Row 2 (IPDL) has the gazette kinds in line 1: index 4 is none of them,
    // so the index is stored as the combo box gives it.
    EXPECT_EQ(typed(0, 2), "(x)");
    EXPECT_EQ(typed(1, 2), "(x)") << "the second row's exemption is field 5 only";
    // The exemptions are positions: set the combo indexes the rule names.
    page.OnSiteClick(1);
    page.m_fieldCombos[0]->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    page.m_fieldCombos[0]->setCurrentIndex(5);
    page.m_valueEdits[0]->setText(QStringLiteral(" y "));
    page.SaveRowFields(1);
    EXPECT_EQ(page.m_sets[1][1], "5");
    EXPECT_EQ(page.m_sets[1][2], "y");
    page.OnSiteClick(2);
    page.m_fieldCombos[0]->setCurrentIndex(3);
    page.m_fieldCombos[0]->addItem(QStringLiteral("e"));
    page.m_fieldCombos[0]->setCurrentIndex(4);
    page.m_valueEdits[0]->setText(QStringLiteral(" z "));
    page.SaveRowFields(2);
    EXPECT_EQ(page.m_sets[2][2], "z");
}

TEST_F(SearchPagesTest, IpdlOffersTheGazetteKindsWithoutALineOneValue) {
    CFieldSearchDlg page;
    page.OnSiteClick(2);
    EXPECT_EQ(page.m_group->title().toStdString(), "DB명 : IPDL");
    ASSERT_EQ(page.m_fieldCombos[0]->count(), 4);
    EXPECT_EQ(page.m_fieldCombos[0]->itemText(1).toStdString(), "特許公報 (公告、特許)");
    EXPECT_TRUE(page.m_valueEdits[0]->isHidden());
    EXPECT_TRUE(page.m_op1->isHidden());
    EXPECT_EQ(page.m_opCombos[2]->itemText(0).toStdString(), "or");
    EXPECT_EQ(page.m_opCombos[1]->count(), 0);
    page.m_valueEdits[1]->setText(QStringLiteral("装置"));
    EXPECT_EQ(page.DescribeQuery(), "") << "line 1's value is empty";
}

TEST_F(SearchPagesTest, JobTextFillsUsptoAndEpoAndFieldSearchHandsTheSetsOn) {
    CFieldSearchDlg page;
    page.SetResultView(&m_results);
    page.SetSubject(9, m_subjectId);
    page.OnSiteClick(3);
    page.SetJobText("wind turbine");
    EXPECT_EQ(page.m_list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(page.m_list->topLevelItem(3)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(page.m_sets[0][1], "6");
    EXPECT_EQ(page.m_sets[0][2], "wind turbine");
    EXPECT_EQ(page.m_nCurrentRow, 0);
    EXPECT_EQ(page.m_group->title().toStdString(), "DB명 : USPTO");

    page.OnSearch();
    EXPECT_EQ(m_commands, (std::vector<int>{5002}));
    EXPECT_EQ(m_results.m_log, (Strings{"job 9", "field " + std::to_string(m_subjectId)}));
    EXPECT_EQ(m_results.m_names, (Strings{"USPTO", "EPO"}));
    ASSERT_EQ(m_results.m_sets.size(), 2u);
    EXPECT_EQ(m_results.m_sets[0][2], "(wind turbine)") << "saved from the builder before the search";

    page.OnClear();
    EXPECT_EQ(page.m_sets[0], CSearchFieldSet{});
    EXPECT_EQ(page.m_list->topLevelItem(0)->text(2).toStdString(), "");
    EXPECT_EQ(page.m_valueEdits[0]->text().toStdString(), "");
}

// ---------------------------------------------------------------- window

TEST_F(SearchPagesTest, SearchWindowShowsItsViewsKeepsThePageAndOnlyHidesOnClose) {
    CSearchWnd window;
    EXPECT_EQ(window.size(), QSize(650, 530));
    // A fixed size and no maximise button, where the window manager leaves
    // that to the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_EQ(window.windowTitle().toStdString(), "특허정보 인터넷 검색");
    CWebSearchingView& view = *window.m_pSearchView;
    EXPECT_EQ(view.m_title->text().toStdString(), "") << "no job yet";
    QTabWidget& tabs = *view.m_tabs;
    EXPECT_EQ(tabs.tabText(0).toStdString(), "일반검색");
    EXPECT_EQ(tabs.tabText(1).toStdString(), "필드검색");
    EXPECT_EQ(tabs.tabText(2).toStdString(), "번호검색");

    window.ShowView(1, -1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.m_pCurrentView, &view);
    view.SelectPage(1);
    window.ShowView(3, 0);
    window.ShowView(1, -1);
    EXPECT_EQ(view.CurrentPage(), 1) << "page -1 keeps the field page";
    window.SetSubject(4, m_subjectId, "레이저");
    EXPECT_EQ(view.m_title->text().toStdString(), "주제어 : 레이저");
    EXPECT_EQ(view.CurrentPage(), 1);

    window.close();
    EXPECT_FALSE(window.isVisible());
    window.ShowView(1, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(view.CurrentPage(), 0);
    window.SetJobText("motor");
    EXPECT_EQ(view.CurrentPage(), 1);
    EXPECT_EQ(view.m_field->m_sets[0][2], "motor");

    // "닫기" on a page hides the window too.
    view.m_general->findChild<QPushButton*>(QStringLiteral("1052"))->click();
    EXPECT_FALSE(window.isVisible());
}

// Without a usable site the window says over the empty site list of each
// page, in steps, which folder takes the site's settings and which its
// plug-in, each folder on a line of its own and no line broken; "검색" is
// disabled on every page meanwhile.
// With a site there is no such text and "검색" works. Sites that exist
// without a plug-in (the shipped files: NOLK serves saved files only) count
// as none.
TEST_F(SearchPagesTest, NoUsableSiteIsSaidWithTheFoldersAndSearchIsDisabled) {
    const auto noSiteLines = [](CSearchWnd& window) {
        const QList<QLabel*> lines = window.findChildren<QLabel*>(QStringLiteral("noSite"));
        EXPECT_EQ(lines.size(), 3) << "one per page";
        return lines;
    };
    const auto searchButtons = [](CWebSearchingView& view) {
        return std::vector<QPushButton*>{view.m_general->m_search, view.m_field->m_search, view.m_number->m_search};
    };
    {
        CSearchWnd window;
        window.ShowView(1, 0);
        for (QLabel* line : noSiteLines(window)) EXPECT_FALSE(line->isVisible());
        EXPECT_EQ(window.m_pSearchView->m_tabs->geometry(), QRect(6, 23, 632, 490));
        for (QPushButton* search : searchButtons(*window.m_pSearchView)) EXPECT_TRUE(search->isEnabled());
    }

    SiteFolder bare;
    bare.Write("search_url.cfg", "#\nDB_ID:BROKEN\nHOME_PAGE_URL:http://127.0.0.1:9/\nSEARCH_TYPE:QUICK\n"
                                 "URL_TEMPLATE:http://127.0.0.1:9/q\nVAR_LIST:PAGE:page;QUERY:q;\n#\n");
    bare.Write("detail_patent.cfg", "#\nDB_ID:NOLK%DESCRIPTION:NOLK%REMOVE_TAG:YES%PATENT_RULE:AppNum|출원번호:$\\n%\n#\n");
    bare.AddPlugin("NOLK", SEARCH_PLUGIN);
    const std::unique_ptr<CSearchSiteList> unusable = bare.Load();
    const CSearchSiteList* const lists[] = {unusable.get(), nullptr};
    for (const CSearchSiteList* sites : lists) {
        SetAgentSiteList(sites);
        CSearchWnd window;
        window.SetSubject(1, m_subjectId, "레이저");
        window.ShowView(1, 0);
        CWebSearchingView& view = *window.m_pSearchView;
        EXPECT_EQ(view.m_general->m_list->GetItemCount() + view.m_field->RowCount() +
                      view.m_number->m_list->GetItemCount(),
                  0);
        const QList<QLabel*> lines = noSiteLines(window);
        ASSERT_EQ(lines.size(), 3);
        const std::string text = lines[0]->text().toStdString();
        EXPECT_EQ(text, NoSiteText());
        if (sites) {
            // The folders of the site list in use, by name, each on a line
            // of its own under the step that names it.
            EXPECT_NE(text.find("적으십시오.\n      " + bare.ConfigFolder().string() + "\n"), std::string::npos) << text;
            EXPECT_NE(text.find("두십시오.\n      " + bare.PluginFolder().string() + "\n"), std::string::npos) << text;
        }
        // What to do, in Korean, in the text itself.
        EXPECT_NE(text.find("\n사이트를 추가하려면:\n1. 사이트를 이 폴더의 세 설정 파일에 적으십시오.\n"),
                  std::string::npos)
            << text;
        for (const char* line : {"\n   search_url.cfg: 검색 주소\n", "\n   patent_list.cfg: 결과 목록\n",
                                 "\n   detail_patent.cfg: 상세 페이지\n", "\n   적는 법은 각 파일의 첫머리에 있습니다.\n",
                                 "\n2. 플러그인 파일 lib사이트이름.so를 이 폴더에 두십시오.\n",
                                 "\n3. Orbinal을 끝냈다가(파일 → 종료) 다시 시작하십시오.\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line;
        EXPECT_EQ(text.find("README"), std::string::npos) << "no pointer elsewhere";
        EXPECT_EQ(text.find("*.cfg"), std::string::npos) << "no patterns";
        EXPECT_EQ(text.find("DB_ID"), std::string::npos) << "no key names";
        EXPECT_EQ(text.find("작업 폴더"), std::string::npos) << "the folder itself, not a name for it";
        // Over the empty rows of the site list, on each page, whole; the
        // pages keep their room, and none can be searched.
        EXPECT_EQ(view.m_tabs->geometry(), QRect(6, 23, 632, 490));
        const QAbstractScrollArea* pageLists[] = {view.m_general->m_list, view.m_field->m_list,
                                                  view.m_number->m_list};
        for (int page = 0; page < 3; ++page) {
            view.SelectPage(page);
            QCoreApplication::processEvents();
            const QWidget* rows = pageLists[page]->viewport();
            QLabel* line = nullptr;
            for (QLabel* candidate : lines)
                if (rows->isAncestorOf(candidate)) line = candidate;
            ASSERT_NE(line, nullptr) << page;
            EXPECT_TRUE(line->isVisible()) << page;
            EXPECT_EQ(line->text().toStdString(), text);
            EXPECT_TRUE(line->wordWrap());
            // In a scroll area over the rows: the whole text, however long,
            // scrolls into view.
            auto* area = qobject_cast<QScrollArea*>(line->parentWidget()->parentWidget());
            ASSERT_NE(area, nullptr) << page;
            EXPECT_TRUE(area->isVisible()) << page;
            EXPECT_TRUE(rows->rect().contains(area->geometry())) << page;
            EXPECT_GE(line->height(), line->heightForWidth(line->width())) << page << ": the text is whole";
            EXPECT_LE(line->width(), area->viewport()->width()) << page << ": no line runs off to the side";
            // No folder is broken inside its name, no word left alone.
            EXPECT_EQ(velt::testsupport::brokenLines(line->text(), line->font(), line->contentsRect().width()),
                      std::vector<std::string>{})
                << page;
            EXPECT_EQ(area->verticalScrollBar()->maximum(), std::max(0, line->height() - area->viewport()->height()))
                << page;
        }
        for (QPushButton* search : searchButtons(view)) EXPECT_FALSE(search->isEnabled());
        if (sites) velt::testsupport::savePicture(window.grab().toImage(), "search_no_site");
    }
    SetAgentSiteList(m_list.get());
    EXPECT_TRUE(m_script.messages().empty()) << "nothing to press, nothing said";
}

// Site files that describe sites for searching whose plug-in is missing or
// unfit: the no-site line names each site, the file it looked for and where,
// or why the file found did not serve.
TEST(NoSiteText, EachSiteWithoutAWorkingPluginIsNamedWithItsFileAndFolder) {
    SiteFolder folder;
    struct Case {
        const char* site;
        const char* plugin;  // built plug-in copied as lib<site>.so; null: none
        std::string expected;
    };
    const std::string plugins = folder.PluginFolder().lexically_normal().string();
    {
        std::ofstream notElf(folder.PluginFolder() / "libNOTELF.so");
        notElf << "not a library";
    }
    const std::vector<Case> cases = {
        {"MISSING", nullptr, "사이트 MISSING: 플러그인 파일 libMISSING.so를 찾지 못했습니다. 찾아본 폴더:\n      " + plugins},
        {"NOTELF", nullptr, "사이트 NOTELF: 플러그인 파일을 불러오지 못했습니다. ("},
        {"OLDER", ECHO_PLUGIN_V2,
         "사이트 OLDER: 플러그인 파일이 이 에이전트와 판이 다릅니다.\n      " + plugins + "/libOLDER.so"},
        {"SAVED", SAVED_PLUGIN, "사이트 SAVED: 플러그인 파일에 검색에 필요한 함수가 없습니다: ParsePatentList"},
        {".HIDDEN", nullptr, "사이트 .HIDDEN: 이 이름으로는 플러그인 파일을 찾을 수 없습니다."},
    };
    std::string urls, lists;
    for (const Case& c : cases) {
        urls += std::string("#\nDB_ID:") + c.site + "\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:http://127.0.0.1:9/q\n"
                "VAR_LIST:PAGE:page;QUERY:q;\n";
        lists += std::string("#\nDB_ID:") + c.site + ";LIST_TYPE:TABLE;REMOVE_TAG:NO;\n";
        if (c.plugin) folder.AddPlugin(c.site, c.plugin);
    }
    folder.Write("search_url.cfg", urls + "#\n");
    folder.Write("patent_list.cfg", lists + "#\n");
    // A site for saved files only, with its plug-in, and the paid site: no
    // line of theirs.
    folder.Write("detail_patent.cfg", "#\nDB_ID:NOLK%DESCRIPTION:NOLK%REMOVE_TAG:YES%PATENT_RULE:AppNum|출원번호:$\\n%\n#\n");
    folder.AddPlugin("NOLK", SEARCH_PLUGIN);
    const std::unique_ptr<CSearchSiteList> list = folder.Load();
    SetAgentSiteList(list.get());
    struct Restore {
        ~Restore() { SetAgentSiteList(nullptr); }
    } restore;

    const std::string text = NoSiteText();
    for (const Case& c : cases) {
        const CSearchSite* site = list->FindSite(c.site);
        ASSERT_NE(site, nullptr) << c.site;
        const std::string problem = PluginProblemText(*site);
        EXPECT_EQ(problem.substr(0, c.expected.size()), c.expected) << problem;
        EXPECT_NE(text.find(problem + "\n"), std::string::npos) << c.site << " in\n" << text;
        // A file that was found stands alone on the last line, once.
        if (site->GetPluginFile().empty()) continue;
        const std::string fileLine = "\n      " + plugins + "/lib" + c.site + ".so";
        EXPECT_EQ(problem.size() - std::min(problem.size(), fileLine.size()), problem.rfind(fileLine)) << problem;
        EXPECT_EQ(problem.find(plugins), problem.rfind(fileLine) + 7) << problem;
    }
    EXPECT_EQ(text.rfind("검색할 사이트가 없습니다.\n사이트 MISSING: ", 0), 0u) << text;
    EXPECT_EQ(text.find("NOLK"), std::string::npos) << text;
}

// A ticked site whose search on the page in view would download one page for
// every hit (its rule has no PATENT_NUM_PRE) is named in one line over the
// pages, with the file to mend; the line goes when no such site is ticked.
TEST_F(SearchPagesTest, ATickedSiteWhoseDownloadsFetchOnePageIsSaidInOneLine) {
    CSearchWnd window;
    window.SetSubject(1, m_subjectId, "레이저");
    window.ShowView(1, 0);
    CWebSearchingView& view = *window.m_pSearchView;
    QLabel* warning = window.findChild<QLabel*>(QStringLiteral("siteWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisible());
    const std::string epoLine =
        "EPO: 내려받기가 모든 건에 같은 한 페이지를 받습니다. search_url.cfg의 PATENT_NUM_PRE를 고치십시오.";

    // EPO's general search has the number in its detail addresses.
    view.m_general->m_list->SetCheck(RowOf(*view.m_general->m_list, "EPO"), true);
    EXPECT_FALSE(warning->isVisible());

    // Its number search has not.
    view.SelectPage(2);
    CEditListCtrl& numbers = *view.m_number->m_list;
    numbers.SetCheck(RowOf(numbers, "USPTO"), true);
    EXPECT_FALSE(warning->isVisible());
    numbers.SetCheck(RowOf(numbers, "EPO"), true);
    ASSERT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text().toStdString(), epoLine);
    EXPECT_EQ(warning->toolTip().toStdString(),
              std::string("EPO: ") + kNoPatentNumberDetail + "\n" + (m_folder.ConfigFolder() / "search_url.cfg").string());
    EXPECT_FALSE(warning->wordWrap());
    EXPECT_GE(warning->width(), warning->sizeHint().width()) << "one line, whole";
    EXPECT_TRUE(QRect(QPoint(0, 0), view.size()).contains(warning->geometry()));
    velt::testsupport::savePicture(window.grab().toImage(), "search_site_warning");
    EXPECT_FALSE(view.m_title->isVisible() && view.m_title->geometry().intersects(warning->geometry()));

    // Another page shows its own ticks; back on this one the line is back.
    view.SelectPage(0);
    EXPECT_FALSE(warning->isVisible());
    view.SelectPage(2);
    EXPECT_TRUE(warning->isVisible());
    numbers.SetCheck(RowOf(numbers, "EPO"), false);
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(view.m_title->isVisible());
    EXPECT_EQ(view.m_title->text().toStdString(), "주제어 : 레이저");

    // The field search of IPDL, and two sites at once.
    view.SelectPage(1);
    QTreeWidget& fields = *view.m_field->m_list;
    for (int row = 0; row < fields.topLevelItemCount(); ++row) fields.topLevelItem(row)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text().toStdString().substr(0, 6), "IPDL: ");
    EXPECT_GE(warning->width(), warning->sizeHint().width());
    EXPECT_EQ(NoPatentNumberWarning({"A", "B"}).substr(0, 6), "A, B: ");
    EXPECT_EQ(NoPatentNumberWarning({}), "");
}

TEST_F(SearchPagesTest, ProgressDialogCountsSecondsShowsStatesAndOnlyTheButtonCancels) {
    CSearchEngine engine;
    CSearchProgressDlg dialog("USPTO에서 1번째 페이지 내용을 받고 있습니다.", nullptr, &engine);
    dialog.show();
    EXPECT_EQ(dialog.SecondsText(), "경과시간 : 0 초");
    EXPECT_EQ(dialog.StateText(), "검색 요청중..");
    dialog.OnTimer();
    EXPECT_EQ(dialog.SecondsText(), "경과시간 : 0 초") << "the first tick shows 0 again";
    dialog.OnTimer();
    EXPECT_EQ(dialog.SecondsText(), "경과시간 : 1 초");
    const std::pair<int, const char*> states[] = {{40, "응답 수신중.."}, {21, "응답 수신중.."},
                                                  {31, "Request Sent"},  {10, "Request Sent"},
                                                  {41, "응답 수신."},    {70, "연결 종료중.."},
                                                  {100, "Request Complete"}};
    for (const auto& [code, text] : states) {
        dialog.OnFetchStatus(code);
        EXPECT_EQ(dialog.StateText(), text) << code;
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_bCancelled, 0);
    dialog.findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_bCancelled, 1);
}

TEST_F(SearchPagesTest, PicturesOfTheSearchPages) {
    CSearchWnd window;
    window.SetSubject(1, m_subjectId, "레이저 프린터");
    CWebSearchingView& view = *window.m_pSearchView;
    view.m_general->m_list->SetItemText(0, 2, "tennis AND (racquet OR racket)");
    window.ShowView(1, 0);
    velt::testsupport::savePicture(window.grab().toImage(), "search_general");
    window.SetJobText("wind turbine");
    velt::testsupport::savePicture(window.grab().toImage(), "search_field");
    window.ShowView(1, 2);
    velt::testsupport::savePicture(window.grab().toImage(), "search_number");
    CSearchProgressDlg dialog("USPTO에서 1번째 페이지 내용을 받고 있습니다.", nullptr);
    dialog.show();
    velt::testsupport::savePicture(dialog.grab().toImage(), "search_progress");
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible()) {
            EXPECT_GE(button->width(), button->sizeHint().width() - 20) << button->text().toStdString();
        }
}

}  // namespace

}  // namespace velt::agent::ui::test
