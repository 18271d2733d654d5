/*
 * Exercises the chart handler's functions against the fixture's database, with message boxes and
 * dialogs answered by a script instead of a user. Tests store a chart's conditions in its Sum
 * table, call a handler function, and then compare the returned text, the table rows and the
 * recorded messages. The first half covers the readers and the saving of comments. The second half
 * covers SwapPreviousChart, which exchanges a chart's current table with the subject's rows in the
 * matching Old table, together with the stored conditions that belong to that chart. Entry maps
 * also ask which of their two tables is meant, so their tests register a dialog handler before
 * they call the swap.
 */
#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/charts/frmChartTypeCondition.h"
#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/charts/ChartStore.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace velt::mgr::charts::test {
namespace {

using namespace velt::mgr::charts;

// The readers return this text for an empty chart id, while SaveChartComment shows it in a message
// box.
const char* const kNoChartName = "챠트이름이 없습니다";
const char* const kNoPreviousChart = "이전 차트 데이터가 없습니다";

// Gives each test a fresh subject and a way to store a conditions row, so no test depends on rows
// left by another.
class ChartHandlerTest : public ChartsTest {
protected:
    // The base SetUp has to run first: it creates FilterItemInfo and opens the shared connection
    // before a subject is added.
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("반도체");
    }

    // The conditions row of a chart for the subject.
    void sumRow(const std::string& chartId, std::vector<Field> fields, std::int32_t subject = 0) {
        // Columns, marks and parameters grow together, so the nth "?" belongs to the nth column.
        // For CHT013 with one field sel_conditions = "A|B" the statement is INSERT INTO CHT013Sum
        // (subject_id, sel_conditions) VALUES (?, ?), with s and "A|B" bound. Table and column
        // names cannot be bound in SQL and are joined in as text, so pass names that exist in that
        // Sum table.
        std::string columns = "subject_id";
        std::string marks = "?";
        // A subject of 0 means the fixture's own subject; C++ does not allow the member s itself
        // as a default argument.
        velt::db::Params params{subject ? subject : s};
        for (auto& [column, value] : fields) {
            columns += std::string(", ") + column;
            marks += ", ?";
            params.push_back(value);
        }
        db().execute("INSERT INTO " + chartId + "Sum (" + columns + ") VALUES (" + marks + ")", params);
    }

    std::int32_t s = 0;
};

TEST_F(ChartHandlerTest, FilterTextIsTheLastStoredTextOrEmpty) {
    EXPECT_EQ(GetFilterText(s), "");
    // Two rows for the same subject, so the order of storing decides which text is the last.
    db().execute("INSERT INTO FilterItemInfo (subject_id, where_readable) VALUES (?, '출원인 = A'), (?, '국가 = KR')",
                 {s, s});
    // This row is newer than both, but it belongs to another subject and must not be returned.
    db().execute("INSERT INTO FilterItemInfo (subject_id, where_readable) VALUES (?, 'other')", {s + 1});
    EXPECT_EQ(GetFilterText(s), "국가 = KR");
    // A last row holding NULL gives the empty text; the reader must not fall back to the older "국가
    // = KR".
    db().execute("INSERT INTO FilterItemInfo (subject_id, where_readable) VALUES (?, NULL)", {s});
    EXPECT_EQ(GetFilterText(s), "");
    // The reader must leave the shared result set closed for whoever uses it next.
    EXPECT_FALSE(velt::mgr::sharedRs().isOpen());
}

// A database failure comes back as the text "Error" and not as an exception, which keeps it apart
// from the empty text of a subject without a filter.
TEST_F(ChartHandlerTest, FilterTextIsErrorWhenTheTableIsMissing) {
    db().execute("DROP TABLE FilterItemInfo");
    EXPECT_EQ(GetFilterText(s), "Error");
}

struct CommentCase {
    // Also becomes part of the test's name, so it must be unique in the suite and hold only
    // letters and digits.
    const char* name;
    const char* chartId;
    // When true, a row with an older comment and a list exists before the save, so the save has to
    // update it; when false, the save has to create the row.
    bool rowBefore;
    std::string comment;
    std::string readBack;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside the
// struct. Without it a failing case is printed as raw bytes.
void PrintTo(const CommentCase& c, std::ostream* os) {
    *os << c.name;
}

// Adding WithParamInterface to an existing fixture keeps its SetUp and helpers available to a
// parameterized test.
class ChartCommentTest : public ChartHandlerTest, public ::testing::WithParamInterface<CommentCase> {};

// Comments are stored trimmed, a blank one as NULL, and read back with ","
// for every "|"; a chart without a conditions row gets one for its comment.
TEST_P(ChartCommentTest, StoresAndReadsBack) {
    const CommentCase& c = GetParam();
    // The list "A|B" is stored only to prove later that saving a comment leaves the other columns
    // alone.
    if (c.rowBefore) sumRow(c.chartId, {{"sel_conditions", "A|B"}, {"comments", "before"}});
    SaveChartComment(s, c.chartId, c.comment);
    EXPECT_EQ(GetChartComment(s, c.chartId), c.readBack);
    // A count of one covers both paths: an existing row was not doubled, and a missing one was
    // added.
    EXPECT_EQ(value(std::string("SELECT count(*) FROM ") + c.chartId + "Sum WHERE subject_id = ?", {s}), Variant(1));
    EXPECT_TRUE(m_script.messages().empty());
    if (c.rowBefore) {
        EXPECT_EQ(value(std::string("SELECT sel_conditions FROM ") + c.chartId + "Sum"), Variant("A|B"));
    }
}

// BarsReadAsCommas stores "a|b|c" and reads "a,b,c", so text read back is not always the text
// saved. Quotes shows that both kinds of quotation mark survive the statement. EntryMap uses the
// plain id CHT017, because the conditions table carries no map letter although the map itself has
// the tables CHT017A and CHT017B.
INSTANTIATE_TEST_SUITE_P(Comments, ChartCommentTest,
                         ::testing::Values(CommentCase{"Plain", "CHT013", true, "  good chart  ", "good chart"},
                                           CommentCase{"BarsReadAsCommas", "CHT013", true, "a|b|c", "a,b,c"},
                                           CommentCase{"BlankBecomesNull", "CHT013", true, "   ", ""},
                                           CommentCase{"Quotes", "CHT002", true, "it's \"fine\"", "it's \"fine\""},
                                           CommentCase{"NoRowYet", "CHT037", false, "kept", "kept"},
                                           CommentCase{"EntryMap", "CHT017", false, "map", "map"}),
                         [](const ::testing::TestParamInfo<CommentCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ChartHandlerTest, CommentOfAnEmptyOrUnknownChartId) {
    SaveChartComment(s, "", "lost");
    // ASSERT rather than EXPECT, since the next lines index the first message and would read past
    // the end if there were none.
    ASSERT_EQ(messageTexts(), (std::vector<std::string>{kNoChartName}));
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation);
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
    // Reading with an empty id returns the sentence without another box; the message count at the
    // end stays at one.
    EXPECT_EQ(GetChartComment(s, ""), kNoChartName);

    // Ids that are not empty but have no comment to keep are passed over silently, on saving as
    // well as on reading.
    SaveChartComment(s, "CHT038", "lost");
    SaveChartComment(s, "CHT100", "lost");
    EXPECT_EQ(GetChartComment(s, "CHT038"), "");
    EXPECT_EQ(GetChartComment(s, "CHT100"), "");
    EXPECT_EQ(messageTexts().size(), 1u);
}

TEST_F(ChartHandlerTest, CellNumberIsDecimalTextOrABlank) {
    // Without a row the answer is a single blank, not an empty text, and it stays so until the
    // column holds a number.
    EXPECT_EQ(GetChartCellNum(s, "CHT033"), " ");
    sumRow("CHT033", {{"cell_num", N}});
    EXPECT_EQ(GetChartCellNum(s, "CHT033"), " ");
    // No WHERE is needed, because the table holds just the row stored above.
    db().execute("UPDATE CHT033Sum SET cell_num = 3");
    EXPECT_EQ(GetChartCellNum(s, "CHT033"), "3");
    // The two bad ids differ: an empty one gets the sentence about the missing name, an unknown
    // one gets "Error".
    EXPECT_EQ(GetChartCellNum(s, ""), kNoChartName);
    EXPECT_EQ(GetChartCellNum(s, "CHT999"), "Error");
}

struct ConditionCase {
    const char* name;
    const char* chartId;   // the id asked for
    const char* sumTable;  // where the row is put; nullptr for none
    // Ignored when sumTable is null, because no row is stored then.
    std::vector<Field> fields;
    std::string expected;
};

void PrintTo(const ConditionCase& c, std::ostream* os) {
    *os << c.name;
}

class ConditionTextTest : public ChartHandlerTest, public ::testing::WithParamInterface<ConditionCase> {};

// The id asked for and the table filled are separate, so a case can ask with a different spelling
// or for a chart that has no row.
TEST_P(ConditionTextTest, ReadsTheConditionsInWords) {
    const ConditionCase& c = GetParam();
    if (c.sumTable) sumRow(c.sumTable, c.fields);
    EXPECT_EQ(GetConditionText(s, c.chartId), c.expected);
    EXPECT_FALSE(velt::mgr::sharedRs().isOpen());
}

// A two-list chart needs both lists: "Kim" alone gives "없음", not half a sentence. The year range
// needs its kind in sel1, so the years 1998 and 2001 without it also give "없음", while a missing
// end year just leaves "1998~" open. CHT036 gives the empty text even with a list stored, and
// CHT033 leaves out its second list. The lower-case id finds its row because SQLite compares table
// names without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionTextTest,
    ::testing::Values(
        ConditionCase{"InventorsAndApplicants",
                      "CHT030",
                      "CHT030",
                      {{"sel_conditions", "Kim|Lee"}, {"sel_conditions1", "A|B"}},
                      "발명자 : Kim,Lee  출원인 : A,B"},
        ConditionCase{"InventorsAndTechnologies",
                      "CHT031",
                      "CHT031",
                      {{"sel_conditions", "Kim"}, {"sel_conditions1", "T1|T2"}},
                      "발명자 : Kim  기술 : T1,T2"},
        ConditionCase{"ApplicantsAndTechnologies",
                      "CHT032",
                      "CHT032",
                      {{"sel_conditions", "A"}, {"sel_conditions1", "T1"}},
                      "출원인 : A  기술 : T1"},
        ConditionCase{"TwoListsOneMissing", "CHT030", "CHT030", {{"sel_conditions", "Kim"}}, "없음"},
        ConditionCase{"TwoListsNoRow", "CHT031", nullptr, {}, "없음"},
        ConditionCase{"YearRange",
                      "CHT010",
                      "CHT010",
                      {{"sel1", "출원년도"}, {"sel2", "1998"}, {"sel3", "2001"}},
                      "출원년도(1998~2001)"},
        ConditionCase{
            "YearRangeOpenEnd", "CHT010", "CHT010", {{"sel1", "출원년도"}, {"sel2", "1998"}}, "출원년도(1998~)"},
        ConditionCase{"YearRangeWithoutKind", "CHT010", "CHT010", {{"sel2", "1998"}, {"sel3", "2001"}}, "없음"},
        ConditionCase{"YearRangeNoRow", "CHT010", nullptr, {}, "없음"},
        ConditionCase{"ChartWithoutConditions", "CHT036", "CHT036", {{"sel_conditions", "A"}}, ""},
        ConditionCase{"DialogLessChartNoRow", "CHT029", nullptr, {}, "없음"},
        ConditionCase{"ChosenItems", "CHT013", "CHT013", {{"sel_conditions", "A|B|C"}}, "A,B,C"},
        ConditionCase{"ChosenItemsNull", "CHT013", "CHT013", {{"sel1", "x"}}, "없음"},
        ConditionCase{"CellMatrixShowsFirstListOnly",
                      "CHT033",
                      "CHT033",
                      {{"sel_conditions", "T1|T2"}, {"sel_conditions1", "1999"}},
                      "T1,T2"},
        ConditionCase{"EntryMap", "CHT017", "CHT017", {{"sel_conditions", "KR|US"}}, "KR,US"},
        ConditionCase{"LowerCaseIdReadsTheSameTable", "cht013", "CHT013", {{"sel_conditions", "A|B"}}, "A,B"},
        ConditionCase{"EmptyId", "", nullptr, {}, "챠트이름이 없습니다"},
        ConditionCase{"UnknownId", "CHT999", nullptr, {}, "Error"}),
    [](const ::testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

// Every chart id of the family against the table of cases: the two-list
// charts show both lists with their captions, CHT010 its year range, the
// seven charts without conditions the empty text, every other chart its
// chosen items.
TEST_F(ChartHandlerTest, ConditionTextOfEveryChartFollowsItsCase) {
    const std::set<std::string> withoutText{"CHT036", "CHT037", "CHT039", "CHT040", "CHT042", "CHT043", "CHT044"};
    const std::map<std::string, std::string> twoLists{{"CHT030", "발명자 : A,B  출원인 : C,D"},
                                                      {"CHT031", "발명자 : A,B  기술 : C,D"},
                                                      {"CHT032", "출원인 : A,B  기술 : C,D"}};
    // Counted so that a loop over an empty or shortened catalogue cannot pass unnoticed.
    int charts = 0;
    for (const ChartFamily& family : chartFamilies()) {
        if (family.valueChart) continue;
        ++charts;
        const std::string& id = family.chartId;
        // Each chart gets the same five values, so a difference in the answer can come only from
        // how the chart id is handled. CHT010 turns them into "kind(1998~2001)", CHT030 into its
        // two captioned lists, and CHT013 into "A,B".
        sumRow(id, {{"sel1", "kind"},
                    {"sel2", "1998"},
                    {"sel3", "2001"},
                    {"sel_conditions", "A|B"},
                    {"sel_conditions1", "C|D"}});
        std::string expected = "A,B";
        if (id == "CHT010")
            expected = "kind(1998~2001)";
        else if (withoutText.count(id))
            expected = "";
        else if (twoLists.count(id))
            expected = twoLists.at(id);
        EXPECT_EQ(GetConditionText(s, id), expected) << id;
        // Another subject's row says nothing about this one.
        EXPECT_EQ(GetConditionText(s + 1, id), withoutText.count(id) ? "" : "없음") << id;
    }
    // Ids CHT001 to CHT046 without CHT038 and CHT041 make 46 - 2 = 44. Adding a chart to the
    // catalogue means changing this number and, if it needs one, giving it a case above.
    EXPECT_EQ(charts, 44);
    EXPECT_TRUE(messageTexts().empty());
}

class SwapTest : public ChartHandlerTest {
protected:
    // A current table has no subject column and holds one chart at a time, so there is nothing to
    // filter by. Ordering by rowid makes comparisons with literal rows repeatable.
    Rows current(const std::string& table) { return rows("SELECT * FROM " + table + " ORDER BY rowid"); }
    // An Old table keeps rows of several subjects side by side. The rows returned here start with
    // the subject id, which is one value more than the rows of current().
    Rows previous(const std::string& table, std::int32_t subject) {
        return rows("SELECT * FROM " + table + "Old WHERE subject_id = ? ORDER BY rowid", {subject});
    }
};

TEST_F(SwapTest, SwappingTwiceRestoresChartAndConditions) {
    db().execute("INSERT INTO CHT013 (row, col, val) VALUES (0, 1, 'cur-a'), (1, 1, 'cur-b')");
    // The rows of CHT013 do not say whose they are, so their owner is recorded apart. The swap is
    // expected to file them under that subject.
    setChartTableOwner(db(), "CHT013", s);
    // The second row belongs to another subject and serves as a control; the last check expects it
    // unchanged after both swaps.
    db().execute("INSERT INTO CHT013Old (subject_id, row, col, val) VALUES (?, 0, 1, 'prev'), (?, 0, 9, 'x')",
                 {s, s + 1});
    sumRow("CHT013", {{"sel1", "top"}, {"sel_conditions", "new"}, {"sel_conditions_old", "old"}, {"comments", "c"}});
    const Rows chart = current("CHT013");
    const Rows prev = previous("CHT013", s);
    const Rows sum = rows("SELECT sel1, sel_conditions, sel_conditions_old, comments FROM CHT013Sum");

    // CHT013 has no map type to ask for, so the caller's text must come back as it was given.
    std::string mapType = "untouched";
    EXPECT_EQ(SwapPreviousChart(s, "CHT013", mapType, AskMapType), 1);
    EXPECT_EQ(mapType, "untouched");
    EXPECT_EQ(current("CHT013"), (Rows{{0, 1, "prev"}}));
    EXPECT_EQ(previous("CHT013", s), (Rows{{s, 0, 1, "cur-a"}, {s, 1, 1, "cur-b"}}));
    // Only the list and its old copy trade places: "new" and "old" become "old" and "new", while
    // sel1 and the comment stay.
    EXPECT_EQ(rows("SELECT sel1, sel_conditions, sel_conditions_old, comments FROM CHT013Sum"),
              (Rows{{"top", "old", "new", "c"}}));
    EXPECT_EQ(GetConditionText(s, "CHT013"), "old");

    // A second swap is its own inverse, which holds only if the first one lost no row and no
    // condition.
    EXPECT_EQ(SwapPreviousChart(s, "CHT013", mapType, AskMapType), 1);
    EXPECT_EQ(current("CHT013"), chart);
    EXPECT_EQ(previous("CHT013", s), prev);
    EXPECT_EQ(rows("SELECT sel1, sel_conditions, sel_conditions_old, comments FROM CHT013Sum"), sum);
    EXPECT_EQ(previous("CHT013", s + 1), (Rows{{s + 1, 0, 9, "x"}}));
}

TEST_F(SwapTest, WithoutPreviousRowsItTellsAndChangesNothing) {
    db().execute("INSERT INTO CHT013 (row, col, val) VALUES (0, 1, 'cur')");
    // The Old table is not empty, but its one row is another subject's and must not count as a
    // previous chart for this one.
    db().execute("INSERT INTO CHT013Old (subject_id, row, col, val) VALUES (?, 0, 1, 'someone else')", {s + 1});
    std::string mapType;
    EXPECT_EQ(SwapPreviousChart(s, "CHT013", mapType, AskMapType), -1);
    ASSERT_EQ(messageTexts(), (std::vector<std::string>{kNoPreviousChart}));
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation);
    EXPECT_EQ(current("CHT013"), (Rows{{0, 1, "cur"}}));
}

// Another program deleted the subject while its chart window stayed open:
// the previous-chart command used to swap the tables and file the current
// table under the deleted subject (an owner row nothing reads or deletes),
// saying nothing. It now changes nothing and says why.
TEST_F(SwapTest, ASubjectDeletedElsewhereGetsNoChartAndIsTold) {
    const std::int32_t other = addSubject("배터리");
    db().execute("INSERT INTO CHT013 (row, col, val) VALUES (0, 1, 'other-cur')");
    setChartTableOwner(db(), "CHT013", other);
    db().execute("INSERT INTO CHT013Old (subject_id, row, col, val) VALUES (?, 0, 1, 'prev')", {s});
    // Taken before the subject is deleted, so the final comparison shows that neither the deletion
    // nor the refused swap touched the kept rows.
    const Rows before = rows("SELECT * FROM CHT013Old ORDER BY rowid");
    db().execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {s});

    std::string mapType;
    EXPECT_EQ(SwapPreviousChart(s, "CHT013", mapType, AskMapType), -1);
    ASSERT_EQ(
        messageTexts(),
        (std::vector<std::string>{"다른 곳에서 이 주제를 삭제했습니다. 삭제된 주제의 이전 차트는 불러오지 않습니다."}));
    EXPECT_EQ(current("CHT013"), (Rows{{0, 1, "other-cur"}}));
    // The owner must still be the other subject, or its chart on screen would be taken for that of
    // the deleted one.
    EXPECT_EQ(chartTableOwner(db(), "CHT013"), other);
    EXPECT_EQ(rows("SELECT * FROM CHT013Old ORDER BY rowid"), before);
}

// Three pairs move together here: both lists and the cell count, 3 and 1 becoming 1 and 3. The
// reader at the end must already see the new count.
TEST_F(SwapTest, CellMatrixExchangesBothListsAndTheCellCount) {
    db().execute("INSERT INTO CHT033 (row, col, val) VALUES (0, 1, 'cur')");
    db().execute("INSERT INTO CHT033Old (subject_id, row, col, val) VALUES (?, 0, 1, 'prev')", {s});
    sumRow("CHT033", {{"sel1", "s1"},
                      {"sel_conditions", "T1"},
                      {"sel_conditions_old", "T0"},
                      {"sel_conditions1", "1999"},
                      {"sel_conditions1_old", "1998"},
                      {"cell_num", 3},
                      {"cell_num_old", 1}});
    std::string mapType;
    ASSERT_EQ(SwapPreviousChart(s, "CHT033", mapType, AskMapType), 1);
    EXPECT_EQ(rows("SELECT sel1, sel_conditions, sel_conditions_old, sel_conditions1, sel_conditions1_old, "
                   "cell_num, cell_num_old FROM CHT033Sum"),
              (Rows{{"s1", "T0", "T1", "1998", "1999", 1, 3}}));
    EXPECT_EQ(GetChartCellNum(s, "CHT033"), "1");
}

// The chart rows are exchanged but the conditions are not, so the year text reads the same before
// and after the swap.
TEST_F(SwapTest, YearChartExchangesNoCondition) {
    db().execute("INSERT INTO CHT010Old (subject_id, row, col, val) VALUES (?, 0, 1, 'prev')", {s});
    sumRow("CHT010", {{"sel1", "출원년도"},
                      {"sel2", "1998"},
                      {"sel3", "2001"},
                      {"sel_conditions", "a"},
                      {"sel_conditions_old", "b"}});
    std::string mapType;
    ASSERT_EQ(SwapPreviousChart(s, "CHT010", mapType, AskMapType), 1);
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT010Sum"), (Rows{{"a", "b"}}));
    EXPECT_EQ(GetConditionText(s, "CHT010"), "출원년도(1998~2001)");
    EXPECT_EQ(current("CHT010"), (Rows{{0, 1, "prev"}}));
}

TEST_F(SwapTest, ChartsWithTheirOwnColumnsSwapAllOfThem) {
    // The inserts name no columns, so the values depend on the column order: an Old table has the
    // subject id first and then the same columns as the current table, four for CHT028 and two for
    // CHT045.
    db().execute("INSERT INTO CHT028 VALUES (0, 3, 'KR1(R1)', '1')");
    db().execute("INSERT INTO CHT028Old VALUES (?, 0, 3, 'KR2(R2)', '0')", {s});
    db().execute("INSERT INTO CHT045 VALUES ('title', 'abc')");
    db().execute("INSERT INTO CHT045Old VALUES (?, 'claims', 'xyz')", {s});
    setChartTableOwner(db(), "CHT028", s);
    setChartTableOwner(db(), "CHT045", s);
    std::string mapType;
    ASSERT_EQ(SwapPreviousChart(s, "CHT028", mapType, AskMapType), 1);
    ASSERT_EQ(SwapPreviousChart(s, "CHT045", mapType, AskMapType), 1);
    EXPECT_EQ(current("CHT028"), (Rows{{0, 3, "KR2(R2)", "0"}}));
    EXPECT_EQ(previous("CHT028", s), (Rows{{s, 0, 3, "KR1(R1)", "1"}}));
    EXPECT_EQ(current("CHT045"), (Rows{{"claims", "xyz"}}));
}

// Which stored conditions a swap exchanges, for every chart with one
// current table: sel_conditions for all but the eight charts that keep no
// list, sel_conditions1 for the two-list charts CHT030-CHT035, cell_num for
// CHT033-CHT035; sel1 to sel5, op_nation and comments never.
TEST_F(SwapTest, EveryChartExchangesExactlyItsConditions) {
    const std::set<std::string> keepsNoList{"CHT010", "CHT036", "CHT037", "CHT039",
                                            "CHT040", "CHT042", "CHT043", "CHT044"};
    const std::set<std::string> twoLists{"CHT030", "CHT031", "CHT032", "CHT033", "CHT034", "CHT035"};
    const std::set<std::string> cellCounts{"CHT033", "CHT034", "CHT035"};
    for (const ChartFamily& family : chartFamilies()) {
        // Entry maps are left out because they have two current tables and ask a question first;
        // they have tests of their own below.
        if (family.valueChart || family.entryMap) continue;
        const std::string& id = family.chartId;
        const ChartTableRef ref = requireChartTable(id);
        velt::db::Params row;
        // Fills as many columns as the chart has with 1, 2, 3 and so on, so one loop serves tables
        // of different widths.
        for (std::size_t i = 0; i < ref.chartColumns().size(); ++i) row.emplace_back(static_cast<int>(i + 1));
        insertRows(db(), id, {row});
        setChartTableOwner(db(), id, s);
        // Gives the subject previous rows made from the row just inserted. Without them the swap
        // would answer -1 and never reach the conditions.
        keepPreviousChart(db(), id, s);
        // Every column gets a value of its own, so a wrong exchange shows which pair moved.
        sumRow(id, {{"sel1", "k"},
                    {"sel5", "k5"},
                    {"sel_conditions", "s"},
                    {"sel_conditions_old", "so"},
                    {"sel_conditions1", "t"},
                    {"sel_conditions1_old", "to"},
                    {"op_nation", "o"},
                    {"cell_num", 1},
                    {"cell_num_old", 2},
                    {"comments", "c"}});
        std::string mapType;
        ASSERT_EQ(SwapPreviousChart(s, id, mapType, AskMapType), 1) << id;
        const bool list = !keepsNoList.count(id);
        const bool list1 = twoLists.count(id) > 0;
        const bool cells = cellCounts.count(id) > 0;
        // For CHT033 the three flags are true and the pairs read so/s, to/t and 2/1. For CHT010
        // they are false and the pairs stay s/so, t/to and 1/2.
        EXPECT_EQ(rows("SELECT sel1, sel5, sel_conditions, sel_conditions_old, sel_conditions1, "
                       "sel_conditions1_old, op_nation, cell_num, cell_num_old, comments FROM " +
                       id + "Sum"),
                  (Rows{{"k", "k5", list ? "so" : "s", list ? "s" : "so", list1 ? "to" : "t", list1 ? "t" : "to", "o",
                         cells ? 2 : 1, cells ? 1 : 2, "c"}}))
            << id;
        // Still one row: the previous chart replaces the current one and is not added to it.
        EXPECT_EQ(value("SELECT count(*) FROM " + id), Variant(1)) << id;
    }
    EXPECT_TRUE(messageTexts().empty());
}

// The entry maps exchange their list in the one conditions table of both
// maps, whichever map was swapped.
TEST_F(SwapTest, EntryMapExchangesTheListOfItsConditionsTable) {
    // Only map B has a previous row, so the swap can succeed only if the answer B reaches the
    // choice of table.
    db().execute("INSERT INTO CHT018BOld (subject_id, item, yearb) VALUES (?, 'Kim', '1999')", {s});
    sumRow("CHT018", {{"sel1", "k"}, {"sel_conditions", "new"}, {"sel_conditions_old", "old"}});
    // Registered before the swap, because the question is shown and answered inside that call. The
    // cast to a reference throws if a different form appears.
    m_script.onModalShow([](velt::forms::Form& form) {
        auto& question = dynamic_cast<frmChartTypeCondition&>(form);
        question.optEntryPeriod->setValue(true);
        question.cmdOk_Click();
    });
    // The outcome is a global that outlives a dialog. Starting from -1 means that a 1 left by an
    // earlier dialog cannot pass for OK.
    velt::mgr::gintChartResult = -1;
    std::string mapType;
    ASSERT_EQ(SwapPreviousChart(s, "CHT018", mapType, AskMapType), 1);
    EXPECT_EQ(mapType, "B");
    EXPECT_EQ(current("CHT018B"), (Rows{{"Kim", "1999"}}));
    // The list is exchanged in CHT018Sum, without the letter B, although the chart rows moved in
    // CHT018B.
    EXPECT_EQ(rows("SELECT sel1, sel_conditions, sel_conditions_old FROM CHT018Sum"), (Rows{{"k", "old", "new"}}));
    EXPECT_EQ(GetConditionText(s, "CHT018"), "old");
}

// A failure in the middle (here the conditions table is gone) undoes the
// whole swap.
TEST_F(SwapTest, FailedSwapLeavesChartAndPreviousChartAsTheyWere) {
    db().execute("INSERT INTO CHT013 (row, col, val) VALUES (0, 1, 'cur')");
    db().execute("INSERT INTO CHT013Old (subject_id, row, col, val) VALUES (?, 0, 1, 'prev')", {s});
    db().execute("DROP TABLE CHT013Sum");
    std::string mapType;
    EXPECT_EQ(SwapPreviousChart(s, "CHT013", mapType, AskMapType), -1);
    EXPECT_EQ(current("CHT013"), (Rows{{0, 1, "cur"}}));
    EXPECT_EQ(rows("SELECT * FROM CHT013Old"), (Rows{{s, 0, 1, "prev"}}));
    // The failure is told by the result -1 alone; no box appears.
    EXPECT_TRUE(messageTexts().empty());
}

// An empty id gets no sentence here, unlike in the readers and in SaveChartComment; the swap just
// answers -1.
TEST_F(SwapTest, UnknownChartIdsSwapNothing) {
    std::string mapType;
    for (const char* id : {"CHT038", "CHT100", "", "XYZ"})
        EXPECT_EQ(SwapPreviousChart(s, id, mapType, AskMapType), -1) << id;
    EXPECT_TRUE(messageTexts().empty());
}

struct MapTypeAnswer {
    const char* name;
    bool chooseB;
    // Close presses the dialog's own button, while CloseBox closes the window without running a
    // button's handler.
    enum { Ok, Close, CloseBox } closing;
    std::int16_t expectedResult;
    // Expected even when nothing is swapped, since the chosen type is handed back after a
    // cancelled question too.
    const char* expectedMapType;
};

void PrintTo(const MapTypeAnswer& c, std::ostream* os) {
    *os << c.name;
}

class EntryMapSwapTest : public SwapTest, public ::testing::WithParamInterface<MapTypeAnswer> {};

// The map-type question picks the table; without OK nothing changes, but the
// map type chosen comes back all the same.
TEST_P(EntryMapSwapTest, AsksTheMapTypeFirst) {
    const MapTypeAnswer& a = GetParam();
    // Both maps get a current and a previous row, so swapping the wrong one changes a table that
    // is checked below.
    db().execute("INSERT INTO CHT017A (row, col, val) VALUES (0, 1, 'a-cur')");
    db().execute("INSERT INTO CHT017AOld (subject_id, row, col, val) VALUES (?, 0, 1, 'a-prev')", {s});
    db().execute("INSERT INTO CHT017B (item, yearb) VALUES ('KR', '1999')");
    db().execute("INSERT INTO CHT017BOld (subject_id, item, yearb) VALUES (?, 'US', '2001')", {s});
    m_script.onModalShow([&a, this](velt::forms::Form& form) {
        auto& question = dynamic_cast<frmChartTypeCondition&>(form);
        EXPECT_EQ(question.lngSubjectId, s);
        EXPECT_EQ(question.strChartId, "CHT017");
        EXPECT_EQ(question.optNewEntry->Caption(), "신규진입맵");
        EXPECT_EQ(question.optEntryPeriod->Caption(), "진입기간맵");
        EXPECT_EQ(question.cmdOk->Caption(), "확인");
        EXPECT_EQ(question.cmdClose->Caption(), "닫기");
        // The question opens with type A chosen, which is why the cases for A press nothing before
        // they close it.
        EXPECT_EQ(question.strChartType(), "A");
        if (a.chooseB) question.optEntryPeriod->setValue(true);
        if (a.closing == MapTypeAnswer::Ok)
            question.cmdOk_Click();
        else if (a.closing == MapTypeAnswer::Close)
            question.cmdClose_Click();
        else
            question.close();
    });
    velt::mgr::gintChartResult = -1;
    std::string mapType;
    EXPECT_EQ(SwapPreviousChart(s, "CHT017", mapType, AskMapType), a.expectedResult);
    EXPECT_EQ(mapType, a.expectedMapType);
    EXPECT_EQ(m_script.modalShows(), (std::vector<std::string>{"VELT 2.1 - 반도체"}));

    // A table changes only when OK was given and its own type was chosen. EntryPeriodMapClose
    // chooses B but ends with -1, so both flags are false and both tables keep their rows, while
    // mapType still reads "B".
    const bool swappedA = a.expectedResult == 1 && !a.chooseB;
    const bool swappedB = a.expectedResult == 1 && a.chooseB;
    EXPECT_EQ(current("CHT017A"), (Rows{{0, 1, swappedA ? "a-prev" : "a-cur"}}));
    EXPECT_EQ(current("CHT017B"), (Rows{{swappedB ? "US" : "KR", swappedB ? "2001" : "1999"}}));
}

INSTANTIATE_TEST_SUITE_P(Answers, EntryMapSwapTest,
                         ::testing::Values(MapTypeAnswer{"NewEntryMapOk", false, MapTypeAnswer::Ok, 1, "A"},
                                           MapTypeAnswer{"EntryPeriodMapOk", true, MapTypeAnswer::Ok, 1, "B"},
                                           MapTypeAnswer{"EntryPeriodMapClose", true, MapTypeAnswer::Close, -1, "B"},
                                           MapTypeAnswer{"CloseBox", false, MapTypeAnswer::CloseBox, -1, "A"}),
                         [](const ::testing::TestParamInfo<MapTypeAnswer>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velt::mgr::charts::test
