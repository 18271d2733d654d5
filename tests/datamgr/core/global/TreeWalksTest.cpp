/*
 * Checks the walks up and down the subject tree, in the analysis database and in a source file.
 * The walks leave their rows in the scratch table TempTb1, which the tests read afterwards to see
 * what was visited. GetRootId and CollectDescendants start with an empty table, while
 * CollectAncestors adds to what is there, so the order of calls matters. Row 1 is the parent of
 * the top-level subjects and is not itself taken as their root.
 */
#include "datamgr/core/global/Global.h"
#include "tests/support/DataManagerTest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using velt::db::Variant;
using namespace velt::mgr;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

class TreeWalksTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override {
        // The base class comes first, because db() and the tree put into it depend on its setup.
        DataManagerTest::SetUp();
        t = ts::addSmallTree(db());
        OpenDatabase();
    }

    // Keyed by id, so the result does not depend on row order, and an id stored twice shows once.
    // A null state is spelled out to keep it apart from a text.
    std::map<std::int32_t, std::string> tempTb1States() {
        std::map<std::int32_t, std::string> states;
        velt::db::Recordset rs(db(), "SELECT col_int, col_str FROM TempTb1");
        for (; !rs.eof(); rs.moveNext()) states[rs[0].toInt32()] = rs[1].isNull() ? "NULL" : rs[1].toString();
        return states;
    }

    ts::SmallTree t;
};

// The walk up stops below row 1, so a top-level subject is its own root. Row 1 and an id that is
// not in the tree come back as they were given, without an error.
TEST_F(TreeWalksTest, RootIdIsTheTopLevelSubjectOfTheBranch) {
    const struct {
        const char* name;
        std::int32_t subject;
        std::int32_t root;
    } cases[] = {
        {"top-level is its own root", t.semiconductor, t.semiconductor},
        {"child", t.memory, t.semiconductor},
        {"three levels down", t.dram, t.semiconductor},
        {"other tree", t.electrode, t.battery},
        {"row 1", 1, 1},
        {"unknown id", 9999, 9999},
    };
    for (const auto& c : cases) EXPECT_EQ(GetRootId(c.subject), c.root) << c.name;
}

TEST_F(TreeWalksTest, RootIdLeavesTheChainInTempTb1) {
    // A leftover from an earlier walk. GetRootId has to remove it, or it would turn up among the
    // rows of the chain.
    db().execute("INSERT INTO TempTb1 (col_int, col_str) VALUES (555, 'other')");
    EXPECT_EQ(GetRootId(t.dram), t.semiconductor);
    EXPECT_EQ(tempTb1States(),
              (std::map<std::int32_t, std::string>{{t.dram, "NULL"}, {t.memory, "NULL"}, {t.semiconductor, "NULL"}}));
    // A second call for another subject gives that subject's root only.
    EXPECT_EQ(GetRootId(t.electrode), t.battery);
    // The electrode and the battery; the three rows of the first chain are gone.
    EXPECT_EQ(tempTb1States().size(), 2u);
}

TEST_F(TreeWalksTest, CollectAncestorsAppends) {
    db().execute("INSERT INTO TempTb1 (col_int) VALUES (555)");
    // Unlike GetRootId this keeps the rows already there, so empty the table first if it should
    // hold a single chain.
    CollectAncestors(t.logic);
    EXPECT_EQ(tempTb1States().size(), 3u);  // 555, logic, semiconductor; never row 1
    EXPECT_EQ(tempTb1States().count(1), 0u);
}

TEST_F(TreeWalksTest, AncestorsFromTheParentUpward) {
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    int count = 0;
    // The arrays are filled from index 1 and enlarged as needed, so empty ones may be passed. Row
    // 1 is part of this result, unlike in the chain GetRootId leaves.
    GetSubjectAncestors(t.dram, ids, names, count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ids[1], t.memory);
    EXPECT_EQ(ids[2], t.semiconductor);
    EXPECT_EQ(ids[3], 1);
    // Each name belongs to the subject one step below its id.
    EXPECT_EQ(names[1], "DRAM");
    EXPECT_EQ(names[2], "메모리");
    EXPECT_EQ(names[3], "반도체");

    ids.assign(1, 0);
    names.assign(1, "");
    count = 0;
    GetSubjectAncestors(t.battery, ids, names, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(names[1], "배터리");

    // Nothing is written for row 1, so a caller has to set the count before the call to read it
    // afterwards.
    count = 5;  // row 1 leaves the count as it was
    GetSubjectAncestors(1, ids, names, count);
    EXPECT_EQ(count, 5);
}

TEST_F(TreeWalksTest, NullParentEndsTheAncestorWalk) {
    // Cuts the branch above the memory subject. The walk from DRAM still reports that subject,
    // finds no parent there and ends with one ancestor instead of three.
    db().execute("UPDATE ArcSubjectTree SET parent = NULL WHERE subject_id = ?", {t.memory});
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    int count = 0;
    GetSubjectAncestors(t.dram, ids, names, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[1], t.memory);
    // Taking the smallest id gives the root only as long as a parent has a lower id than its
    // children.
    EXPECT_EQ(GetRootId(t.dram), t.memory);  // the smallest id of the chain it found
}

TEST_F(TreeWalksTest, DescendantsOfEveryGeneration) {
    const struct {
        const char* name;
        std::int32_t subject;
        std::set<std::int32_t> below;
    } cases[] = {
        {"two generations", t.semiconductor, {t.memory, t.logic, t.dram}},
        {"one generation", t.memory, {t.dram}},
        {"leaf", t.dram, {}},
        {"root of all", 1, {t.semiconductor, t.memory, t.logic, t.dram, t.battery, t.electrode}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> ids;
        std::vector<std::string> names;
        // Starts at -1, so the 0 for a leaf must have been written by the call.
        int count = -1;
        GetDescendants(c.subject, ids, names, count);
        ASSERT_EQ(count, static_cast<int>(c.below.size())) << c.name;
        std::set<std::int32_t> found;
        for (int i = 1; i <= count; ++i) {
            found.insert(ids[i]);
            EXPECT_EQ(names[i], GetSubjectName(ids[i])) << c.name;
        }
        // Compared as sets, because the order of the ids is not part of the rule. The set has as
        // many members as the count, so an id reported twice would fail too.
        EXPECT_EQ(found, c.below) << c.name;
    }
}

TEST_F(TreeWalksTest, CollectDescendantsMarksTheGenerations) {
    // The result is 1 when there is something below the subject and 0 for a leaf. The subject
    // itself is not among the rows.
    EXPECT_EQ(CollectDescendants(t.semiconductor), 1);
    // Children done ('1'), the last generation still the frontier ('0').
    EXPECT_EQ(tempTb1States(), (std::map<std::int32_t, std::string>{{t.memory, "1"}, {t.logic, "1"}, {t.dram, "0"}}));
    // This walk empties the table first and finds nothing, so the rows of the walk before are gone
    // as well.
    EXPECT_EQ(CollectDescendants(t.dram), 0);
    EXPECT_TRUE(tempTb1States().empty());
}

TEST_F(TreeWalksTest, WalksInASourceDatabaseFile) {
    // The source file is another analysis database with a tree of its own.
    const auto source = home().file("source.db");
    CreateAnalysisDatabase(source);
    std::int32_t top = 0;
    std::int32_t leaf = 0;
    {
        velt::db::Connection other(source);
        // A neighbour outside the branch that is walked; the step counts below show that it is not
        // picked up.
        ts::addSubject(other, "filler", 1);
        top = ts::addSubject(other, "원천", 1);
        const std::int32_t mid = ts::addSubject(other, "중간", top);
        leaf = ts::addSubject(other, "말단", mid);
    }
    ASSERT_FALSE(OpenDatabaseFile(source.string()));
    ASSERT_EQ(gstrSourceVersion, "V21");
    // The steps go into the source connection's own scratch table.
    const auto steps = [] { return sharedConnSource().scalar("SELECT count(*) FROM TempTb1"); };
    EXPECT_EQ(GetRootIdInSource(leaf), top);
    // The leaf, the middle subject and the top one.
    EXPECT_EQ(steps(), Variant(3));
    EXPECT_EQ(GetRootIdInSource(top), top);
    EXPECT_EQ(steps(), Variant(1));
    CollectAncestorsInSource(leaf);
    // One row from the call before plus three for this chain. The top subject is now there twice:
    // rows are added without looking for the same id.
    EXPECT_EQ(steps(), Variant(4));
    // Neither the source file nor the analysis database is written.
    EXPECT_EQ(velt::db::Connection(source, velt::db::OpenMode::ReadOnly).scalar("SELECT count(*) FROM TempTb1"),
              Variant(0));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM TempTb1"), Variant(0));
}

TEST_F(TreeWalksTest, NamesAndCounts) {
    EXPECT_EQ(GetSubjectName(t.dram), "DRAM");
    EXPECT_EQ(GetSubjectName(9999), "");
    // The six subjects of the two small trees and row 1.
    EXPECT_EQ(CountSubjects(), 7);
    db().execute("INSERT INTO ApplMain (root_id, subject_id, appl_num) VALUES (?, ?, 'KR1'), (?, ?, 'KR2')",
                 {t.semiconductor, t.dram, t.semiconductor, t.dram});
    EXPECT_EQ(CountSubjectPatents(t.dram), 2);
    // Only patents filed directly under a subject count: the two of DRAM do not show up for its
    // parent.
    EXPECT_EQ(CountSubjectPatents(t.memory), 0);
    db().execute("UPDATE ArcSubjectTree SET subject_name = NULL WHERE subject_id = ?", {t.logic});
    // A subject without a name raises an error, while an id that does not exist gives empty text.
    EXPECT_THROW(GetSubjectName(t.logic), std::exception);
}

}  // namespace
}  // namespace velt::mgr::test
