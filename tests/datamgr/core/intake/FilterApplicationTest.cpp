// A subject's stored filter: flags and counts, a rejected condition, and the
// filtered working copies.

#include "datamgr/core/global/MethodFrame.h"
#include "tests/datamgr/core/intake/IntakeFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/charts/SubjectPriorities.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowStream.h"

#include <optional>

using namespace velt::mgr::intake;
using velt::db::Variant;

namespace velt::mgr::intake::test {
namespace {

// Seeds one subject with three records, stores a condition for it, and checks what the filter code
// makes of that condition in the database. storeFilter writes the condition to FilterItemInfo;
// ApplyFilter turns it into filter_flag values in ApplMain and into counts and a status in
// ArcSubjectTree, which flags and counts read back. The fill tests take the next step, where
// flagged rows are copied into ApplMainTemp. Two tests call withSubjectApplPriority directly to
// look at the priority claims a condition sees while it is evaluated. The starting flags 0, 1, 0
// and counts 7, 5, 2 let a refused condition be told from an applied one.
class FilterTest : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        velt::mgr::EnsureDatabase();
        addPatent(m_tree.child, m_tree.top, "KR-1", {{"patent_class", "11"}, {"title", "cell"}, {"filter_flag", 0}});
        addPatent(m_tree.child, m_tree.top, "KR-2", {{"patent_class", "21"}, {"title", "battery"}, {"filter_flag", 1}});
        addPatent(m_tree.child, m_tree.top, "KR-3",
                  {{"patent_class", "12"}, {"title", "cell battery"}, {"filter_flag", 0}});
        // Another subject's row, which no filter of Child touches.
        addPatent(m_tree.top, m_tree.top, "KR-1", {{"patent_class", "11"}, {"filter_flag", 0}});
        // The counts disagree with the three rows above on purpose: after a successful run 7 must
        // have become 3, and after a refused one 7, 5, 2 must still stand.
        db().execute("UPDATE ArcSubjectTree SET cnt_total = 7, cnt_filtered = 5, status = 2 WHERE subject_id = ?",
                     {m_tree.child});
    }

    // Adds a row and does not replace an earlier one, so a test that stores several conditions for
    // one subject has to empty FilterItemInfo in between. A null condition is stored as NULL,
    // which is a different case from having no row.
    void storeFilter(std::int32_t subjectId, const Variant& condition) {
        db().execute("INSERT INTO FilterItemInfo(subject_id, where_readable, where_syntax) VALUES(?, 'words', ?)",
                     {subjectId, condition});
    }

    // The order by appl_num is what lets callers compare with a fixed list; the subject id matters
    // because KR-1 exists under two subjects.
    std::vector<Row> flags(std::int32_t subjectId) {
        return rows("SELECT appl_num, filter_flag FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {subjectId});
    }

    // Each row reads total, filtered, status, in that order.
    std::vector<Row> counts(std::int32_t subjectId) {
        return rows("SELECT cnt_total, cnt_filtered, status FROM ArcSubjectTree WHERE subject_id = ?", {subjectId});
    }
};

struct FilterCase {
    const char* name;
    // When false, no FilterItemInfo row is written and the condition is ignored.
    bool hasRow;
    Variant condition;
    std::vector<int> flags;  // KR-1, KR-2, KR-3
    // Has to equal the number of ones in flags, since both describe the same rows.
    int filtered;
};

class StoredFilterTest : public FilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(StoredFilterTest, SetsFlagsAndCounts) {
    const FilterCase& c = GetParam();
    if (c.hasRow) storeFilter(m_tree.child, c.condition);
    const FilterResult result = ApplyFilter(m_tree.child);
    EXPECT_TRUE(result.applied) << result.error;
    EXPECT_EQ(flags(m_tree.child),
              (std::vector<Row>{{"KR-1", c.flags[0]}, {"KR-2", c.flags[1]}, {"KR-3", c.flags[2]}}));
    // The total is 3 whatever the condition, and the status is 0 even when nothing matches:
    // NothingMatches expects 3, 0, 0. Status 2 belongs to a subject without records, not to an
    // empty result.
    EXPECT_EQ(counts(m_tree.child), (std::vector<Row>{{3, c.filtered, 0}}));
    // The other subject's KR-1 would satisfy several of these conditions, for instance class 11 in
    // PatentsOnly, so its flag staying 0 shows that the update is bound to the subject.
    EXPECT_EQ(flags(m_tree.top), (std::vector<Row>{{"KR-1", 0}}));
}

// A missing row and a NULL condition both let all three records through. PatentsOnly keeps classes
// 11 and 21 and drops 12. CaseBlindText compares whole titles, so 'CELL' finds "cell" but not
// "cell battery". Len gives 4, 7 and 12 for the three titles, so "> 4" drops only KR-1.
INSTANTIATE_TEST_SUITE_P(Conditions, StoredFilterTest,
                         ::testing::Values(FilterCase{"NoFilterRow", false, N, {1, 1, 1}, 3},
                                           FilterCase{"NullCondition", true, N, {1, 1, 1}, 3},
                                           FilterCase{"PatentsOnly", true, "patent_class IN ('11','21')", {1, 1, 0}, 2},
                                           FilterCase{"NothingMatches", true, "title = 'none'", {0, 0, 0}, 0},
                                           FilterCase{"CaseBlindText", true, "title = 'CELL'", {1, 0, 0}, 1},
                                           FilterCase{"JetFunction", true, "Len(title) > 4", {0, 1, 1}, 2}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(FilterTest, SubjectWithoutRecordsHasStatusTwo) {
    storeFilter(m_tree.grandchild, "title = 'cell'");
    ASSERT_TRUE(ApplyFilter(m_tree.grandchild).applied);
    // Zero records still count as an applied filter; only the status, 2 instead of 0, tells this
    // subject from one whose records were all filtered out.
    EXPECT_EQ(counts(m_tree.grandchild), (std::vector<Row>{{0, 0, 2}}));
}

TEST_F(FilterTest, RejectedConditionLeavesFlagsAndCounts) {
    // Well-formed SQL that fails only because the column does not exist, so the error text can be
    // checked for the column's name.
    storeFilter(m_tree.child, "no_column = 1");
    const FilterResult result = ApplyFilter(m_tree.child);
    EXPECT_FALSE(result.applied);
    EXPECT_NE(result.error.find("no_column"), std::string::npos) << result.error;
    // These are the seeded values. The flags and the counts sit in two tables, and a failure must
    // leave both as they were.
    EXPECT_EQ(flags(m_tree.child), (std::vector<Row>{{"KR-1", 0}, {"KR-2", 1}, {"KR-3", 0}}));
    EXPECT_EQ(counts(m_tree.child), (std::vector<Row>{{7, 5, 2}}));
    // The connection is left usable, without a transaction.
    EXPECT_FALSE(velt::mgr::sharedConn().inTransaction());
    // A second run for another subject shows that the failed one did not block the connection.
    storeFilter(m_tree.sibling, N);
    EXPECT_TRUE(ApplyFilter(m_tree.sibling).applied);
}

TEST_F(FilterTest, RejectedConditionInsideCallersTransactionKeepsTheCallersWork) {
    // An unfinished comparison, which fails as a syntax error.
    storeFilter(m_tree.child, "title = ");
    // The caller opens the transaction here, so ApplyFilter must undo no more than its own work
    // when it fails. A full rollback would lose the owner update below and end the transaction,
    // which the ASSERT after the call would catch.
    velt::mgr::sharedConn().begin();
    velt::mgr::sharedConn().execute("UPDATE ArcSubjectTree SET owner = 'caller' WHERE subject_id = ?", {m_tree.top});
    EXPECT_FALSE(ApplyFilter(m_tree.child).applied);
    ASSERT_TRUE(velt::mgr::sharedConn().inTransaction());
    velt::mgr::sharedConn().commit();
    EXPECT_EQ(value("SELECT owner FROM ArcSubjectTree WHERE subject_id = ?", {m_tree.top}), Variant("caller"));
    EXPECT_EQ(flags(m_tree.child), (std::vector<Row>{{"KR-1", 0}, {"KR-2", 1}, {"KR-3", 0}}));
}

TEST_F(FilterTest, ConditionCannotAddAStatement) {
    storeFilter(m_tree.child, "1=1); DELETE FROM ApplMain; --");
    EXPECT_FALSE(ApplyFilter(m_tree.child).applied);
    // Four is the three rows of the child plus the one of the top subject.
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain"), Variant(4));
}

// Conditions that try to leave the parentheses they are put in, to write or
// to reach other subjects' rows: refused, nothing changed anywhere.
TEST_F(FilterTest, ConditionsThatBreakOutAreRefusedAndChangeNothing) {
    // The texts fail in different ways. "1) OR (1" has as many opening as closing parentheses, so
    // counting them is not enough: the depth falls below zero at the first one. Others end in an
    // open comment or a line comment that would swallow the SQL placed after the condition, and
    // the last hides a write inside a subquery.
    const char* conditions[] = {
        "1) THEN 1 ELSE 0 END, title='INJECTED' WHERE subject_id <> ?1 --",
        "1) OR (1",
        "title = 'cell') OR (subject_id <> 0",
        "1=1 /* the rest is hidden",
        "1=1; UPDATE ApplMain SET title = 'INJECTED'",
        "title = 'x' OR 1 = (SELECT count(*) FROM (UPDATE ApplMain SET title = 'INJECTED'))",
    };
    for (const char* condition : conditions) {
        // storeFilter only inserts, so without this the earlier conditions would still be stored
        // for the same subject.
        db().execute("DELETE FROM FilterItemInfo");
        storeFilter(m_tree.child, condition);
        // Taken after the condition is stored, so the new FilterItemInfo row is in both dumps and
        // any difference comes from ApplyFilter alone.
        const std::string before = dumpDatabase();
        const FilterResult result = ApplyFilter(m_tree.child);
        EXPECT_FALSE(result.applied) << condition;
        EXPECT_FALSE(result.error.empty()) << condition;
        EXPECT_EQ(dumpDatabase(), before) << condition;
        EXPECT_FALSE(velt::mgr::sharedConn().inTransaction());
    }
}

// A plain condition that matches rows of every subject marks the subject's
// own rows only.
TEST_F(FilterTest, ConditionMatchingOtherSubjectsMarksTheSubjectsRowsOnly) {
    // AND binds tighter than OR: KR-1 matches by its class, KR-2 and KR-3 by "battery" in the
    // title. The top subject's KR-1 matches by class too, yet must keep its 0.
    storeFilter(m_tree.child, "patent_class = '11' OR subject_id <> 0 AND title LIKE '%battery%'");
    ASSERT_TRUE(ApplyFilter(m_tree.child).applied);
    EXPECT_EQ(flags(m_tree.child), (std::vector<Row>{{"KR-1", 1}, {"KR-2", 1}, {"KR-3", 1}}));
    EXPECT_EQ(flags(m_tree.top), (std::vector<Row>{{"KR-1", 0}}));
    EXPECT_EQ(counts(m_tree.child), (std::vector<Row>{{3, 3, 0}}));
}

// A condition on priority dates is judged by the subject's own claims,
// whatever subject the shared working table holds, also inside a caller's
// transaction; the shared table and a private one of the connection stay.
TEST_F(FilterTest, PriorityDatesAreTheSubjectsOwn) {
    // Two claims in one field, parted by '|'. Only the second is of 1997, so the list has to be
    // split and each date looked at for KR-2 to match.
    db().execute("UPDATE ApplMain SET priority_nums = 'US1|JP2', priority_dates = '1990-01-01|1997-02-03' "
                 "WHERE subject_id = ? AND appl_num = 'KR-2'",
                 {m_tree.child});
    db().execute("UPDATE ApplMain SET priority_nums = 'US9', priority_dates = '1997-09-09' "
                 "WHERE subject_id = ? AND appl_num = 'KR-1'",
                 {m_tree.top});
    // The second half is true for any patent_class, null included, so the result rests on the
    // priority dates alone.
    storeFilter(m_tree.child,
                "(appl_num IN (SELECT appl_num FROM ApplPriority WHERE priority_date like '%1997%' )) AND "
                "(patent_class like '%' OR patent_class is null)");
    // The shared table holds the other subject's claims (KR-1 of 1997).
    db().execute("INSERT INTO ApplPriority(appl_num, priority_num, priority_country, priority_yr, priority_date) "
                 "VALUES ('KR-1', 'US9', 'US', '1997', '1997-09-09')");
    const auto shared = rows("SELECT * FROM ApplPriority");
    // The child's KR-1 has no claims of its own. Were the shared table consulted, its KR-1 row of
    // 1997 would mark this record and leave KR-2 out, giving 1, 0, 0.
    const std::vector<Row> expected{{"KR-1", 0}, {"KR-2", 1}, {"KR-3", 0}};

    ASSERT_TRUE(ApplyFilter(m_tree.child).applied);
    EXPECT_EQ(flags(m_tree.child), expected);
    EXPECT_EQ(counts(m_tree.child), (std::vector<Row>{{3, 1, 0}}));

    // Sets all three flags so that the second run has to clear KR-1 and KR-3 itself; otherwise the
    // first run's result would pass for the second's.
    db().execute("UPDATE ApplMain SET filter_flag = 1 WHERE subject_id = ?", {m_tree.child});
    velt::db::Connection& conn = velt::mgr::sharedConn().conn();
    // In SQLite a temporary table hides a table of the same name in the file when the name is
    // written without a schema. This one has neither the subject's claims nor all the columns, so
    // the evaluation must work around it and then give it back.
    conn.execute("CREATE TEMP TABLE ApplPriority(appl_num TEXT, priority_date TEXT)");
    conn.execute("INSERT INTO temp.ApplPriority VALUES ('mine', 'x')");
    velt::mgr::sharedConn().begin();
    ASSERT_TRUE(ApplyFilter(m_tree.child).applied);
    ASSERT_TRUE(velt::mgr::sharedConn().inTransaction());
    velt::mgr::sharedConn().commit();
    EXPECT_EQ(flags(m_tree.child), expected);
    // The prefix names the file's table, whatever temporary table bears the same name.
    EXPECT_EQ(rows("SELECT * FROM main.ApplPriority"), shared);
    EXPECT_EQ(conn.scalar("SELECT appl_num FROM temp.ApplPriority").toString(), "mine");
    // The pattern also catches names that merely begin with ApplPriority, so a private copy left
    // behind under a longer name would raise the count above the caller's one table.
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM sqlite_temp_master WHERE name LIKE 'ApplPriority%'").toInt64(), 1);
}

// The working copy's claims (a patent being added) when the caller asks
// for them; nothing is built for a condition without priority dates.
TEST_F(FilterTest, PriorityClaimsOfTheWorkingCopy) {
    db().execute("INSERT INTO ApplMainTemp(subject_id, appl_num, priority_nums, priority_dates) "
                 "VALUES (?, 'NEW-1', 'KR7', '2001-01-01')",
                 {m_tree.child});
    std::vector<Row> seen;
    velt::mgr::charts::withSubjectApplPriority(
        m_tree.child, "appl_num IN (SELECT appl_num FROM applpriority WHERE 1)",
        [&] {
            // Read inside the callback, because only during it does the name ApplPriority stand
            // for the subject's claims.
            velt::db::Recordset rs(velt::mgr::sharedConn().conn(),
                                   "SELECT appl_num, priority_num, priority_country, priority_yr FROM ApplPriority");
            for (; !rs.eof(); rs.moveNext()) seen.push_back({rs.field(0), rs.field(1), rs.field(2), rs.field(3)});
        },
        velt::mgr::charts::PriorityRows::WorkingCopy);
    // The country comes out as KR for the number KR7 and the year as 2001 for the date 2001-01-01.
    // The child's records in ApplMain play no part here.
    EXPECT_EQ(seen, (std::vector<Row>{{"NEW-1", "KR7", "KR", "2001"}}));
    // Proves that the callback ran; if it were skipped, the expectation inside it would never be
    // checked and the test would still pass.
    bool ran = false;
    velt::mgr::charts::withSubjectApplPriority(m_tree.child, "title like '%a%'", [&] {
        ran = true;
        EXPECT_EQ(velt::mgr::sharedConn().conn().scalar("SELECT count(*) FROM sqlite_temp_master").toInt64(), 0);
    });
    EXPECT_TRUE(ran);
}

// While a statement of the connection is still reading, SQLite refuses to
// drop a table. The subject's private claims must leave the name
// ApplPriority all the same: a copy left under it would stand in for the
// file's table in every later statement of the connection.
TEST_F(FilterTest, PrivateClaimsLeaveTheNameWhileAStatementReads) {
    db().execute("UPDATE ApplMain SET priority_nums = 'US1', priority_dates = '1997-02-03' "
                 "WHERE subject_id = ? AND appl_num = 'KR-2'",
                 {m_tree.child});
    // The two tables hold different numbers, so a query's answer tells which one it read: KR-2
    // means the private claims, FILE-1 the file's table.
    db().execute("INSERT INTO ApplPriority(appl_num, priority_num, priority_country, priority_yr, priority_date) "
                 "VALUES ('FILE-1', 'US9', 'US', '1997', '1997-09-09')");
    velt::db::Connection& conn = velt::mgr::sharedConn().conn();
    struct Case {
        const char* name;
        bool closedBeforeTheEnd;  // the reading ends inside the evaluation
        bool failing;             // the evaluation throws
    };
    for (const Case& c : {Case{"reading through the end", false, false}, Case{"reading ends inside", true, false},
                          Case{"evaluation fails", false, true}}) {
        SCOPED_TRACE(c.name);
        // Held in an optional so that the callback can end the reading early. One step out of four
        // rows leaves the statement open, which is the state that stands in the way of a drop.
        std::optional<velt::db::RowStream> reading(std::in_place, conn, "SELECT appl_num FROM ApplMain ORDER BY rowid");
        ASSERT_TRUE(reading->next());
        std::vector<Variant> seen;
        const auto evaluate = [&] {
            seen.push_back(conn.scalar("SELECT group_concat(appl_num) FROM ApplPriority"));
            if (c.closedBeforeTheEnd) reading.reset();
            if (c.failing) throw std::runtime_error("planted");
        };
        if (c.failing)
            EXPECT_THROW(velt::mgr::charts::withSubjectApplPriority(
                             m_tree.child, "appl_num IN (SELECT appl_num FROM ApplPriority)", evaluate),
                         std::runtime_error);
        else
            velt::mgr::charts::withSubjectApplPriority(m_tree.child,
                                                       "appl_num IN (SELECT appl_num FROM ApplPriority)", evaluate);
        // One entry means the evaluation ran exactly once, and KR-2 that it saw the private
        // claims.
        EXPECT_EQ(seen, std::vector<Variant>{Variant("KR-2")});
        // Empty in the case that closed it inside. In the others the outer statement must still
        // deliver its second row, so the clean-up may not have ended it.
        if (reading) {
            EXPECT_TRUE(reading->next());
        }
        // SQLite matches table names without regard to case, so a copy left under another spelling
        // would hide the file's table just as well. Only this name is asked for: a leftover under
        // a different name is allowed.
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM sqlite_temp_master WHERE name = 'ApplPriority' COLLATE NOCASE")
                      .toInt64(),
                  0);
        EXPECT_EQ(conn.scalar("SELECT group_concat(appl_num) FROM ApplPriority").toString(), "FILE-1");
        reading.reset();
    }
}

TEST_F(FilterTest, FillApplMainTempCopiesFilteredRowsWithClassNames) {
    // S-1 and S-4 carry classes that have a name, S-2 one that has none and S-3 an empty one; the
    // last two must come through unchanged. S-5 is flagged 0 and must stay out.
    addPatent(m_tree.sibling, m_tree.top, "S-1", {{"patent_class", "21"}, {"title", "t1"}, {"seq", 4}});
    addPatent(m_tree.sibling, m_tree.top, "S-2", {{"patent_class", "99"}, {"title", "t2"}});
    addPatent(m_tree.sibling, m_tree.top, "S-3", {{"patent_class", ""}, {"title", "t3"}});
    addPatent(m_tree.sibling, m_tree.top, "S-4", {{"patent_class", "32"}, {"title", "t4"}});
    addPatent(m_tree.sibling, m_tree.top, "S-5", {{"patent_class", "11"}, {"filter_flag", 0}});
    // A row of a foreign subject, to show that the table is emptied as a whole and not just for
    // the subject being filled.
    db().execute("INSERT INTO ApplMainTemp(subject_id, appl_num) VALUES(99, 'left over')");

    FillApplMainTemp(m_tree.sibling);
    EXPECT_EQ(rows("SELECT subject_id, appl_num, patent_class, title FROM ApplMainTemp ORDER BY rowid"),
              (std::vector<Row>{{m_tree.sibling, "S-1", "등록특허", "t1"},
                                {m_tree.sibling, "S-2", "99", "t2"},
                                {m_tree.sibling, "S-3", "", "t3"},
                                {m_tree.sibling, "S-4", "공고실용", "t4"}}));
    // The full copy keeps the record's own seq, unlike FillApplMainTempKeys, which lets the rows
    // be numbered anew.
    EXPECT_EQ(value("SELECT seq FROM ApplMainTemp WHERE appl_num = 'S-1'"), Variant(4));
    // The names go into the working copy only.
    EXPECT_EQ(value("SELECT patent_class FROM ApplMain WHERE appl_num = 'S-1'"), Variant("21"));
}

TEST_F(FilterTest, FillApplMainTempOfSubjectWithEverythingFilteredOutIsEmpty) {
    db().execute("INSERT INTO ApplMainTemp(subject_id, appl_num) VALUES(99, 'left over')");
    // The grandchild has no records here, so nothing is copied, but the old row must go all the
    // same.
    FillApplMainTemp(m_tree.grandchild);
    EXPECT_EQ(value("SELECT count(*) FROM ApplMainTemp"), Variant(0));
}

TEST_F(FilterTest, FillApplMainTempKeysCopiesKeyColumnsOnly) {
    addPatent(m_tree.sibling, m_tree.top, "S-1",
              {{"patent_class", "21"}, {"title", "t1"}, {"reg_num", "R1"}, {"filter_flag", 1}});
    addPatent(m_tree.sibling, m_tree.top, "S-2", {{"reg_num", "R2"}, {"filter_flag", 0}});
    addPatent(m_tree.sibling, m_tree.top, "S-3", {{"reg_num", "R3"}, {"filter_flag", 1}, {"seq", 7}});
    // Added last though its number sorts first: it comes out third, which shows that the rows are
    // not sorted by appl_num.
    addPatent(m_tree.sibling, m_tree.top, "S-0", {{"filter_flag", 1}});
    // Its seq of 40 would make the next number 41 if the old row were still there when the copies
    // arrive; the expected numbers start at 1.
    db().execute("INSERT INTO ApplMainTemp(subject_id, appl_num, seq) VALUES(99, 'left over', 40)");
    FillApplMainTempKeys(m_tree.sibling);
    // Numbered in the order they went in, as the table numbers rows that
    // arrive without a number (none of the subject's own numbers comes).
    EXPECT_EQ(rows("SELECT root_id, subject_id, appl_num, reg_num, patent_class, title, filter_flag, seq FROM "
                   "ApplMainTemp ORDER BY rowid"),
              (std::vector<Row>{{m_tree.top, m_tree.sibling, "S-1", "R1", N, N, N, 1},
                                {m_tree.top, m_tree.sibling, "S-3", "R3", N, N, N, 2},
                                {m_tree.top, m_tree.sibling, "S-0", N, N, N, N, 3}}));
}

TEST_F(FilterTest, FailedFillLeavesTheWorkingCopy) {
    db().execute("INSERT INTO ApplMainTemp(subject_id, appl_num) VALUES(99, 'left over')");
    // Lets the left-over row in but refuses the child's. KR-2 is flagged 1, so the fill does
    // attempt an insert and fails on it.
    db().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON ApplMainTemp WHEN NEW.subject_id <> 99"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    FillApplMainTemp(m_tree.child);
    // The old row survives only if the emptying is undone together with the failed insert. The
    // failure does not reach the caller as an exception either.
    EXPECT_EQ(rows("SELECT appl_num FROM ApplMainTemp"), (std::vector<Row>{{"left over"}}));
}

}  // namespace
}  // namespace velt::mgr::intake::test
