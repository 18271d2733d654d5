// The conflict prediction CHT042: the grading of a subject's filtered
// patents against its root's technical terms while the dialog opens, the
// three grids, the patent lists behind a term or band, the two chart
// buttons, and the roots without terms, with too many terms or with a term
// the database cannot match.

#include "tests/datamgr/charts/ConditionDialogFixture.h"
#include "tests/support/FormPicture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/OtherTool.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/KeywordGrading.h"
#include "datamgr/charts/frmChart042Condition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/grid/FlexGrid.h"

#include <QImage>

#include <functional>

#include <gtest/gtest.h>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;
using Grid = std::vector<Lines>;
using velt::grid::FlexGrid;

// The data rows of a grid (row 0 holds the heads), the given columns.
Grid cells(const FlexGrid& grid, int cols) {
    Grid out;
    for (int r = 1; r < grid.Rows(); ++r) {
        Lines line;
        for (int c = 0; c < cols; ++c) line.push_back(grid.TextMatrix(r, c));
        out.push_back(line);
    }
    return out;
}

Lines heads(const FlexGrid& grid) {
    Lines out;
    for (int c = 0; c < grid.Cols(); ++c) out.push_back(grid.TextMatrix(0, c));
    return out;
}

class KeywordGradingTest : public ConditionDialogTest {
protected:
    void addTerm(std::int32_t root, const std::string& code, const Variant& alias) {
        db().execute("INSERT INTO CodeT (root_id, code, alias) VALUES (?, ?, ?)", {root, code, alias});
    }

    void patent(std::int32_t subject, std::int32_t root, const std::string& applNum, const Variant& claims,
                const Variant& abstract, int filterFlag = 1, const Fields& more = {}) {
        Fields fields{{"claim_scope", claims}, {"abstract", abstract}, {"filter_flag", filterFlag}};
        fields.insert(fields.end(), more.begin(), more.end());
        addPatent(subject, root, applNum, fields);
    }

    // Root R with five terms (code order: ab, o'brien, wafer, zz, 반도체)
    // and its child subject S with eight patents, seven of them filtered:
    //   P1 claims "cab"                           ab             band 2
    //   P2 claims "X-Y and O'BRIEN on a wafer"    ab o'brien wafer band 4
    //   P3 no claims, abstract with 4 terms       ab wafer zz 반도체 band 5
    //   P4 claims without terms, abstract with 3  (claims win)   band 1
    //   P5 neither claims nor abstract                           band 1
    //   P6 every term, outside the filter
    //   P7 claims "Semi-conductor"                반도체 (semi%tor) band 2
    //   P8 claims "반 도체 알 파"                 none           band 1
    std::int32_t example() {
        m_root = addSubject("키워드 예");
        addTerm(m_root, "zz", "qq,,rr,");
        addTerm(m_root, "ab", "x_y, ,알파");
        addTerm(m_root, "반도체", "semi%tor");
        addTerm(m_root, "o'brien", N);
        addTerm(m_root, "wafer", "");
        const std::int32_t s = addSubject("키워드 하위", m_root);
        patent(s, m_root, "P1", "cab", "wafer", 1, {{"patent_class", "11"}, {"title", "첫째"}});
        patent(s, m_root, "P2", "X-Y and O'BRIEN on a wafer", N);
        patent(s, m_root, "P3", N, "qq 반도체 알파 wafer");
        patent(s, m_root, "P4", "nothing here", "ab wafer zz");
        patent(s, m_root, "P5", N, N);
        patent(s, m_root, "P6", "semiconductor 반도체 ZZ ab o'brien wafer", N, 0);
        patent(s, m_root, "P7", "Semi-conductor", N);
        patent(s, m_root, "P8", "반 도체 알 파", N);
        return s;
    }

    Rows chart() { return rows("SELECT tech, num FROM CHT042 ORDER BY rowid"); }
    std::string chartState() {
        using velt::testsupport::describe;
        return describe(chart()) + describe(rows("SELECT * FROM CHT042Old ORDER BY rowid")) +
               describe(rows("SELECT * FROM ChartOwner"));
    }

    std::int32_t m_root = 0;
};

// The word lists and LIKE patterns of terms: empty items and blanks
// ignored, each pattern once, at most 99 words (the code and 98 synonyms),
// the code as stored and trimmed.
TEST_F(KeywordGradingTest, TermsMatchTheirCodeAndSynonyms) {
    std::string many = "s1";
    for (int i = 2; i <= 120; ++i) many += ",s" + std::to_string(i);
    std::vector<std::string> first99{"%code%"};
    for (int i = 1; i <= 98; ++i) first99.push_back("%s" + std::to_string(i) + "%");
    const struct {
        std::string code;
        std::string alias;
        std::string words;
        std::vector<std::string> patterns;
    } cases[] = {
        {"ab", "", "ab", {"%ab%"}},
        {"ab", "x_y, ,알파", "ab,x_y, ,알파", {"%ab%", "%x_y%", "%알파%"}},
        {"zz", "qq,,rr,", "zz,qq,,rr,", {"%zz%", "%qq%", "%rr%"}},
        {"o'brien", "o'brien,O'Brien", "o'brien,o'brien,O'Brien", {"%o'brien%", "%O'Brien%"}},
        {" ab ", "ab", " ab ,ab", {"% ab %", "%ab%"}},
        {"code", many, "code," + many, first99},
    };
    for (const auto& c : cases) {
        const KeywordTerm term = keywordTerm(c.code, c.alias);
        EXPECT_EQ(term.words, c.words) << c.code << " / " << c.alias;
        EXPECT_EQ(term.patterns, c.patterns) << c.code << " / " << c.alias;
    }
}

// Bands: the share of the terms a patent holds, a share on a bound going to
// the higher band.
TEST_F(KeywordGradingTest, BandsFollowTheShareOfTerms) {
    const struct {
        int held;
        int terms;
        int band;
    } cases[] = {{0, 1, 1},  {1, 1, 5},  {0, 5, 1},  {1, 5, 2},  {2, 5, 3},  {3, 5, 4},  {4, 5, 5},
                 {5, 5, 5},  {1, 10, 1}, {2, 10, 2}, {6, 10, 4}, {8, 10, 5}, {1, 3, 2},  {2, 3, 4},
                 {199, 1000, 1}, {200, 1000, 2}, {799, 1000, 4}, {800, 1000, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(keywordBand(c.held, c.terms), c.band) << c.held << " of " << c.terms;
}

// Opening grades the filtered patents: claims before the abstract, LIKE
// wildcards, ASCII case, a quoted term, Korean exactly; the terms of the
// root in code order.
TEST_F(KeywordGradingTest, OpeningGradesTheFilteredPatents) {
    const std::int32_t s = example();
    auto dialog = open<frmChart042Condition>(s, "CHT042");
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_TRUE(dialog->graded);
    EXPECT_EQ(dialog->Caption(), "VELT 2.1 - 키워드 하위");
    EXPECT_TRUE(dialog->Command1->Enabled());
    EXPECT_EQ(currentProgressBar(), nullptr);

    EXPECT_EQ(heads(*dialog->msgGrid1), (Lines{"기술구성요소", "유사어", "건수"}));
    EXPECT_EQ(cells(*dialog->msgGrid1, 3), (Grid{{"ab", "ab,x_y, ,알파", "3"},
                                                {"o'brien", "o'brien", "1"},
                                                {"wafer", "wafer", "2"},
                                                {"zz", "zz,qq,,rr,", "1"},
                                                {"반도체", "반도체,semi%tor", "2"}}));
    EXPECT_EQ(heads(*dialog->msgGrid2), (Lines{"예측값 범위", "건수"}));
    EXPECT_EQ(cells(*dialog->msgGrid2, 2), (Grid{{" 0%  ~  20%", "3"},
                                                {"21% ~  40%", "2"},
                                                {"41% ~  60%", "0"},
                                                {"61% ~  80%", "1"},
                                                {"81% ~ 100%", "1"}}));

    // Per patent, on the dialog's own connection.
    Grid graded;
    readRows("SELECT appl_num, grade_cnt, grade, c1, c2, c3, c4, c5 FROM CodeTTemp ORDER BY appl_num", {},
             [&](const velt::db::Recordset& rs) {
                 Lines line;
                 for (int i = 0; i < 8; ++i) line.push_back(rs.field(i).toString());
                 graded.push_back(line);
             });
    EXPECT_EQ(graded, (Grid{{"P1", "1", "2", "1", "0", "0", "0", "0"},
                            {"P2", "3", "4", "1", "1", "1", "0", "0"},
                            {"P3", "4", "5", "1", "0", "1", "1", "1"},
                            {"P4", "0", "1", "0", "0", "0", "0", "0"},
                            {"P5", "0", "1", "0", "0", "0", "0", "0"},
                            {"P7", "1", "2", "0", "0", "0", "0", "1"},
                            {"P8", "0", "1", "0", "0", "0", "0", "0"}}));
    // The scratch tables of the grading are the connection's own, and the
    // patents were graded as the file holds them: nobody copied them.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name IN ('CodeTTemp', 'CodeTGrade')"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMainTemp"), 0);
    EXPECT_FALSE(hasPrivateTable(sharedConn().conn(), "ApplMainTemp"));
}

// Graded from the file, the statements read the patents one after the
// other: a grading that another program's write crossed is never kept, and
// the lists no longer take the file's rows for those graded.
TEST_F(KeywordGradingTest, AGradingOfTheFileThatAWriteCrossedIsNotKept) {
    const std::int32_t s = example();
    auto dialog = open<frmChart042Condition>(s, "CHT042");
    ASSERT_TRUE(fileGradingHolds(s, dialog->terms));

    std::vector<KeywordTerm> terms = dialog->terms;
    const std::optional<TablesState> before = gradedPatentsState(s);
    ASSERT_TRUE(before);
    int steps = 0;
    const KeywordBandCounts bands = GradePatents(
        s, terms,
        [&] {
            if (steps++ == 0)
                db().execute("UPDATE ApplMain SET claim_scope = 'none' WHERE subject_id = ? AND appl_num = 'P1'", {s});
        },
        GradedRows::File);
    EXPECT_FALSE(keepGrading(s, terms, bands, *before, GradedRows::File));
    EXPECT_FALSE(fileGradingHolds(s, terms));
    EXPECT_FALSE(keptGrading(s, terms));

    // Graded once more, nothing crossing it: kept, and the lists read the file.
    const std::optional<TablesState> now = gradedPatentsState(s);
    ASSERT_TRUE(now);
    EXPECT_TRUE(keepGrading(s, terms, GradePatents(s, terms, [] {}, GradedRows::File), *now, GradedRows::File));
    EXPECT_TRUE(fileGradingHolds(s, terms));
    EXPECT_EQ(terms[0].count, 2);  // ab: P2, P3
}

// One term: a patent that holds it is band 5, any other band 1.
TEST_F(KeywordGradingTest, OneTermPutsPatentsInTheOuterBands) {
    const std::int32_t s = addSubject("한 용어");
    addTerm(s, "렌즈", "광학계");
    patent(s, s, "A", "광학계 렌즈", N);
    patent(s, s, "B", "광학", N);
    patent(s, s, "C", N, "렌즈");
    auto dialog = open<frmChart042Condition>(s, "CHT042");
    EXPECT_EQ(cells(*dialog->msgGrid1, 3), (Grid{{"렌즈", "렌즈,광학계", "2"}}));
    EXPECT_EQ(cells(*dialog->msgGrid2, 2), (Grid{{" 0%  ~  20%", "1"},
                                                {"21% ~  40%", "0"},
                                                {"41% ~  60%", "0"},
                                                {"61% ~  80%", "0"},
                                                {"81% ~ 100%", "2"}}));
}

// A click on a term or band lists its patents in stored order, numbered,
// with the kinds' names and Null shown empty; the heads stay.
TEST_F(KeywordGradingTest, ClicksListThePatentsBehindATermOrBand) {
    const std::int32_t s = example();
    auto dialog = open<frmChart042Condition>(s, "CHT042");
    const Lines headLine = heads(*dialog->msgGrid);
    ASSERT_EQ(headLine.size(), 28u);
    EXPECT_EQ(headLine[0], "No");
    EXPECT_EQ(headLine[1], "출원번호");
    EXPECT_EQ(headLine[19], "청구범위");
    EXPECT_EQ(headLine[27], "대표도면");

    const auto listed = [&] {
        Grid out;
        for (const Lines& line : cells(*dialog->msgGrid, 28))
            out.push_back({line[0], line[1], line[5], line[17], line[18], line[19]});
        return out;
    };
    const struct {
        bool band;
        int row;
        Grid expected;  // No, appl_num, kind, title, abstract, claims
    } cases[] = {
        {false, 1,
         {{"1", "P1", "공개특허", "첫째", "wafer", "cab"},
          {"2", "P2", "", "", "", "X-Y and O'BRIEN on a wafer"},
          {"3", "P3", "", "", "qq 반도체 알파 wafer", ""}}},
        {false, 5, {{"1", "P3", "", "", "qq 반도체 알파 wafer", ""}, {"2", "P7", "", "", "", "Semi-conductor"}}},
        {true, 1,
         {{"1", "P4", "", "", "ab wafer zz", "nothing here"},
          {"2", "P5", "", "", "", ""},
          {"3", "P8", "", "", "", "반 도체 알 파"}}},
        {true, 3, {}},
        {true, 5, {{"1", "P3", "", "", "qq 반도체 알파 wafer", ""}}},
    };
    for (const auto& c : cases) {
        if (c.band) {
            dialog->msgGrid2->setRow(c.row);
            dialog->msgGrid2_Click();
        } else {
            dialog->msgGrid1->setRow(c.row);
            dialog->msgGrid1_Click();
        }
        EXPECT_EQ(listed(), c.expected) << (c.band ? "band " : "term ") << c.row;
        EXPECT_EQ(dialog->intListRows, static_cast<std::int32_t>(c.expected.size()));
        EXPECT_EQ(heads(*dialog->msgGrid), headLine);
    }
    EXPECT_TRUE(takeMessages().empty());
}

// Both grids of a dialog, for comparing openings.
Grid grids(const frmChart042Condition& dialog) {
    Grid out = cells(*dialog.msgGrid1, 3);
    for (const Lines& band : cells(*dialog.msgGrid2, 2)) out.push_back(band);
    return out;
}

// A write to the subject's patents while the opening grades them from the
// file: the dialog grades a copy of them instead, taken after the write,
// and shows and lists that copy's grading.
TEST_F(KeywordGradingTest, AWriteDuringTheGradingMakesTheDialogGradeACopy) {
    const std::int32_t s = example();
    EnsureDatabase();
    // Another writer's change of P1's claims, once, right after the texts
    // were read (when the bands of the counts are written).
    velt::db::Connection& conn = sharedConn().conn();
    conn.executeScript(
        "CREATE TEMP TABLE IF NOT EXISTS CodeTGrade (grade_cnt int, grade int);"
        "CREATE TEMP TABLE crossed (done int);"
        "CREATE TEMP TRIGGER cross_grading AFTER INSERT ON CodeTGrade WHEN NOT EXISTS (SELECT 1 FROM crossed) BEGIN "
        "UPDATE ApplMain SET claim_scope = 'none' WHERE appl_num = 'P1'; INSERT INTO crossed VALUES (1); END");
    auto dialog = open<frmChart042Condition>(s, "CHT042");
    conn.executeScript("DROP TRIGGER temp.cross_grading; DROP TABLE temp.crossed");
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_TRUE(hasPrivateTable(conn, "ApplMainTemp"));
    EXPECT_EQ(dialog->msgGrid1->TextMatrix(1, 2), "2");  // ab: P2, P3
    EXPECT_EQ(dialog->msgGrid2->TextMatrix(1, 1), "4");  // P1 joins band 1
    dialog->msgGrid2->setRow(1);
    dialog->msgGrid2_Click();
    EXPECT_EQ(cells(*dialog->msgGrid, 2), (Grid{{"1", "P1"}, {"2", "P4"}, {"3", "P5"}, {"4", "P8"}}));
    EXPECT_TRUE(takeMessages().empty());
}

// A second opening on the same patents and terms shows the grading kept
// from the first without grading again; the clicks on the grids list the
// patents from the file as after a grading at opening, without a copy.
TEST_F(KeywordGradingTest, SecondOpeningShowsTheKeptGrading) {
    const std::int32_t s = example();
    auto first = open<frmChart042Condition>(s, "CHT042");
    const Grid graded = grids(*first);
    first->cmdClose_Click();
    first.reset();

    auto second = open<frmChart042Condition>(s, "CHT042");
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_TRUE(second->graded);
    EXPECT_EQ(grids(*second), graded);
    EXPECT_FALSE(hasPrivateTable(sharedConn().conn(), "ApplMainTemp"));
    EXPECT_EQ(currentProgressBar(), nullptr);

    second->msgGrid1->setRow(1);
    second->msgGrid1_Click();
    EXPECT_FALSE(hasPrivateTable(sharedConn().conn(), "ApplMainTemp"));
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_EQ(grids(*second), graded);
    Lines listed;
    for (const Lines& line : cells(*second->msgGrid, 2)) listed.push_back(line[0] + " " + line[1]);
    EXPECT_EQ(listed, (Lines{"1 P1", "2 P2", "3 P3"}));
    second->msgGrid2->setRow(5);
    second->msgGrid2_Click();
    EXPECT_EQ(cells(*second->msgGrid, 2), (Grid{{"1", "P3"}}));
    EXPECT_TRUE(takeMessages().empty());

    // The chart buttons write the kept figures.
    second->Command1_Click();
    EXPECT_EQ(chart(), (Rows{{"ab", 3}, {"o'brien", 1}, {"wafer", 2}, {"zz", 1}, {"반도체", 2}}));
}

// What another program (or the user elsewhere) changes between two openings
// is graded again: each second opening shows what a grading of its own
// (nothing kept) shows.
TEST_F(KeywordGradingTest, ChangesBetweenOpeningsAreGradedAgain) {
    const struct {
        const char* name;
        std::function<void(std::int32_t subject)> change;
    } cases[] = {
        {"claims",
         [this](std::int32_t s) {
             db().execute("UPDATE ApplMain SET claim_scope = 'wafer zz' WHERE subject_id = ? AND appl_num = 'P1'", {s});
         }},
        {"abstract",
         [this](std::int32_t s) {
             db().execute("UPDATE ApplMain SET abstract = 'ab' WHERE subject_id = ? AND appl_num = 'P5'", {s});
         }},
        {"filter mark",
         [this](std::int32_t s) {
             db().execute("UPDATE ApplMain SET filter_flag = 1 WHERE subject_id = ? AND appl_num = 'P6'", {s});
         }},
        {"patent deleted",
         [this](std::int32_t s) {
             db().execute("DELETE FROM ApplMain WHERE subject_id = ? AND appl_num = 'P3'", {s});
         }},
        {"patent added", [this](std::int32_t s) { patent(s, m_root, "P9", "ab o'brien wafer zz", N); }},
        {"synonym",
         [this](std::int32_t) {
             db().execute("UPDATE CodeT SET alias = 'cab,nothing' WHERE root_id = ? AND code = 'o''brien'", {m_root});
         }},
        {"term added", [this](std::int32_t) { addTerm(m_root, "here", N); }},
        {"term removed",
         [this](std::int32_t) { db().execute("DELETE FROM CodeT WHERE root_id = ? AND code = 'ab'", {m_root}); }},
    };
    // Either nothing rebuilt the working tables since the change, or another
    // program (another dialog) already rebuilt SubjectAppl for the subject.
    for (const bool rebuilt : {false, true}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + (rebuilt ? ", SubjectAppl rebuilt" : "");
            const std::int32_t s = example();
            const Grid before = grids(*open<frmChart042Condition>(s, "CHT042"));
            c.change(s);
            if (rebuilt) {
                EXPECT_EQ(velt::testsupport::otherProgramBuilds({"SubjectAppl"}, s), "") << name;
            }
            const Grid second = grids(*open<frmChart042Condition>(s, "CHT042"));
            forgetKeptGrading();
            const Grid fresh = grids(*open<frmChart042Condition>(s, "CHT042"));
            EXPECT_NE(fresh, before) << name << ": the change must show in the grading";
            EXPECT_EQ(second, fresh) << name;
            EXPECT_TRUE(takeMessages().empty()) << name;
        }
    }
}

// The subject changed after an opening, by a connection of ours or by
// another tool in a process of its own: the first click grades the patents
// as they are now and the grids show it with the list, whether the opening
// graded the file or showed a kept grading.
TEST_F(KeywordGradingTest, ClickAfterAChangeShowsTheNewGrading) {
    const struct {
        const char* writer;
        std::function<void(std::int32_t subject)> change;
    } writers[] = {
        {"our connection",
         [this](std::int32_t s) {
             db().execute("UPDATE ApplMain SET claim_scope = 'none' WHERE subject_id = ? AND appl_num = 'P1'", {s});
         }},
        {"another tool",
         [this](std::int32_t s) {
             EXPECT_EQ(velt::testsupport::runOtherTool(
                           dbPath(), home().home(),
                           "db.execute(\"UPDATE OR REPLACE ApplMain SET claim_scope = 'none' "
                           "WHERE subject_id = ? AND appl_num = 'P1'\", (" + std::to_string(s) + ",))"),
                       0);
         }},
    };
    for (const auto& w : writers) {
        for (const bool kept : {false, true}) {
            const std::string name = std::string(w.writer) + (kept ? ", kept grading" : ", graded at opening");
            const std::int32_t s = example();
            if (kept) open<frmChart042Condition>(s, "CHT042");
            auto dialog = open<frmChart042Condition>(s, "CHT042");
            ASSERT_FALSE(hasPrivateTable(sharedConn().conn(), "ApplMainTemp")) << name;
            EXPECT_EQ(dialog->msgGrid1->TextMatrix(1, 2), "3") << name;  // ab: P1, P2, P3
            w.change(s);
            dialog->msgGrid1->setRow(1);
            dialog->msgGrid1_Click();
            EXPECT_EQ(dialog->msgGrid1->TextMatrix(1, 2), "2") << name;
            EXPECT_EQ(cells(*dialog->msgGrid, 2), (Grid{{"1", "P2"}, {"2", "P3"}})) << name;
            EXPECT_EQ(dialog->msgGrid2->TextMatrix(1, 1), "4") << name;  // P1 joins band 1
            dialog->Command1_Click();
            EXPECT_EQ(chart(), (Rows{{"ab", 2}, {"o'brien", 1}, {"wafer", 2}, {"zz", 1}, {"반도체", 2}})) << name;
            EXPECT_TRUE(takeMessages().empty()) << name;
        }
    }
}

// The chart buttons: per-term rows in code order, or the five bands with
// their labels trimmed; the outcome 1 and the dialog closed; the
// subject's previous chart kept; the private working copy dropped.
TEST_F(KeywordGradingTest, ChartButtonsWriteTermsOrBands) {
    const std::int32_t s = example();
    auto dialog = open<frmChart042Condition>(s, "CHT042");
    dialog->Command1_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_FALSE(dialog->Loaded());
    const Rows termRows{{"ab", 3}, {"o'brien", 1}, {"wafer", 2}, {"zz", 1}, {"반도체", 2}};
    EXPECT_EQ(chart(), termRows);
    EXPECT_FALSE(hasPrivateTable(sharedConn().conn(), "ApplMainTemp"));

    dialog = open<frmChart042Condition>(s, "CHT042");
    dialog->Command2_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_EQ(chart(), (Rows{{"0%  ~  20%", 3}, {"21% ~  40%", 2}, {"41% ~  60%", 0}, {"61% ~  80%", 1},
                             {"81% ~ 100%", 1}}));
    EXPECT_EQ(rows("SELECT subject_id, tech, num FROM CHT042Old ORDER BY rowid"),
              (Rows{{s, "ab", 3}, {s, "o'brien", 1}, {s, "wafer", 2}, {s, "zz", 1}, {s, "반도체", 2}}));
    EXPECT_EQ(count("SELECT count(*) FROM CHT042Sum"), 0);
    EXPECT_TRUE(takeMessages().empty());
}

// A root without terms: empty grids, the term list saying where terms are
// entered, clicks do nothing, Command1 refuses with 1334 and the same
// direction before touching a table, Command2 writes five bands without
// counts. A subject without filtered patents: every count 0.
TEST_F(KeywordGradingTest, RootWithoutTermsAndSubjectWithoutPatents) {
    const std::int32_t s = example();
    auto first = open<frmChart042Condition>(s, "CHT042");
    first->Command1_Click();
    const std::int32_t bare = addSubject("용어 없음");
    patent(bare, bare, "B1", "ab wafer", N);
    auto dialog = open<frmChart042Condition>(bare, "CHT042");
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(dialog->intTermCount, 0);
    EXPECT_EQ(cells(*dialog->msgGrid1, 3), (Grid{{"", "", ""}}));
    EXPECT_TRUE(dialog->lblNoTerms->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->lblNoTerms->Caption(),
              "기술구성요소가 없습니다.\n기술구성요소는 주제 → 코드관리 →\n기술구성요소에서 입력합니다.");
    EXPECT_EQ(cells(*dialog->msgGrid2, 2), (Grid{{" 0%  ~  20%", ""},
                                                {"21% ~  40%", ""},
                                                {"41% ~  60%", ""},
                                                {"61% ~  80%", ""},
                                                {"81% ~ 100%", ""}}));
    dialog->msgGrid1->setRow(1);
    dialog->msgGrid1_Click();
    dialog->msgGrid2->setRow(1);
    dialog->msgGrid2_Click();
    EXPECT_EQ(dialog->intListRows, 0);

    const std::string before = dumpDatabase();
    dialog->Command1_Click();
    EXPECT_EQ(takeMessages(),
              (Lines{"해당자료가 없습니다.\n기술구성요소는 주제 → 코드관리 → 기술구성요소에서 입력합니다."}));
    EXPECT_EQ(gintChartResult, -1);
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_EQ(dumpDatabase(), before);

    dialog->Command2_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_EQ(chart(), (Rows{{"0%  ~  20%", N}, {"21% ~  40%", N}, {"41% ~  60%", N}, {"61% ~  80%", N},
                             {"81% ~ 100%", N}}));

    // Terms, but no filtered patent.
    const std::int32_t empty = addSubject("특허 없음", m_root);
    patent(empty, m_root, "E1", "ab", N, 0);
    auto none = open<frmChart042Condition>(empty, "CHT042");
    EXPECT_FALSE(none->lblNoTerms->isVisibleTo(none.get()));
    EXPECT_EQ(cells(*none->msgGrid1, 3)[0], (Lines{"ab", "ab,x_y, ,알파", "0"}));
    for (const Lines& band : cells(*none->msgGrid2, 2)) EXPECT_EQ(band[1], "0");
    none->Command1_Click();
    EXPECT_EQ(gintChartResult, 1);
    EXPECT_EQ(chart(), (Rows{{"ab", 0}, {"o'brien", 0}, {"wafer", 0}, {"zz", 0}, {"반도체", 0}}));
}

// A failure forced in each chart button: the chart, the previous chart and
// the owner unchanged, -1, the dialog open, the reason shown.
TEST_F(KeywordGradingTest, FailedChartWriteChangesNothing) {
    const std::int32_t s = example();
    open<frmChart042Condition>(s, "CHT042")->Command2_Click();
    ASSERT_EQ(gintChartResult, 1);
    const struct {
        const char* name;
        void (frmChart042Condition::*click)();
    } cases[] = {{"Command1", &frmChart042Condition::Command1_Click},
                 {"Command2", &frmChart042Condition::Command2_Click}};
    for (const auto& c : cases) {
        auto dialog = open<frmChart042Condition>(s, "CHT042");
        const std::string before = chartState();
        db().execute("CREATE TRIGGER refuse BEFORE INSERT ON CHT042 BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        takeMessages();
        ((*dialog).*c.click)();
        EXPECT_EQ(gintChartResult, -1) << c.name;
        EXPECT_TRUE(dialog->Loaded()) << c.name;
        EXPECT_EQ(chartState(), before) << c.name;
        const Lines shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_NE(shown[0].find("forced failure"), std::string::npos) << shown[0];
        db().execute("DROP TRIGGER refuse");
    }
}

// A grading that fails (a term the database cannot match), or a root with
// more terms than one grading takes: the reason is shown, the chart
// buttons stay disabled and do nothing, the outcome is -1.
TEST_F(KeywordGradingTest, FailedGradingNeverBecomesAChart) {
    const std::int32_t s = example();
    open<frmChart042Condition>(s, "CHT042")->Command1_Click();
    const std::string before = chartState();

    const std::int32_t tooLong = addSubject("긴 용어");
    addTerm(tooLong, "a", N);
    addTerm(tooLong, std::string(60000, 'x'), N);
    patent(tooLong, tooLong, "L1", "a", N);
    const std::int32_t tooMany = addSubject("많은 용어");
    for (int k = 1; k <= kMaxKeywordTerms + 1; ++k) addTerm(tooMany, "t" + std::to_string(10000 + k), N);
    patent(tooMany, tooMany, "M1", "t10001", N);

    const struct {
        std::int32_t subject;
        const char* shownPart;
    } cases[] = {{tooLong, "분류하지 못했습니다"}, {tooMany, "1001개"}};
    for (const auto& c : cases) {
        takeMessages();
        auto dialog = open<frmChart042Condition>(c.subject, "CHT042");
        const Lines shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << c.shownPart;
        EXPECT_NE(shown[0].find(c.shownPart), std::string::npos) << shown[0];
        EXPECT_FALSE(dialog->graded);
        EXPECT_FALSE(dialog->Command1->Enabled());
        EXPECT_FALSE(dialog->Command2->Enabled());
        EXPECT_EQ(currentProgressBar(), nullptr);
        dialog->Command1_Click();
        dialog->Command2_Click();
        dialog->msgGrid1->setRow(1);
        dialog->msgGrid1_Click();
        EXPECT_EQ(gintChartResult, -1);
        EXPECT_TRUE(dialog->Loaded());
        EXPECT_EQ(chartState(), before);
        EXPECT_TRUE(takeMessages().empty());
        dialog->cmdClose_Click();
        EXPECT_EQ(gintChartResult, -1);
    }
}

// The most terms one grading takes: each patent's count is summed over all
// of them.
TEST_F(KeywordGradingTest, ThousandTermsAreGraded) {
    const std::int32_t s = addSubject("천 개의 용어");
    std::string most;
    std::string fewer;
    for (int k = 1; k <= kMaxKeywordTerms; ++k) {
        const std::string code = "t" + std::to_string(10000 + k);
        addTerm(s, code, N);
        if (k <= 800) most += code + " ";
        if (k <= 199) fewer += code + " ";
    }
    patent(s, s, "A", most, N);
    patent(s, s, "B", fewer, N);
    auto dialog = open<frmChart042Condition>(s, "CHT042");
    EXPECT_TRUE(takeMessages().empty());
    ASSERT_TRUE(dialog->graded);
    EXPECT_EQ(dialog->msgGrid1->Rows(), kMaxKeywordTerms + 1);
    EXPECT_EQ(dialog->msgGrid1->TextMatrix(1, 2), "2");
    EXPECT_EQ(dialog->msgGrid1->TextMatrix(800, 2), "1");
    EXPECT_EQ(dialog->msgGrid1->TextMatrix(801, 2), "0");
    EXPECT_EQ(cells(*dialog->msgGrid2, 2), (Grid{{" 0%  ~  20%", "1"},
                                                {"21% ~  40%", "0"},
                                                {"41% ~  60%", "0"},
                                                {"61% ~  80%", "0"},
                                                {"81% ~ 100%", "1"}}));
}

// Through the main program's request: the dialog registered, 1 and an
// empty condition text after a chart button.
TEST_F(KeywordGradingTest, DispatcherOpensTheDialog) {
    velt::mgr::installFamilyLists();
    const std::int32_t s = example();
    m_script.onModalShow([&](velt::forms::Form& form) { dynamic_cast<frmChart042Condition&>(form).Command2_Click(); });
    ChartMenuTexts texts;
    texts.chartId = "CHT042";
    EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), 1);
    EXPECT_EQ(texts.retMsg2, "");
    EXPECT_EQ(count("SELECT count(*) FROM CHT042"), 5);
    EXPECT_TRUE(messageTexts().empty());
}

// The form's places (twips, to the pixel) and a picture for a person to
// look at (VELT_PICTURE_DIR): the three grids with their Korean heads.
TEST_F(KeywordGradingTest, DialogIsLaidOutAsTheFormSays) {
    const std::int32_t s = example();
    auto dialog = open<frmChart042Condition>(s, "CHT042");
    const auto rect = [](const QWidget* w) {
        return std::vector<int>{w->x() * 15, w->y() * 15, w->width() * 15, w->height() * 15};
    };
    const auto pixels = [](std::vector<int> twips) {
        for (int& t : twips) t = (t + 7) / 15 * 15;
        return twips;
    };
    EXPECT_EQ(dialog->Width(), 10170);
    EXPECT_EQ(dialog->Height(), 10785);
    EXPECT_EQ(rect(dialog->Frame1), pixels({360, 720, 6135, 3615}));
    EXPECT_EQ(rect(dialog->msgGrid1), pixels({120, 240, 5895, 2775}));
    EXPECT_EQ(rect(dialog->Command1), pixels({4440, 3120, 1500, 375}));
    EXPECT_EQ(rect(dialog->Frame2), pixels({6600, 720, 3375, 3615}));
    EXPECT_EQ(rect(dialog->msgGrid2), pixels({120, 240, 3135, 2775}));
    EXPECT_EQ(rect(dialog->Command2), pixels({1800, 3120, 1500, 375}));
    EXPECT_EQ(rect(dialog->Frame3), pixels({360, 4440, 9615, 5655}));
    EXPECT_EQ(rect(dialog->msgGrid), pixels({120, 240, 9375, 5295}));
    EXPECT_EQ(dialog->Frame1->Caption(), "기술구성요소 목록");
    EXPECT_EQ(dialog->Frame2->Caption(), "통계치");
    EXPECT_EQ(dialog->Command1->Caption(), "챠트보기");
    EXPECT_EQ(dialog->msgGrid1->ColWidth(1), 3500);
    EXPECT_EQ(dialog->msgGrid2->ColWidth(0), 2000);
    EXPECT_EQ(dialog->msgGrid->ColWidth(17), 2000);
    dialog->msgGrid1->setRow(1);
    dialog->msgGrid1_Click();
    velt::testsupport::renderForm(*dialog, "frmChart042Condition");
}

}  // namespace
}  // namespace velt::mgr::charts::test
