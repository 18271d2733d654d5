/*
 * Checks the conversion between twips and pixels, at 15 twips per pixel, and how controls and
 * forms keep sizes given in twips. The conversion is tested alone first, then through Label and
 * TestConditionForm, comparing the twips read back with the pixel geometry that Qt holds.
 */
#include "TestForms.h"

#include <gtest/gtest.h>

using namespace velt::forms;

namespace {

struct TwipsCase {
    const char* name;
    int twips;
    int pixels;
};

class TwipsConversion : public ::testing::TestWithParam<TwipsCase> {};

// Halves go away from zero: 7 / 15 is 0.47 and gives 0, 8 / 15 is 0.53 and gives 1, and -8 gives
// -1.
TEST_P(TwipsConversion, RoundsToTheNearestPixel) {
    EXPECT_EQ(twipsToPixels(GetParam().twips), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Twips, TwipsConversion,
                         ::testing::Values(TwipsCase{"zero", 0, 0}, TwipsCase{"one_pixel", 15, 1},
                                           TwipsCase{"just_below_half", 7, 0}, TwipsCase{"half_rounds_up", 8, 1},
                                           TwipsCase{"form_width", 4065, 271}, TwipsCase{"thousand", 1000, 67},
                                           TwipsCase{"not_a_multiple", 2080, 139},
                                           TwipsCase{"negative_half_away", -8, -1}, TwipsCase{"negative", -120, -8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Twips, PixelsToTwipsIsFifteenPerPixel) {
    EXPECT_EQ(pixelsToTwips(271), 4065);
    EXPECT_EQ(pixelsToTwips(-3), -45);
}

// A size set from code reads back as set, even where the pixels round it,
// so that form code doing arithmetic on sizes gets the numbers it wrote.
TEST(Twips, ControlGeometryReadsBackAsSetFromCode) {
    velt::forms::test::TestConditionForm form;
    Label label(&form);
    label.Move(2080, 750, 255, 135);
    EXPECT_EQ(label.Left(), 2080);
    EXPECT_EQ(label.Top(), 750);
    EXPECT_EQ(label.Width(), 255);
    EXPECT_EQ(label.Height(), 135);
    // 2080 twips round to 139 pixels, which would convert back to 2085. Left still answers 2080,
    // so the value set is kept beside the pixels.
    EXPECT_EQ(label.geometry(), QRect(139, 50, 17, 9));

    label.setWidth(8800);
    EXPECT_EQ(label.Width(), 8800);
    // Changing one dimension must not recompute the others from pixels, or Left would become 2085
    // and the sum below 10985.
    EXPECT_EQ(label.Left(), 2080);
    EXPECT_EQ(label.Left() + label.Width() + 100, 10980);
}

TEST(Twips, ControlGeometryFollowsPixelsChangedOutsideFormCode) {
    velt::forms::test::TestConditionForm form;
    Label label(&form);
    label.Move(2080, 750, 255, 135);
    // Bypasses Move, so the twips set earlier no longer apply and are derived from the new pixels:
    // 10 * 15 = 150.
    label.setGeometry(10, 20, 30, 40);
    EXPECT_EQ(label.Left(), 150);
    EXPECT_EQ(label.Top(), 300);
    EXPECT_EQ(label.Width(), 450);
    EXPECT_EQ(label.Height(), 600);
}

TEST(Twips, NegativeSizeIsRefusedAndLeavesTheControlAsItWas) {
    velt::forms::test::TestConditionForm form;
    Label label(&form);
    label.Move(100, 100, 300, 300);
    try {
        label.setHeight(-15);
        // Reached only if setHeight did not throw; FAIL then leaves the test at once.
        FAIL() << "a negative height was accepted";
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 380);
    }
    EXPECT_EQ(label.Height(), 300);
    EXPECT_THROW(form.setWidth(-1), FormsError);
}

TEST(Twips, FormSizeIsTheClientAreaInTwips) {
    velt::forms::test::TestConditionForm form;
    EXPECT_EQ(form.Width(), 4065);
    EXPECT_EQ(form.Height(), 6135);
    EXPECT_EQ(form.size(), QSize(271, 409));
    // 11490 twips are exactly 766 pixels. ScaleWidth equals Width because no border is counted.
    form.setWidth(11490);
    EXPECT_EQ(form.Width(), 11490);
    EXPECT_EQ(form.ScaleWidth(), 11490);
}

}  // namespace
