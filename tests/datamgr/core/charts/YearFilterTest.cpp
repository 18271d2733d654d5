/*
 * Checks two steps against a real database: setting a subject's year filter, which stores default
 * year ranges and writes a Korean summary into ChartDef, and computing the cells of charts CHT001
 * and CHT002. A test adds patents, builds the working tables from them, stores a FilterGlobal row
 * where it needs one, runs the step and reads the result back from the tables. The working tables
 * stand between patents and results, so they have to be built again after a patent is added. A
 * chart request also runs the filter step, which is why some chart tests look at the defaults too.
 */
#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/com/VeltChartMgr.h"
#include "datamgr/core/charts/MakeChartData.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/charts/YearFilter.h"

#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

namespace velt::mgr::charts::test {
namespace {

using namespace velt::mgr::charts;
using velt::com::BStr;

class YearFilterTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("반도체");
        other = addSubject("배터리");
    }

    // Neither setFilter nor makeChart does this by itself: with the tables built for another
    // subject, both find nothing for s.
    void buildWorkTables(std::int32_t subject) {
        BuildSubjectAppl(subject, 0);
        BuildApplInfo(subject, 0);
    }

    // Columns, marks and parameters grow together, so the n-th mark binds the n-th column; one
    // field gives "(subject_id, appl_yr_flag) VALUES (?, ?)". Values are bound, but column names
    // go into the SQL text as they are and must be real FilterGlobal columns. Columns left out
    // read back as NULL in these tests.
    void filterRow(std::int32_t subject, std::vector<Field> fields = {}) {
        std::string columns = "subject_id";
        std::string marks = "?";
        velt::db::Params params{subject};
        for (auto& [column, value] : fields) {
            columns += std::string(", ") + column;
            marks += ", ?";
            params.push_back(value);
        }
        db().execute("INSERT INTO FilterGlobal (" + columns + ") VALUES (" + marks + ")", params);
    }

    // From and to alternate, in the order application, publication, announcement, registration;
    // the expected rows rely on it. A subject without a FilterGlobal row gives no rows at all,
    // which differs from one row of NULLs.
    Rows defaults(std::int32_t subject) {
        return rows(
            "SELECT appl_yr_from_def, appl_yr_to_def, public_yr_from_def, public_yr_to_def, "
            "anno_yr_from_def, anno_yr_to_def, reg_yr_from_def, reg_yr_to_def FROM FilterGlobal "
            "WHERE subject_id = ?",
            {subject});
    }

    // DISTINCT lets a single expected row stand for the whole table: one row back means all charts
    // carry the same text. NULLs also collapse into one row.
    Rows chartDefTexts() { return rows("SELECT DISTINCT filter_info FROM ChartDef"); }

    // Through the main program's method, which leaves its message alone.
    std::int16_t setFilter(std::int32_t subject, BStr& msg) {
        const auto chart = velt::com::ComPtr<velt::mgr::VeltChartMgr>::attach(new velt::mgr::VeltChartMgr());
        std::int32_t id = subject;
        // Starts at 0 so that the 1 the tests expect has to come from the call.
        std::int16_t status = 0;
        EXPECT_EQ(chart->SetGlobalFilterString(msg, id, &status), velt::com::S_OK);
        return status;
    }

    std::int16_t makeChart(std::int32_t subject, const std::string& chartId, std::string* message = nullptr) {
        // Filled beforehand so that comparing the whole message shows the text is replaced, not
        // appended to.
        std::string msg = "buffer";
        const std::int16_t status = MakeChartData(msg, subject, chartId);
        if (message) *message = msg;
        return status;
    }

    // Insertion order, so the expected rows also fix the order in which a chart writes its cells,
    // not just their values.
    Rows cells(const std::string& table) { return rows("SELECT row, col, val FROM " + table + " ORDER BY rowid"); }

    std::int32_t s = 0;
    std::int32_t other = 0;
};

// Years 1995-2003 of application, 1996-2004 of publication, none of
// announcement, 2000-2004 of registration; a patent outside the stored
// filter counts as well.
class DefaultRangesTest : public YearFilterTest {
protected:
    void SetUp() override {
        YearFilterTest::SetUp();
        addPatent(s, s, "KR1",
                  {{"appl_date", "1995-01-01"}, {"public_date", "1996-02-02"}, {"reg_date", "2000-03-03"}});
        addPatent(s, s, "KR2",
                  {{"appl_date", "2003-05-05"}, {"public_date", "2004-06-06"}, {"reg_date", "2004-07-07"}});
        addPatent(s, s, "KR3", {{"appl_date", "1999-09-09"}, {"filter_flag", 0}});
        // Earlier than any year of s: if this patent leaked into the ranges of s, the application
        // default would start at 1980 instead of 1995.
        addPatent(other, other, "JP1", {{"appl_date", "1980-01-01"}});
    }
};

TEST_F(DefaultRangesTest, StoresTheDefaultsAndWritesTheSummaryEverywhere) {
    buildWorkTables(s);
    filterRow(s, {{"public_yr_flag", 1}, {"public_yr_from", "1998"}, {"public_yr_to", "2001"}});
    BStr msg = BStr::fromUtf8("keep");
    EXPECT_EQ(setFilter(s, msg), 1);
    EXPECT_EQ(msg.toUtf8(), "keep");
    // The publication default is the patents' own 1996 to 2004, untouched by the user's 1998 to
    // 2001. Announcement stays NULL because no patent has such a date.
    EXPECT_EQ(defaults(s), (Rows{{"1995", "2003", "1996", "2004", N, N, "2000", "2004"}}));
    // A set flag puts the user's range into the summary, here for publication; the other kinds
    // show their defaults. The separator is a backslash followed by the letter n, two characters,
    // not a line break.
    EXPECT_EQ(
        chartDefTexts(),
        (Rows{{"출원년도 : 1995 ~ 2003\\n공개년도 : 1998 ~ 2001\\n공고년도 : 없음 ~ 없음\\n등록년도 : 2000 ~ 2004"}}));
    EXPECT_EQ(value("SELECT count(*) FROM ChartDef"), Variant(45));
}

// The flag alone decides which range is shown. With no user years there is no fallback to the
// default 1995 ~ 2003.
TEST_F(DefaultRangesTest, FlagWithoutUserRangeShowsNone) {
    buildWorkTables(s);
    filterRow(s, {{"appl_yr_flag", 1}});
    BStr msg;
    setFilter(s, msg);
    EXPECT_EQ(
        chartDefTexts(),
        (Rows{{"출원년도 : 없음 ~ 없음\\n공개년도 : 1996 ~ 2004\\n공고년도 : 없음 ~ 없음\\n등록년도 : 2000 ~ 2004"}}));
}

TEST_F(DefaultRangesTest, WorkingTablesOfAnotherSubjectGiveNoDefaults) {
    buildWorkTables(other);
    // A stale default, to show that finding no years overwrites it with NULL rather than leaving
    // it.
    filterRow(s, {{"appl_yr_from_def", "1111"}});
    BStr msg;
    setFilter(s, msg);
    EXPECT_EQ(defaults(s), (Rows{{N, N, N, N, N, N, N, N}}));
}

// The defaults are only updated, so a subject without a row gets none inserted and the row of the
// other subject stays as it is. The status is still 1.
TEST_F(DefaultRangesTest, SubjectWithoutRowClearsTheSummaryOnly) {
    buildWorkTables(s);
    filterRow(other, {{"appl_yr_from_def", "1111"}});
    db().execute("UPDATE ChartDef SET filter_info = 'old'");
    BStr msg;
    EXPECT_EQ(setFilter(s, msg), 1);
    EXPECT_EQ(chartDefTexts(), (Rows{{N}}));
    EXPECT_EQ(value("SELECT count(*) FROM FilterGlobal"), Variant(1));
    EXPECT_EQ(defaults(other), (Rows{{"1111", N, N, N, N, N, N, N}}));
}

// Unlike a valid subject without a filter row, which clears the summary, these ids stop before any
// write and still report 1.
TEST_F(DefaultRangesTest, SubjectOfZeroOrLessChangesNothing) {
    buildWorkTables(s);
    filterRow(s);
    db().execute("UPDATE ChartDef SET filter_info = 'old'");
    for (std::int32_t subject : {0, -1}) {
        BStr msg = BStr::fromUtf8("keep");
        EXPECT_EQ(setFilter(subject, msg), 1);
        EXPECT_EQ(msg.toUtf8(), "keep");
    }
    EXPECT_EQ(chartDefTexts(), (Rows{{"old"}}));
    EXPECT_EQ(defaults(s), (Rows{{N, N, N, N, N, N, N, N}}));
}

// Subject S: three patents of 1999 (two KR, one US), one of 2001 (KR).
class ChartDataTest : public YearFilterTest {
protected:
    void SetUp() override {
        YearFilterTest::SetUp();
        addPatent(s, s, "KR1", {{"appl_date", "1999-01-01"}, {"appl_country", "KR"}, {"public_date", "2000-01-01"}});
        // Published in 1997 though applied for in 1999, so a filter on publication years gives
        // other counts than one on application years.
        addPatent(s, s, "KR2", {{"appl_date", "1999-02-02"}, {"appl_country", "KR"}, {"public_date", "1997-01-01"}});
        addPatent(s, s, "US1", {{"appl_date", "1999-03-03"}, {"appl_country", "US"}, {"filter_flag", 0}});
        addPatent(s, s, "KR3", {{"appl_date", "2001-04-04"}, {"appl_country", "KR"}, {"public_date", "2001-05-05"}});
        buildWorkTables(s);
    }
};

// Each year takes one column from 1 on, with the year in row 0 and its count in row 1. The 3 for
// 1999 includes US1, whose filter_flag is 0.
TEST_F(ChartDataTest, CountsPerApplicationYear) {
    std::string message;
    EXPECT_EQ(makeChart(s, "CHT001", &message), 1);
    EXPECT_EQ(message, "Succeed in MakeChartData");
    EXPECT_EQ(cells("CHT001"), (Rows{{0, 1, "1999"}, {1, 1, "3"}, {0, 2, "2001"}, {1, 2, "1"}}));
}

// Counts come first, row by row, with a "0" where a year and country never meet, as 2001 and US.
// Then follow the years in column 0 and the countries in row 0.
TEST_F(ChartDataTest, YearByCountryMatrix) {
    EXPECT_EQ(makeChart(s, "CHT002"), 1);
    EXPECT_EQ(cells("CHT002"), (Rows{{1, 1, "2"},
                                     {1, 2, "1"},
                                     {2, 1, "1"},
                                     {2, 2, "0"},
                                     {1, 0, "1999"},
                                     {2, 0, "2001"},
                                     {0, 1, "KR"},
                                     {0, 2, "US"}}));
}

TEST_F(ChartDataTest, PatentsWithoutYearOrCountryShowNone) {
    addPatent(s, s, "XX1");
    // Building again replaces the tables: 1999 still counts 3 below, not 6.
    buildWorkTables(s);
    ASSERT_EQ(makeChart(s, "CHT001"), 1);
    EXPECT_EQ(cells("CHT001"),
              (Rows{{0, 1, "없음"}, {1, 1, "1"}, {0, 2, "1999"}, {1, 2, "3"}, {0, 3, "2001"}, {1, 3, "1"}}));
    ASSERT_EQ(makeChart(s, "CHT002"), 1);
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT002 WHERE row = 0 OR col = 0 ORDER BY row, col"),
              (Rows{{0, 1, "없음"}, {0, 2, "KR"}, {0, 3, "US"}, {1, 0, "없음"}, {2, 0, "1999"}, {3, 0, "2001"}}));
    EXPECT_EQ(value("SELECT val FROM CHT002 WHERE row = 1 AND col = 1"), Variant("1"));
}

struct YearConditionCase {
    const char* name;
    std::vector<Field> filter;
    Rows expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; a failure then shows the case's name.
void PrintTo(const YearConditionCase& c, std::ostream* os) {
    *os << c.name;
}

class YearConditionTest : public ChartDataTest, public ::testing::WithParamInterface<YearConditionCase> {};

TEST_P(YearConditionTest, OnlyYearsInTheUserRangesCount) {
    const YearConditionCase& c = GetParam();
    // Has neither dates nor country, so it drops out as soon as a year flag is set, even one
    // without a range.
    addPatent(s, s, "XX1");
    buildWorkTables(s);
    filterRow(s, c.filter);
    ASSERT_EQ(makeChart(s, "CHT001"), 1);
    EXPECT_EQ(cells("CHT001"), c.expected);
}

// Bounds count only under a nonzero flag, and either may be missing. In PublicationRange, KR1
// (2000) and KR3 (2001) pass, while KR2 (1997) and US1 (no date) fall out; the columns remain
// application years, so 1999 drops from 3 to 1. Names become part of the test names and must be
// unique, of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Ranges, YearConditionTest,
    ::testing::Values(
        YearConditionCase{"NoFlag",
                          {{"appl_yr_from", "2000"}},
                          {{0, 1, "없음"}, {1, 1, "1"}, {0, 2, "1999"}, {1, 2, "3"}, {0, 3, "2001"}, {1, 3, "1"}}},
        YearConditionCase{"ApplicationFlagWithoutRange",
                          {{"appl_yr_flag", 1}},
                          {{0, 1, "1999"}, {1, 1, "3"}, {0, 2, "2001"}, {1, 2, "1"}}},
        YearConditionCase{
            "ApplicationRange", {{"appl_yr_flag", 1}, {"appl_yr_from", "2000"}}, {{0, 1, "2001"}, {1, 1, "1"}}},
        YearConditionCase{"PublicationRange",
                          {{"public_yr_flag", 2}, {"public_yr_from", "1998"}, {"public_yr_to", "2001"}},
                          {{0, 1, "1999"}, {1, 1, "1"}, {0, 2, "2001"}, {1, 2, "1"}}},
        YearConditionCase{"DefaultsPlayNoPart",
                          {{"reg_yr_flag", 0}, {"reg_yr_from", "2050"}, {"appl_yr_from_def", "2050"}},
                          {{0, 1, "없음"}, {1, 1, "1"}, {0, 2, "1999"}, {1, 2, "3"}, {0, 3, "2001"}, {1, 3, "1"}}}),
    [](const ::testing::TestParamInfo<YearConditionCase>& info) { return std::string(info.param.name); });

// The year condition restricts all three of the matrix's readings: years,
// countries and counts. US appears only in 1999, so it is no column at all
// when only 2001 passes.
TEST_F(ChartDataTest, YearByCountryMatrixKeepsToTheYearRange) {
    filterRow(s, {{"appl_yr_flag", 1}, {"appl_yr_from", "2000"}});
    ASSERT_EQ(makeChart(s, "CHT002"), 1);
    EXPECT_EQ(cells("CHT002"), (Rows{{1, 1, "1"}, {1, 0, "2001"}, {0, 1, "KR"}}));
    // The shared recordset outlives the call, so a chart has to leave it closed, after a failure
    // as well.
    EXPECT_FALSE(velt::mgr::sharedRs().isOpen());
}

// The previous chart is kept per subject with the family's statements.
TEST_F(ChartDataTest, KeepsThePreviousChartOfTheSubject) {
    db().execute("INSERT INTO CHT001Old (subject_id, row, col, val) VALUES (?, 0, 1, 'theirs')", {other});
    ASSERT_EQ(makeChart(s, "CHT001"), 1);
    const Rows first = cells("CHT001");
    addPatent(s, s, "KR4", {{"appl_date", "2005-01-01"}});
    buildWorkTables(s);
    ASSERT_EQ(makeChart(s, "CHT001"), 1);
    EXPECT_EQ(rows("SELECT row, col, val FROM CHT001Old WHERE subject_id = ? ORDER BY rowid", {s}), first);
    EXPECT_EQ(rows("SELECT val FROM CHT001Old WHERE subject_id = ?", {other}), (Rows{{"theirs"}}));
    // Three years of two cells each. Had the first chart's four cells stayed, there would be 10.
    EXPECT_EQ(value("SELECT count(*) FROM CHT001"), Variant(6));
}

// With an empty chart id the filter step still runs and stores the defaults, and the request
// reports success. The other three calls leave CHT001 and its previous copy alone; ids are matched
// by case, so "cht001" is not CHT001.
TEST_F(ChartDataTest, NoChartIdOrNoSubjectComputesNothing) {
    filterRow(s);
    db().execute("INSERT INTO CHT001 (row, col, val) VALUES (9, 9, 'kept')");
    std::string message;
    EXPECT_EQ(makeChart(s, "", &message), 1);
    EXPECT_EQ(message, "Succeed in MakeChartData");
    EXPECT_EQ(defaults(s), (Rows{{"1999", "2001", "1997", "2001", N, N, N, N}}));
    EXPECT_EQ(makeChart(0, "CHT001"), 1);
    EXPECT_EQ(makeChart(s, "cht001"), 1);
    EXPECT_EQ(makeChart(s, "CHT003"), 1);
    EXPECT_EQ(cells("CHT001"), (Rows{{9, 9, "kept"}}));
    EXPECT_EQ(value("SELECT count(*) FROM CHT001Old"), Variant(0));
}

// No headings are written either: without years there is not a single cell.
TEST_F(ChartDataTest, WorkingTablesOfAnotherSubjectGiveNoCells) {
    addPatent(other, other, "JP1", {{"appl_date", "1980-01-01"}});
    buildWorkTables(other);
    ASSERT_EQ(makeChart(s, "CHT001"), 1);
    ASSERT_EQ(makeChart(s, "CHT002"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM CHT001"), Variant(0));
    EXPECT_EQ(value("SELECT count(*) FROM CHT002"), Variant(0));
}

// A failure after the previous chart was copied leaves everything as it was,
// the year-filter defaults included.
TEST_F(ChartDataTest, FailureKeepsNothingOfTheRequest) {
    filterRow(s);
    db().execute("INSERT INTO CHT001 (row, col, val) VALUES (0, 1, 'current')");
    db().execute("INSERT INTO CHT001Old (subject_id, row, col, val) VALUES (?, 0, 1, 'previous')", {s});
    db().execute("UPDATE ChartDef SET filter_info = 'old'");
    // Created after the 'current' cell is in, or it would refuse that one too. ABORT undoes only
    // the failing INSERT, so the steps before it are restored only if the whole request is rolled
    // back.
    db().execute("CREATE TRIGGER refuse_cells BEFORE INSERT ON CHT001 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    std::string message;
    EXPECT_EQ(makeChart(s, "CHT001", &message), 10000);
    EXPECT_EQ(message, "Error in MakeChartData\ndisk full");
    EXPECT_EQ(cells("CHT001"), (Rows{{0, 1, "current"}}));
    // Still 'previous', not 'current': the copy made before the failure is gone again.
    EXPECT_EQ(rows("SELECT subject_id, val FROM CHT001Old"), (Rows{{s, "previous"}}));
    EXPECT_EQ(defaults(s), (Rows{{N, N, N, N, N, N, N, N}}));
    EXPECT_EQ(chartDefTexts(), (Rows{{"old"}}));
    EXPECT_FALSE(velt::mgr::sharedRs().isOpen());
}

}  // namespace
}  // namespace velt::mgr::charts::test
