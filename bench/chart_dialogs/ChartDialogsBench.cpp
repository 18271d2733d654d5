// Every chart condition dialog on a generated subject shaped like an
// analyst's (RealisticSubject.h, 100,000 patents by default), opened as the
// chart menu's dispatcher opens it:
//   first opening   after another program edited one of the subject's
//                   patents (every working table the dialog reads is
//                   brought up to date: that patent's rows replaced);
//   after marks     the opening after another program changed a filter
//                   mark of the subject (SubjectAppl alone is rebuilt,
//                   and whatever the dialog derived from it counted
//                   again), as after a filter applied;
//   second opening  of the unchanged subject;
//   OK              after the second opening, with the top 15 of the first
//                   list and the top 10 of the second (every item of a
//                   year list; the first patent of the citation list;
//                   every field of the field list; the per-term figures of
//                   the conflict prediction). Every OK keeps a previous
//                   chart: one untimed OK of each dialog comes first.
// Every timed step starts with the log folded into the file
// (BenchSupport.h, settleLog): a checkpoint our connection handed to its
// worker in one step never runs inside the next one's time.
// Each figure is set against the dialog's own statement where it has one
// (ChartStatements.h: its list for the openings, its chart for OK, each
// checked line for line against ours), else against the statement ranking
// the subject's applicants (the list of CHT003), all timed in the same run.
// Prints, per dialog, the seconds (median) and the ratios (min/median/max
// over the runs), marks the statement used ("own" or "rank"), the way each
// working table went in the last run's first opening, opening after marks
// and OK (refreshed, with the number of patents, or rebuilt whole and why),
// and the worst row of each column. Then CHT028's first opening right after
// the field list's OK (CHT045, which leaves the subject's whole rows in the
// file's ApplMainTemp), and CHT001, CHT013 and CHT024's first openings and
// CHT028's OK after a write to every patent of the subject (as an intake or
// a merge), every table rebuilt whole, against their statements. Goals:
// first opening, opening after marks and OK at most 3 times their
// statement, second opening at most half of it.
// With --simple-names the subject's names are already clean (2,000
// applicants, no representative pairs, no spellings differing in letter
// case: RealisticSubject.h), and each dialog goes against the plainest
// statement giving its answer there (names grouped as stored).
// With VELT_BENCH_OK_LOCK set, only the OKs are timed, each with another
// program writing one row every few milliseconds on a connection of its
// own: the longest wait of one of its writes is how long the OK held the
// file's write lock; the rows of the chart, the size of its private copy
// (its pages in the connection's TEMP schema once the rows are computed)
// and the peak memory of the process are printed with it.
// Where an OK is over its goal by median (or every OK, with
// VELT_BENCH_OK_PHASES set), one more round of it prints its phases
// (printOkPhases): the working tables it rebuilt, the computation into its
// private copy, the short unit of work with its check and copy-in, and the
// statements that took the most, seen through SQLite's statement trace,
// and the CPU seconds of the process and of the machine's other programs
// during it (StepUsage). That round is one more sample, not a truer one:
// set against the medians it may come out faster or slower by a second.
// With VELT_BENCH_OK_TRACE set, every timed OK is followed the same way and
// printed per run, with the chart statement of the same run and the sizes
// of the file and its log. With VELT_BENCH_PHASES_EXPERIMENT set, the
// phases round is run four times more, twice after the two statements each
// timed run starts with (the applicant ranking and the dialog's list) and
// twice without them: what those leave behind does not slow the OK.
// Usage: bench_chart_dialogs [--simple-names] [patents] [runs] [CHTnnn ...]
//        (default 100000 3, every dialog)

#include "bench/support/BenchSupport.h"
#include "bench/support/ChartStatements.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/frmChart042Condition.h"
#include "platform/grid/FlexGrid.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartRegistry.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/db/Connection.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Testing.h"

#include <QApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <thread>
#include <vector>

namespace {

using velt::bench::ChartStatements;
using velt::bench::Clock;
using velt::bench::Names;
using velt::bench::Runs;
using velt::bench::secondsSince;
using velt::bench::Statement;
using namespace velt::mgr::charts;

constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2021;

velt::db::Connection& conn() {
    return velt::mgr::sharedConn().conn();
}

// What OK is pressed with, per list: the top N, every item, or as the
// dialog opened.
enum class Pick { Top15, Top10, All, AsOpened };

struct Opened {
    std::unique_ptr<ChartConditionDialog> dialog;
    double seconds = 0;
    std::vector<std::vector<std::string>> lists;  // the lines of each list
    std::vector<std::string> years;               // the year range's first-year box
    std::vector<std::string> messages;
};

// A dialog's statements: the list its openings are measured against, the
// lines of its chart after OK, and the statement giving those lines. A
// dialog without a list of the data has no list statement: its openings go
// against the applicant ranking, and so does an OK without a chart
// statement; `why` then says why in the table.
struct Own {
    std::function<Statement()> list;
    // Which of the dialog's lists the list statement gives (all joined);
    // -1 the year range's first-year box; none: the statement gives what
    // the chart counts, not a list shown (the new names per year).
    std::vector<int> listsCompared{0};
    std::function<Statement(const Opened&)> chart;
    std::function<std::vector<std::string>()> chartLines;
    const char* why = nullptr;
};

// The technical terms of the root (code, synonym) for the conflict
// prediction, and the same in code order for its statement. No word of
// them is one of the generated texts' (BenchSupport.h, prose): each is
// written into the texts of a share of the subject's patents only
// (kTermPermille), as rare as real terms are, so that most texts are read
// whole by the dialog and by its statement alike. (Terms of the texts' own
// words met every text in its first words, every patent in the top band.)
constexpr const char* kTerms[][2] = {{"그래핀", "graphene"},         {"나노와이어", "nanowire"},
                                     {"페로브스카이트", "perovskite"}, {"압전소자", "piezoelectric"},
                                     {"열전소자", "thermoelectric"},   {"스핀트로닉스", "spintronics"}};
// Per term, the patents (per thousand) whose texts carry it.
constexpr int kTermPermille[] = {5, 10, 20, 40, 80, 150};
static_assert(std::size(kTermPermille) == std::size(kTerms));
std::vector<velt::bench::ChartStatements::Term> termsInCodeOrder() {
    std::vector<velt::bench::ChartStatements::Term> terms;
    for (const auto& t : kTerms) terms.push_back({t[0], {t[0], t[1]}});
    std::sort(terms.begin(), terms.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    return terms;
}

// The conflict prediction's grids as the statement gives its lines: the
// terms with their counts, then the bands.
std::vector<std::string> keywordGridLines(const frmChart042Condition& dialog) {
    std::vector<std::string> out;
    for (int r = 1; r < dialog.msgGrid1->Rows(); ++r)
        out.push_back(dialog.msgGrid1->TextMatrix(r, 0) + " | " + dialog.msgGrid1->TextMatrix(r, 2));
    for (int r = 1; r < dialog.msgGrid2->Rows(); ++r)
        out.push_back("band " + std::to_string(r) + " | " + dialog.msgGrid2->TextMatrix(r, 1));
    return out;
}

// The names the kinds of patent are written as in ApplMainTemp (the
// codes 11, 12, 21, 22, 31, 32 in order), from the program's string table.
std::vector<std::string> kindNames() {
    std::vector<std::string> names;
    for (int id : {1206, 1207, 1208, 1209, 1343, 1344}) names.push_back(velt::mgr::LoadResString(id));
    return names;
}

struct Case {
    const char* chart;
    std::vector<Pick> picks;  // per list, in order; missing lists: Top10
    // Saved options the dialog opens with (a classification and level).
    std::vector<std::string> setup;
    Own own;
};

std::vector<std::string> listLines(velt::forms::ListBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->List(i));
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

Opened open(const char* chart, int subject) {
    const ChartRegistry::DialogFactory* factory = chartRegistry().dialog(chart);
    if (!factory) throw std::runtime_error(std::string("no dialog for ") + chart);
    Opened out;
    velt::forms::testing::Script script;  // the modal show returns after the load
    out.dialog = (*factory)();
    const auto start = Clock::now();
    out.dialog->showFor(subject, chart);
    out.seconds = secondsSince(start);
    if (auto* frame = dynamic_cast<ChartDialogFrame*>(out.dialog.get())) {
        for (int i = 0; i < frame->itemListCount(); ++i) out.lists.push_back(listLines(frame->itemList(i).list));
        if (frame->itemListCount() == 0 && frame->lst1Item) out.lists.push_back(listLines(frame->lst1Item));
        if (frame->years)
            for (int i = 0; i < frame->years->Combo2->ListCount(); ++i)
                out.years.push_back(frame->years->Combo2->List(i));
    }
    if (auto* map = dynamic_cast<frmChart042Condition*>(out.dialog.get())) out.lists.push_back(keywordGridLines(*map));
    for (const auto& m : script.messages()) out.messages.push_back(m.prompt);
    return out;
}

void close(Opened& opened) {
    if (auto* frame = dynamic_cast<ChartDialogFrame*>(opened.dialog.get()))
        frame->cmdClose_Click();
    else if (auto* map = dynamic_cast<frmChart042Condition*>(opened.dialog.get()))
        map->cmdClose_Click();
}

// Chooses per the case and presses OK; the seconds of OK, or -1 when no
// chart was written (the messages say why).
// `atClick` runs right before the click, off the clock.
double pressOk(const Case& c, Opened& opened, std::vector<std::string>& messages,
               const std::function<void()>& atClick = {}) {
    velt::forms::testing::Script script;
    double seconds = -1;
    if (auto* map = dynamic_cast<frmChart042Condition*>(opened.dialog.get())) {
        if (atClick) atClick();
        const auto start = Clock::now();
        map->Command1_Click();
        seconds = secondsSince(start);
    } else if (auto* frame = dynamic_cast<ChartDialogFrame*>(opened.dialog.get())) {
        if (frame->itemListCount() == 0 && frame->lst1Item) frame->lst1Item->setListIndex(0);  // the citations
        for (int i = 0; i < frame->itemListCount(); ++i) {
            ChartItemList& list = frame->itemList(i);
            const Pick pick = i < static_cast<int>(c.picks.size()) ? c.picks[static_cast<std::size_t>(i)]
                              : i == 0                            ? Pick::Top15
                                                                  : Pick::Top10;
            if ((pick == Pick::Top15 || pick == Pick::Top10) && list.topN)
                list.topN->setText(pick == Pick::Top15 ? "15" : "10");
            else if ((pick == Pick::All || !list.topN) && list.allBox)
                list.allBox->setValue(velt::forms::vbChecked);
        }
        if (atClick) atClick();
        const auto start = Clock::now();
        frame->cmdOk_Click();
        seconds = secondsSince(start);
    }
    for (const auto& m : script.messages()) messages.push_back(m.prompt);
    if (velt::mgr::gintChartResult != 1) return -1;
    return seconds;
}

struct Figures {
    Runs first, marks, second, ok, listBase, okBase;
    bool ownList = false;
    bool ownOk = false;
    std::vector<std::string> problems;
    // How the working tables went in the last run (WorkTablePaths).
    std::string firstPath, marksPath, okPath;
};

void note(Figures& f, const std::string& text) {
    if (std::find(f.problems.begin(), f.problems.end(), text) == f.problems.end()) f.problems.push_back(text);
}

// The items chosen in a list at OK: their codes, or the texts the chart
// shows them by (a country "대한민국(KR)").
std::vector<std::string> chosenCodes(const Opened& o, int list) {
    auto* frame = dynamic_cast<ChartDialogFrame*>(o.dialog.get());
    return frame ? frame->itemList(list).chosen.strSelCode : std::vector<std::string>{};
}
std::vector<std::string> chosenLabels(const Opened& o, int list) {
    auto* frame = dynamic_cast<ChartDialogFrame*>(o.dialog.get());
    return frame ? frame->itemList(list).chosen.strSelLabel : std::vector<std::string>{};
}

std::vector<Case> cases(const ChartStatements& st) {
    using C = ChartStatements;
    const std::vector<std::string> ipcSub = {"sel1", "IPC", "sel2", "SubClass"};
    const std::vector<std::string> ipcMain = {"sel4", "IPC", "sel5", "MainGroup"};
    const std::vector<std::string> ipcSub45 = {"sel4", "IPC", "sel5", "SubClass"};
    std::vector<std::string> allYears;
    for (int y = kFirstYear; y <= kLastYear; ++y) allYears.push_back(std::to_string(y));
    const auto rankingChart = [](const char* table) {
        return [table] { return velt::bench::rankingLines(conn(), table); };
    };
    const auto matrix = [](const char* table) { return [table] { return velt::bench::matrixLines(conn(), table); }; };
    const auto patentList = [](const char* table, int headings) {
        return [table, headings] { return velt::bench::patentListLines(conn(), table, headings); };
    };
    // A country ranking: the chosen countries' counts, "UnKnown" (the
    // patents without an application country) among them.
    const auto countryRanking = [&st](const char* table) {
        return Own{[&st] { return st.countryList(C::Countries::Application, false, true); }, {0},
                   [&st](const Opened& o) {
                       return st.itemCounts(C::country(C::Countries::Application), chosenLabels(o, 0));
                   },
                   [table] { return velt::bench::rankingLines(conn(), table); }};
    };
    const auto nameRanking = [&](Names kind, const char* table, bool others) {
        return Own{[&st, kind] { return st.ranking(kind); }, {0},
                   [&st, kind, others](const Opened& o) {
                       return st.itemCounts(C::names(kind), chosenCodes(o, 0), others ? "기타" : "");
                   },
                   rankingChart(table)};
    };
    const auto codeRanking = [&](int length, const char* table, bool others) {
        return Own{[&st, length] { return st.ipcList(length); }, {0},
                   [&st, length, others](const Opened& o) {
                       return st.itemCounts(C::ipc(length), chosenCodes(o, 0), others ? "기타" : "");
                   },
                   rankingChart(table)};
    };
    const auto byYear = [&st](Names kind, const char* table) {
        return Own{[&st, kind] { return st.byYearList(kind, kFirstYear, kLastYear); }, {0},
                   [&st, kind](const Opened& o) {
                       return st.byYearCells(kind, chosenCodes(o, 0), kFirstYear, kLastYear);
                   },
                   [table] { return velt::bench::matrixLines(conn(), table); }};
    };
    // The new names per year: an opening fills the year boxes alone (the
    // new names are counted only at OK), so the openings go against the
    // year boxes' statement, as CHT010's, and OK against the statement
    // counting the new names; the chart's row 0 holds the years, row 1 the
    // counts.
    const auto newcomers = [&st](Names kind, const char* table) {
        return Own{[&st] { return st.yearBoxes(); }, {-1},
                   [&st, kind](const Opened&) { return st.newcomers(kind, kFirstYear, kLastYear); },
                   [table] { return velt::bench::rankingLines(conn(), table); }};
    };
    // A matrix of list `rowList`'s chosen items by list `columnList`'s.
    const auto pairs = [&st](std::function<Statement()> list, std::vector<int> lists, C::Family rows, int rowList,
                             C::Family columns, int columnList, const char* table) {
        return Own{std::move(list), std::move(lists),
                   [&st, rows, rowList, columns, columnList](const Opened& o) {
                       return st.pairCells(rows, chosenLabels(o, rowList), columns, chosenLabels(o, columnList));
                   },
                   [table] { return velt::bench::matrixLines(conn(), table); }};
    };
    const auto coNames = [&st](Names kind, const char* table) {
        return Own{[&st, kind] { return st.coNameList(kind); }, {0},
                   [&st, kind](const Opened& o) {
                       return st.pairCells(C::names(kind), chosenCodes(o, 0), C::names(kind), chosenCodes(o, 0), true);
                   },
                   [table] { return velt::bench::matrixLines(conn(), table); }};
    };
    // A new-entry map (the map type the dialogs open with): every cell of
    // the map, zeros too, against the statement finding each chosen item's
    // first year.
    const auto entryMap = [&st](std::function<Statement()> list, C::EntryItems items, int length,
                                bool withItemsOnly, const char* table) {
        return Own{std::move(list), {0},
                   [&st, items, length, withItemsOnly](const Opened& o) {
                       return st.entryMapCells(items, length, chosenCodes(o, 0), chosenLabels(o, 0), withItemsOnly);
                   },
                   [table] { return velt::bench::gridLines(conn(), table); }};
    };
    const auto inventors = [&st] { return st.nameList(Names::Inventors); };
    const auto applicants = [&st] { return st.nameList(Names::Applicants); };
    const auto subclasses = [&st] { return st.ipcList(4); };
    // Two lists a dialog shows together, from one read of the rows.
    const auto two = [&st](C::List a, C::List b) { return [&st, a, b] { return st.lists({a, b}); }; };
    const C::List inventorList = C::nameListOf(Names::Inventors);
    const C::List applicantList = C::nameListOf(Names::Applicants);
    const C::List subclassList = C::ipcListOf(4);
    const C::List mainGroupList = C::ipcListOf(8);
    const C::List yearList = C::yearListOf();
    const C::Family applicantNames = C::names(Names::Applicants);
    const C::Family inventorNames = C::names(Names::Inventors);

    return {
        {"CHT001", {}, {}, countryRanking("CHT001")},
        {"CHT002", {}, {}, nameRanking(Names::Inventors, "CHT002", false)},
        {"CHT003", {}, {}, nameRanking(Names::Applicants, "CHT003", false)},
        {"CHT004", {}, {}, codeRanking(3, "CHT004", false)},
        {"CHT005", {}, {}, countryRanking("CHT005")},
        {"CHT006", {}, {}, nameRanking(Names::Inventors, "CHT006", true)},
        {"CHT007", {}, {}, nameRanking(Names::Applicants, "CHT007", true)},
        {"CHT008", {}, ipcSub, codeRanking(4, "CHT008", true)},
        {"CHT009", {}, {}, Own{[&st] { return st.ipcList(1); }, {0},
                               [&st](const Opened& o) { return st.sectionClasses(chosenCodes(o, 0)); },
                               [] {
                                   return velt::bench::queryLines(
                                       conn(), "SELECT main || ' | ' || sub || ' | ' || num FROM CHT009 ORDER BY 1");
                               }}},
        {"CHT010", {}, {}, Own{[&st] { return st.yearBoxes(); }, {-1},
                               [&st](const Opened&) { return st.patentsPerYear(); }, rankingChart("CHT010")}},
        {"CHT011", {}, {}, Own{[&st] {
                                   return st.countryList(C::Countries::Priority, false, false, kFirstYear, kLastYear);
                               },
                               {0},
                               [&st, allYears](const Opened& o) {
                                   return st.pairCells(C::country(C::Countries::Priority), chosenLabels(o, 0),
                                                       C::year(), allYears);
                               },
                               matrix("CHT011")}},
        {"CHT012", {}, {}, byYear(Names::Inventors, "CHT012")},
        {"CHT013", {}, {}, byYear(Names::Applicants, "CHT013")},
        {"CHT014", {}, ipcSub45, Own{subclasses, {0},
                                     [&st, allYears](const Opened& o) {
                                         return st.pairCells(C::ipcSymbols(4), chosenCodes(o, 0), C::year(), allYears);
                                     },
                                     matrix("CHT014")}},
        {"CHT015", {}, {}, newcomers(Names::Applicants, "CHT015")},
        {"CHT016", {}, {}, newcomers(Names::Inventors, "CHT016")},
        {"CHT017", {}, {},
         entryMap([&st] { return st.countryList(C::Countries::Application, false, false); }, C::EntryItems::Country,
                  0, true, "CHT017A")},
        {"CHT018", {}, {}, entryMap(inventors, C::EntryItems::Inventors, 0, false, "CHT018A")},
        {"CHT019", {}, {}, entryMap(applicants, C::EntryItems::Applicants, 0, false, "CHT019A")},
        {"CHT020", {}, {}, entryMap([&st] { return st.ipcList(3); }, C::EntryItems::Ipc, 3, false, "CHT020A")},
        {"CHT021", {}, {}, Own{[&st] { return st.byYearList(Names::Applicants, kFirstYear, kLastYear); }, {0},
                               [&st, allYears](const Opened& o) {
                                   return st.pairCells(C::names(Names::Applicants), chosenCodes(o, 0), C::year(),
                                                       allYears);
                               },
                               matrix("CHT021")}},
        {"CHT022", {}, {},
         pairs(two(applicantList, C::countryListOf(true)), {0, 1}, C::country(C::Countries::Application), 1, applicantNames, 0, "CHT022")},
        {"CHT023", {}, ipcSub, pairs(two(subclassList, applicantList), {0, 1}, applicantNames, 1, C::ipcSymbols(4), 0, "CHT023")},
        {"CHT024", {Pick::Top15, Pick::All}, ipcMain,
         pairs(two(mainGroupList, yearList), {0, 1}, C::ipcSymbols(8), 0, C::year(), 1, "CHT024")},
        {"CHT025", {}, {}, coNames(Names::Inventors, "CHT025")},
        {"CHT026", {}, {}, coNames(Names::Applicants, "CHT026")},
        {"CHT027", {}, ipcSub,
         Own{subclasses, {0}, [&st](const Opened& o) { return st.coOccurrenceCells(4, chosenCodes(o, 0)); },
             matrix("CHT027")}},
        {"CHT028", {}, {},
         Own{[&st] { return st.citationList(); }, {0},
             [&st](const Opened& o) {
                 // The patent chosen: the list's first line, "number(registration number)".
                 const std::string line = o.lists.empty() || o.lists[0].empty() ? std::string() : o.lists[0][0];
                 const std::size_t open = line.find('(');
                 const std::string number = line.substr(0, open);
                 const std::string reg =
                     open == std::string::npos ? std::string() : line.substr(open + 1, line.size() - open - 2);
                 return st.citationCells(number, reg);
             },
             [] {
                 return velt::bench::queryLines(conn(), "SELECT row || ' | ' || col || ' | ' || coalesce(val, '') "
                                                        "|| ' | ' || coalesce(state, '') FROM CHT028 ORDER BY 1");
             }}},
        {"CHT030", {}, {}, pairs(two(inventorList, applicantList), {0, 1}, applicantNames, 1, inventorNames, 0, "CHT030")},
        {"CHT031", {}, ipcSub, pairs(two(inventorList, subclassList), {0, 1}, C::ipcSymbols(4), 1, inventorNames, 0, "CHT031")},
        {"CHT032", {}, ipcSub, pairs(two(applicantList, subclassList), {0, 1}, C::ipcSymbols(4), 1, applicantNames, 0, "CHT032")},
        {"CHT033", {Pick::Top15, Pick::All}, ipcMain,
         Own{two(mainGroupList, yearList), {0, 1},
             [&st](const Opened& o) { return st.codeYearRows(8, chosenCodes(o, 0), chosenCodes(o, 1)); },
             patentList("CHT033", 4)}},
        {"CHT034", {Pick::Top15, Pick::Top10}, ipcMain,
         Own{[&st] { return st.codeAndApplicantLists(8); }, {0, 1},
             [&st](const Opened& o) { return st.codeApplicantRows(8, chosenCodes(o, 0), chosenCodes(o, 1)); },
             patentList("CHT034", 4)}},
        {"CHT035", {Pick::Top15, Pick::All}, {},
         Own{two(applicantList, yearList), {0, 1},
             [&st](const Opened& o) { return st.applicantYearRows(chosenCodes(o, 0), chosenCodes(o, 1)); },
             patentList("CHT035", 1)}},
        {"CHT042", {}, {},
         Own{[&st] { return st.keywordFigures(termsInCodeOrder()); }, {0},
             [&st](const Opened&) {
                 // The chart of the terms (the first chart button): their lines.
                 Statement figures = st.keywordFigures(termsInCodeOrder());
                 std::erase_if(figures.lines, [](const std::string& line) { return line.rfind("band ", 0) == 0; });
                 return figures;
             },
             [] { return velt::bench::queryLines(conn(), "SELECT tech || ' | ' || num FROM CHT042"); }}},
        // The field list's OK against the plainest copy of the same fields
        // of the subject's filtered patents, row for row with the rows the
        // OK leaves in ApplMainTemp for the main program's page.
        {"CHT045", {Pick::All}, {},
         Own{nullptr, {},
             [&st](const Opened& o) { return st.fieldListCopy(chosenCodes(o, 0), kindNames()); },
             [] {
                 return ChartStatements::fieldRows(conn(), "ApplMainTemp WHERE filter_flag = 1",
                                                   velt::bench::queryLines(conn(), "SELECT A FROM CHT045 ORDER BY rowid"));
             },
             "openings: no list of the data (the fields only)"}},
        {"CHT046", {}, {},
         Own{[&st] { return st.ranking(Names::Inventors); }, {0},
             [&st](const Opened& o) { return st.movementRows(chosenCodes(o, 0)); },
             [] {
                 return velt::bench::queryLines(conn(),
                                                "SELECT a || ' | ' || b || ' | ' || c || ' | ' || d FROM CHT046");
             }}},
    };
}

void seedOptions(const Case& c, int subject) {
    if (c.setup.empty()) return;
    std::string columns = "subject_id";
    std::string marks = "?";
    velt::db::Params params{subject};
    for (std::size_t i = 0; i + 1 < c.setup.size(); i += 2) {
        columns += ", " + c.setup[i];
        marks += ", ?";
        params.emplace_back(c.setup[i + 1]);
    }
    conn().execute(std::string("DELETE FROM ") + c.chart + "Sum WHERE subject_id = ?", {subject});
    conn().execute(std::string("INSERT INTO ") + c.chart + "Sum (" + columns + ") VALUES (" + marks + ")", params);
}

// Technical terms of the root for the conflict prediction, and each
// written into the texts (abstract and claims, every copy of the number in
// the tree) of its share of the subject's patents, chosen by their place in
// number order so that the terms fall on patents independently of each
// other; half of them get the term's code, half its synonym.
void addTerms(int root, int subject) {
    for (std::size_t k = 0; k < std::size(kTerms); ++k) {
        conn().execute("INSERT INTO CodeT (root_id, code, alias) VALUES (?, ?, ?)",
                       {root, kTerms[k][0], kTerms[k][1]});
        for (int synonym = 0; synonym < 2; ++synonym)
            conn().execute(
                "WITH numbered AS (SELECT appl_num, row_number() OVER (ORDER BY appl_num) AS place FROM "
                "(SELECT DISTINCT appl_num FROM ApplMain WHERE subject_id = ?)), chosen AS (SELECT appl_num FROM "
                "numbered WHERE ((place * 7919 + ? * 104729) % 1000) < ? AND place % 2 = ?) "
                "UPDATE ApplMain SET abstract = abstract || ' ' || ?, claim_scope = claim_scope || ' ' || ? "
                "WHERE root_id = ? AND appl_num IN (SELECT appl_num FROM chosen)",
                {subject, static_cast<int>(k), kTermPermille[k], synonym, kTerms[k][synonym], kTerms[k][synonym],
                 root});
    }
}

// Another program writing one row at a time while an OK runs.
class OtherWriter {
public:
    explicit OtherWriter(const std::filesystem::path& file) : m_file(file) {
        velt::db::Connection c(m_file);
        c.execute("CREATE TABLE IF NOT EXISTS BenchOtherWriter (at INTEGER)");
        m_thread = std::thread([this] { run(); });
    }
    ~OtherWriter() { stop(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // The longest wait of one write, seconds.
    double stop() {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        return m_longest;
    }

private:
    void run() {
        velt::db::Connection c(m_file);
        c.setBusyTimeout(std::chrono::minutes(30));
        while (!m_stop) {
            const auto start = Clock::now();
            c.execute("INSERT INTO BenchOtherWriter (at) VALUES (1)");
            m_longest = std::max(m_longest, secondsSince(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::filesystem::path m_file;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    double m_longest = 0;
};

// Every OK of `all` timed with another writer beside it (VELT_BENCH_OK_LOCK).
void timeOkLocks(const std::vector<Case>& all, int subject, int runs, const std::filesystem::path& file) {
    std::printf("%-8s %10s %14s %12s %12s %10s\n", "chart", "OK s", "other wait s", "chart rows", "TEMP MiB",
                "peak MiB");
    for (const Case& c : all) {
        Runs ok;
        Runs wait;
        std::int64_t rows = 0;
        double tempMiB = 0;
        for (int run = 0; run < runs; ++run) {
            Opened o = open(c.chart, subject);
            velt::bench::settleLog(conn());
            velt::mgr::charts::setChartComputedObserver([&](velt::db::Connection& cn) {
                const double bytes = cn.scalar("SELECT total(pgsize) FROM dbstat('temp') WHERE name LIKE ?",
                                               {std::string(c.chart) + "%"})
                                         .toDouble();
                tempMiB = std::max(tempMiB, bytes / (1024.0 * 1024.0));
            });
            std::vector<std::string> messages;
            OtherWriter other(file);
            const double seconds = pressOk(c, o, messages);
            const double longest = other.stop();
            velt::mgr::charts::setChartComputedObserver({});
            if (seconds < 0) {
                std::printf("%-8s no chart written%s\n", c.chart, messages.empty() ? "" : (": " + messages[0]).c_str());
                close(o);
                break;
            }
            ok.add(seconds);
            wait.add(longest);
        }
        const std::string table = velt::bench::queryLines(
            conn(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE ? AND name NOT LIKE '%Sum' "
                    "AND name NOT LIKE '%Old' ORDER BY name LIMIT 1",
            {std::string(c.chart) + "%"})[0];
        rows = conn().scalar("SELECT count(*) FROM " + table).toInt64();
        if (ok.empty()) continue;
        std::printf("%-8s %10.2f %14.2f %12lld %12.1f %10.0f\n", c.chart, ok.median(), wait.median(),
                    static_cast<long long>(rows), tempMiB, velt::bench::peakMemoryMiB());
    }
}

// Where one opening of `chart` spends its time, after `change`: the
// working tables the opening rebuilt (found by their builds, in the order
// the opening left them), each rebuilt alone after the same change with
// its log folded apart, then the opening on the tables so built. One
// round, printed as seconds and as times the statement `base`.
void printPhases(const char* what, const char* chart, int subject, void (*change)(velt::db::Connection&, int),
                 double base) {
    change(conn(), subject);
    velt::bench::settleLog(conn());
    const auto before = velt::mgr::charts::lastWorkTableBuilds(conn());
    std::vector<std::string> left;
    velt::mgr::charts::setWorkTableLeftObserver([&](const std::string& table, std::int32_t) {
        if (std::find(left.begin(), left.end(), table) == left.end()) left.push_back(table);
    });
    Opened whole = open(chart, subject);
    velt::mgr::charts::setWorkTableLeftObserver({});
    close(whole);
    const auto after = velt::mgr::charts::lastWorkTableBuilds(conn());
    std::vector<std::string> rebuilt;
    for (const std::string& table : left) {
        const auto b = before.find(table);
        const auto a = after.find(table);
        if (a != after.end() && (b == before.end() || b->second.stamp != a->second.stamp)) rebuilt.push_back(table);
    }
    change(conn(), subject);
    velt::bench::settleLog(conn());
    std::printf("        phases of the %s (one round, against the statement's %.3f s): the whole %.3f s (%.2f x)",
                what, base, whole.seconds, whole.seconds / base);
    double tables = 0;
    for (const std::string& table : rebuilt) {
        const auto start = Clock::now();
        velt::mgr::charts::BuildWorkTable(table, subject, 0);
        const double seconds = secondsSince(start);
        const double fold = velt::bench::settleLog(conn());
        tables += seconds;
        std::printf(", %s %.3f s (%.2f x; its log folded after %.3f s)", table.c_str(), seconds, seconds / base,
                    fold);
    }
    Opened built = open(chart, subject);
    close(built);
    std::printf(", the opening on the tables so built %.3f s (%.2f x); tables together %.2f x\n", built.seconds,
                built.seconds / base, tables / base);
}

// What the process and the machine did during one timed step: the
// process's CPU seconds (every thread of it), its minor page faults and
// blocks written, and the CPU seconds the rest of the machine was busy
// (/proc/stat less ours). Work that is the same each time shows the same
// CPU seconds and blocks; a step slower only because other programs kept
// the machine's cores and caches busy shows more of the others' seconds,
// and often more of its own CPU seconds for the same work.
class StepUsage {
public:
    void start() {
        ::getrusage(RUSAGE_SELF, &m_self);
        m_machine = machineBusySeconds();
    }
    std::string text() const {
        rusage now{};
        ::getrusage(RUSAGE_SELF, &now);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        const double user = seconds(now.ru_utime) - seconds(m_self.ru_utime);
        const double system = seconds(now.ru_stime) - seconds(m_self.ru_stime);
        const double others = machineBusySeconds() - m_machine - user - system;
        char out[256];
        std::snprintf(out, sizeof out,
                      "CPU of the process: user %.3f s, system %.3f s; %ld minor faults, %ld blocks written; CPU of the "
                      "other programs meanwhile %.2f s",
                      user, system, now.ru_minflt - m_self.ru_minflt, now.ru_oublock - m_self.ru_oublock,
                      std::max(0.0, others));
        return out;
    }

private:
    // The seconds every CPU of the machine spent busy since it started.
    static double machineBusySeconds() {
        std::ifstream stat("/proc/stat");
        std::string cpu;
        double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        return (user + nice + system + irq + softirq + steal) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    rusage m_self{};
    double m_machine = 0;
};

// The phases of one OK of `c` pressed at `click` (seconds into `timeline`)
// and taking `whole` seconds, from the statements the timeline saw; `before`
// and `after` the working tables' last builds around it.
void printOkTimeline(const Case& c, const char* what, const velt::bench::StatementTimeline& timeline, double click,
                     double whole, const std::map<std::string, velt::mgr::charts::WorkTableBuild>& before,
                     const std::map<std::string, velt::mgr::charts::WorkTableBuild>& after, double base) {
    const double end = click + whole;
    std::vector<velt::bench::StatementTimeline::Event> events;
    for (const auto& e : timeline.events())
        if (e.start >= click) events.push_back(e);
    const auto is = [](const velt::bench::StatementTimeline::Event& e, const char* text) {
        return !e.mark && e.text == text;
    };
    const auto has = [](const velt::bench::StatementTimeline::Event& e, const std::string& text) {
        return !e.mark && e.text.find(text) != std::string::npos;
    };
    const auto npos = std::string::npos;

    // The working tables rebuilt: from the removal of the rows to the first
    // time its builder left the table after it (a builder finding it held
    // later leaves it again).
    std::vector<std::pair<std::string, std::pair<double, double>>> rebuilds;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string removal = "DELETE FROM main.";
        if (events[i].mark || events[i].text.rfind(removal, 0) != 0) continue;
        const std::string table = events[i].text.substr(removal.size());
        const auto b = before.find(table);
        const auto a = after.find(table);
        if (a == after.end() || (b != before.end() && b->second.stamp == a->second.stamp)) continue;
        for (std::size_t k = i + 1; k < events.size(); ++k)
            if (events[k].mark && events[k].text == "left " + table) {
                rebuilds.push_back({table, {events[i].start, events[k].start}});
                break;
            }
    }
    // A span less the rebuilds within it.
    const auto span = [&](double from, double to) {
        double seconds = std::max(0.0, to - from);
        for (const auto& [table, r] : rebuilds) seconds -= std::max(0.0, std::min(to, r.second) - std::max(from, r.first));
        return std::max(0.0, seconds);
    };

    std::size_t req = npos, unitBegin = npos, unitCommit = npos, deferred = npos, firstChart = npos, copyIn = npos,
                owner = npos;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (has(events[i], "count(*) FROM ArcSubjectTree WHERE subject_id")) req = i;
    if (req != npos) {
        for (std::size_t i = req + 1; i-- > 0;)
            if (is(events[i], "BEGIN IMMEDIATE")) {
                unitBegin = i;
                break;
            }
        for (std::size_t i = req; i < events.size(); ++i)
            if (is(events[i], "COMMIT")) {
                unitCommit = i;
                break;
            }
        for (std::size_t i = req; i < events.size() && (unitCommit == npos || i < unitCommit); ++i) {
            if (firstChart == npos && i > req && has(events[i], c.chart)) firstChart = i;
            if (copyIn == npos && events[i].text.rfind("INSERT INTO main.", 0) == 0 &&
                has(events[i], " SELECT * FROM temp."))
                copyIn = i;
            if (owner == npos && has(events[i], "INSERT INTO ChartOwner")) owner = i;
        }
    }
    if (unitBegin != npos)
        for (std::size_t i = unitBegin; i-- > 0;)
            if (is(events[i], "BEGIN")) {
                deferred = i;
                break;
            }

    std::printf("        phases of the OK (%s, against the chart statement's %.3f s): the whole %.3f s (%.2f x)", what,
                base, whole, whole / base);
    double tables = 0;
    for (const auto& [table, r] : rebuilds) {
        tables += r.second - r.first;
        std::printf(", %s rebuilt %.3f s (%.2f x)", table.c_str(), r.second - r.first, (r.second - r.first) / base);
    }
    if (unitBegin == npos || unitCommit == npos || firstChart == npos) {
        std::printf("; the unit of work writing the chart not found in its statements\n");
    } else {
        const double unitStart = events[unitBegin].start;
        const double unitEnd = events[unitCommit].end;
        const double computeStart = deferred != npos ? events[deferred].start : unitStart;
        const double check = span(unitStart, events[firstChart].start);
        std::printf(", before the computation %.3f s (%.2f x)", span(click, computeStart), span(click, computeStart) / base);
        if (deferred != npos && copyIn != npos) {
            const double compute = span(computeStart, unitStart);
            const double kept = span(events[firstChart].start, events[copyIn].start);
            const double copy = span(events[copyIn].start, events[copyIn].end);
            const double rest = span(events[copyIn].end, unitEnd);
            std::printf(", the computation into the private copy %.3f s (%.2f x), the unit of work %.3f s (%.2f x: the "
                        "check %.3f s, the conditions and the previous chart %.3f s, the copy-in %.3f s, the rest and "
                        "its commit %.3f s)",
                        compute, compute / base, span(unitStart, unitEnd), span(unitStart, unitEnd) / base, check, kept,
                        copy, rest);
        } else if (owner != npos) {
            const double kept = span(events[firstChart].start, events[owner].end);
            const double compute = span(events[owner].end, events[unitCommit].start);
            const double commit = span(events[unitCommit].start, unitEnd);
            std::printf(", the unit of work %.3f s (%.2f x), computed in it: the check %.3f s, the conditions and the "
                        "previous chart %.3f s, the computation %.3f s (%.2f x), the commit %.3f s",
                        span(unitStart, unitEnd), span(unitStart, unitEnd) / base, check, kept, compute,
                        compute / base, commit);
        } else {
            std::printf(", the unit of work %.3f s (%.2f x; its steps not found)", span(unitStart, unitEnd),
                        span(unitStart, unitEnd) / base);
        }
        std::printf(", after it %.3f s", span(unitEnd, end));
        if (!rebuilds.empty()) std::printf("; tables together %.2f x", tables / base);
        std::printf("\n");
    }
    std::printf("        the OK's statements taking the most (own time, the statements run inside one left out):\n");
    velt::bench::printStatementGroups(timeline, "          ", 6, click, end);
}

// Where one OK of `c` spends its time, in the state the timed OKs meet:
// after another program's edit and the first opening, a mark and the
// opening after it, and the second opening. Seen through the statements
// the OK runs (StatementTimeline): each working table it rebuilt (from the
// removal of its rows to the moment its builder left it), the time before
// the rows are computed (the dialog's checks, reads and staged keys), the
// computation into the private copy (its read transaction), the short unit
// of work that writes the chart (the check of the subject and of the
// working tables' builds; the conditions and the previous chart kept; the
// copy-in; the rest with its commit), and what follows it (the copy
// dropped, the chart shown). A builder holding its own unit of work around
// the store computes in that unit: the computation then shows there. Then
// the statements that took the most of the whole. One round, printed as
// seconds and as times the chart statement `base`.
void printOkPhases(const Case& c, int subject, double base, const char* what = "one round",
                   const std::function<void()>& beforeRound = {}) {
    if (beforeRound) beforeRound();
    velt::bench::editSubjectPatent(conn(), subject);
    velt::bench::settleLog(conn());
    Opened first = open(c.chart, subject);
    close(first);
    velt::bench::changeSubjectMark(conn(), subject);
    velt::bench::settleLog(conn());
    Opened marked = open(c.chart, subject);
    close(marked);
    velt::bench::settleLog(conn());
    Opened o = open(c.chart, subject);
    velt::bench::settleLog(conn());
    const auto before = velt::mgr::charts::lastWorkTableBuilds(conn());
    std::vector<std::string> left;
    velt::bench::StatementTimeline timeline(conn());
    velt::mgr::charts::setWorkTableLeftObserver([&](const std::string& table, std::int32_t) {
        if (std::find(left.begin(), left.end(), table) == left.end()) left.push_back(table);
        timeline.mark("left " + table);
    });
    double click = 0;
    std::vector<std::string> messages;
    StepUsage usage;
    const double whole = pressOk(c, o, messages, [&] {
        click = timeline.elapsed();
        timeline.mark("click");
        usage.start();
    });
    const std::string used = usage.text();
    timeline.stop();
    velt::mgr::charts::setWorkTableLeftObserver({});
    if (whole < 0) {
        std::printf("        phases of the OK: no chart written%s\n", messages.empty() ? "" : (": " + messages[0]).c_str());
        close(o);
        return;
    }
    const auto after = velt::mgr::charts::lastWorkTableBuilds(conn());
    printOkTimeline(c, what, timeline, click, whole, before, after, base);
    std::printf("        the OK of that round: %s\n", used.c_str());
}

struct Row {
    const char* chart;
    double first, marks, second, ok;      // medians, seconds
    double firstR, marksR, secondR, okR;  // median ratios
    double firstMax, marksMax, secondMax, okMax;
};

}  // namespace

int main(int argc, char** argv) {
    velt::bench::StatementTimeline::prepare();
    velt::bench::useOffscreenPlatform();
    // Each line of the figures goes out whole: with the output sent to a
    // file, a block-buffered line was split wherever the program's own
    // standard error (its warnings, the runs' progress) came out meanwhile.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    std::vector<std::string> args;
    bool simpleNames = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--simple-names")
            simpleNames = true;
        else
            args.emplace_back(argv[i]);
    const int patents = args.size() > 0 ? std::atoi(args[0].c_str()) : 100000;
    const int runs = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 3;
    const std::vector<std::string> only(args.size() > 2 ? args.begin() + 2 : args.end(), args.end());

    int status = 0;
    try {
        velt::mgr::installFamilyLists();
        velt::bench::BenchHome home;
        velt::bench::RealisticSubject subject;
        const double generated = home.createDatabase([&](velt::db::Connection& c) {
            subject = velt::bench::generateRealisticSubject(c, patents, simpleNames);
        });
        std::printf("%s: generated in %.1f s\n", velt::bench::describe(subject).c_str(), generated);
        addTerms(subject.root, subject.subject);
        const ChartStatements st(conn(), subject.root, subject.subject, simpleNames);
        std::vector<Case> all = cases(st);
        if (!only.empty())
            all.erase(std::remove_if(all.begin(), all.end(),
                                     [&](const Case& c) {
                                         return std::find(only.begin(), only.end(), c.chart) == only.end();
                                     }),
                      all.end());
        for (const Case& c : all) seedOptions(c, subject.subject);

        // VELT_BENCH_DUMP set: each dialog's lists and chart, to write its
        // statements by; nothing timed.
        if (std::getenv("VELT_BENCH_DUMP")) {
            for (const Case& c : all) {
                Opened o = open(c.chart, subject.subject);
                std::printf("=== %s (%s)\n", c.chart, typeid(*o.dialog).name());
                for (const auto& m : o.messages) std::printf("  message: %s\n", m.c_str());
                if (auto* frame = dynamic_cast<ChartDialogFrame*>(o.dialog.get()); frame && frame->years)
                    std::printf("  years: %s %s..%s\n", frame->years->Combo1->Text().c_str(),
                                frame->years->Combo2->Text().c_str(), frame->years->Combo3->Text().c_str());
                for (std::size_t k = 0; k < o.lists.size(); ++k) {
                    std::printf("  list %zu: %zu lines\n", k, o.lists[k].size());
                    for (std::size_t i = 0; i < o.lists[k].size(); ++i)
                        if (i < 6 || i + 2 >= o.lists[k].size()) std::printf("    %s\n", o.lists[k][i].c_str());
                }
                std::vector<std::string> messages;
                const double ok = pressOk(c, o, messages);
                for (const auto& m : messages) std::printf("  OK message: %s\n", m.c_str());
                if (ok < 0) {
                    close(o);
                    continue;
                }
                for (const std::string& table : velt::bench::queryLines(
                         conn(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE ? AND name NOT "
                                 "LIKE '%Sum' AND name NOT LIKE '%Old' ORDER BY name",
                         {std::string(c.chart) + "%"})) {
                    const std::vector<std::string> rows =
                        velt::bench::queryLines(conn(), "SELECT * FROM " + table + " LIMIT 12");
                    std::printf("  %s: %lld rows; columns %s\n", table.c_str(),
                                static_cast<long long>(conn().scalar("SELECT count(*) FROM " + table).toInt64()),
                                velt::bench::queryLines(conn(), "SELECT group_concat(name, ', ') FROM "
                                                                "pragma_table_info('" + table + "')")[0].c_str());
                    for (const std::string& r : rows) std::printf("    %s\n", r.c_str());
                }
            }
            return 0;
        }

        // One untimed OK of each dialog, so that every timed OK keeps a
        // previous chart.
        std::map<std::string, Figures> figures;
        for (const Case& c : all) {
            Opened o = open(c.chart, subject.subject);
            std::vector<std::string> messages;
            if (pressOk(c, o, messages) < 0) {
                note(figures[c.chart], "no chart written" + (messages.empty() ? std::string() : ": " + messages[0]));
                close(o);
            }
        }

        if (std::getenv("VELT_BENCH_OK_LOCK")) {
            timeOkLocks(all, subject.subject, runs, home.databaseFile());
            return 0;
        }

        Runs ranking;
        for (int run = 0; run < runs; ++run) {
            velt::bench::settleLog(conn());
            const double rankingSeconds = st.ranking(Names::Applicants).seconds;
            ranking.add(rankingSeconds);
            for (const Case& c : all) {
                Figures& f = figures[c.chart];
                Statement list;
                velt::bench::settleLog(conn());
                if (c.own.list) {
                    list = c.own.list();
                    f.ownList = true;
                }
                f.listBase.add(c.own.list ? list.seconds : rankingSeconds);

                // An opening after another program's change, timed into `runs`.
                const auto openAfter = [&](void (*change)(velt::db::Connection&, int), Runs& runs, const char* what,
                                           std::string& path) {
                    change(conn(), subject.subject);
                    velt::bench::settleLog(conn());
                    velt::bench::WorkTablePaths left;
                    Opened opened = open(c.chart, subject.subject);
                    path = left.text();
                    runs.add(opened.seconds);
                    if (!opened.messages.empty()) note(f, std::string(what) + ": " + opened.messages[0]);
                    close(opened);
                };
                openAfter(velt::bench::editSubjectPatent, f.first, "first opening", f.firstPath);
                openAfter(velt::bench::changeSubjectMark, f.marks, "opening after marks", f.marksPath);

                velt::bench::settleLog(conn());
                Opened second = open(c.chart, subject.subject);
                f.second.add(second.seconds);
                if (c.own.list && !c.own.listsCompared.empty()) {
                    std::vector<std::string> shown;
                    for (int k : c.own.listsCompared)
                        if (k < 0)
                            shown.insert(shown.end(), second.years.begin(), second.years.end());
                        else if (k < static_cast<int>(second.lists.size()))
                            shown.insert(shown.end(), second.lists[static_cast<std::size_t>(k)].begin(),
                                         second.lists[static_cast<std::size_t>(k)].end());
                    if (shown != list.lines)
                        note(f, "THE LIST DIFFERS from the statement's (" + std::to_string(shown.size()) +
                                    " lines against " + std::to_string(list.lines.size()) +
                                    "): " + velt::bench::differences(shown, list.lines));
                }
                std::vector<std::string> messages;
                velt::bench::settleLog(conn());
                double ok = 0;
                // VELT_BENCH_OK_TRACE set: the timed OK itself seen through
                // its statements, its phases and what the process and the
                // machine did meanwhile printed per run, with the chart
                // statement's seconds and usage of the same run.
                std::unique_ptr<velt::bench::StatementTimeline> trace;
                std::map<std::string, velt::mgr::charts::WorkTableBuild> before;
                double click = 0;
                std::string okUsed;
                {
                    velt::bench::WorkTablePaths left;
                    if (std::getenv("VELT_BENCH_OK_TRACE")) {
                        before = velt::mgr::charts::lastWorkTableBuilds(conn());
                        trace = std::make_unique<velt::bench::StatementTimeline>(conn());
                    }
                    StepUsage usage;
                    ok = pressOk(c, second, messages, [&] {
                        if (trace) click = trace->elapsed();
                        usage.start();
                    });
                    if (trace) {
                        okUsed = usage.text();
                        trace->stop();
                    }
                    f.okPath = left.text();
                }
                if (ok < 0) {
                    note(f, "no chart written" + (messages.empty() ? std::string() : ": " + messages[0]));
                    close(second);
                }
                f.ok.add(std::max(ok, 0.0));
                if (c.own.chart && ok >= 0) {
                    velt::bench::settleLog(conn());
                    StepUsage usage;
                    usage.start();
                    const Statement cells = c.own.chart(second);
                    const std::string statementUsed = usage.text();
                    f.ownOk = true;
                    f.okBase.add(cells.seconds);
                    if (trace) {
                        const std::string what = "timed OK of run " + std::to_string(run + 1);
                        printOkTimeline(c, what.c_str(), *trace, click, ok, before,
                                        velt::mgr::charts::lastWorkTableBuilds(conn()), cells.seconds);
                        std::error_code ec;
                        const auto mib = [&](const std::filesystem::path& file) {
                            const auto bytes = std::filesystem::file_size(file, ec);
                            return ec ? 0.0 : static_cast<double>(bytes) / (1024.0 * 1024.0);
                        };
                        const std::filesystem::path file = conn().path();
                        std::printf("        that OK: %s; the file %.1f MiB, its log %.1f MiB as the OK left it\n", okUsed.c_str(),
                                    mib(file), mib(file.string() + "-wal"));
                        std::printf("        the chart statement of run %d: %.3f s; %s\n", run + 1, cells.seconds,
                                    statementUsed.c_str());
                    }
                    if (c.own.chartLines) {
                        const std::vector<std::string> chart = sorted(c.own.chartLines());
                        if (chart != sorted(cells.lines))
                            note(f, "THE CHART DIFFERS from the statement's: " +
                                        velt::bench::differences(chart, cells.lines));
                    }
                } else {
                    f.okBase.add(rankingSeconds);
                }
            }
            std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
        }

        // CHT028's first opening right after the field list's OK (every
        // field, the subject's whole rows into the file's ApplMainTemp),
        // another program's edit between them as before every first
        // opening: what one dialog leaves behind is no other's to pay for.
        Runs afterList, afterListBase;
        std::string afterListPath;
        const auto caseOf = [&](const char* chart) {
            return std::find_if(all.begin(), all.end(), [&](const Case& c) { return std::string(c.chart) == chart; });
        };
        const bool afterListTimed = caseOf("CHT028") != all.end() && caseOf("CHT045") != all.end();
        for (int run = 0; afterListTimed && run < runs; ++run) {
            velt::bench::settleLog(conn());
            Opened list = open("CHT045", subject.subject);
            std::vector<std::string> messages;
            if (pressOk(*caseOf("CHT045"), list, messages) < 0) {
                close(list);
                std::printf("the field list's OK wrote no chart%s\n",
                            messages.empty() ? "" : (": " + messages[0]).c_str());
                break;
            }
            velt::bench::editSubjectPatent(conn(), subject.subject);
            velt::bench::settleLog(conn());
            velt::bench::WorkTablePaths left;
            Opened citations = open("CHT028", subject.subject);
            afterListPath = left.text();
            afterList.add(citations.seconds);
            close(citations);
            velt::bench::settleLog(conn());
            afterListBase.add(st.citationList().seconds);
        }

        // Two first openings back to back, nothing settled between them:
        // the applicant ranking, another program's edit, the applicant-by-
        // year matrix; against the two statements one after the other.
        Runs pairOurs, pairStatements;
        const bool pairTimed = std::any_of(all.begin(), all.end(), [](const Case& c) {
            return std::string(c.chart) == "CHT003";
        }) && std::any_of(all.begin(), all.end(), [](const Case& c) { return std::string(c.chart) == "CHT013"; });
        for (int run = 0; pairTimed && run < runs; ++run) {
            velt::bench::editSubjectPatent(conn(), subject.subject);
            velt::bench::settleLog(conn());
            Opened first = open("CHT003", subject.subject);
            close(first);
            velt::bench::editSubjectPatent(conn(), subject.subject);
            Opened next = open("CHT013", subject.subject);
            close(next);
            pairOurs.add(first.seconds + next.seconds);
            velt::bench::settleLog(conn());
            pairStatements.add(st.ranking(Names::Applicants).seconds +
                               st.byYearList(Names::Applicants, kFirstYear, kLastYear).seconds);
        }

        // The first openings of the dialogs measured before the refreshes,
        // and CHT028's OK, after a write to every patent of the subject (as
        // an intake or a merge writes many): the tables rebuilt whole.
        struct Wholesale {
            const char* chart;
            Runs seconds, base;
            std::string path;
        };
        std::vector<Wholesale> wholesale;
        for (const char* chart : {"CHT001", "CHT013", "CHT024", "CHT028"}) {
            const auto found =
                std::find_if(all.begin(), all.end(), [&](const Case& c) { return std::string(c.chart) == chart; });
            if (found != all.end()) wholesale.push_back({found->chart, {}, {}, {}});
        }
        for (int run = 0; run < runs; ++run) {
            for (Wholesale& w : wholesale) {
                const Case& c = *std::find_if(all.begin(), all.end(),
                                              [&](const Case& k) { return std::string(k.chart) == w.chart; });
                const bool atOk = std::string(w.chart) == "CHT028";
                velt::bench::rewriteSubject(conn(), subject.subject);
                velt::bench::settleLog(conn());
                if (atOk) {
                    // The opening rebuilds SubjectAppl; OK the others.
                    Opened o = open(c.chart, subject.subject);
                    velt::bench::settleLog(conn());
                    std::vector<std::string> messages;
                    velt::bench::WorkTablePaths left;
                    const double seconds = pressOk(c, o, messages);
                    w.path = left.text();
                    if (seconds < 0) close(o);
                    w.seconds.add(std::max(seconds, 0.0));
                    velt::bench::settleLog(conn());
                    w.base.add(c.own.chart(o).seconds);
                } else {
                    velt::bench::WorkTablePaths left;
                    Opened o = open(c.chart, subject.subject);
                    w.path = left.text();
                    w.seconds.add(o.seconds);
                    close(o);
                    velt::bench::settleLog(conn());
                    w.base.add(c.own.list().seconds);
                }
            }
        }

        std::printf("\n%d runs; seconds are medians, ratios min/median/max to the statement named: own, the "
                    "dialog's own list (openings) or chart (OK), checked line by line; rank, the applicant ranking, "
                    "for the reason given under the row\n",
                    runs);
        velt::bench::printSeconds("statement ranking the applicants (rank)", ranking);
        std::printf("%-7s %8s %-20s %8s %-20s %8s %-20s %8s %-20s\n", "chart", "first s", "  x (goal 3)", "marks s",
                    "  x (goal 3)", "second", "  x (goal 0.5)", "OK s", "  x (goal 3)");
        std::vector<Row> rows;
        for (const Case& c : all) {
            const Figures& f = figures[c.chart];
            const Runs fr = velt::bench::ratios(f.first, f.listBase);
            const Runs mr = velt::bench::ratios(f.marks, f.listBase);
            const Runs sr = velt::bench::ratios(f.second, f.listBase);
            const Runs orr = velt::bench::ratios(f.ok, f.okBase);
            std::printf(
                "%-7s %8.3f %5.2f/%5.2f/%5.2f %-4s %8.3f %5.2f/%5.2f/%5.2f %-4s %8.3f %5.2f/%5.2f/%5.2f %-4s %8.3f "
                "%5.2f/%5.2f/%5.2f %-4s\n",
                c.chart, f.first.median(), fr.min(), fr.median(), fr.max(), f.ownList ? "own" : "rank",
                f.marks.median(), mr.min(), mr.median(), mr.max(), f.ownList ? "own" : "rank", f.second.median(),
                sr.min(), sr.median(), sr.max(), f.ownList ? "own" : "rank", f.ok.median(), orr.min(), orr.median(),
                orr.max(), f.ownOk ? "own" : "rank");
            std::printf("        statements (median): list %.3f s, chart %.3f s\n", f.listBase.median(),
                        f.okBase.median());
            std::printf("        working tables (last run): first opening: %s; after marks: %s; OK: %s\n",
                        f.firstPath.c_str(), f.marksPath.c_str(), f.okPath.c_str());
            for (const std::string& p : f.problems) std::printf("        %s\n", p.c_str());
            if (c.own.why) std::printf("        rank: %s\n", c.own.why);
            if (!c.own.listsCompared.empty() && c.own.list == nullptr)
                std::printf("        rank: no statement of its list\n");
            if (fr.median() > 3.0) printPhases("first opening", c.chart, subject.subject, velt::bench::editSubjectPatent, f.listBase.median());
            if (mr.median() > 3.0) printPhases("opening after a mark", c.chart, subject.subject, velt::bench::changeSubjectMark, f.listBase.median());
            if (orr.median() > 3.0 || std::getenv("VELT_BENCH_OK_PHASES")) printOkPhases(c, subject.subject, f.okBase.median());
            if (std::getenv("VELT_BENCH_PHASES_EXPERIMENT")) {
                const auto statements = [&] {
                    velt::bench::settleLog(conn());
                    (void)st.ranking(Names::Applicants);
                    velt::bench::settleLog(conn());
                    if (c.own.list) (void)c.own.list();
                };
                for (int k = 0; k < 2; ++k) {
                    printOkPhases(c, subject.subject, f.okBase.median(), "round after the two statements", statements);
                    printOkPhases(c, subject.subject, f.okBase.median(), "round without them");
                }
            }
            rows.push_back({c.chart, f.first.median(), f.marks.median(), f.second.median(), f.ok.median(), fr.median(),
                            mr.median(), sr.median(), orr.median(), fr.max(), mr.max(), sr.max(), orr.max()});
        }
        const auto worst = [&](const char* column, double Row::*ratio, double Row::*max, double goal) {
            if (rows.empty()) return;
            const Row& w = *std::max_element(rows.begin(), rows.end(),
                                             [&](const Row& a, const Row& b) { return a.*ratio < b.*ratio; });
            std::printf("worst %-15s %s: median %.2f x, max %.2f x (goal %.2f) %s\n", column, w.chart, w.*ratio,
                        w.*max, goal, w.*ratio <= goal ? (w.*max <= goal ? "OK" : "OK by median") : "MISSED");
        };
        if (!afterList.empty()) {
            std::printf("CHT028's first opening right after the field list's OK (CHT045, every field), an edit "
                        "between:\n");
            velt::bench::printSeconds("  its list's statement", afterListBase);
            velt::bench::printRuns("  the opening", afterList, afterListBase, 3.0);
            std::printf("  working tables (last run): %s\n", afterListPath.c_str());
        }
        if (!pairOurs.empty()) {
            std::printf("two first openings back to back, nothing settled between (CHT003, an edit, CHT013):\n");
            velt::bench::printSeconds("  their two statements", pairStatements);
            velt::bench::printRuns("  the two openings", pairOurs, pairStatements, 3.0);
        }
        if (!wholesale.empty()) {
            std::printf("after a write to every patent of the subject (as an intake or a merge), the tables "
                        "rebuilt whole:\n");
            for (const Wholesale& w : wholesale) {
                const Runs ratio = velt::bench::ratios(w.seconds, w.base);
                std::printf("  %s %s %8.3f s %5.2f/%5.2f/%5.2f against its statement's %.3f s; working tables: %s\n",
                            w.chart, std::string(w.chart) == "CHT028" ? "OK          " : "first opening",
                            w.seconds.median(), ratio.min(), ratio.median(), ratio.max(), w.base.median(),
                            w.path.c_str());
            }
        }
        worst("first opening", &Row::firstR, &Row::firstMax, 3.0);
        worst("after marks", &Row::marksR, &Row::marksMax, 3.0);
        worst("second opening", &Row::secondR, &Row::secondMax, 0.5);
        worst("OK", &Row::okR, &Row::okMax, 3.0);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
