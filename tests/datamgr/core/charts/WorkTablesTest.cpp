#include "tests/datamgr/core/charts/ChartsFixture.h"
#include "tests/support/FileBytes.h"

#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ProgressBarControl.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace velt::mgr::charts::test {
namespace {

using namespace velt::mgr::charts;

// Two subjects: S with three patents whose lists show every rule of the
// split, T with one patent that must be gone after S is built.
class WorkTablesFixture : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("반도체");
        t = addSubject("배터리");
        addPatent(s, s, "KR1",
                  {{"appl_country", "KR"},
                   {"appl_date", "2001-02-23"},
                   {"public_date", "2002-08-01"},
                   {"patent_class", "11"},
                   {"title", "It's"},
                   {"priority_nums", " KR 10-2000-0012345 |US 09/123"},
                   {"priority_dates", "2000-03-15"},
                   {"assignees", "A|B|C"},
                   {"assignees_country", "KR|US"},
                   {"inventors", " Kim | | Lee "},
                   {"inventors_country", "KR|JP|US"},
                   {"ipc", "H01L 21/00|H01L 21/00|G06F 1/00"},
                   {"uscodes", "438/100"},
                   {"families", "US123||JP456"},
                   {"citations", "US111|  |KR2"},
                   {"code_value", "V1"},
                   {"review_comment", "note"},
                   {"rv1", "1"},
                   {"url", "http://x"},
                   {"filter_flag", 0}});
        addPatent(s, s, "KR2",
                  {{"appl_date", "1999-12-31"},
                   {"reg_date", "2003-05-05"},
                   {"assignees", "D|E|F"},
                   {"assignees_country", "KR|US|JP|DE"},
                   {"inventors", "O'Brien"}});
        addPatent(s, s, "KR3");
        addPatent(t, t, "KR9",
                  {{"appl_date", "1990-01-01"},
                   {"priority_nums", "JP 1"},
                   {"assignees", "Other"},
                   {"inventors", "Somebody"},
                   {"ipc", "X"},
                   {"uscodes", "1/1"},
                   {"families", "JP1"},
                   {"citations", "JP2"}});
    }

    std::int32_t s = 0;
    std::int32_t t = 0;
};

struct WorkTableCase {
    const char* name;
    void (*build)(std::int32_t subjectId);
    const char* query;
    Rows expected;  // filled in by the test (needs the subject id)
    bool withSubject;
};

void PrintTo(const WorkTableCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkTableRowsTest : public WorkTablesFixture, public ::testing::WithParamInterface<WorkTableCase> {};

// After T was built and then S, the table holds exactly S's rows: lists
// split at "|", items trimmed, blank items skipped, countries paired by
// position, NULL where nothing is paired.
TEST_P(WorkTableRowsTest, HoldsExactlyTheSubjectsRows) {
    const WorkTableCase& c = GetParam();
    c.build(t);
    c.build(s);
    Rows expected = c.expected;
    if (c.withSubject) {
        for (Row& row : expected) {
            row[0] = Variant(s);
            row[1] = Variant(s);
        }
    }
    EXPECT_EQ(rows(c.query), expected);
}

const Variant SUBJ = Variant();  // replaced by the subject id

INSTANTIATE_TEST_SUITE_P(
    Tables, WorkTableRowsTest,
    ::testing::Values(
        WorkTableCase{"SubjectAppl",
                      [](std::int32_t id) { BuildSubjectAppl(id, 0); },
                      "SELECT root_id, subject_id, appl_num, code_value, review_comment, rv1, filter_flag "
                      "FROM SubjectAppl ORDER BY appl_num",
                      {{SUBJ, SUBJ, "KR1", "V1", "note", "1", 0},
                       {SUBJ, SUBJ, "KR2", N, N, N, 1},
                       {SUBJ, SUBJ, "KR3", N, N, N, 1}},
                      true},
        WorkTableCase{"ApplInfo",
                      [](std::int32_t id) { BuildApplInfo(id, 0); },
                      "SELECT appl_num, appl_country, appl_yr, appl_date, patent_class, title, public_yr, "
                      "public_date, reg_yr, reg_date, url FROM ApplInfo ORDER BY appl_num",
                      {{"KR1", "KR", "2001", "2001-02-23", "11", "It's", "2002", "2002-08-01", N, N, "http://x"},
                       {"KR2", N, "1999", "1999-12-31", N, N, N, N, "2003", "2003-05-05", N},
                       {"KR3", N, N, N, N, N, N, N, N, N, N}},
                      false},
        WorkTableCase{"ApplPriority",
                      [](std::int32_t id) { BuildApplPriority(id, 0); },
                      "SELECT * FROM ApplPriority ORDER BY appl_num, priority_num",
                      {{"KR1", "KR 10-2000-0012345", "KR", "2000", "2000-03-15"}, {"KR1", "US 09/123", "US", N, N}},
                      false},
        WorkTableCase{"ApplAssignee",
                      [](std::int32_t id) { BuildApplAssignee(id, 0); },
                      "SELECT * FROM ApplAssignee ORDER BY appl_num, assignee",
                      {{"KR1", "A", "KR"},
                       {"KR1", "B", "US"},
                       {"KR1", "C", N},
                       {"KR2", "D", "KR"},
                       {"KR2", "E", "US"},
                       {"KR2", "F", "JP"}},
                      false},
        WorkTableCase{"ApplInventor",
                      [](std::int32_t id) { BuildApplInventor(id, 0); },
                      "SELECT * FROM ApplInventor ORDER BY appl_num, Inventor",
                      {{"KR1", "Kim", "KR"}, {"KR1", "Lee", "US"}, {"KR2", "O'Brien", N}},
                      false},
        WorkTableCase{"ApplIpc",
                      [](std::int32_t id) { BuildApplIpc(id, 0); },
                      "SELECT * FROM ApplIpc ORDER BY appl_num, ipc",
                      {{"KR1", "G06F 1/00"}, {"KR1", "H01L 21/00"}, {"KR1", "H01L 21/00"}},
                      false},
        WorkTableCase{"ApplUscode",
                      [](std::int32_t id) { BuildApplUscode(id, 0); },
                      "SELECT * FROM ApplUscode ORDER BY appl_num, uscode",
                      {{"KR1", "438/100"}},
                      false},
        WorkTableCase{"ApplFamily",
                      [](std::int32_t id) { BuildApplFamily(id, 0); },
                      "SELECT * FROM ApplFamily ORDER BY appl_num, family_num",
                      {{"KR1", "JP456"}, {"KR1", "US123"}},
                      false},
        WorkTableCase{"ApplCitation",
                      [](std::int32_t id) { BuildApplCitation(id, 0); },
                      "SELECT * FROM ApplCitation ORDER BY appl_num, citation_num",
                      {{"KR1", "KR2", N}, {"KR1", "US111", N}},
                      false}),
    [](const ::testing::TestParamInfo<WorkTableCase>& info) { return std::string(info.param.name); });

// The readers take the working tables by column position as well as by
// name: each table has exactly its columns, in order.
TEST_F(WorkTablesFixture, TablesHaveTheirColumnsInOrder) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"SubjectAppl",
         {"root_id", "subject_id", "appl_num", "code_value", "code_importance", "code_subject", "code_tech",
          "review_comment", "rv1", "filter_flag"}},
        {"ApplInfo", {"appl_num",   "appl_country",   "appl_yr",   "appl_date",   "patent_class", "title",
                      "public_num", "public_country", "public_yr", "public_date", "anno_num",     "anno_country",
                      "anno_yr",    "anno_date",      "reg_num",   "reg_country", "reg_yr",       "reg_date",
                      "abstract",   "claim_scope",    "url",       "keyword",     "valid_thru",   "drawing_file"}},
        {"ApplPriority", {"appl_num", "priority_num", "priority_country", "priority_yr", "priority_date"}},
        {"ApplAssignee", {"appl_num", "assignee", "assignee_country"}},
        {"ApplInventor", {"appl_num", "Inventor", "Inventor_country"}},
        {"ApplIpc", {"appl_num", "ipc"}},
        {"ApplUscode", {"appl_num", "uscode"}},
        {"ApplFamily", {"appl_num", "family_num"}},
        {"ApplCitation", {"appl_num", "citation_num", "citation_type"}},
    };
    for (const auto& [table, columns] : cases) {
        std::vector<std::string> names;
        for (const Row& row : rows("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}))
            names.push_back(row[0].toString());
        EXPECT_EQ(names, columns) << table;
    }
}

// Whole rows, every column copied or derived: the codes of SubjectAppl and
// the four years of ApplInfo beside their dates.
TEST_F(WorkTablesFixture, WholeRowTablesCopyEveryColumn) {
    const std::int32_t u = addSubject("전극");
    addPatent(u, s, "KR7",
              {{"appl_country", "KR"},
               {"appl_date", "2001-02-23"},
               {"patent_class", "PC"},
               {"title", "T"},
               {"public_num", "P1"},
               {"public_country", "JP"},
               {"public_date", "2002-03-04"},
               {"anno_num", "A1"},
               {"anno_country", "US"},
               {"anno_date", "2003-04-05"},
               {"reg_num", "R1"},
               {"reg_country", "EP"},
               {"reg_date", "2004-05-06"},
               {"abstract", "ab"},
               {"claim_scope", "cl"},
               {"url", "u"},
               {"keyword", "kw"},
               {"valid_thru", "2021"},
               {"drawing_file", "d.png"},
               {"code_value", "V"},
               {"code_importance", "I"},
               {"code_subject", "S"},
               {"code_tech", "T1"},
               {"review_comment", "rc"},
               {"rv1", "1"},
               {"filter_flag", 0}});
    BuildSubjectAppl(u, 0);
    BuildApplInfo(u, 0);
    EXPECT_EQ(rows("SELECT * FROM SubjectAppl"), (Rows{{s, u, "KR7", "V", "I", "S", "T1", "rc", "1", 0}}));
    EXPECT_EQ(rows("SELECT * FROM ApplInfo"),
              (Rows{{"KR7",  "KR",         "2001", "2001-02-23", "PC",   "T",          "P1",   "JP",
                     "2002", "2002-03-04", "A1",   "US",         "2003", "2003-04-05", "R1",   "EP",
                     "2004", "2004-05-06", "ab",   "cl",         "u",    "kw",         "2021", "d.png"}}));
}

TEST_F(WorkTablesFixture, ListBuilderKeepsAtMost99ItemsOfAList) {
    std::string inventors;
    for (int i = 1; i <= 120; ++i) inventors += (i > 1 ? "|" : "") + std::string("N") + std::to_string(i);
    addPatent(s, s, "KR4", {{"inventors", inventors}});
    BuildApplInventor(s, 0);
    EXPECT_EQ(value("SELECT count(*) FROM ApplInventor WHERE appl_num = 'KR4'"), Variant(99));
    EXPECT_EQ(value("SELECT count(*) FROM ApplInventor WHERE appl_num = 'KR4' AND Inventor = 'N99'"), Variant(1));
}

// A failing statement in the middle of a rebuild leaves the table as it was
// and reaches the caller.
TEST_F(WorkTablesFixture, FailedRebuildLeavesTheTableAsItWas) {
    BuildApplAssignee(t, 0);
    db().execute(
        "CREATE TRIGGER refuse_f BEFORE INSERT ON ApplAssignee WHEN NEW.assignee = 'F' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(BuildApplAssignee(s, 0), velt::db::DbError);
    EXPECT_EQ(rows("SELECT * FROM ApplAssignee"), (Rows{{"KR9", "Other", N}}));
    EXPECT_FALSE(velt::mgr::sharedRs().isOpen());
}

// The name tables keep an index of their patent numbers, which a rebuild
// drops and makes again after the rows: it is there after a rebuild, after
// one that failed, and after one run while a statement of the connection is
// still reading (SQLite drops nothing then: the index stays and takes the
// rows), and in every case the rows are the subject's.
TEST_F(WorkTablesFixture, NameTablesKeepTheirIndexOfPatentNumbers) {
    const auto indexed = [&](const char* table) {
        return value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = '" + std::string(table) +
                     "' AND sql LIKE '%(appl_num)'");
    };
    const Rows assigneesOfS = {{"KR1", "A", "KR"}, {"KR1", "B", "US"}, {"KR1", "C", N},
                               {"KR2", "D", "KR"}, {"KR2", "E", "US"}, {"KR2", "F", "JP"}};
    EXPECT_EQ(indexed("ApplAssignee"), Variant(1));
    EXPECT_EQ(indexed("ApplInventor"), Variant(1));

    BuildApplAssignee(t, 0);
    BuildApplInventor(t, 0);
    EXPECT_EQ(indexed("ApplAssignee"), Variant(1));
    EXPECT_EQ(indexed("ApplInventor"), Variant(1));

    db().execute(
        "CREATE TRIGGER refuse_f BEFORE INSERT ON ApplAssignee WHEN NEW.assignee = 'F' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(BuildApplAssignee(s, 0), velt::db::DbError);
    EXPECT_EQ(indexed("ApplAssignee"), Variant(1));
    db().execute("DROP TRIGGER refuse_f");

    {
        velt::db::RowStream reading(velt::mgr::sharedConn().conn(), "SELECT appl_num FROM ApplMain ORDER BY rowid");
        ASSERT_TRUE(reading.next());
        BuildApplAssignee(s, 0);
        BuildApplInventor(s, 3);
        EXPECT_TRUE(reading.next());
    }
    EXPECT_EQ(rows("SELECT * FROM ApplAssignee ORDER BY rowid"), assigneesOfS);
    EXPECT_EQ(value("SELECT count(*) FROM ApplInventor WHERE appl_num = 'KR1'"), Variant(2));
    EXPECT_EQ(indexed("ApplAssignee"), Variant(1));
    EXPECT_EQ(indexed("ApplInventor"), Variant(1));

    BuildApplAssignee(t, 0);
    BuildApplAssignee(s, 0);
    EXPECT_EQ(rows("SELECT * FROM ApplAssignee ORDER BY rowid"), assigneesOfS);
    EXPECT_EQ(indexed("ApplAssignee"), Variant(1));
}

// ApplInfo keeps every patent's abstract and claims, so its rebuild is a
// large commit: the commit's checkpoint runs in the background, and it
// completes (nothing the data manager keeps open holds the log back) with
// the rebuilt rows in the database file itself.
TEST_F(WorkTablesFixture, ApplInfosRebuildReachesTheFileThroughABackgroundCheckpoint) {
    const std::string text(6000, 'x');
    for (int i = 0; i < 40; ++i)
        addPatent(s, s, "KRB" + std::to_string(i), {{"abstract", text}, {"claim_scope", text + "y"}});
    // Held by the observer as well: a worker may still be telling it when
    // the test ends.
    struct Ended {
        std::promise<velt::db::BackgroundCheckpointEvent> outcome;
        std::once_flag once;
    };
    const auto ended = std::make_shared<Ended>();
    velt::db::setBackgroundCheckpointObserver([ended](const std::filesystem::path&,
                                                      velt::db::BackgroundCheckpointEvent e) {
        if (e != velt::db::BackgroundCheckpointEvent::Started)
            std::call_once(ended->once, [&] { ended->outcome.set_value(e); });
    });
    // The small commits that made the patents are copied into the file
    // first: the threshold lowered to 60 pages lies below what small commits
    // leave in the log, and a large commit appended to a log that already
    // holds the threshold is folded in inline, not in the background.
    db().scalar("PRAGMA wal_checkpoint(PASSIVE)");
    velt::db::setBackgroundCheckpointPages(60);
    BuildApplInfo(s, 0);
    velt::db::setBackgroundCheckpointPages(velt::db::kDefaultBackgroundCheckpointPages);
    auto outcome = ended->outcome.get_future();
    const bool told = outcome.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    velt::db::setBackgroundCheckpointObserver({});
    ASSERT_TRUE(told) << "no background checkpoint ended";
    EXPECT_EQ(outcome.get(), velt::db::BackgroundCheckpointEvent::Complete);

    const char* const query =
        "SELECT appl_num, length(abstract), length(claim_scope) FROM ApplInfo ORDER BY appl_num";
    const Rows rebuilt = rows(query);
    ASSERT_EQ(rebuilt.size(), 43u);
    const std::filesystem::path alone = dbPath().parent_path() / "alone.db";
    velt::testsupport::copyFileBytes(dbPath(), alone);
    velt::db::Connection copy(alone, velt::db::OpenMode::MustExist);
    Rows inTheFile;
    for (velt::db::RowStream r(copy, query); r.next();)
        inTheFile.push_back({r.value(0), r.value(1), r.value(2)});
    EXPECT_EQ(inTheFile, rebuilt);
}

// ApplInfo keeps an index of its numbers with what the dialogs and charts
// read of a patent there (years, country, registration number): made with
// a new database, made again by a rebuild where a database of before lacks
// it, kept through a failed rebuild; a read of those columns by number
// reads the index alone, never the rows with their long texts.
TEST_F(WorkTablesFixture, ApplInfoKeepsAnIndexOfWhatTheChartsReadThere) {
    const auto indexed = [&] {
        return value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'ix_ApplInfo_appl_num'");
    };
    const auto plan = [&](const std::string& sql) {
        std::string out;
        for (const auto& row : rows("EXPLAIN QUERY PLAN " + sql, {s})) out += row.back().toString() + "\n";
        return out;
    };
    EXPECT_EQ(indexed(), Variant(1));

    db().execute("DROP INDEX ix_ApplInfo_appl_num");
    BuildApplInfo(s, 0);
    EXPECT_EQ(indexed(), Variant(1));
    EXPECT_EQ(rows("SELECT appl_num, appl_yr, reg_yr, abstract FROM ApplInfo ORDER BY rowid"),
              (Rows{{"KR1", "2001", N, N}, {"KR2", "1999", "2003", N}, {"KR3", N, N, N}}));

    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON ApplInfo BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(BuildApplInfo(t, 0), velt::db::DbError);
    db().execute("DROP TRIGGER refuse");
    EXPECT_EQ(indexed(), Variant(1));

    BuildSubjectAppl(s, 0);
    for (const char* sql :
         {"SELECT substr(b.appl_yr, 1, 4) FROM ApplInfo b WHERE b.appl_num IN (SELECT a.appl_num FROM SubjectAppl a "
          "WHERE a.subject_id = ?1)",
          "SELECT b.appl_country, b.reg_num, b.public_yr, b.anno_yr, b.reg_yr FROM SubjectAppl a, ApplInfo b "
          "WHERE a.subject_id = ?1 AND a.appl_num = b.appl_num"})
        EXPECT_NE(plan(sql).find("COVERING INDEX ix_ApplInfo_appl_num"), std::string::npos) << plan(sql);
}

class CountingSink : public ProgressSink {
public:
    void step() override { ++steps; }
    int steps = 0;
};

struct StepCase {
    const char* name;
    int patents;
    std::int16_t steps;
    int expectedSteps;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class ListBuilderStepsTest : public ChartsTest, public ::testing::WithParamInterface<StepCase> {};

// One step at the start, then one before each row b, 2b, ... (s-1)b that
// exists, b being rows / steps rounded half to even.
TEST_P(ListBuilderStepsTest, TakesTheStepsSpreadOverTheRows) {
    const StepCase& c = GetParam();
    const std::int32_t subject = addSubject("steps");
    for (int i = 0; i < c.patents; ++i) addPatent(subject, subject, "P" + std::to_string(i), {{"ipc", "X"}});
    CountingSink sink;
    BuildApplIpc(subject, c.steps, sink);
    EXPECT_EQ(sink.steps, c.expectedSteps);
    EXPECT_EQ(value("SELECT count(*) FROM ApplIpc"), Variant(c.patents));
}

INSTANTIATE_TEST_SUITE_P(Steps, ListBuilderStepsTest,
                         ::testing::Values(StepCase{"Rows100Steps5", 100, 5, 5},
                                           StepCase{"Rows3Steps8StrideZero", 3, 8, 1},
                                           StepCase{"Rows2Steps4HalfToEvenZero", 2, 4, 1},
                                           StepCase{"Rows5Steps8StrideOne", 5, 8, 6}, StepCase{"Rows7Steps2", 7, 2, 2},
                                           StepCase{"NoPatents", 0, 3, 1}, StepCase{"NoSteps", 4, 0, 0},
                                           StepCase{"NegativeSteps", 4, -1, 0}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(WorkTablesFixture, WholeRowBuildersTakeEveryStepAskedFor) {
    CountingSink sink;
    BuildSubjectAppl(s, 3, sink);
    EXPECT_EQ(sink.steps, 3);
    BuildApplInfo(s, -2, sink);
    EXPECT_EQ(sink.steps, 3);
}

TEST_F(WorkTablesFixture, BuildersMoveTheSharedProgressBar) {
    velt::mgr::ShowProgress(0);
    ASSERT_NE(velt::mgr::currentProgressBar(), nullptr);
    std::int32_t before = 0;
    before = velt::mgr::currentProgressBar()->get_Value();
    BuildApplIpc(s, 2);
    std::int32_t after = 0;
    after = velt::mgr::currentProgressBar()->get_Value();
    velt::mgr::CloseProgress();
    EXPECT_EQ(after - before, 200);
}

TEST_F(WorkTablesFixture, CountTableRowsCountsAllRowsAndRefusesAnythingButAName) {
    BuildApplIpc(s, 0);
    EXPECT_EQ(CountTableRows("ApplIpc"), 3);
    EXPECT_EQ(CountTableRows("ApplMain"), 4);
    EXPECT_THROW(CountTableRows("ApplMain; DROP TABLE ApplMain"), velt::db::DbError);
    EXPECT_THROW(CountTableRows(""), velt::db::DbError);
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain"), Variant(4));
}

}  // namespace
}  // namespace velt::mgr::charts::test
