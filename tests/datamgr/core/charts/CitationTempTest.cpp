#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/core/charts/CitationTemp.h"
#include "datamgr/core/global/ProgressBarControl.h"

#include <gtest/gtest.h>

namespace velt::mgr::charts::test {
namespace {

using namespace velt::mgr::charts;

// Subject S: KR100 (the chosen patent, registered as R100) cites KR200 of
// the subject and US999 from outside; KR200 cites it under both numbers,
// KR300 under its registration number; KR400 has nothing to do with it.
// Subject T also cites KR100 and must not show.
class CitationTempTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("반도체");
        t = addSubject("배터리");
        addPatent(s, s, "KR100", {{"reg_num", "R100"}, {"citations", "KR200|US999"}, {"assignees", "Acme|Beta"}});
        addPatent(s, s, "KR200", {{"reg_num", "R200"}, {"citations", "KR100|R100"}, {"assignees", "Gamma"}});
        addPatent(s, s, "KR300", {{"citations", "R100"}, {"assignees", "Delta|Acme"}});
        addPatent(s, s, "KR400", {{"citations", "JP1"}, {"assignees", "Epsilon"}});
        addPatent(t, t, "KR500", {{"citations", "KR100"}, {"assignees", "Other"}});
    }

    Rows table() {
        return rows(
            "SELECT type, appl_num, reg_num, state, assignees, ipc FROM CHT028Temp "
            "ORDER BY type, appl_num, rowid");
    }

    std::int32_t s = 0;
    std::int32_t t = 0;
};

TEST_F(CitationTempTest, HoldsTheChosenPatentWithItsCitersAndCitations) {
    std::string appl = "KR100";
    std::string reg = "R100";
    ASSERT_EQ(FillCitationTemp(s, appl, reg), 1);
    EXPECT_EQ(table(), (Rows{
                           {0, "KR100", "R100", 0, "Acme,Beta", N},
                           {1, "KR200", "R200", 1, "Gamma", N},
                           {1, "KR200", "R200", 1, "Gamma", N},
                           {1, "KR300", N, 1, "Delta,Acme", N},
                           {2, "KR200", "R200", 1, "Gamma", N},
                           {2, "US999", N, 0, N, N},
                       }));
    EXPECT_EQ(appl, "KR100");
    EXPECT_EQ(reg, "R100");
    // The working tables it read stay filled with the subject.
    EXPECT_EQ(value("SELECT count(DISTINCT subject_id) FROM SubjectAppl"), Variant(1));
    EXPECT_EQ(value("SELECT count(*) FROM ApplAssignee WHERE assignee = 'Other'"), Variant(0));
    EXPECT_FALSE(velt::mgr::sharedRs().isOpen());
}

TEST_F(CitationTempTest, EmptySecondNumberBecomesUnknownAndMatchesNothing) {
    std::string appl = "KR100";
    std::string reg;
    ASSERT_EQ(FillCitationTemp(s, appl, reg), 1);
    EXPECT_EQ(reg, "UnKnown");
    EXPECT_EQ(rows("SELECT appl_num, reg_num FROM CHT028Temp WHERE type = 0"), (Rows{{"KR100", "UnKnown"}}));
    // Only KR200 cites the application number itself.
    EXPECT_EQ(rows("SELECT appl_num FROM CHT028Temp WHERE type = 1"), (Rows{{"KR200"}}));
}

TEST_F(CitationTempTest, PatentWithoutCitationsGivesOnlyItsOwnRow) {
    std::string appl = "KR400";
    std::string reg = "R400";
    ASSERT_EQ(FillCitationTemp(s, appl, reg), 1);
    EXPECT_EQ(table(), (Rows{{0, "KR400", "R400", 0, "Epsilon", N}, {2, "JP1", N, 0, N, N}}));

    std::string nobody = "KR999";
    std::string empty;
    ASSERT_EQ(FillCitationTemp(s, nobody, empty), 1);
    EXPECT_EQ(table(), (Rows{{0, "KR999", "UnKnown", 0, N, N}}));
}

// The working tables are rebuilt with 1, 1, 2 and 3 progress steps: over
// the subject's four patents that is 1 + 1 + 2 + 3 = 7 steps of the shared
// bar, which starts at one step and so ends at eight without wrapping.
TEST_F(CitationTempTest, RebuildMovesTheProgressBarSevenSteps) {
    velt::mgr::ShowProgress(0);
    ASSERT_NE(velt::mgr::currentProgressBar(), nullptr);
    std::int32_t before = 0;
    before = velt::mgr::currentProgressBar()->get_Value();
    std::string appl = "KR100";
    std::string reg = "R100";
    const std::int16_t result = FillCitationTemp(s, appl, reg);
    std::int32_t after = 0;
    after = velt::mgr::currentProgressBar()->get_Value();
    velt::mgr::CloseProgress();
    ASSERT_EQ(result, 1);
    EXPECT_EQ(before, 100);
    EXPECT_EQ(after - before, 700);
}

// A failure is reported, and the table and the working tables stay as the
// last successful rebuild left them, so the caller builds nothing new.
TEST_F(CitationTempTest, FailureIsReportedAndChangesNothing) {
    std::string appl = "KR100";
    std::string reg = "R100";
    ASSERT_EQ(FillCitationTemp(s, appl, reg), 1);
    const Rows before = table();
    db().execute(
        "CREATE TRIGGER refuse_epsilon BEFORE INSERT ON ApplAssignee WHEN NEW.assignee = 'Other' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::string other = "KR500";
    std::string none;
    EXPECT_EQ(FillCitationTemp(t, other, none), -1);
    EXPECT_EQ(table(), before);
    EXPECT_EQ(value("SELECT count(*) FROM SubjectAppl WHERE subject_id = ?", {s}), Variant(4));
    EXPECT_FALSE(velt::mgr::sharedRs().isOpen());
}

}  // namespace
}  // namespace velt::mgr::charts::test
