/*
 * Checks deleting and renaming subjects by running the commands against a test database and
 * counting or reading rows before and after. A deletion must take the whole subtree, including
 * patents, job log, chart tables and tree rows, and leave ancestors and other trees untouched;
 * deleting a top-level subject also removes its tree's codes and names. The commands report
 * through the global gintDialogResult, which is set to -1 before each command so that a 1
 * afterwards can only come from the command. Failed deletions are also checked for the message
 * shown to the user.
 */
#include "tests/datamgr/core/merge/MergeFixture.h"

#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/SubjectCommands.h"
#include "platform/forms/Constants.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace velt::mgr;
using velt::db::Variant;

namespace velt::mgr::test {
namespace {

// Tree T > C > {G1, G2} and a second tree T2 > D, each subject with its
// patents (also held by its ancestors), chart rows and job-log rows; T and
// T2 with codes and representative names.
class DeleteSubjectTest : public MergeTest {
protected:
    // Parents are created first because each child needs its parent's id. The last argument of
    // addSubject agrees with the patents added afterwards: T ends up with three (KR-1, KR-2,
    // KR-3), C with two, and G1, G2, T2 and D with one each. KR-1 is placed in both trees on
    // purpose, so a deletion that went by patent number instead of subject would show up in the
    // other tree.
    void SetUp() override {
        MergeTest::SetUp();
        t = addSubject("T", 1, 3);
        c = addSubject("C", t, 2);
        g1 = addSubject("G1", c, 1);
        g2 = addSubject("G2", c, 1);
        t2 = addSubject("T2", 1, 1);
        d = addSubject("D", t2, 1);
        addPatentWithAncestors(g1, "KR-1");
        addPatentWithAncestors(g2, "KR-2");
        addPatentWithAncestors(t, "KR-3");
        addPatentWithAncestors(d, "KR-1");
        for (std::int32_t s : {t, c, g1, g2, t2, d}) {
            for (const char* table : {"CHT001Old", "CHT001Sum", "CHT017AOld", "CHT017BOld", "CHT046Sum"})
                db().execute(std::string("INSERT INTO ") + table + "(subject_id) VALUES (?)", {s});
            db().execute("INSERT INTO ArcJobLog(subject_id, job_type, reg_date) VALUES (?, 'Merge', '2024-01-01')",
                         {s});
        }
        // Codes and names belong to a tree, not to a subject, so only the two roots get them: one
        // row in each of five tables, five per root. Both roots use the same values, so only
        // root_id tells their rows apart.
        for (std::int32_t root : {t, t2}) {
            for (const char* table : {"CodeValue", "CodeImportance"})
                db().execute(std::string("INSERT INTO ") + table + "(root_id, code) VALUES (?, 'X')", {root});
            db().execute("INSERT INTO CodeTech(root_id, code) VALUES (?, 'X')", {root});
            for (const char* table : {"RefAssignee", "RefInventor"})
                db().execute(
                    std::string("INSERT INTO ") + table + "(root_id, ref_name, real_name) VALUES (?, 'a', 'b')",
                    {root});
        }
        // Set last, so that nothing done while building the fixture can leave a success value
        // behind.
        gintDialogResult = -1;
    }

    // Rows per subject in every table the deletion touches.
    std::int64_t rowsOf(std::int32_t subject) {
        // For C this gives two patents, one job-log row and one tree row, four in all, before its
        // chart rows are added. Zero means that no trace of the subject is left in these tables.
        std::int64_t n = count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subject}) +
                         count("SELECT count(*) FROM ArcJobLog WHERE subject_id = ?", {subject}) +
                         count("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {subject});
        for (const std::string& table : subjectChartTables())
            n += count("SELECT count(*) FROM " + table + " WHERE subject_id = ?", {subject});
        return n;
    }
    std::int64_t codeRowsOf(std::int32_t root) {
        std::int64_t n = 0;
        for (const char* table : {"CodeValue", "CodeImportance", "CodeTech", "RefAssignee", "RefInventor"})
            n += count(std::string("SELECT count(*) FROM ") + table + " WHERE root_id = ?", {root});
        return n;
    }
    // Holds the number of rows per table for all subjects together, not their contents. Two equal
    // snapshots mean that no table grew or shrank.
    std::map<std::string, std::int64_t> snapshot() {
        std::map<std::string, std::int64_t> rows;
        std::vector<std::string> tables = {"ApplMain",       "ArcJobLog", "ArcSubjectTree", "CodeValue",
                                           "CodeImportance", "CodeTech",  "RefAssignee",    "RefInventor"};
        // Both calls must return the same container, since iterators taken from two separate
        // copies would not form a valid range.
        tables.insert(tables.end(), subjectChartTables().begin(), subjectChartTables().end());
        for (const std::string& table : tables) rows[table] = count("SELECT count(*) FROM " + table);
        return rows;
    }

    std::int32_t t = 0, c = 0, g1 = 0, g2 = 0, t2 = 0, d = 0;
};

TEST_F(DeleteSubjectTest, DeletesTheSubtreeWithAllItsRowsAndLeavesTheRest) {
    const std::int64_t rootRowsBefore = rowsOf(t);
    const std::int64_t otherTreeBefore = rowsOf(t2) + rowsOf(d) + codeRowsOf(t2);

    DeleteSubject(c);

    EXPECT_EQ(gintDialogResult, 1);
    for (std::int32_t s : {c, g1, g2}) EXPECT_EQ(rowsOf(s), 0) << "subject " << s;
    EXPECT_EQ(rowsOf(t), rootRowsBefore);
    // T keeps KR-1 and KR-2 although G1 and G2 are gone, because an ancestor holds its own copy of
    // each patent and deleting a descendant must not reach upwards.
    EXPECT_EQ(numbersOf(t), (std::vector<std::string>{"KR-1", "KR-2", "KR-3"}));
    // A subject below the top level leaves the tree's codes and names alone.
    EXPECT_EQ(codeRowsOf(t), 5);
    EXPECT_EQ(rowsOf(t2) + rowsOf(d) + codeRowsOf(t2), otherTreeBefore);
    EXPECT_TRUE(m_script.messages().empty());
}

// The tables that keep a subject's previous chart and last conditions, as
// the chart side defines them: every chart's previous-data tables (A before B
// for an entry map) and then its conditions table, by ascending chart id; the
// value chart keeps nothing per subject.
std::vector<std::string> familyTablesPerSubject() {
    std::vector<std::string> tables;
    for (const velt::mgr::charts::ChartFamily& family : velt::mgr::charts::chartFamilies()) {
        if (family.valueChart) continue;
        // A current table named CHT017A, for example, contributes CHT017AOld. The current tables
        // themselves are not listed.
        for (const std::string& current : family.currentTables()) tables.push_back(current + "Old");
        tables.push_back(family.sumTable());
    }
    return tables;
}

TEST(SubjectChartTables, AreThePreviousAndConditionTablesOfEveryChartOfTheFamily) {
    const std::vector<std::string> expected = familyTablesPerSubject();
    // Compares vectors, so the order of the tables has to agree as well as the names.
    EXPECT_EQ(subjectChartTables(), expected);
    // The fixed number catches a change to the chart family that would alter both lists alike and
    // so pass the comparison above.
    EXPECT_EQ(expected.size(), 92u);  // with ApplMain, the 93 deletions per subject
}

TEST_F(DeleteSubjectTest, EveryChartTableLosesTheRowsOfTheSubtreeOnly) {
    // Taken from the chart family and not from subjectChartTables(), so a table the deletion
    // forgot would still hold rows and be named in the failure.
    const std::vector<std::string> tables = familyTablesPerSubject();
    for (const std::string& table : tables) {
        // A conditions table keeps one row per subject; the fixture has some.
        for (std::int32_t s : {c, g1, g2, t, d})
            db().execute("INSERT OR IGNORE INTO " + table + "(subject_id) VALUES (?)", {s});
    }

    // Counted after the inserts and separately per table, because the starting numbers differ: T2
    // has rows only in the five tables the fixture fills.
    std::map<std::string, std::int64_t> keptBefore;
    for (const std::string& table : tables)
        keptBefore[table] = count("SELECT count(*) FROM " + table + " WHERE subject_id IN (?, ?, ?)", {t, t2, d});

    DeleteSubject(c);

    // Stops here if the deletion did not succeed, instead of reporting a failure for every chart
    // table.
    ASSERT_EQ(gintDialogResult, 1);
    for (const std::string& table : tables) {
        EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE subject_id IN (?, ?, ?)", {c, g1, g2}), 0) << table;
        EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE subject_id IN (?, ?, ?)", {t, t2, d}),
                  keptBefore[table])
            << table;
    }
}

// T sits directly under subject 1, which makes it the root of its tree. Its five code and name
// rows must go with it, while T2 keeps its own rows with the same values, and D keeps its KR-1.
TEST_F(DeleteSubjectTest, TopLevelSubjectAlsoLosesTheCodesAndNamesOfItsTree) {
    const std::int64_t otherTreeBefore = rowsOf(t2) + rowsOf(d) + codeRowsOf(t2);

    DeleteSubject(t);

    EXPECT_EQ(gintDialogResult, 1);
    for (std::int32_t s : {t, c, g1, g2}) EXPECT_EQ(rowsOf(s), 0) << "subject " << s;
    EXPECT_EQ(codeRowsOf(t), 0);
    EXPECT_EQ(rowsOf(t2) + rowsOf(d) + codeRowsOf(t2), otherTreeBefore);
}

// RAISE(ABORT) undoes only the statement that failed; the deletions before it would stand unless
// the command rolls back its whole transaction. Equal snapshots therefore show that everything
// runs in one transaction. The subject id is written into the trigger text because SQLite accepts
// no bound parameters there.
TEST_F(DeleteSubjectTest, FailureDeletesNothingAndIsReported) {
    // The very last statement fails, after every other row is gone.
    db().execute("CREATE TRIGGER refuse BEFORE DELETE ON ArcSubjectTree WHEN old.subject_id = " + std::to_string(c) +
                 " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    const auto before = snapshot();

    DeleteSubject(c);

    EXPECT_EQ(gintDialogResult, -1);
    EXPECT_EQ(snapshot(), before);
    const auto shown = m_script.messages();
    // Must hold before shown[0] is read, as an empty list has no first element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon(), velt::forms::vbCritical);
    EXPECT_NE(shown[0].prompt.find("forced failure"), std::string::npos) << shown[0].prompt;
    EXPECT_EQ(shown[0].title, "VELT 2.1");
}

// Both ids are turned away silently: no rows change, no message appears and the result stays at
// -1, whereas a failing deletion does show a message.
TEST_F(DeleteSubjectTest, RootOfAllSubjectsAndUnknownIdsAreLeftAlone) {
    const auto before = snapshot();
    DeleteSubject(1);
    DeleteSubject(999);
    EXPECT_EQ(gintDialogResult, -1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(m_script.messages().empty());
}

// Which path a subject without patents of its own takes.
struct ShortPathCase {
    // Becomes the suffix of the test name, so it may contain only letters, digits and underscores.
    const char* name;
    // The patent count stored with the subject; nullopt stands for a subject that was never
    // counted, which is not the same as a count of 0.
    std::optional<std::int64_t> counted;
    bool hasChild;
    // Gives the subject a real patent row even when the stored count says 0.
    bool hasRows;
    bool onlyTreeRow;  // short path: the job log and chart rows stay
};

class DeleteEmptySubjectTest : public MergeTest, public ::testing::WithParamInterface<ShortPathCase> {};

TEST_P(DeleteEmptySubjectTest, TakesTheShortPathOnlyForALeafWithoutRecords) {
    const ShortPathCase& p = GetParam();
    const std::int32_t top = addSubject("top", 1, 0);
    const std::int32_t s = addSubject("empty", top, p.counted);
    std::int32_t child = 0;
    if (p.hasChild) {
        child = addSubject("child", s, 1);
        // The patent goes to the child alone and not to its ancestors, so the subject under test
        // still has no patents and only the child can rule out the short path.
        addPatent(child, top, "KR-9");
    }
    if (p.hasRows) addPatent(s, top, "KR-8");
    db().execute("INSERT INTO ArcJobLog(subject_id, job_type, reg_date) VALUES (?, 'Merge', '2024-01-01')", {s});
    db().execute("INSERT INTO CHT005Old(subject_id) VALUES (?)", {s});
    // Needed here because this fixture derives from MergeTest directly and does not run the set-up
    // of DeleteSubjectTest.
    gintDialogResult = -1;

    DeleteSubject(s);

    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {s}), 0);
    const std::int64_t kept = count("SELECT count(*) FROM ArcJobLog WHERE subject_id = ?", {s}) +
                              count("SELECT count(*) FROM CHT005Old WHERE subject_id = ?", {s});
    // The subject has one job-log row and one chart row. The short path removes just the tree row
    // and leaves both, giving 2; the full path clears them, giving 0.
    EXPECT_EQ(kept, p.onlyTreeRow ? 2 : 0);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {s}), 0);
    if (p.hasChild) {
        EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {child}), 0);
        EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {child}), 0);
    }
    // The parent must survive on either path.
    EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {top}), 1);
}

// The first case meets every condition for the short path, and each of the others breaks exactly
// one: no stored count, a child subject, or a patent row that contradicts the count of 0. Any one
// of these must lead to the full deletion.
INSTANTIATE_TEST_SUITE_P(Paths, DeleteEmptySubjectTest,
                         ::testing::Values(ShortPathCase{"CountedEmptyLeaf", 0, false, false, true},
                                           ShortPathCase{"NeverCounted", std::nullopt, false, false, false},
                                           ShortPathCase{"CountedEmptyWithChildSubject", 0, true, false, false},
                                           ShortPathCase{"CountedEmptyButHoldingRows", 0, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RenameCase {
    const char* name;
    std::string newName;
    // A Variant and not a string, so that a case can expect NULL as distinct from empty text.
    Variant stored;
};

class RenameSubjectTest : public MergeTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameSubjectTest, StoresTheNameAsTyped) {
    const RenameCase& p = GetParam();
    // Already carries the name used by one of the cases, which shows that two subjects may share a
    // name.
    addSubject("다른 주제", 1);
    const std::int32_t s = addSubject("old", 1);
    gintDialogResult = -1;

    RenameSubject(s, p.newName);

    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {s}), p.stored);
}

// Blanks are dropped at the ends only: the one inside the Korean name stays. A name of three
// blanks is trimmed to nothing and stored as NULL, just like an empty one. Apostrophes and SQL
// text must come back character for character, so the name has to reach the database as a value
// and not as part of the statement.
INSTANTIATE_TEST_SUITE_P(Names, RenameSubjectTest,
                         ::testing::Values(RenameCase{"Apostrophe", "O'Brien's 특허", "O'Brien's 특허"},
                                           RenameCase{"BlanksAroundAreDropped", "  새 이름  ", "새 이름"},
                                           RenameCase{"EmptyBecomesNull", "", Variant::null()},
                                           RenameCase{"BlankBecomesNull", "   ", Variant::null()},
                                           RenameCase{"NameOfAnotherSubject", "다른 주제", "다른 주제"},
                                           RenameCase{"SqlText", "x'; DELETE FROM ArcSubjectTree; --",
                                                      "x'; DELETE FROM ArcSubjectTree; --"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike a deletion, renaming an id that does not exist reports success: no row matches, and that
// is not treated as an error. The last check makes sure that the name was not written to some
// other subject either.
TEST_F(MergeTest, RenamingAnUnknownSubjectChangesNothingAndStillSucceeds) {
    gintDialogResult = -1;
    const std::int64_t before = count("SELECT count(*) FROM ArcSubjectTree");
    RenameSubject(999, "name");
    EXPECT_EQ(gintDialogResult, 1);
    EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree"), before);
    EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree WHERE subject_name = 'name'"), 0);
}

}  // namespace
}  // namespace velt::mgr::test
