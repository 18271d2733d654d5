// How the value program reads and writes the numbers of its boxes.
#include "value/engine/Scoring.h"
#include "value/engine/ValueNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using namespace velt::value;
using velt::db::Variant;

// Checks the arithmetic behind the evaluation boxes, from typed text to the total and its
// percentage. The first tests take the helpers one by one: reading, writing, rounding, the score
// check and the handling of stored values. The scoring tests then join them: scores and weights
// become group texts, those texts are read back as numbers, and these give the total. Rounding
// happens at each stage, so a later stage works with the digits shown and not with the exact
// quotient. The tests share no state.
struct ReadCase {
    const char* text;
    // Empty when the text must be refused.
    std::optional<double> value;
};

TEST(ValueNumbers, ReadsPlainNumbersAndRefusesEverythingElse) {
    // A comma is refused both as decimal sign and as thousands separator. Blanks around a number
    // are dropped but a tab is not, and a number too large for a double is refused rather than
    // read as infinity.
    const ReadCase cases[] = {
        {"1", 1.0},
        {"0.5", 0.5},
        {".5", 0.5},
        {"3.", 3.0},
        {"-3", -3.0},
        {"+2", 2.0},
        {" 2 ", 2.0},
        {"1E2", 100.0},
        {"2.5e-1", 0.25},
        {"-0", 0.0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"1,000", std::nullopt},
        {"0,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1 2", std::nullopt},
        {"--1", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"1e999", std::nullopt},
        {"&H10", std::nullopt},
        {"١", std::nullopt},
        {"\t1", std::nullopt},
    };
    for (const ReadCase& c : cases) {
        const std::optional<double> read = readNumber(c.text);
        EXPECT_EQ(read.has_value(), c.value.has_value()) << '"' << c.text << '"';
        // Compared only when both hold a number, so a wrong refusal is reported above instead of
        // reading an empty optional.
        if (read && c.value) {
            EXPECT_DOUBLE_EQ(*read, *c.value) << '"' << c.text << '"';
        }
    }
    // The comparison above treats -0 and 0 as equal, so the dropped sign needs its own check.
    EXPECT_FALSE(std::signbit(*readNumber("-0")));
}

TEST(ValueNumbers, WritesTheShortestTextOfFifteenDigits) {
    // Fifteen digits hide the binary error of a quotient such as 14.33 / 5, and a negative zero is
    // written without its sign.
    const std::pair<double, const char*> cases[] = {
        {3.5, "3.5"},     {4.0, "4"},  {4.33, "4.33"},       {0.5, "0.5"},
        {-0.25, "-0.25"}, {-0.0, "0"}, {14.33 / 5, "2.866"}, {1.0 / 3, "0.333333333333333"},
        {100.0, "100"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(numberText(value), text) << value;
}

TEST(ValueNumbers, RoundsToTwoPlacesWithHalvesToEven) {
    // 1.625, 1.875 and -0.125 are exact in binary and so are true halves; 2.866 is not a half and
    // simply rounds to the nearer 2.87.
    EXPECT_DOUBLE_EQ(roundTwoPlaces(1.625), 1.62);
    EXPECT_DOUBLE_EQ(roundTwoPlaces(1.875), 1.88);
    EXPECT_DOUBLE_EQ(roundTwoPlaces(2.866), 2.87);
    EXPECT_DOUBLE_EQ(roundTwoPlaces(-0.125), -0.12);
    // Through text: 13/8 is written 1.625 and rounds as those digits do.
    EXPECT_EQ(numberText(roundThroughText(13.0 / 8)), "1.62");
    EXPECT_EQ(numberText(roundThroughText(15.0 / 8)), "1.88");
    EXPECT_EQ(numberText(roundThroughText(13.0 / 3)), "4.33");
}

TEST(ValueNumbers, RatioIsTheTotalAsAPercentageOfFive) {
    // For example 2.87 / 5 = 57.4%. Negative totals are not cut off at zero: -1 gives -20%.
    const std::pair<double, const char*> cases[] = {
        {2.87, "(57.4%)"}, {2.97, "(59.4%)"}, {5, "(100%)"}, {4, "(80%)"},
        {3.25, "(65%)"},   {4.17, "(83.4%)"}, {0, "(0%)"},   {-1, "(-20%)"},
    };
    for (const auto& [total, text] : cases) EXPECT_EQ(ratioText(total), text) << total;
}

TEST(ValueNumbers, ScoreCheckPassesEmptyAndNumbersUpToFive) {
    // There is no lower limit, so -3 passes. The empty text passes although readNumber refuses it,
    // while a single blank does not.
    const std::pair<const char*, bool> cases[] = {
        {"", true},     {"0", true},  {"5", true},    {"4.5", true}, {"-3", true},   {"5.0", true},
        {"5.5", false}, {"6", false}, {"abc", false}, {" ", false},  {"1,5", false}, {"5.01", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(scoreTextAcceptable(text), ok) << '"' << text << '"';
}

TEST(ValueNumbers, QuotingKeepsBlanksAsAnEmptyTextAndQuotesAsTyped) {
    EXPECT_TRUE(SqlQuoteValue(Variant("")).isNull());
    EXPECT_TRUE(SqlQuoteValue(Variant::null()).isNull());
    EXPECT_TRUE(SqlQuoteValue(Variant()).isNull());
    // Only a text empty from the start becomes null; one that trimming empties stays an empty
    // text.
    EXPECT_EQ(SqlQuoteValue(Variant("   ")), Variant(""));
    EXPECT_EQ(SqlQuoteValue(Variant(" ab ")), Variant("ab"));
    EXPECT_EQ(SqlQuoteValue(Variant("O'Neil")), Variant("O'Neil"));
    EXPECT_EQ(SqlQuoteValue(Variant(12)), Variant("12"));
}

TEST(ValueNumbers, EmptyToDefaultReplacesTheEmptyTextOnly) {
    EXPECT_EQ(EmptyToDefault(Variant(""), Variant("0")), Variant("0"));
    EXPECT_EQ(EmptyToDefault(Variant(" "), Variant("0")), Variant(" "));
    // Null is not the empty text and keeps its meaning of no value.
    EXPECT_TRUE(EmptyToDefault(Variant::null(), Variant("0")).isNull());
    EXPECT_EQ(EmptyToDefault(Variant("4"), Variant("0")), Variant("4"));
}

TEST(ValueNumbers, StoredNumbersReadBackAsTheBoxesShowThem) {
    EXPECT_EQ(storedNumberText(Variant(4.0)), "4");
    EXPECT_EQ(storedNumberText(Variant(4.5)), "4.5");
    EXPECT_EQ(storedNumberText(Variant(3)), "3");
    EXPECT_EQ(storedNumberText(Variant::null()), "");
    // A stored text is shown as it stands, not read and written again, which would give 2.5.
    EXPECT_EQ(storedNumberText(Variant("2.50")), "2.50");
}

// The worked example: group scores 3.5, 1.62, 1.88, 4.33 and 3 give the
// total 2.87 (57.4%); group 1 weighing 2 gives 2.97 (59.4%).
TEST(Scoring, WorkedExample) {
    const CriterionNumbers scores = {3, 4, 5, 2, 1, 1, 1, 2, 2, 2, 1, 2, 5, 4, 4, 3, 3, 3};
    const CriterionNumbers weights = {1, 1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 5, 1, 1, 1, 1, 1, 1};
    const auto groups = groupScoreTexts(scores, weights);
    // The groups hold 4, 4, 4, 3 and 3 criteria. Group 2 is (1 + 1 + 1 + 2 * 5) / 8 = 1.625, shown
    // as 1.62; group 3 is 15 / 8 = 1.875, shown as 1.88.
    EXPECT_EQ(groups, (std::array<std::string, 5>{"3.5", "1.62", "1.88", "4.33", "3"}));
    GroupNumbers shown{};
    // The total starts from the rounded texts: 14.33 / 5 = 2.866, shown as 2.87. The ratio comes
    // from that 2.87, as 2.866 would give 57.32%.
    for (int k = 0; k < 5; ++k) shown[k] = *readNumber(groups[k]);
    TotalScore total = totalScore(shown, {1, 1, 1, 1, 1});
    EXPECT_EQ(total.text, "2.87");
    EXPECT_EQ(total.ratio, "(57.4%)");
    // With group 1 counted twice the sum is 17.83 over a weight of 6, about 2.972.
    total = totalScore(shown, {2, 1, 1, 1, 1});
    EXPECT_EQ(total.text, "2.97");
    EXPECT_EQ(total.ratio, "(59.4%)");
}

TEST(Scoring, WeightsAddingUpToNothing) {
    CriterionNumbers scores{};
    scores.fill(4);
    CriterionNumbers weights{};
    weights.fill(1);
    // Group 1 all 0; group 2 1 and -1 with the others 0.
    for (int n = 0; n < 4; ++n) weights[n] = 0;
    weights[4] = 1;
    // The weights are not all zero here, but they cancel out; it is their sum that must not be
    // divided by.
    weights[5] = -1;
    weights[6] = 0;
    weights[7] = 0;
    const auto groups = groupScoreTexts(scores, weights);
    EXPECT_EQ(groups[0], "0");
    EXPECT_EQ(groups[1], "0");
    EXPECT_EQ(groups[2], "4");
    // Group score 0 still counts with its group weight.
    TotalScore total = totalScore({0, 0, 4, 4, 4}, {1, 1, 1, 1, 1});
    // (0 + 0 + 4 + 4 + 4) / 5 = 2.4.
    EXPECT_EQ(total.text, "2.4");
    total = totalScore({3, 3, 3, 3, 3}, {1, -1, 0, 0, 0});
    EXPECT_EQ(total.text, "0");
    // No ratio at all, unlike a real total of 0, which reads (0%).
    EXPECT_FALSE(total.ratio.has_value());
}

TEST(Scoring, FullAndFourPointTotals) {
    EXPECT_EQ(totalScore({5, 5, 5, 5, 5}, {1, 1, 1, 1, 1}).ratio, "(100%)");
    // Equal scores give the same total under any positive weights: 4 * 7.5 / 7.5 = 4.
    EXPECT_EQ(totalScore({4, 4, 4, 4, 4}, {1, 2, 3, 0.5, 1}).ratio, "(80%)");
}

}  // namespace
