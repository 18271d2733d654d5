#include "tests/datamgr/core/merge/MergeFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace velt::mgr;
using velt::db::Variant;

namespace velt::mgr::test {
namespace {

using Lines = std::vector<std::string>;

std::string text(const Variant& v) {
    return v.isNull() ? "NULL" : v.toString();
}

// Tree T > C > {G > GG, S} and another tree O. G holds KR-1 and KR-2, its
// child GG holds KR-2 too, S holds KR-1 and KR-6; the ancestors hold what
// their subjects hold. O holds its own KR-1.
class WorkingCopiesTest : public MergeTest {
protected:
    void SetUp() override {
        MergeTest::SetUp();
        t = addSubject("T", 1);
        c = addSubject("C", t);
        g = addSubject("G's 주제", c);
        gg = addSubject("GG", g);
        s = addSubject("S", c);
        o = addSubject("O", 1);
        addPatentWithAncestors(gg, "KR-2", {{"title", "two"}});
        addPatent(g, t, "KR-1", {{"title", "one"}});
        addPatentWithAncestors(s, "KR-1", {{"title", "one"}});
        addPatentWithAncestors(s, "KR-6", {{"title", "six"}});
        addPatent(o, o, "KR-1", {{"title", "other tree"}});
        db().execute("UPDATE ApplMain SET filter_flag = 0 WHERE subject_id = ? AND appl_num = 'KR-2'", {g});
    }

    // "subject|title" of every copy of a number, by subject.
    Lines copies(const std::string& applNum) {
        velt::db::Recordset rs(db(), "SELECT subject_id, title FROM ApplMain WHERE appl_num = ? ORDER BY subject_id",
                               {applNum});
        Lines out;
        for (; !rs.eof(); rs.moveNext()) out.push_back(rs.field(0).toString() + "|" + text(rs.field(1)));
        return out;
    }
    std::string row(std::int32_t subject, const std::string& title) { return std::to_string(subject) + "|" + title; }

    Lines jobLog() {
        velt::db::Recordset rs(db(),
                               "SELECT subject_id, job_type, inserted_qty, job_desc FROM ArcJobLog ORDER BY job_id");
        Lines out;
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field(0).toString() + "|" + text(rs.field(1)) + "|" + text(rs.field(2)) + "|" +
                          text(rs.field(3)));
        return out;
    }
    Lines workingCopy() {
        velt::db::Recordset rs(db(), "SELECT appl_num, state FROM ApplMainTemp ORDER BY appl_num");
        Lines out;
        for (; !rs.eof(); rs.moveNext()) out.push_back(rs.field(0).toString() + "|" + text(rs.field(1)));
        return out;
    }
    void edit(const std::string& applNum, const std::string& title, int state) {
        db().execute("UPDATE ApplMainTemp SET title = ?, state = ? WHERE appl_num = ?", {title, state, applNum});
    }
    void insertInCopy(const std::string& applNum, const std::string& title, int state) {
        db().execute(
            "INSERT INTO ApplMainTemp(root_id, subject_id, appl_num, title, filter_flag, state) "
            "VALUES (?, ?, ?, ?, 1, ?)",
            {t, g, applNum, title, state});
    }

    std::int32_t t = 0, c = 0, g = 0, gg = 0, s = 0, o = 0;
};

TEST_F(WorkingCopiesTest, LoadersCopyTheSubjectsRowsUnmarked) {
    db().execute("INSERT INTO ApplMainTemp(appl_num, state) VALUES ('left over', 1)");

    CopySubjectToTemp(g);
    EXPECT_EQ(workingCopy(), (Lines{"KR-1|0", "KR-2|0"}));

    CopyFilteredSubjectToTemp(g);
    EXPECT_EQ(workingCopy(), (Lines{"KR-1|0"}));

    db().execute("UPDATE ApplMain SET filter_flag = 0 WHERE subject_id = ?", {g});
    CopyFilteredSubjectToTemp(g);
    EXPECT_TRUE(workingCopy().empty());

    const std::int32_t empty = addSubject("empty", t);
    CopySubjectToTemp(empty);
    EXPECT_TRUE(workingCopy().empty());
}

TEST_F(WorkingCopiesTest, GridEditReachesEveryCopyAndDeletionLeavesTheSubjectAndItsDescendants) {
    CopySubjectToTemp(g);
    edit("KR-1", "edited one", 1);
    db().execute("UPDATE ApplMainTemp SET code_value = 'NEW', code_tech = 'X9' WHERE appl_num = 'KR-1'");
    edit("KR-2", "two", -1);

    SaveGridEdits(g, "Edit(Multi)");

    EXPECT_EQ(copies("KR-1"), (Lines{row(t, "edited one"), row(c, "edited one"), row(g, "edited one"),
                                     row(s, "edited one"), row(o, "other tree")}));
    EXPECT_EQ(value("SELECT code_name FROM CodeValue WHERE root_id = ? AND code = 'NEW'", {t}), Variant::null());
    EXPECT_EQ(count("SELECT count(*) FROM CodeTech WHERE root_id = ? AND code = 'X9'", {t}), 1);
    // The deleted number leaves G and GG; the ancestors keep their copies.
    EXPECT_EQ(copies("KR-2"), (Lines{row(t, "two"), row(c, "two")}));
    EXPECT_EQ(jobLog(), (Lines{std::to_string(g) + "|Edit(Multi)|-1|G's 주제",
                               std::to_string(gg) + "|Edit(Multi)|-1|PARENT:G's 주제"}));
    EXPECT_EQ(workingCopy(), (Lines{"KR-1|0"}));
    EXPECT_EQ(count("SELECT cnt_total FROM ArcSubjectTree WHERE subject_id = ?", {gg}), 0);
}

// A deletion in G reaches every generation below it: GG and its child GGG
// hold the number and each gets a "PARENT:" entry; G's other child GX, which
// does not hold it, gets none; the ancestors and S keep their copies.
TEST_F(WorkingCopiesTest, DeletionReachesEveryGenerationBelowWithParentEntries) {
    const std::int32_t ggg = addSubject("GGG", gg);
    const std::int32_t gx = addSubject("GX", g);
    addPatent(ggg, t, "KR-2", {{"title", "two"}});
    addPatent(ggg, t, "KR-7", {{"title", "seven"}});
    addPatent(gx, t, "KR-1", {{"title", "one"}});
    CopySubjectToTemp(g);
    edit("KR-2", "two", -1);

    SaveGridEdits(g, "Edit(Multi)");

    EXPECT_EQ(copies("KR-2"), (Lines{row(t, "two"), row(c, "two")}));
    EXPECT_EQ(numbersOf(ggg), (std::vector<std::string>{"KR-7"}));
    EXPECT_EQ(numbersOf(gx), (std::vector<std::string>{"KR-1"}));
    Lines log = jobLog();
    ASSERT_FALSE(log.empty());
    // The subject's own entry first; those below in the walk's order.
    EXPECT_EQ(log.front(), std::to_string(g) + "|Edit(Multi)|-1|G's 주제");
    std::sort(log.begin() + 1, log.end());
    Lines below{std::to_string(gg) + "|Edit(Multi)|-1|PARENT:G's 주제",
                std::to_string(ggg) + "|Edit(Multi)|-1|PARENT:G's 주제"};
    std::sort(below.begin(), below.end());
    EXPECT_EQ(Lines(log.begin() + 1, log.end()), below);
}

TEST_F(WorkingCopiesTest, GridSaveWithOnlyDeletionsAddsNoCodes) {
    CopySubjectToTemp(g);
    db().execute("UPDATE ApplMainTemp SET code_value = 'UNUSED'");
    edit("KR-2", "two", -1);

    SaveGridEdits(g, "Edit(Multi)");

    EXPECT_EQ(count("SELECT count(*) FROM CodeValue"), 0);
    EXPECT_EQ(copies("KR-1"),
              (Lines{row(t, "one"), row(c, "one"), row(g, "one"), row(s, "one"), row(o, "other tree")}));
    EXPECT_EQ(numbersOf(g), (std::vector<std::string>{"KR-1"}));
}

TEST_F(WorkingCopiesTest, RecordEditAddsAndRemovesThroughTheTree) {
    CopySubjectToTemp(g);
    edit("KR-1", "edited one", 1);
    insertInCopy("KR-5", "five", 3);     // new to the tree
    insertInCopy("KR-6", "new six", 2);  // S and the ancestors hold it
    edit("KR-2", "two", -1);

    SaveRecordEdits(g, "Edit");

    EXPECT_EQ(copies("KR-1"), (Lines{row(t, "edited one"), row(c, "edited one"), row(g, "edited one"),
                                     row(s, "edited one"), row(o, "other tree")}));
    EXPECT_EQ(copies("KR-5"), (Lines{row(t, "five"), row(c, "five"), row(g, "five")}));
    EXPECT_EQ(copies("KR-6"), (Lines{row(t, "new six"), row(c, "new six"), row(g, "new six"), row(s, "new six")}));
    EXPECT_EQ(copies("KR-2"), (Lines{row(t, "two"), row(c, "two")}));
    EXPECT_EQ(jobLog(), (Lines{std::to_string(g) + "|Edit|2|G's 주제", std::to_string(c) + "|Edit|1|CHILD:G's 주제",
                               std::to_string(t) + "|Edit|1|CHILD:G's 주제", std::to_string(g) + "|Edit|-1|G's 주제",
                               std::to_string(gg) + "|Edit|-1|PARENT:G's 주제"}));
    EXPECT_EQ(workingCopy(), (Lines{"KR-1|0", "KR-5|0", "KR-6|0"}));
    // The record editor adds no codes.
    EXPECT_EQ(count("SELECT count(*) FROM CodeValue"), 0);
}

// S holds KR-6 twice (two records under one number), GG once; the
// ancestors hold copies of all three. Saving S's edit of the number, again
// and again, writes each of S's records once per holder and never adds a
// copy. The navigator's save leaves every holder as many copies as it had;
// the record editor's writes what it saved into the subject and its
// ancestors afresh, one row per record saved, so there an ancestor keeps
// one copy of each of S's records (the copy it held of GG's record under
// that number goes, as it went before with a number held once).
struct NumberHeldTwiceSave {
    const char* name;
    void (*save)(std::int32_t subjectId);
    bool keepsEveryCopy;
};

void PrintTo(const NumberHeldTwiceSave& c, std::ostream* os) {
    *os << c.name;
}

class NumberHeldTwiceTest : public WorkingCopiesTest, public ::testing::WithParamInterface<NumberHeldTwiceSave> {};

TEST_P(NumberHeldTwiceTest, ASaveWritesEachRecordOncePerHolder) {
    addPatentWithAncestors(s, "KR-6", {{"title", "six"}, {"abstract", "second record"}});
    db().execute("UPDATE ApplMain SET abstract = 'first record' WHERE appl_num = 'KR-6' AND abstract IS NULL");
    addPatentWithAncestors(gg, "KR-6", {{"title", "six"}, {"abstract", "GG's record"}});
    const auto holders = [&] {
        return rows("SELECT subject_id, count(*) FROM ApplMain WHERE appl_num = 'KR-6' GROUP BY subject_id "
                    "ORDER BY subject_id");
    };
    using velt::testsupport::Rows;
    const Rows before = holders();
    ASSERT_EQ(before, (Rows{{Variant(t), Variant(3)},
                            {Variant(c), Variant(3)},
                            {Variant(g), Variant(1)},
                            {Variant(gg), Variant(1)},
                            {Variant(s), Variant(2)}}));
    const Rows after = GetParam().keepsEveryCopy ? before
                                                 : Rows{{Variant(t), Variant(2)},
                                                        {Variant(c), Variant(2)},
                                                        {Variant(g), Variant(1)},
                                                        {Variant(gg), Variant(1)},
                                                        {Variant(s), Variant(2)}};
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        EmptyWorkingCopy();
        ASSERT_EQ(CopyRecordToTemp(s, "KR-6"), 2);
        const std::string title = "edited " + std::to_string(save);
        db().execute("UPDATE ApplMainTemp SET state = 1, title = ? WHERE appl_num = 'KR-6'", {title});
        GetParam().save(s);
        EXPECT_EQ(holders(), after);
        EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE appl_num = 'KR-6' AND title IS NOT ?", {title}), 0);
        // Every copy took one of S's records; S holds each once, and the
        // ancestors both.
        EXPECT_EQ(rows("SELECT abstract FROM ApplMain WHERE appl_num = 'KR-6' AND subject_id = ? ORDER BY abstract",
                       {s}),
                  (Rows{{Variant("first record")}, {Variant("second record")}}));
        for (const std::int32_t holder : {c, t})
            EXPECT_EQ(rows("SELECT DISTINCT abstract FROM ApplMain WHERE appl_num = 'KR-6' AND subject_id = ? "
                           "ORDER BY abstract",
                           {holder}),
                      (Rows{{Variant("first record")}, {Variant("second record")}}))
                << holder;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, NumberHeldTwiceTest,
    ::testing::Values(NumberHeldTwiceSave{"Navigator",
                                          [](std::int32_t subject) {
                                              SaveGridEdits(subject, "Edit(Multi)", CopyAfterSave::Emptied);
                                          },
                                          true},
                      NumberHeldTwiceSave{"RecordEditor",
                                          [](std::int32_t subject) {
                                              SaveRecordEdits(subject, "Edit", CopyAfterSave::Emptied);
                                          },
                                          false}),
    [](const ::testing::TestParamInfo<NumberHeldTwiceSave>& info) { return std::string(info.param.name); });

TEST_F(WorkingCopiesTest, RecordSaveOfValueChangesOnlyWritesNoJobLog) {
    CopySubjectToTemp(g);
    edit("KR-1", "edited one", 1);
    SaveRecordEdits(g, "Edit");
    EXPECT_TRUE(jobLog().empty());
    EXPECT_EQ(copies("KR-1").front(), row(t, "edited one"));
}

TEST_F(WorkingCopiesTest, FailedSaveChangesNothingAndKeepsTheEditsForAnotherTry) {
    CopySubjectToTemp(g);
    edit("KR-1", "edited one", 1);
    edit("KR-2", "two", -1);
    db().execute("CREATE TRIGGER refuse BEFORE DELETE ON ApplMain WHEN old.subject_id = " + std::to_string(gg) +
                 " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");

    EXPECT_ANY_THROW(SaveGridEdits(g, "Edit(Multi)"));

    EXPECT_EQ(copies("KR-1"),
              (Lines{row(t, "one"), row(c, "one"), row(g, "one"), row(s, "one"), row(o, "other tree")}));
    EXPECT_EQ(numbersOf(g), (std::vector<std::string>{"KR-1", "KR-2"}));
    EXPECT_TRUE(jobLog().empty());
    EXPECT_EQ(workingCopy(), (Lines{"KR-1|1", "KR-2|-1"}));

    db().execute("DROP TRIGGER refuse");
    SaveGridEdits(g, "Edit(Multi)");
    EXPECT_EQ(copies("KR-1").front(), row(t, "edited one"));
    EXPECT_EQ(numbersOf(gg), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace velt::mgr::test
