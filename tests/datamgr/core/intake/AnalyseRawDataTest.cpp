// A finished job's hits into a subject of a three-level tree: rows, counts
// and job-log entries under each duplicate policy, and the job's other ends.

#include "tests/datamgr/core/intake/IntakeFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/AnalyseRawData.h"

#include <ostream>
#include <string>
#include <vector>

using namespace velt::mgr::intake;
using velt::db::Variant;

namespace velt::mgr::intake::test {
namespace {

// The tree holds before the job:
//   KR-A in Top, Child and Grand'child (the stored record has a code, a
//        review comment, no abstract and no expiry year),
//   KR-B in Top and Sibling,
//   KR-D in Child only (its root does not hold it),
//   KR-E in the other tree only.
// The job for Grand'child delivers A, B, D, E, two new numbers (N1 three
// times) and two hits without number.
class AnalyseJobTest : public IntakeTest {
protected:
    void seedTree() {
        const Fields a = {{"title", "A stored"}, {"code_value", "V1"}, {"review_comment", "keep me"}};
        addPatent(m_tree.top, m_tree.top, "KR-A", a);
        addPatent(m_tree.child, m_tree.top, "KR-A", a);
        addPatent(m_tree.grandchild, m_tree.top, "KR-A", a);
        const Fields b = {{"title", "B stored"}, {"code_value", "V2"}};
        addPatent(m_tree.top, m_tree.top, "KR-B", b);
        addPatent(m_tree.sibling, m_tree.top, "KR-B", b);
        addPatent(m_tree.child, m_tree.top, "KR-D", {{"title", "D stored"}});
        addPatent(m_tree.other, m_tree.other, "KR-E", {{"title", "E other"}});
    }

    std::int32_t deliverJob() {
        const std::int32_t job = addJob(m_tree.grandchild);
        SearchHit a;
        a.applNum = "KR-A";
        a.title = "A new";
        a.abstract = "A abstract";
        a.applDate = "1999-05-01";
        a.patentClass = "21";
        EXPECT_EQ(deliver(job, a), 1);
        EXPECT_EQ(deliver(job, "KR-N1", "N1 first"), 1);
        EXPECT_EQ(deliver(job, "", "invalid 1"), 1);
        EXPECT_EQ(deliver(job, "KR-B", "B new"), 1);
        EXPECT_EQ(deliver(job, "KR-N1", "N1 second"), 1);
        EXPECT_EQ(deliver(job, "KR-D", "D new"), 1);
        EXPECT_EQ(deliver(job, "   ", "invalid 2"), 1);
        EXPECT_EQ(deliver(job, "KR-E", "E new"), 1);
        EXPECT_EQ(deliver(job, "KR-N2", "N2"), 1);
        EXPECT_EQ(deliver(job, "KR-N1", "N1 third"), 1);
        return job;
    }

    // holder, number, title, abstract, code_value, review_comment, valid_thru, root
    std::vector<Row> patents() {
        return rows(
            "SELECT s.subject_name, a.appl_num, a.title, a.abstract, a.code_value, a.review_comment,"
            " a.valid_thru, r.subject_name FROM ApplMain a"
            " JOIN ArcSubjectTree s ON s.subject_id = a.subject_id"
            " JOIN ArcSubjectTree r ON r.subject_id = a.root_id"
            " ORDER BY a.subject_id, a.appl_num");
    }

    // subject, type, inserted, collected, self duplicates, already held, invalid, description
    std::vector<Row> jobLog() {
        return rows(
            "SELECT s.subject_name, j.job_type, j.inserted_qty, j.collected_qty, j.dup_qty_self,"
            " j.dup_qty_prev, j.invalid_qty, j.job_desc FROM ArcJobLog j"
            " JOIN ArcSubjectTree s ON s.subject_id = j.subject_id ORDER BY j.job_id");
    }

    // subject, cnt_total, cnt_filtered, status
    std::vector<Row> subjectCounts() {
        return rows(
            "SELECT subject_name, cnt_total, cnt_filtered, status FROM ArcSubjectTree"
            " WHERE subject_id > 1 ORDER BY subject_id");
    }
};

struct PolicyCase {
    const char* name;
    const char* mergeType;  // nullptr: no merge_type row at all
    std::vector<Row> patents;
    std::vector<Row> jobLog;
    std::vector<Row> counts;
    // ApplMainAgt afterwards: number and state, marked against the last
    // ancestor that received the rows (Top): 2 it held the number, 3 not.
    std::vector<Row> staged;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << c.name;
}

// What the incoming records leave under NEW, and under every policy that is
// not one of the three words exactly.
const std::vector<Row> kNewPatents = {
    {"Top", "KR-A", "A new", "A abstract", N, N, "2019", "Top"},
    {"Top", "KR-B", "B new", N, N, N, N, "Top"},
    {"Top", "KR-D", "D new", N, N, N, N, "Top"},
    {"Top", "KR-E", "E new", N, N, N, N, "Top"},
    {"Top", "KR-N1", "N1 first", N, N, N, N, "Top"},
    {"Top", "KR-N2", "N2", N, N, N, N, "Top"},
    {"Child", "KR-A", "A new", "A abstract", N, N, "2019", "Top"},
    {"Child", "KR-B", "B new", N, N, N, N, "Top"},
    {"Child", "KR-D", "D new", N, N, N, N, "Top"},
    {"Child", "KR-E", "E new", N, N, N, N, "Top"},
    {"Child", "KR-N1", "N1 first", N, N, N, N, "Top"},
    {"Child", "KR-N2", "N2", N, N, N, N, "Top"},
    {"Grand'child", "KR-A", "A new", "A abstract", N, N, "2019", "Top"},
    {"Grand'child", "KR-B", "B new", N, N, N, N, "Top"},
    {"Grand'child", "KR-D", "D new", N, N, N, N, "Top"},
    {"Grand'child", "KR-E", "E new", N, N, N, N, "Top"},
    {"Grand'child", "KR-N1", "N1 first", N, N, N, N, "Top"},
    {"Grand'child", "KR-N2", "N2", N, N, N, N, "Top"},
    {"Sibling", "KR-B", "B new", N, N, N, N, "Top"},
    {"Other", "KR-E", "E other", N, N, N, N, "Other"},
};

const std::vector<Row> kNewJobLog = {
    {"Grand'child", "Agent", 5, 10, 2, 1, 2, N},
    {"Child", "Agent", 4, 10, 2, 2, 2, "CHILD:Grand'child"},
    {"Top", "Agent", 4, 10, 2, 2, 2, "CHILD:Grand'child"},
};

const std::vector<Row> kNewCounts = {
    {"Top", 6, 6, 0}, {"Child", 6, 6, 0}, {"Grand'child", 6, 6, 0}, {"Sibling", 1, 1, 0}, {"Other", N, N, 2},
};

const std::vector<Row> kNewStaged = {
    {"KR-A", 2}, {"KR-B", 2}, {"KR-D", 3}, {"KR-E", 3}, {"KR-N1", 3}, {"KR-N2", 3},
};

const std::vector<PolicyCase> kPolicyCases = {
    {"New", "NEW", kNewPatents, kNewJobLog, kNewCounts, kNewStaged},
    // CUR: A and B become the root's stored records in every copy; D, which
    // the root does not hold, leaves the batch and Child keeps its own D.
    {"Cur",
     "CUR",
     {
         {"Top", "KR-A", "A stored", N, "V1", "keep me", N, "Top"},
         {"Top", "KR-B", "B stored", N, "V2", N, N, "Top"},
         {"Top", "KR-E", "E new", N, N, N, N, "Top"},
         {"Top", "KR-N1", "N1 first", N, N, N, N, "Top"},
         {"Top", "KR-N2", "N2", N, N, N, N, "Top"},
         {"Child", "KR-A", "A stored", N, "V1", "keep me", N, "Top"},
         {"Child", "KR-B", "B stored", N, "V2", N, N, "Top"},
         {"Child", "KR-D", "D stored", N, N, N, N, "Top"},
         {"Child", "KR-E", "E new", N, N, N, N, "Top"},
         {"Child", "KR-N1", "N1 first", N, N, N, N, "Top"},
         {"Child", "KR-N2", "N2", N, N, N, N, "Top"},
         {"Grand'child", "KR-A", "A stored", N, "V1", "keep me", N, "Top"},
         {"Grand'child", "KR-B", "B stored", N, "V2", N, N, "Top"},
         {"Grand'child", "KR-E", "E new", N, N, N, N, "Top"},
         {"Grand'child", "KR-N1", "N1 first", N, N, N, N, "Top"},
         {"Grand'child", "KR-N2", "N2", N, N, N, N, "Top"},
         {"Sibling", "KR-B", "B stored", N, "V2", N, N, "Top"},
         {"Other", "KR-E", "E other", N, N, N, N, "Other"},
     },
     {
         {"Grand'child", "Agent", 5, 10, 2, 1, 2, N},
         {"Child", "Agent", 4, 10, 2, 1, 2, "CHILD:Grand'child"},
         {"Top", "Agent", 3, 10, 2, 2, 2, "CHILD:Grand'child"},
     },
     {{"Top", 5, 5, 0}, {"Child", 6, 6, 0}, {"Grand'child", 5, 5, 0}, {"Sibling", 1, 1, 0}, {"Other", N, N, 2}},
     {{"KR-A", 2}, {"KR-B", 2}, {"KR-E", 3}, {"KR-N1", 3}, {"KR-N2", 3}}},
    // MRG: stored values win, the incoming ones fill the stored gaps
    // (abstract, expiry year); D has no stored record in the root and comes
    // in as delivered.
    {"Mrg",
     "MRG",
     {
         {"Top", "KR-A", "A stored", "A abstract", "V1", "keep me", "2019", "Top"},
         {"Top", "KR-B", "B stored", N, "V2", N, N, "Top"},
         {"Top", "KR-D", "D new", N, N, N, N, "Top"},
         {"Top", "KR-E", "E new", N, N, N, N, "Top"},
         {"Top", "KR-N1", "N1 first", N, N, N, N, "Top"},
         {"Top", "KR-N2", "N2", N, N, N, N, "Top"},
         {"Child", "KR-A", "A stored", "A abstract", "V1", "keep me", "2019", "Top"},
         {"Child", "KR-B", "B stored", N, "V2", N, N, "Top"},
         {"Child", "KR-D", "D new", N, N, N, N, "Top"},
         {"Child", "KR-E", "E new", N, N, N, N, "Top"},
         {"Child", "KR-N1", "N1 first", N, N, N, N, "Top"},
         {"Child", "KR-N2", "N2", N, N, N, N, "Top"},
         {"Grand'child", "KR-A", "A stored", "A abstract", "V1", "keep me", "2019", "Top"},
         {"Grand'child", "KR-B", "B stored", N, "V2", N, N, "Top"},
         {"Grand'child", "KR-D", "D new", N, N, N, N, "Top"},
         {"Grand'child", "KR-E", "E new", N, N, N, N, "Top"},
         {"Grand'child", "KR-N1", "N1 first", N, N, N, N, "Top"},
         {"Grand'child", "KR-N2", "N2", N, N, N, N, "Top"},
         {"Sibling", "KR-B", "B stored", N, "V2", N, N, "Top"},
         {"Other", "KR-E", "E other", N, N, N, N, "Other"},
     },
     kNewJobLog,
     kNewCounts,
     kNewStaged},
    // The policy is compared exactly: anything else acts as NEW.
    {"LowerCaseCur", "cur", kNewPatents, kNewJobLog, kNewCounts, kNewStaged},
    {"MrgWithBlank", " MRG", kNewPatents, kNewJobLog, kNewCounts, kNewStaged},
    {"EmptyPolicy", "", kNewPatents, kNewJobLog, kNewCounts, kNewStaged},
    {"NoPolicyRow", nullptr, kNewPatents, kNewJobLog, kNewCounts, kNewStaged},
};

class PolicyTest : public AnalyseJobTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyTest, StoresRowsCountsAndJobLog) {
    const PolicyCase& c = GetParam();
    if (c.mergeType)
        setMergeType(c.mergeType);
    else
        db().execute("DELETE FROM Options WHERE name = 'merge_type'");
    seedTree();
    const std::int32_t job = deliverJob();

    std::string msg;
    ASSERT_EQ(analyse(job, &msg), 1) << msg;
    EXPECT_EQ(msg, "Succeed in AnalyseRawData");

    const auto stored = patents();
    EXPECT_EQ(stored, c.patents) << describe(stored);
    const auto log = jobLog();
    EXPECT_EQ(log, c.jobLog) << describe(log);
    const auto counts = subjectCounts();
    EXPECT_EQ(counts, c.counts) << describe(counts);
    const auto staged = rows("SELECT appl_num, state FROM ApplMainAgt ORDER BY appl_num");
    EXPECT_EQ(staged, c.staged) << describe(staged);
    // Every job-log entry of the batch carries a time.
    EXPECT_EQ(value("SELECT count(*) FROM ArcJobLog WHERE reg_date IS NULL"), Variant(0));
    // The job's raw hits are gone.
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult"), Variant(0));
}

INSTANTIATE_TEST_SUITE_P(Policies, PolicyTest, ::testing::ValuesIn(kPolicyCases),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

TEST_F(AnalyseJobTest, StoresNormalisedCountriesIpcCitationsAndExpiryYear) {
    const std::int32_t job = addJob(m_tree.grandchild);
    SearchHit hit;
    hit.applNum = "KR1999000001";
    hit.applDate = "1999-05-01";
    hit.patentClass = "21";
    hit.assignee = "A Corp$B Inc";
    hit.assigneesCountry = "Tokyo, JP$New York, NY";
    hit.ipc = "C12N 15/00$15/00$A61K 9/20";
    hit.citationsUs = "*US1";
    hit.citationsOther = "*JP2";
    ASSERT_EQ(deliver(job, hit), 1);
    SearchHit other;
    other.applNum = "JP1996000001";
    other.applDate = "1996-01-10";
    other.patentClass = "12";
    other.assigneesCountry = "KR$Japan$others";
    other.ipc = "15/00";
    other.citationsUs = "US9";
    other.citationsOther = "   ";
    ASSERT_EQ(deliver(job, other), 1);
    SearchHit bare;
    bare.applNum = "EP1";
    ASSERT_EQ(deliver(job, bare), 1);
    ASSERT_EQ(analyse(job), 1);

    const auto stored = rows(
        "SELECT appl_num, appl_country, assignees, assignees_country, ipc, citations,"
        " valid_thru FROM ApplMain WHERE subject_id = ? ORDER BY appl_num",
        {m_tree.grandchild});
    const std::vector<Row> expected = {
        {"EP1", "EP", N, N, N, N, N},
        {"JP1996000001", "JP", N, "KR|JP|", N, "US9", "2002"},
        {"KR1999000001", "KR", "A Corp|B Inc", "JP|US", "C12N-015/00|A61K-009/20", "US1|JP2", "2019"},
    };
    EXPECT_EQ(stored, expected) << describe(stored);
}

// The file's staging table keeps the last job's rows with their numbers,
// states and short fields, but not the abstract and the claims, which only
// the subject's rows hold.
TEST_F(AnalyseJobTest, FileStagingTableKeepsTheBatchWithoutItsLongTexts) {
    const std::int32_t job = addJob(m_tree.grandchild);
    SearchHit hit;
    hit.applNum = "KR1";
    hit.title = "title one";
    hit.abstract = "abstract one";
    hit.claimScope = "claims one";
    ASSERT_EQ(deliver(job, hit), 1);
    ASSERT_EQ(analyse(job), 1);

    EXPECT_EQ(rows("SELECT appl_num, title, abstract, claim_scope, state FROM ApplMainAgt"),
              (std::vector<Row>{{"KR1", "title one", N, N, 3}}));
    EXPECT_EQ(rows("SELECT abstract, claim_scope FROM ApplMain WHERE subject_id = ?", {m_tree.grandchild}),
              (std::vector<Row>{{"abstract one", "claims one"}}));
}

// IPC lists as the detail-page plug-in delivers them ("$" for every blank
// and comma of the page) reach the subject as whole codes; lists written
// without blanks come out as before.
TEST_F(AnalyseJobTest, IpcCodesWrittenWithBlanksArriveWhole) {
    const std::int32_t job = addJob(m_tree.grandchild);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A61K$31/00$$C07D", "A61K-031/00"},
        {"G06F$17/30$$H04L$29/01", "G06F-017/30|H04L-029/01"},
        {"H01L$21/316$C12N$15/00", "H01L-021/316|C12N-015/00"},
        {"C12-N-015/00$C07H-021/00", "C12N-015/00|C07H-021/00"},
        {"C12N 15/00$15/00$A61K 9/20", "C12N-015/00|A61K-009/20"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SearchHit hit;
        hit.applNum = "KR2001-000000" + std::to_string(i + 1);
        hit.ipc = cases[i].first;
        ASSERT_EQ(deliver(job, hit), 1);
    }
    ASSERT_EQ(analyse(job), 1);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rows("SELECT ipc FROM ApplMain WHERE subject_id = ? AND appl_num = ?",
                       {m_tree.grandchild, "KR2001-000000" + std::to_string(i + 1)}),
                  (std::vector<Row>{{cases[i].second}}))
            << cases[i].first;
}

// Every column of a raw hit reaches its column of the subject's row: the
// countries of the numbers are their first two characters, fi becomes fis,
// url and rv2 to rv5 stay behind, and only the applicant countries, the IPC
// codes, the joined citations and the expiry year are computed.
TEST_F(AnalyseJobTest, CarriesEveryRawColumnIntoItsColumn) {
    const std::int32_t job = addJob(m_tree.grandchild);
    SearchHit hit;
    hit.url = "http://x/1";
    hit.applNum = "KR1020010001";
    hit.applDate = "2001-01-02";
    hit.priorityNums = "P1$P2";
    hit.priorityDates = "PD1$PD2";
    hit.patentClass = "11";
    hit.title = "Title";
    hit.inventors = "Kim$Lee";
    hit.assignee = "A Corp$B Inc";
    hit.ipc = "C12N 15/00";
    hit.publicNum = "KP1";
    hit.publicDate = "2002-02-02";
    hit.annoNum = "JA2";
    hit.annoDate = "2003-03-03";
    hit.regNum = "UR3";
    hit.regDate = "2004-04-04";
    hit.families = "F1$F2";
    hit.abstract = "Abstract";
    hit.citationsUs = "*C1$*C2";
    hit.citationsOther = "C3";
    hit.claimScope = "Claims";
    hit.usCodes = "U1$U2";
    hit.inventorsCountry = "Seoul, KR$Japan";
    hit.assigneesCountry = "Seoul, KR$others";
    hit.fi = "FI1$FI2";
    hit.rv1 = "R1";
    hit.rv2 = "R2";
    hit.rv3 = "R3";
    hit.rv4 = "R4";
    hit.rv5 = "R5";
    ASSERT_EQ(deliver(job, hit), 1);
    ASSERT_EQ(analyse(job), 1);

    const auto stored = rows("SELECT * FROM ApplMain WHERE subject_id = ?", {m_tree.grandchild});
    ASSERT_EQ(stored.size(), 1u);
    const Row expected = {
        m_tree.top, m_tree.grandchild, "KR1020010001", "KR", "2001-01-02", "P1|P2", "PD1|PD2", "11", "Title", "Kim|Lee",
        // inventors_country stays as delivered; assignees_country is normalised.
        "Seoul, KR|Japan", "A Corp|B Inc", "KR|", "C12N-015/00", "KP1", "KP", "2002-02-02", "JA2", "JA", "2003-03-03",
        "UR3", "UR", "2004-04-04", "F1|F2", "Abstract", "C1|C2", "C3", "C1|C2|C3", "Claims", "U1|U2", "FI1|FI2", N,
        N,                       // site_from, origin_num
        "R1", N, N, N, N, N, N,  // codes, review comment, keyword
        "2021",                  // a Korean patent filed after 1996: filing year + 20
        N, N,                    // drawing_file, url
        1,                       // filter_flag: no stored filter
        3,                       // state: new to the tree
        1,                       // seq
    };
    EXPECT_EQ(stored[0], expected) << describe(stored);
}

TEST_F(AnalyseJobTest, ReportsInBatchDuplicatesInMessageTable) {
    db().execute("INSERT INTO MessageTable(id,type,message) VALUES(5,1,'older message')");
    seedTree();
    const std::int32_t job = deliverJob();
    ASSERT_EQ(deliver(job, "KR-N2", "N2 again"), 1);
    ASSERT_EQ(analyse(job), 1);
    const auto messages = rows("SELECT id, type, message FROM MessageTable");
    const std::vector<Row> expected = {
        {0, 0, "주제 Grand'child에 삽입시 자체 중복된 데이터(건수):KR-N1(3)/KR-N2(2)/"},
    };
    EXPECT_EQ(messages, expected) << describe(messages);
}

TEST_F(AnalyseJobTest, WithoutDuplicatesLeavesMessageTable) {
    db().execute("INSERT INTO MessageTable(id,type,message) VALUES(5,1,'older message')");
    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, "KR-1", "one"), 1);
    ASSERT_EQ(deliver(job, "KR-2", "two"), 1);
    ASSERT_EQ(analyse(job), 1);
    EXPECT_EQ(rows("SELECT id, type, message FROM MessageTable"), (std::vector<Row>{{5, 1, "older message"}}));
}

TEST_F(AnalyseJobTest, JobWithoutHitsGivesMinusOneAndDropsOldJobsHits) {
    const std::int32_t job = addJob(m_tree.grandchild);
    db().execute("UPDATE sqlite_sequence SET seq = 40 WHERE name = 'ArcJobLog'");
    const std::int32_t late = addJob(m_tree.grandchild);
    ASSERT_EQ(late, 41);
    // Leftovers of jobs 20 (late - 21) and 21 (late - 20), and a stale staged row.
    ASSERT_EQ(deliver(late - 21, "KR-OLD", "dropped"), 1);
    ASSERT_EQ(deliver(late - 20, "KR-KEPT", "kept"), 1);
    db().execute("INSERT INTO ApplMainAgt(appl_num) VALUES('stale')");

    std::string msg;
    EXPECT_EQ(analyse(late, &msg), -1);
    EXPECT_EQ(msg, "caller's text");
    EXPECT_EQ(rows("SELECT job_id, appl_num FROM AgtSearchResult"), (std::vector<Row>{{late - 20, "KR-KEPT"}}));
    EXPECT_EQ(value("SELECT count(*) FROM ApplMainAgt"), Variant(0));
    EXPECT_EQ(rows("SELECT collected_qty FROM ArcJobLog WHERE job_id = ?", {late}), (std::vector<Row>{{N}}));
    (void)job;
}

// The hits of a job entered as waiting for its analysis outlive the clean-up
// of the jobs more than 20 below the analysed one; the analysed job's own
// entry goes with its analysis, and when its hits are stored the entry's
// description becomes the job's. A database made before the table existed
// is cleaned as it always was.
TEST_F(AnalyseJobTest, EnteredJobsKeepTheirHitsThroughTheCleanUpUntilAnalysed) {
    const std::int32_t entered = addJob(m_tree.grandchild);
    const std::int32_t abandoned = addJob(m_tree.grandchild);
    const std::int32_t empty = addJob(m_tree.grandchild);
    db().execute("UPDATE sqlite_sequence SET seq = 40 WHERE name = 'ArcJobLog'");
    const std::int32_t late = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(entered, "KR-E", "entered"), 1);
    ASSERT_EQ(deliver(abandoned, "KR-A", "abandoned"), 1);
    ASSERT_EQ(deliver(late, "KR-L", "late"), 1);
    db().execute("INSERT INTO AgtPendingAnalysis (job_id, collected_qty, job_desc) VALUES (?, 1, 'E(query)'), "
                 "(?, 0, 'nothing'), (?, 1, 'L(query)')",
                 {entered, empty, late});

    ASSERT_EQ(analyse(late), 1);
    EXPECT_EQ(rows("SELECT job_id, appl_num FROM AgtSearchResult"), (std::vector<Row>{{entered, "KR-E"}}));
    EXPECT_EQ(rows("SELECT job_id FROM AgtPendingAnalysis ORDER BY job_id"), (std::vector<Row>{{entered}, {empty}}));
    EXPECT_EQ(value("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {late}), Variant("L(query)"));

    EXPECT_EQ(analyse(empty), -1);
    EXPECT_EQ(rows("SELECT job_id FROM AgtPendingAnalysis"), (std::vector<Row>{{entered}}));
    EXPECT_EQ(value("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {empty}), Variant::null());

    ASSERT_EQ(analyse(entered), 1);
    EXPECT_EQ(value("SELECT count(*) FROM AgtPendingAnalysis"), Variant(0));
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult"), Variant(0));
    EXPECT_EQ(value("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {entered}), Variant("E(query)"));
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num = 'KR-E'", {m_tree.grandchild}),
              Variant(1));

    // Without the table.
    db().execute("DROP TABLE AgtPendingAnalysis");
    ASSERT_EQ(deliver(abandoned, "KR-A2", "abandoned"), 1);
    const std::int32_t later = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(later, "KR-L2", "later"), 1);
    ASSERT_EQ(analyse(later), 1);
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult"), Variant(0));
    EXPECT_TRUE(value("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {later}).isNull());
}

TEST_F(AnalyseJobTest, SecondAnalysisOfTheSameJobFindsNoHits) {
    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, "KR-1", "one"), 1);
    ASSERT_EQ(analyse(job), 1);
    EXPECT_EQ(analyse(job), -1);
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_tree.grandchild}), Variant(1));
}

TEST_F(AnalyseJobTest, JobOfDeletedSubjectFailsAndKeepsItsHits) {
    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, "KR-1", "one"), 1);
    db().execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {m_tree.grandchild});
    const std::string before = dumpDatabase();

    std::string msg;
    EXPECT_EQ(analyse(job, &msg), 2);
    EXPECT_EQ(msg.rfind("Error in AnalyseRawData\n", 0), 0u) << msg;
    EXPECT_NE(msg.find("no longer exists"), std::string::npos) << msg;
    EXPECT_EQ(dumpDatabase(), before);
}

TEST_F(AnalyseJobTest, UnknownJobFails) {
    std::string msg;
    EXPECT_EQ(analyse(999, &msg), 2);
    EXPECT_EQ(msg.rfind("Error in AnalyseRawData\n", 0), 0u) << msg;
}

TEST_F(AnalyseJobTest, HitsWithoutNumberAreCountedAndNothingIsStored) {
    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, "", "a"), 1);
    ASSERT_EQ(deliver(job, "  ", "b"), 1);
    ASSERT_EQ(analyse(job), 1);
    EXPECT_EQ(rows("SELECT inserted_qty, collected_qty, dup_qty_self, dup_qty_prev, invalid_qty FROM ArcJobLog"
                   " WHERE job_id = ?",
                   {job}),
              (std::vector<Row>{{0, 2, 0, 0, 2}}));
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain"), Variant(0));
}

TEST_F(AnalyseJobTest, JobOfTopLevelSubjectWritesNoAncestorEntry) {
    const std::int32_t job = addJob(m_tree.top);
    ASSERT_EQ(deliver(job, "KR-1", "one"), 1);
    ASSERT_EQ(analyse(job), 1);
    EXPECT_EQ(value("SELECT count(*) FROM ArcJobLog"), Variant(1));
    EXPECT_EQ(rows("SELECT subject_id, root_id FROM ApplMain"), (std::vector<Row>{{m_tree.top, m_tree.top}}));
}

TEST_F(AnalyseJobTest, NumberWithQuoteIsStoredAsDelivered) {
    const std::int32_t job = addJob(m_tree.grandchild);
    addPatent(m_tree.top, m_tree.top, "KR'7", {{"title", "old"}});
    addPatent(m_tree.sibling, m_tree.top, "KR'7", {{"title", "old"}});
    ASSERT_EQ(deliver(job, "KR'7", "new"), 1);
    ASSERT_EQ(analyse(job), 1);
    EXPECT_EQ(rows("SELECT subject_id, appl_num, title FROM ApplMain ORDER BY subject_id"),
              (std::vector<Row>{{m_tree.top, "KR'7", "new"},
                                {m_tree.child, "KR'7", "new"},
                                {m_tree.grandchild, "KR'7", "new"},
                                {m_tree.sibling, "KR'7", "new"}}));
}

TEST_F(AnalyseJobTest, MergeKeepsStoredEmptyTextAsNullAndQuotesIntact) {
    setMergeType("MRG");
    addPatent(m_tree.top, m_tree.top, "KR-Q", {{"title", ""}, {"abstract", "  stored 'quoted'  "}});
    const std::int32_t job = addJob(m_tree.grandchild);
    SearchHit hit;
    hit.applNum = "KR-Q";
    hit.title = "incoming title";
    hit.abstract = "incoming abstract";
    hit.inventors = "Kim";
    ASSERT_EQ(deliver(job, hit), 1);
    ASSERT_EQ(analyse(job), 1);
    EXPECT_EQ(rows("SELECT title, abstract, inventors FROM ApplMain WHERE subject_id = ?", {m_tree.grandchild}),
              (std::vector<Row>{{N, "stored 'quoted'", "Kim"}}));
}

TEST_F(AnalyseJobTest, RejectedFilterOfAHolderDoesNotFailTheBatch) {
    addPatent(m_tree.sibling, m_tree.top, "KR-S", {{"filter_flag", 0}});
    addPatent(m_tree.top, m_tree.top, "KR-S");
    db().execute("UPDATE ArcSubjectTree SET cnt_total = 9, cnt_filtered = 9, status = 0 WHERE subject_id = ?",
                 {m_tree.sibling});
    db().execute(
        "INSERT INTO FilterItemInfo(subject_id, where_readable, where_syntax) VALUES(?, 'bad', 'no_column = 1')",
        {m_tree.sibling});
    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, "KR-S", "new"), 1);
    ASSERT_EQ(analyse(job), 1);
    // The replaced copy keeps the mark it arrived with (staged rows pass);
    // the subject's counts wait for a filter that the database accepts.
    EXPECT_EQ(rows("SELECT title, filter_flag FROM ApplMain WHERE subject_id = ?", {m_tree.sibling}),
              (std::vector<Row>{{"new", 1}}));
    EXPECT_EQ(rows("SELECT cnt_total, cnt_filtered FROM ArcSubjectTree WHERE subject_id = ?", {m_tree.sibling}),
              (std::vector<Row>{{9, 9}}));
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND filter_flag = 1", {m_tree.grandchild}),
              Variant(1));
}

// A subject outside the job's chain that holds a delivered number gets the
// new record in place of its copy; its stored filter judges that copy again
// and only it: its other rows keep their marks, its counts are taken anew.
TEST_F(AnalyseJobTest, HoldersFilterJudgesTheReplacedCopyOnly) {
    struct Case {
        const char* condition;
        std::int32_t replacedFlag;
        std::int32_t filtered;
    };
    for (const Case& c : {Case{"title = 'B new'", 1, 2}, Case{"title = 'nothing'", 0, 1}}) {
        SCOPED_TRACE(c.condition);
        db().execute("DELETE FROM ApplMain");
        db().execute("DELETE FROM FilterItemInfo");
        addPatent(m_tree.sibling, m_tree.top, "KR-B", {{"title", "B stored"}, {"filter_flag", 0}});
        // Fails the condition, but is not part of the job: its mark stays.
        addPatent(m_tree.sibling, m_tree.top, "KR-S", {{"title", "S stored"}, {"filter_flag", 1}});
        addPatent(m_tree.top, m_tree.top, "KR-B");
        addPatent(m_tree.top, m_tree.top, "KR-S");
        db().execute("INSERT INTO FilterItemInfo(subject_id, where_readable, where_syntax) VALUES(?, 'words', ?)",
                     {m_tree.sibling, c.condition});
        const std::int32_t job = addJob(m_tree.grandchild);
        ASSERT_EQ(deliver(job, "KR-B", "B new"), 1);
        ASSERT_EQ(analyse(job), 1);
        EXPECT_EQ(rows("SELECT appl_num, title, filter_flag FROM ApplMain WHERE subject_id = ? ORDER BY appl_num",
                       {m_tree.sibling}),
                  (std::vector<Row>{{"KR-B", "B new", c.replacedFlag}, {"KR-S", "S stored", 1}}));
        EXPECT_EQ(rows("SELECT cnt_total, cnt_filtered FROM ArcSubjectTree WHERE subject_id = ?", {m_tree.sibling}),
                  (std::vector<Row>{{2, c.filtered}}));
    }
}

TEST_F(AnalyseJobTest, FailureInTheMiddleChangesNothingAndCanBeRepeated) {
    seedTree();
    const std::int32_t job = deliverJob();
    db().execute("INSERT INTO MessageTable(id,type,message) VALUES(5,1,'older message')");
    // The first ancestor's job-log entry is written after the hits were
    // staged, marked, counted, normalised and stored over the tree.
    db().execute(
        "CREATE TRIGGER fail_mid BEFORE INSERT ON ArcJobLog WHEN NEW.job_desc LIKE 'CHILD:%'"
        " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    const std::string before = dumpDatabase();

    std::string msg;
    EXPECT_EQ(analyse(job, &msg), 2);
    EXPECT_EQ(msg, "Error in AnalyseRawData\nforced failure");
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_EQ(value("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job}), Variant(10));

    db().execute("DROP TRIGGER fail_mid");
    ASSERT_EQ(analyse(job, &msg), 1) << msg;
    const auto stored = patents();
    EXPECT_EQ(stored, kNewPatents) << describe(stored);
    const auto log = jobLog();
    EXPECT_EQ(log, kNewJobLog) << describe(log);
}

// The abstract and the claims of a hit reach every copy the batch writes,
// in the subject, its ancestors and the rest of the tree, under each
// duplicate policy: NEW takes the hit's, CUR the stored record's, MRG the
// stored one where it has one and the hit's elsewhere.
TEST_F(AnalyseJobTest, LongTextsReachEveryCopyUnderEachPolicy) {
    struct Case {
        const char* policy;
        std::vector<Row> copies;  // holder, number, abstract, claims
    };
    const std::vector<Case> cases = {
        {"NEW",
         {{"Top", "KR-S", "S new", "S claims new"},
          {"Top", "KR-Z", "Z new", "Z claims new"},
          {"Child", "KR-S", "S new", "S claims new"},
          {"Child", "KR-Z", "Z new", "Z claims new"},
          {"Grand'child", "KR-S", "S new", "S claims new"},
          {"Grand'child", "KR-Z", "Z new", "Z claims new"},
          {"Sibling", "KR-S", "S new", "S claims new"}}},
        {"CUR",
         {{"Top", "KR-S", "S old", N},
          {"Top", "KR-Z", "Z new", "Z claims new"},
          {"Child", "KR-S", "S old", N},
          {"Child", "KR-Z", "Z new", "Z claims new"},
          {"Grand'child", "KR-S", "S old", N},
          {"Grand'child", "KR-Z", "Z new", "Z claims new"},
          {"Sibling", "KR-S", "S old", N}}},
        {"MRG",
         {{"Top", "KR-S", "S old", "S claims new"},
          {"Top", "KR-Z", "Z new", "Z claims new"},
          {"Child", "KR-S", "S old", "S claims new"},
          {"Child", "KR-Z", "Z new", "Z claims new"},
          {"Grand'child", "KR-S", "S old", "S claims new"},
          {"Grand'child", "KR-Z", "Z new", "Z claims new"},
          {"Sibling", "KR-S", "S old", "S claims new"}}},
    };
    for (const Case& c : cases) {
        db().execute("DELETE FROM ApplMain");
        setMergeType(c.policy);
        // KR-S is held by the root and by Sibling, outside the job's chain,
        // with an abstract and no claims.
        addPatent(m_tree.top, m_tree.top, "KR-S", {{"abstract", "S old"}});
        addPatent(m_tree.sibling, m_tree.top, "KR-S", {{"abstract", "S old"}});
        const std::int32_t job = addJob(m_tree.grandchild);
        for (const char* number : {"KR-S", "KR-Z"}) {
            SearchHit hit;
            hit.applNum = number;
            hit.abstract = std::string(number + 3) + " new";
            hit.claimScope = std::string(number + 3) + " claims new";
            ASSERT_EQ(deliver(job, hit), 1);
        }
        std::string msg;
        ASSERT_EQ(analyse(job, &msg), 1) << msg;
        const auto copies = rows(
            "SELECT s.subject_name, a.appl_num, a.abstract, a.claim_scope FROM ApplMain a"
            " JOIN ArcSubjectTree s ON s.subject_id = a.subject_id ORDER BY a.subject_id, a.appl_num");
        EXPECT_EQ(copies, c.copies) << c.policy << "\n" << describe(copies);
    }
}

// The staged rows take their long texts from the raw hits when they are
// stored: a raw hit that is gone by then (the job cancelled, or its hits
// cleared as abandoned by another analysis) fails the job, which stores
// nothing, instead of storing records without them.
TEST_F(AnalyseJobTest, HitsRemovedWhileAnalysedStoreNothing) {
    seedTree();
    // A first job makes the analysis's private staging table.
    const std::int32_t first = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(first, "KR-F", "first"), 1);
    ASSERT_EQ(analyse(first), 1);

    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, "KR-N1", "kept"), 1);
    ASSERT_EQ(deliver(job, "KR-GONE", "removed"), 1);
    // Removes the raw hit as soon as it is staged, as another program's
    // write between the staging and the store would.
    velt::mgr::sharedConn().conn().execute(
        "CREATE TEMP TRIGGER remove_raw AFTER INSERT ON temp.ApplMainAgt WHEN NEW.appl_num = 'KR-GONE'"
        " BEGIN DELETE FROM AgtSearchResult WHERE rowid = NEW.hit_rowid; END");
    const auto patentsBefore = patents();
    const auto logBefore = jobLog();
    const auto countsBefore = subjectCounts();

    std::string msg;
    EXPECT_EQ(analyse(job, &msg), 2);
    EXPECT_EQ(msg, "Error in AnalyseRawData\nThe hits of job " + std::to_string(job) +
                       " were removed while it was analysed; nothing was stored.");
    velt::mgr::sharedConn().conn().execute("DROP TRIGGER temp.remove_raw");
    // Only the raw hit taken away is missing; nothing was stored.
    EXPECT_EQ(rows("SELECT appl_num FROM AgtSearchResult WHERE job_id = ?", {job}), (std::vector<Row>{{"KR-N1"}}));
    EXPECT_EQ(patents(), patentsBefore);
    EXPECT_EQ(jobLog(), logBefore);
    EXPECT_EQ(subjectCounts(), countsBefore);
}

}  // namespace
}  // namespace velt::mgr::intake::test
