// The batch steps that the merge and the editors share with the agent's
// batch: the marking of a general batch, the store of edited rows and the
// job-log entries of added and removed rows.

#include "datamgr/core/global/MethodFrame.h"
#include "tests/datamgr/core/intake/IntakeFixture.h"

#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/intake/DuplicateMarking.h"
#include "datamgr/core/intake/FinishBatch.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/StoreRows.h"
#include "datamgr/core/db/WorkScope.h"

using namespace velt::mgr::intake;
using velt::db::Variant;

namespace velt::mgr::intake::test {
namespace {

// Each test stages rows in ApplMainTemp or ApplMainTemp1, runs one or more batch steps, then reads
// ApplMain, the job log or the staging table back. The subject passed to a step decides the tree,
// so a result depends on who already holds a number before the step starts.
class BatchStepsTest : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        velt::mgr::EnsureDatabase();
    }

    // Rows are staged under the root and subject of the other tree, while the tests mark them for
    // the child of the top tree. An empty number is stored as SQL NULL, which the marking counts
    // as invalid; seq is left to the table, so it follows the staging order.
    void stageTemp(const std::string& applNum, const std::string& title) {
        db().execute("INSERT INTO ApplMainTemp(root_id, subject_id, appl_num, title) VALUES(?, ?, ?, ?)",
                     {m_tree.other, m_tree.other, applNum.empty() ? Variant::null() : Variant(applNum), title});
    }

    // State 1 is staged on purpose: the store has to carry it into ApplMain unchanged instead of
    // working out a state of its own.
    void stageTemp1(const std::string& applNum, const std::string& title) {
        db().execute("INSERT INTO ApplMainTemp1(root_id, subject_id, appl_num, title, state) VALUES(?, ?, ?, ?, 1)",
                     {m_tree.top, m_tree.child, applNum, title});
    }

    // Sorting by job_id makes the expected lists fix the order in which entries are written as
    // well as their content.
    std::vector<Row> entries() {
        return rows(
            "SELECT s.subject_name, j.job_type, j.inserted_qty, j.collected_qty, j.job_desc FROM ArcJobLog j"
            " JOIN ArcSubjectTree s ON s.subject_id = j.subject_id ORDER BY j.job_id");
    }
};

// Of seven staged rows one has no number and two are repeats of KR-3X, which leaves four. KR-HELD
// is held by the child itself (state 1), KR-ELSEWHERE only by other subjects of its tree (state
// 2), and KR-3X and KR-OTHER-TREE by nobody in that tree (state 3). States 2 and 3 together give
// newToSubject = 3. The message counts all copies of a repeated number, so it shows KR-3X(3)
// although only two rows were removed.
TEST_F(BatchStepsTest, GeneralBatchKeepsFirstCopyAndClassesRows) {
    addPatent(m_tree.top, m_tree.top, "KR-HELD");
    addPatent(m_tree.child, m_tree.top, "KR-HELD");
    addPatent(m_tree.sibling, m_tree.top, "KR-ELSEWHERE");
    addPatent(m_tree.top, m_tree.top, "KR-ELSEWHERE");
    addPatent(m_tree.other, m_tree.other, "KR-OTHER-TREE");
    stageTemp("KR-3X", "first");
    stageTemp("KR-HELD", "h");
    stageTemp("KR-3X", "second");
    stageTemp("", "no number");
    stageTemp("KR-ELSEWHERE", "e");
    stageTemp("KR-3X", "third");
    stageTemp("KR-OTHER-TREE", "o");

    BatchCounts c;
    {
        WorkScope scope(connection());
        c = MarkStagedBatch(StagingTable::Temp, m_tree.child, m_tree.top, "Child");
        scope.commit();
    }
    EXPECT_EQ(c.collected, 7);
    EXPECT_EQ(c.invalid, 1);
    EXPECT_EQ(c.selfDuplicates, 2);
    EXPECT_EQ(c.alreadyHeld, 1);
    EXPECT_EQ(c.newToSubject, 3);
    EXPECT_TRUE(c.duplicatesReported);
    EXPECT_EQ(rows("SELECT appl_num, title, state FROM ApplMainTemp ORDER BY seq"),
              (std::vector<Row>{
                  {"KR-3X", "first", 3}, {"KR-HELD", "h", 1}, {"KR-ELSEWHERE", "e", 2}, {"KR-OTHER-TREE", "o", 3}}));
    EXPECT_EQ(value("SELECT message FROM MessageTable WHERE id = 0"),
              Variant("주제 Child에 삽입시 자체 중복된 데이터(건수):KR-3X(3)/"));
}

// The kept copy is the one with the smallest seq, not the first one in the
// table: a merge batch may bring its rows with numbers of their own.
TEST_F(BatchStepsTest, KeptCopyIsTheOneWithTheSmallestSeq) {
    // The smallest seq of KR-1 is inserted between the other two, so keeping the first or the last
    // inserted row would both fail. KR-2 has the smallest seq of all, which shows that the minimum
    // is taken per number.
    db().execute(
        "INSERT INTO ApplMainTemp(appl_num, title, seq) VALUES"
        " ('KR-1', 'seq 7', 7), ('KR-1', 'seq 2', 2), ('KR-1', 'seq 5', 5), ('KR-2', 'alone', 1)");
    BatchCounts c;
    {
        WorkScope scope(connection());
        c = MarkStagedBatch(StagingTable::Temp, m_tree.child, m_tree.top, "Child");
        scope.commit();
    }
    EXPECT_EQ(c.selfDuplicates, 2);
    EXPECT_EQ(rows("SELECT appl_num, title, seq FROM ApplMainTemp ORDER BY appl_num"),
              (std::vector<Row>{{"KR-1", "seq 2", 2}, {"KR-2", "alone", 1}}));
}

// The message stored beforehand must still be the only one: an empty batch neither clears old
// messages nor adds a duplicate report.
TEST_F(BatchStepsTest, EmptyBatchStopsAfterCounting) {
    db().execute("INSERT INTO MessageTable(id,type,message) VALUES(3,0,'kept')");
    const BatchCounts c = MarkStagedBatch(StagingTable::Temp, m_tree.child, m_tree.top, "Child");
    EXPECT_EQ(c.collected, 0);
    EXPECT_FALSE(c.duplicatesReported);
    EXPECT_EQ(value("SELECT count(*) FROM MessageTable"), Variant(1));
}

// A store that has rows fills cnt_total, as the next test shows for the sibling. With nothing
// staged, neither that count nor the filter_flag of a row already held may change.
TEST_F(BatchStepsTest, StoreTemp1WithoutRowsDoesNothing) {
    addPatent(m_tree.top, m_tree.top, "KR-1", {{"filter_flag", 0}});
    StoreTemp1RowsInRoot(m_tree.top);
    EXPECT_EQ(value("SELECT filter_flag FROM ApplMain"), Variant(0));
    EXPECT_EQ(value("SELECT cnt_total FROM ArcSubjectTree WHERE subject_id = ?", {m_tree.top}), N);
}

// The store is aimed at the child but rewrites the copies of the top and the sibling too, because
// they share its root; the same number in the other tree keeps its title. The sibling's count is
// refreshed as well, although it is neither the target nor above it.
TEST_F(BatchStepsTest, StoreTemp1ReplacesEveryCopyAndKeepsEditStates) {
    addPatent(m_tree.top, m_tree.top, "KR-1", {{"title", "old"}});
    addPatent(m_tree.child, m_tree.top, "KR-1", {{"title", "old"}});
    addPatent(m_tree.sibling, m_tree.top, "KR-1", {{"title", "old"}});
    addPatent(m_tree.other, m_tree.other, "KR-1", {{"title", "other tree"}});
    stageTemp1("KR-1", "edited");
    StoreTemp1RowsInRoot(m_tree.child);
    EXPECT_EQ(rows("SELECT subject_id, root_id, title, state FROM ApplMain ORDER BY subject_id"),
              (std::vector<Row>{{m_tree.top, m_tree.top, "edited", 1},
                                {m_tree.child, m_tree.top, "edited", 1},
                                {m_tree.sibling, m_tree.top, "edited", 1},
                                {m_tree.other, m_tree.other, "other tree", N}}));
    EXPECT_EQ(value("SELECT cnt_total FROM ArcSubjectTree WHERE subject_id = ?", {m_tree.sibling}), Variant(1));
}

// The quantity is the growth of each subject, not the number of staged rows. The grandchild and
// the child held only KR-1 and gain KR-2 and KR-3, so 2 each; the top also held KR-2 and gains 1.
// Entries run from the target upwards, and those of its ancestors name it after CHILD:. The quote
// in the subject's name has to come through intact.
TEST_F(BatchStepsTest, AddedRowsWriteEntriesForSubjectsThatGrew) {
    addPatent(m_tree.top, m_tree.top, "KR-1");
    addPatent(m_tree.child, m_tree.top, "KR-1");
    addPatent(m_tree.grandchild, m_tree.top, "KR-1");
    addPatent(m_tree.top, m_tree.top, "KR-2");
    // These rows carry no subject or root, so AddEditedRows has to supply both; the count on
    // subject and root at the end checks that it did.
    db().execute("INSERT INTO ApplMainTemp1(appl_num, title) VALUES('KR-1', 'edited'), ('KR-2', 'x'), ('KR-3', 'new')");
    AddEditedRows(m_tree.grandchild, "Edit");
    EXPECT_EQ(entries(), (std::vector<Row>{{"Grand'child", "Edit", 2, N, "Grand'child"},
                                           {"Child", "Edit", 2, N, "CHILD:Grand'child"},
                                           {"Top", "Edit", 1, N, "CHILD:Grand'child"}}));
    EXPECT_EQ(
        value("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND root_id = ?", {m_tree.grandchild, m_tree.top}),
        Variant(3));
}

// Both subjects held KR-1 already, so their growth is 0 and no entry is due, yet both copies still
// take the edited title.
TEST_F(BatchStepsTest, AddedRowsEveryoneHeldWriteNoEntry) {
    addPatent(m_tree.top, m_tree.top, "KR-1");
    addPatent(m_tree.child, m_tree.top, "KR-1");
    db().execute("INSERT INTO ApplMainTemp1(appl_num, title) VALUES('KR-1', 'edited')");
    AddEditedRows(m_tree.child, "Edit");
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain WHERE title = 'edited'"), Variant(2));
}

// Removal goes down the tree, where adding goes up. The top, the child and the grandchild each
// lose KR-1 and get an entry with -1, the lower two naming the top after PARENT:. The sibling held
// only KR-2, did not shrink and gets no entry.
TEST_F(BatchStepsTest, RemovedRowsWriteParentEntriesForDescendantsThatShrank) {
    addPatent(m_tree.top, m_tree.top, "KR-1");
    addPatent(m_tree.top, m_tree.top, "KR-2");
    addPatent(m_tree.child, m_tree.top, "KR-1");
    addPatent(m_tree.grandchild, m_tree.top, "KR-1");
    addPatent(m_tree.sibling, m_tree.top, "KR-2");
    db().execute("INSERT INTO ApplMainTemp1(appl_num) VALUES('KR-1')");
    RemoveEditedRows(m_tree.top, "Edit(Multi)");
    EXPECT_EQ(entries(), (std::vector<Row>{{"Top", "Edit(Multi)", -1, N, "Top"},
                                           {"Child", "Edit(Multi)", -1, N, "PARENT:Top"},
                                           {"Grand'child", "Edit(Multi)", -1, N, "PARENT:Top"}}));
    EXPECT_EQ(rows("SELECT subject_id, appl_num FROM ApplMain ORDER BY subject_id, appl_num"),
              (std::vector<Row>{{m_tree.top, "KR-2"}, {m_tree.sibling, "KR-2"}}));
}

// The staged row says it belongs to the other tree, so the stored copies show whether the root
// comes from the target instead. Only the top gets an entry from this finish, none is written for
// the child itself.
TEST_F(BatchStepsTest, GeneralBatchFromAnotherTreeTakesTheTargetsRoot) {
    stageTemp("KR-9", "from the other tree");
    {
        WorkScope scope(connection());
        const BatchCounts c = MarkStagedBatch(StagingTable::Temp, m_tree.child, m_tree.top, "Child");
        StoreTempRowsInRoot(m_tree.child);
        // The counts come from the marking, which therefore has to run before the store and the
        // finish.
        FinishTempMerge(m_tree.child, "Merge", c.collected, c.selfDuplicates, c.invalid);
        scope.commit();
    }
    EXPECT_EQ(rows("SELECT subject_id, root_id FROM ApplMain ORDER BY subject_id"),
              (std::vector<Row>{{m_tree.top, m_tree.top}, {m_tree.child, m_tree.top}}));
    EXPECT_EQ(entries(), (std::vector<Row>{{"Top", "Merge", 1, 1, "CHILD:Child"}}));
}

}  // namespace
}  // namespace velt::mgr::intake::test
