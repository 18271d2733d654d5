// The charts computed without a dialog: one fixture subject gives the rows
// of all eight charts in stored order, then the no-data exits, a failure in
// the fill, and the chart-menu dispatcher's answers.

#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/charts/ChartDialogList.h"
#include "datamgr/charts/MakeChart028.h"
#include "datamgr/charts/MakeChart029.h"
#include "datamgr/charts/MakeChart036.h"
#include "datamgr/charts/MakeChart037.h"
#include "datamgr/charts/MakeChart039.h"
#include "datamgr/charts/MakeChart040.h"
#include "datamgr/charts/MakeChart043.h"
#include "datamgr/charts/MakeChart044.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Progress.h"
#include "platform/forms/Constants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace velt::mgr::charts::test {
namespace {

// Subject S (its own root):
//   KR-1  reg R-1, 2001, applicants 갑|을, families KR-F1|KR-F2|US-F3|XX-F4|K,
//         claims "청구1", class 11, ipc B, cites KR-2 and the outside
//         KR-OUT
//   KR-2  reg R-2, 2001, applicant O'Neil, cites KR-1 under both numbers,
//         claims '' (an empty text), class 21, ipc A
//   KR-3  no registration, no dates, applicant 갑, cites R-1 and KR-2,
//         claims NULL, an unknown class 99, ipc C
//   KR-4  filtered out, 2002, applicant 병, cites KR-2
//   KR-5  2002, applicants 을|정 (정 a variant of 을 in RefAssignee),
//         class 12, ipc A, family XX-F9 only
//   KR-6..KR-9  classes 22, 31, 32 and 11 with nothing else but a year
// Subject T holds KR-1 too and cites it; it must not show.
class DialoglessChartsTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("인용 예");
        t = addSubject("다른 주제");
        db().execute("DELETE FROM Country");
        db().execute("INSERT INTO Country (country_code, country_name) VALUES ('KR', '대한민국'), ('US', '미국')");
        addPatent(s, s, "KR-1",
                  {{"reg_num", "R-1"}, {"appl_date", "2001-03-01"}, {"reg_date", "2003-01-01"},
                   {"assignees", "갑|을"}, {"families", "KR-F1|KR-F2|US-F3|XX-F4|K"}, {"claim_scope", "청구1"},
                   {"patent_class", "11"}, {"ipc", "B"}, {"title", "제목1"}, {"citations", "KR-2|KR-OUT"},
                   {"abstract", "요약1"}, {"inventors", "발명1"}});
        addPatent(s, s, "KR-2",
                  {{"reg_num", "R-2"}, {"appl_date", "2001-05-01"}, {"assignees", "O'Neil"},
                   {"citations", "KR-1|R-1"}, {"claim_scope", ""}, {"patent_class", "21"}, {"ipc", "A"},
                   {"title", "제목2"}, {"review_comment", "검토2"}});
        addPatent(s, s, "KR-3",
                  {{"assignees", "갑"}, {"citations", "R-1|KR-2"}, {"patent_class", "99"}, {"ipc", "C"},
                   {"title", "제목3"}});
        addPatent(s, s, "KR-4",
                  {{"appl_date", "2002-01-01"}, {"assignees", "병"}, {"citations", "KR-2"}, {"filter_flag", 0}});
        addPatent(s, s, "KR-5",
                  {{"appl_date", "2002-02-02"}, {"assignees", "을|정"}, {"patent_class", "12"}, {"ipc", "A"},
                   {"families", "XX-F9"}});
        int n = 6;
        for (const char* cls : {"22", "31", "32", "11"})
            addPatent(s, s, "KR-" + std::to_string(n++),
                      {{"appl_date", "2003-01-01"}, {"patent_class", cls}, {"ipc", "D"}});
        addPatent(t, t, "KR-1", {{"citations", "KR-1"}, {"assignees", "남"}});
        db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, '을', '정')", {s});
    }

    Rows table(const std::string& name) { return rows("SELECT * FROM " + name + " ORDER BY rowid"); }

    std::int32_t s = 0;
    std::int32_t t = 0;
};

// --- the rows of each chart -------------------------------------------------

struct ChartCase {
    const char* name;
    std::function<std::int16_t(std::int32_t)> build;
    Rows expected;
};

class EachChart : public DialoglessChartsTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(EachChart, GivesTheRowsInStoredOrder) {
    const ChartCase& c = GetParam();
    ASSERT_EQ(c.build(s), 1);
    EXPECT_EQ(table(c.name), c.expected) << velt::testsupport::describe(table(c.name));
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_FALSE(sharedRs().isOpen());
    // The previous chart of the subject is what the table held for it.
    ASSERT_EQ(c.build(s), 1);
    EXPECT_EQ(rows(std::string("SELECT * FROM ") + c.name + "Old WHERE subject_id = ? ORDER BY rowid", {s}).size(),
              c.expected.size());
}

std::int16_t citation(std::int32_t subject) {
    std::string appl = "KR-1";
    std::string reg = "R-1";
    return MakeChart028(subject, "CHT028", appl, reg);
}

INSTANTIATE_TEST_SUITE_P(
    Charts, EachChart,
    ::testing::Values(
        // Citing KR-1: KR-2 twice (both numbers), KR-3 by its registration
        // number; KR-1 itself; cited: KR-2 and the outside KR-OUT.
        ChartCase{"CHT028", citation,
                  Rows{{0, 0, "KR-2(R-2)", "1"},       {0, 1, "O'Neil", "1"},      {0, 2, N, "1"},
                       {1, 0, "KR-2(R-2)", "1"},       {1, 1, "O'Neil", "1"},      {1, 2, N, "1"},
                       {2, 0, "KR-3()", "1"},          {2, 1, "갑", "1"},          {2, 2, N, "1"},
                       {0, 3, "KR-1(R-1)", "0"},       {0, 4, "갑,을", "0"},       {0, 5, N, "0"},
                       {0, 6, "KR-2(R-2)", "1"},       {0, 7, "O'Neil", "1"},      {0, 8, N, "1"},
                       {1, 6, "KR-OUT()", "0"},        {1, 7, N, "0"},             {1, 8, N, "0"}}},
        // KR-1 cited three times (KR-2 under both numbers, KR-3), KR-2
        // three times (KR-1, KR-3 and the filtered-out KR-4): ties by number.
        ChartCase{"CHT029", MakeChart029,
                  Rows{{"KR-1", 3, "KR-2(O'Neil),KR-2(O'Neil),KR-3(갑)"},
                       {"KR-2", 3, "KR-1(갑,을),KR-3(갑),KR-4(병)"}}},
        // KR-3 without a year first.
        ChartCase{"CHT036", MakeChart036,
                  Rows{{0, 0, N}, {1, 0, "1"}, {0, 1, "2001"}, {1, 1, "2"}, {0, 2, "2002"}, {1, 2, "1"},
                       {0, 3, "2003"}, {1, 3, "4"}}},
        // 2001: 갑, 을, O'Neil; 2002: 을 (정 unified); 2003 has no applicant.
        ChartCase{"CHT037", MakeChart037, Rows{{"2001", "3", "2"}, {"2002", "1", "1"}}},
        ChartCase{"CHT039", MakeChart039,
                  Rows{{"KR-1", "갑,을", "KR-F1,KR-F2,US-F3,XX-F4,K", "대한민국(2),미국(1)"},
                       {"KR-5", "을,정", "XX-F9", N}}},
        ChartCase{"CHT040", MakeChart040,
                  Rows{{"KR-1", "갑,을", "제목1", "청구1", N}, {"KR-2", "O'Neil", "제목2", "", "검토2"}}},
        ChartCase{"CHT043", MakeChart043,
                  Rows{{"제목2", "등록특허", "O'Neil", N, "KR-2(2001-05-01)", N, N, N, "A", N, N, N, N, N,
                        "검토2", N, "", N},
                       {N, "공개실용", "을|정", N, "KR-5(2002-02-02)", N, N, N, "A", N, N, N, N, "XX-F9", N, N,
                        N, N},
                       {"제목1", "공개특허", "갑|을", "발명1", "KR-1(2001-03-01)", N, N, "R-1(2003-01-01)", "B",
                        N, N, N, N, "KR-F1|KR-F2|US-F3|XX-F4|K", N, "요약1", "청구1", N},
                       {"제목3", "99", "갑", N, N, N, N, N, "C", N, N, N, N, N, N, N, N, N},
                       {N, "등록실용", N, N, "KR-6(2003-01-01)", N, N, N, "D", N, N, N, N, N, N, N, N, N},
                       {N, "공고특허", N, N, "KR-7(2003-01-01)", N, N, N, "D", N, N, N, N, N, N, N, N, N},
                       {N, "공고실용", N, N, "KR-8(2003-01-01)", N, N, N, "D", N, N, N, N, N, N, N, N, N},
                       {N, "공개특허", N, N, "KR-9(2003-01-01)", N, N, N, "D", N, N, N, N, N, N, N, N, N}}},
        ChartCase{"CHT044", MakeChart044,
                  Rows{{"KR-1", "갑|을", "요약1"}, {"KR-2", "O'Neil", N}, {"KR-3", "갑", N},
                       {"KR-5", "을|정", N}, {"KR-6", N, N}, {"KR-7", N, N}, {"KR-8", N, N}, {"KR-9", N, N}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- no data, failures -------------------------------------------------------

struct NoDataCase {
    const char* name;
    std::function<std::int16_t(std::int32_t)> build;
    const char* text;
};

class NoData : public DialoglessChartsTest, public ::testing::WithParamInterface<NoDataCase> {};

// The subject loses what the chart shows: the emptied table and the new
// previous chart stay, the box says why.
TEST_P(NoData, KeepsThePreviousChartAndSaysWhy) {
    const NoDataCase& c = GetParam();
    ASSERT_EQ(c.build(s), 1);
    const Rows before = table(c.name);
    ASSERT_FALSE(before.empty());
    db().execute("UPDATE ApplMain SET families = NULL, claim_scope = NULL WHERE subject_id = ?", {s});
    if (std::string(c.name) >= "CHT043") db().execute("UPDATE ApplMain SET filter_flag = 0 WHERE subject_id = ?", {s});
    EXPECT_EQ(c.build(s), -1);
    EXPECT_TRUE(table(c.name).empty());
    EXPECT_EQ(rows(std::string("SELECT * FROM ") + c.name + "Old WHERE subject_id = ? ORDER BY rowid", {s}).size(),
              before.size());
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, c.text);
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation);
    EXPECT_EQ(currentProgressBar(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Charts, NoData,
                         ::testing::Values(NoDataCase{"CHT039", MakeChart039, "대응특허가 없어 맵을 작성할 수 없습니다"},
                                           NoDataCase{"CHT040", MakeChart040,
                                                      "청구범위 자료가 없어 맵을 작성할 수 없습니다"},
                                           NoDataCase{"CHT043", MakeChart043, "해당자료가 없습니다."},
                                           NoDataCase{"CHT044", MakeChart044, "해당자료가 없습니다."}),
                         [](const auto& info) { return std::string(info.param.name); });

// A statement failing as the chart is written undoes the whole chart: the
// current and the previous table hold what they held, and the box gives
// the reason.
TEST_F(DialoglessChartsTest, AFailureInTheFillChangesNothingAndSaysWhy) {
    ASSERT_EQ(MakeChart039(s), 1);
    ASSERT_EQ(MakeChart039(s), 1);
    std::string centre = "KR-1";
    std::string second = "R-1";
    ASSERT_EQ(MakeChart028(s, "CHT028", centre, second), 1);
    const Rows current = table("CHT039");
    const Rows previous = table("CHT039Old");
    const Rows cells = table("CHT028");
    const Rows sum = table("CHT028Sum");
    db().execute("CREATE TRIGGER forced BEFORE INSERT ON CHT039 BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    db().execute("CREATE TRIGGER forced28 BEFORE INSERT ON CHT028 BEGIN SELECT RAISE(ABORT, 'forced failure'); END");

    EXPECT_EQ(MakeChart039(s), -1);
    centre = "KR-2";
    second = "R-2";
    EXPECT_EQ(MakeChart028(s, "CHT028", centre, second), -1);

    EXPECT_EQ(table("CHT039"), current);
    EXPECT_EQ(table("CHT039Old"), previous);
    EXPECT_EQ(table("CHT028"), cells);
    EXPECT_EQ(table("CHT028Sum"), sum);
    ASSERT_EQ(m_script.messages().size(), 2u);
    for (const auto& box : m_script.messages()) {
        EXPECT_NE(box.prompt.find("forced failure"), std::string::npos) << box.prompt;
        EXPECT_EQ(box.title, "VELT 2.1");
        EXPECT_EQ(box.icon(), velt::forms::vbCritical);
    }
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_FALSE(sharedRs().isOpen());
    // The builder's private rows went with it: the shared tables are the
    // file's again.
    EXPECT_EQ(sharedConn().conn().scalar(
                  "SELECT count(*) FROM sqlite_temp_master WHERE name IN ('CHT028Temp', 'ApplMainTemp')"),
              Variant(0));
}

// A chart is computed without the file's write lock: right after its
// builders have left the working tables (the moment it starts to read and
// count), another program's writer that waits no longer than a tenth of a
// second gets the lock, and the chart is written all the same, as it is
// without that writer.
TEST_F(DialoglessChartsTest, AnotherProgramWritesWhileAChartIsComputed) {
    db().execute("CREATE TABLE OtherProgramRows (n INTEGER)");
    // The citation chart reads one patent's neighbourhood in the unit of
    // work of its rebuilds (CitationTemp.h), a few rows: not among them.
    const std::pair<const char*, std::function<std::int16_t(std::int32_t)>> charts[] = {
        {"CHT029", MakeChart029}, {"CHT036", MakeChart036}, {"CHT037", MakeChart037},
        {"CHT039", MakeChart039}, {"CHT040", MakeChart040}};
    for (const auto& [name, build] : charts) {
        ASSERT_EQ(build(s), 1) << name;
        const Rows alone = table(name);
        int writes = 0;
        std::string failure;
        setWorkTableLeftObserver([&](const std::string&, std::int32_t) {
            velt::db::Connection other(dbPath());
            other.setBusyTimeout(std::chrono::milliseconds(100));
            try {
                other.execute("INSERT INTO OtherProgramRows (n) VALUES (1)");
                ++writes;
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        const std::int16_t built = build(s);
        setWorkTableLeftObserver({});
        EXPECT_EQ(built, 1) << name;
        EXPECT_GT(writes, 0) << name;
        EXPECT_EQ(failure, "") << name;
        EXPECT_EQ(table(name), alone) << name;
    }
    EXPECT_TRUE(m_script.messages().empty());
}

// What the builders put in scratch and working-copy tables is the
// connection's own: another program's rows in the file's tables stay, and
// none of the builders' rows reach them.
TEST_F(DialoglessChartsTest, ScratchRowsOfOtherProgramsStayApart) {
    db().execute("INSERT INTO ApplMainTemp (root_id, subject_id, appl_num) VALUES (9, 9, 'BATCH-1')");
    db().execute("INSERT INTO TempTb (col_str, col_str1) VALUES ('다른 프로그램', 'x')");
    std::string centre = "KR-1";
    std::string second = "R-1";
    ASSERT_EQ(MakeChart028(s, "CHT028", centre, second), 1);
    ASSERT_EQ(MakeChart029(s), 1);
    ASSERT_EQ(MakeChart037(s), 1);
    ASSERT_EQ(MakeChart039(s), 1);
    ASSERT_EQ(MakeChart043(s), 1);
    EXPECT_EQ(rows("SELECT appl_num FROM ApplMainTemp"), (Rows{{"BATCH-1"}}));
    EXPECT_EQ(rows("SELECT col_str FROM TempTb"), (Rows{{"다른 프로그램"}}));
    EXPECT_EQ(count("SELECT count(*) FROM CHT028Temp"), 0);
}

// --- through the chart-menu dispatcher ----------------------------------------

class ThroughTheDispatcher : public DialoglessChartsTest {
protected:
    void SetUp() override {
        DialoglessChartsTest::SetUp();
        registerChartDialogs(registry);
    }
    ChartRegistry registry;
};

TEST_F(ThroughTheDispatcher, OpeningEachChartBuildsItWithItsConditionText) {
    const std::pair<const char*, const char*> charts[] = {{"CHT029", "없음"}, {"CHT036", ""}, {"CHT037", ""},
                                                          {"CHT039", ""},     {"CHT040", ""}, {"CHT043", ""},
                                                          {"CHT044", ""}};
    for (const auto& [id, condition] : charts) {
        ChartMenuTexts texts;
        texts.chartId = id;
        EXPECT_EQ(VeltChartMgrMenu(registry, s, 0, texts), 1) << id;
        EXPECT_EQ(texts.retMsg2, condition) << id;
        EXPECT_GT(count(std::string("SELECT count(*) FROM ") + id), 0) << id;
    }
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(ThroughTheDispatcher, APatentOfTheRelationViewBecomesTheCentre) {
    ChartMenuTexts texts;
    texts.chartId = "CHT028";
    texts.msg1 = "KR-1(R-1)";
    ASSERT_EQ(VeltChartMgrMenu(registry, s, 1, texts), 1);
    texts = {};
    texts.chartId = "CHT028";
    texts.msg1 = "KR-2(R-2)";
    ASSERT_EQ(VeltChartMgrMenu(registry, s, 1, texts), 1);
    EXPECT_EQ(texts.retMsg2, "KR-2");
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT028Sum WHERE subject_id = ?", {s}),
              (Rows{{"KR-2", "KR-1"}}));
    // Citing KR-2: KR-1, KR-3 and the filtered-out KR-4, all of the subject;
    // KR-2 cites KR-1 under both numbers.
    EXPECT_EQ(rows("SELECT row, col, val, state FROM CHT028 WHERE col IN (0, 3, 6) ORDER BY rowid"),
              (Rows{{0, 0, "KR-1(R-1)", "1"},
                    {1, 0, "KR-3()", "1"},
                    {2, 0, "KR-4()", "1"},
                    {0, 3, "KR-2(R-2)", "0"},
                    {0, 6, "KR-1(R-1)", "1"},
                    {1, 6, "R-1()", "0"}}));

    // A text without parentheses is the application number whole.
    texts = {};
    texts.chartId = "CHT028";
    texts.msg1 = "KR-3";
    ASSERT_EQ(VeltChartMgrMenu(registry, s, 1, texts), 1);
    EXPECT_EQ(rows("SELECT val, state FROM CHT028 WHERE col = 3"), (Rows{{"KR-3(UnKnown)", "0"}}));
    EXPECT_EQ(texts.retMsg2, "KR-3");
}

}  // namespace
}  // namespace velt::mgr::charts::test
