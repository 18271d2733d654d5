// The chart catalogue and the frame's text table.
#include "main/shell/MainFrame.h"
#include "shared/ChartCatalogue.h"
#include "support/MainTestSupport.h"

#include <gtest/gtest.h>

namespace cat = velt::catalogue;

namespace {

// The number in an id is the index plus one, padded to three digits: index 8 gives CHT009 and
// index 9 gives CHT010. The cases also take both sides of the valid range, where -1 and 46 give an
// empty id.
TEST(ChartCatalogue, ChartIdOfIndexSwitchesFromTwoZerosToOneBetween8And9) {
    struct Case {
        int index;
        const char* id;
    } cases[] = {{0, "CHT001"},  {8, "CHT009"},  {9, "CHT010"}, {37, "CHT038"},
                 {40, "CHT041"}, {45, "CHT046"}, {-1, ""},      {46, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(cat::chartIdOfIndex(c.index), c.id) << c.index;
        // Only a real id can be turned back into its index; the out-of-range cases have an empty
        // id and skip the round trip.
        if (*c.id) {
            EXPECT_EQ(cat::indexOfChartId(c.id), c.index);
        }
    }
    // Well formed, but past CHT046, the id of the last index, so the lookup reports -1.
    EXPECT_EQ(cat::indexOfChartId("CHT100"), -1);
    EXPECT_EQ(cat::indexOfChartId("cht001"), -1);  // exact, case counts
}

TEST(ChartCatalogue, EveryEntryStandsAtItsIndexWithItsOwnId) {
    for (const cat::AnalysisEntry& e : cat::analyses()) {
        // Goes through the entry's own index: if two entries were swapped, the slot reached would
        // hold the other one's index.
        EXPECT_EQ(cat::analyses()[size_t(e.index)].index, e.index);
        EXPECT_EQ(cat::chartIdOfIndex(e.index), e.chartId);
    }
}

TEST(ChartCatalogue, NothingChartStandsTwiceAndTitleLookupTakesTheFirst) {
    EXPECT_STREQ(cat::analyses()[37].title, "Nothing Chart");
    EXPECT_STREQ(cat::analyses()[40].title, "Nothing Chart");
    // Index 40 bears the same title, so a title lookup cannot reach it; code that means that entry
    // has to go by index or id.
    EXPECT_EQ(cat::indexOfTitle("Nothing Chart"), 37);
    EXPECT_EQ(cat::indexOfTitle("출원인분석(시)"), 12);
    EXPECT_EQ(cat::indexOfTitle("랭킹 분석"), -1);  // a category is no analysis
    EXPECT_EQ(cat::analyses()[37].preparation, cat::Preparation::Nothing);
    EXPECT_STREQ(cat::analyses()[37].viewClass, "");
    EXPECT_STREQ(cat::analyses()[40].viewClass, "CRightView");
}

TEST(ChartCatalogue, TreePlacesFollowTheCategories) {
    // One row per category, in category order. Indexes 37 and 40, the two titled "Nothing Chart",
    // are in no row, which leaves 44 of the 46 analyses as leaves.
    const std::vector<std::vector<int>> expected = {
        {0, 1, 2, 3},     {4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23},
        {24, 25, 26},     {27, 28},        {29, 30, 31, 32, 33, 34},    {35, 36},         {38, 39, 41},
        {42, 43, 44, 45},
    };
    size_t leaves = 0;
    for (int c = 0; c < cat::kCategoryCount; ++c) {
        // The row is taken by category number without a bounds check, so a new category needs its
        // row in the table above.
        EXPECT_EQ(cat::indexesOfCategory(c), expected[size_t(c)]) << cat::categoryNames()[size_t(c)];
        leaves += expected[size_t(c)].size();
    }
    EXPECT_EQ(leaves, 44u);
    EXPECT_TRUE(cat::indexesOfCategory(-1).empty());
}

TEST(ChartCatalogue, PreparationAndReturnedTexts) {
    for (int i : {28, 35, 36, 38, 39, 42, 43})
        EXPECT_EQ(cat::analyses()[size_t(i)].preparation, cat::Preparation::Builder) << i;
    EXPECT_STREQ(cat::analyses()[28].preparedBy, "MakeChart029");
    EXPECT_STREQ(cat::analyses()[12].preparedBy, "frmChart013Condition");
    for (int i = 0; i < cat::kAnalysisCount; ++i) {
        // Compared for equality at each index, so a flag set outside 16 to 19 fails as surely as
        // one missing inside.
        EXPECT_EQ(cat::analyses()[size_t(i)].mapTypeBack, i >= 16 && i <= 19) << i;
        EXPECT_EQ(cat::analyses()[size_t(i)].cellCountBack, i >= 32 && i <= 34) << i;
    }
}

class TextTableTest : public ::testing::Test {
protected:
    // Qt needs a QApplication before any widget is constructed, and each test here builds a
    // CMainFrame.
    void SetUp() override { orbinal::test::EnsureQApplication(); }
};

// A position is an offset into the arrays laid end to end. The 11 categories take 0 to 10, so
// chart name 37 is at 11 + 37 = 48; messages begin at 81, so message 38 is at 119.
TEST_F(TextTableTest, PositionsRunAcrossTheSixArrays) {
    CMainFrame frame;
    struct Case {
        int position;
        const char* text;
    } cases[] = {
        {0, "랭킹 분석"},
        {10, "기타출력물"},
        {11, "국가분석(랭)"},
        {19, "세부기술분석(점)"},
        {48, "Nothing Chart"},
        {51, "Nothing Chart"},
        {56, "발명자이동현황리스트"},
        {57, "특허번호"},
        {80, "제목"},
        {81, ""},
        {84, "차트"},
        {93, ""},
        {94, "Agent 작업이 취소되었습니다."},
        {96, "기존차트가 존재하지 않습니다."},
        {102, ""},
        {111, "주제"},
        {112, "분석"},
        {118, ""},
        {119, "기존 데이터베이스 위치에 파일이 존재하지 않습니다.\n 새로운 데이터베이스를 선택하여 주십시오."},
        {120, "선택하신 주제를\n삭제하시겠습니까?"},
        {124, "앞으로 프로그램 시작시에 자료실이 로딩되지 않습니다"},
        {125, "인용한특허[번호]"},
        {134, "인용횟수"},
        {135, "기업동향을 알고싶다"},
        {163, "* : 특정기업으로 필터링 필요"},
        {168, "하나의 항목을 꼭 선택하여 주십시오"},
        {169, "분석마법사 - "},
    };
    for (const Case& c : cases) EXPECT_EQ(frame.TextAt(c.position).toStdString(), c.text) << c.position;
    // One past the last text; a position off either end gives an empty string.
    EXPECT_TRUE(frame.TextAt(170).isEmpty());
    EXPECT_TRUE(frame.TextAt(-1).isEmpty());
}

TEST_F(TextTableTest, ChartNamesAreTheCatalogueTitlesAndUnusedMessagesStayEmpty) {
    CMainFrame frame;
    for (int i = 0; i < cat::kAnalysisCount; ++i)
        EXPECT_EQ(frame.m_astrChartName[size_t(i)].toStdString(), cat::analyses()[size_t(i)].title);
    // The empty slots hold their place in the numbering: without message 12, at position 93, each
    // later text would move down by one.
    for (int e : {0, 1, 2, 12, 21, 37}) EXPECT_TRUE(frame.m_astrMessage[size_t(e)].isEmpty()) << e;
    for (size_t e = 0; e < frame.m_astrMessage.size(); ++e) {
        // The reverse check: filling or emptying a slot means changing this condition and the list
        // above together.
        if (e > 2 && e != 12 && e != 21 && e != 37) {
            EXPECT_FALSE(frame.m_astrMessage[e].isEmpty()) << e;
        }
    }
    // The line break is one character and the blank after it belongs to the text.
    EXPECT_EQ(frame.m_astrMessage[38].count(u'\n'), 1);
    EXPECT_TRUE(frame.m_astrMessage[38].contains(QStringLiteral(".\n 새로운")));
}

TEST_F(TextTableTest, FrameStartsWithTheSharedStateOfAFreshProgram) {
    CMainFrame frame;
    // Subject 1 is the root of the subject tree, so a new frame starts with no particular subject
    // chosen.
    EXPECT_EQ(frame.m_nSubjectId, 1);
    EXPECT_EQ(frame.m_strFilterText, QStringLiteral("No Connection...."));
    EXPECT_EQ(frame.m_strConditionText, QStringLiteral("No Connection...."));
    EXPECT_EQ(frame.m_strTableSel, QStringLiteral("A"));
    EXPECT_EQ(frame.m_strChartName, QStringLiteral("VELT 2"));
    EXPECT_EQ(frame.m_strSubjectLabel, QStringLiteral("VELT 2"));
    EXPECT_EQ(frame.m_nSnapshotCount, 0);
    EXPECT_EQ(frame.m_nCurSnapshot, 0);
    EXPECT_FALSE(frame.m_bBusy);
    EXPECT_FALSE(frame.m_bMessagePane);
    // Still set once the constructor has returned; construction alone does not end the creating
    // state.
    EXPECT_TRUE(frame.m_bCreating);
}

}  // namespace
