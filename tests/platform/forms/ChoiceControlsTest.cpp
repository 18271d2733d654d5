/*
 * Checks the check box, the option button and the horizontal scroll bar, each set from code and
 * worked by hand. The check box and option button tests compare the form's log of handler calls
 * with an expected list; the scroll bar tests do the same with a fixture that logs the bar's
 * signals. Clearing the log between setup and action keeps the setup's own events out of the
 * comparison.
 */
#include "TestForms.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace velt::forms;
using velt::forms::test::TestConditionForm;

namespace {

using Log = std::vector<std::string>;

// --- CheckBox ----------------------------------------------------------------

TEST(CheckBoxValue, SettingFromCodeFiresClickOnlyWhenTheValueChanges) {
    TestConditionForm form;
    form.chk1Item.setValue(vbChecked);
    form.chk1Item.setValue(vbChecked);
    form.chk1Item.setValue(vbUnchecked);
    form.chk1Item.setValue(vbGrayed);
    EXPECT_EQ(form.log, (Log{"chk1Item_Click 1", "chk1Item_Click 0", "chk1Item_Click 2"}));
    // The three states are 0 to 2, so 3 is the first value past them.
    EXPECT_THROW(form.chk1Item.setValue(3), FormsError);
}

TEST(CheckBoxValue, UserClickTogglesAndNeverGreys) {
    TestConditionForm form;
    form.Show(vbModeless);
    // Starting from grey (2), the first click gives 1 and the second 0; the user's clicks do not
    // lead back to 2.
    form.chk1Item.setValue(vbGrayed);
    form.log.clear();
    QTest::mouseClick(&form.chk1Item, Qt::LeftButton);
    QTest::mouseClick(&form.chk1Item, Qt::LeftButton);
    EXPECT_EQ(form.log, (Log{"chk1Item_Click 1", "chk1Item_Click 0"}));
    form.Unload();
}

// --- OptionButton --------------------------------------------------------------

TEST(OptionButtonValue, SettingTrueFiresClickEveryTimeAndClearsTheOthersSilently) {
    TestConditionForm form;
    form.optFilter.setValue(true);
    // Nothing changes here, yet Click fires again, unlike with the check box.
    form.optFilter.setValue(true);
    form.optAll.setValue(true);
    EXPECT_EQ(form.log, (Log{"optFilter_Click", "optFilter_Click", "optAll_Click"}));
    EXPECT_FALSE(form.optFilter.Value());
    EXPECT_TRUE(form.optAll.Value());
}

TEST(OptionButtonValue, SettingFalseFiresNothingAndMayLeaveNoneChosen) {
    TestConditionForm form;
    form.optAll.setValue(true);
    form.log.clear();
    form.optAll.setValue(false);
    EXPECT_FALSE(form.optAll.Value());
    EXPECT_FALSE(form.optFilter.Value());
    EXPECT_TRUE(form.log.empty());
}

TEST(OptionButtonGroups, OnlyButtonsOfTheSameContainerExcludeEachOther) {
    TestConditionForm form;
    // Both are direct children of the form, while optFilter sits in a frame: the parent widget
    // decides the group.
    OptionButton optAbstract(&form), optReview(&form);
    form.optFilter.setValue(true);
    optAbstract.setValue(true);
    EXPECT_TRUE(form.optFilter.Value()) << "a button on the form does not clear one in a frame";
    optReview.setValue(true);
    EXPECT_FALSE(optAbstract.Value());
    EXPECT_TRUE(form.optFilter.Value());
}

TEST(OptionButtonUser, ClickChoosesAnUnchosenButtonOnly) {
    TestConditionForm form;
    form.Show(vbModeless);
    form.optFilter.setValue(true);
    form.log.clear();
    QTest::mouseClick(&form.optFilter, Qt::LeftButton);
    EXPECT_TRUE(form.optFilter.Value()) << "clicking the chosen option keeps it chosen";
    EXPECT_TRUE(form.log.empty());
    QTest::mouseClick(&form.optAll, Qt::LeftButton);
    EXPECT_TRUE(form.optAll.Value());
    EXPECT_FALSE(form.optFilter.Value());
    EXPECT_EQ(form.log, (Log{"optAll_Click"}));
    form.Unload();
}

// --- HScrollBar ----------------------------------------------------------------

struct ScrollLog {
    // Declared before the bar, its child: members go in reverse order, so the bar is gone before
    // the host would delete its children.
    QWidget host;
    HScrollBar bar{&host};
    Log log;
    ScrollLog() {
        // Twips, at 15 to the pixel: 200 by 17 pixels.
        bar.Move(0, 0, 3000, 255);
        QObject::connect(&bar, &HScrollBar::Change, [this] { log.push_back("Change " + std::to_string(bar.Value())); });
        QObject::connect(&bar, &HScrollBar::Scroll, [this] { log.push_back("Scroll " + std::to_string(bar.Value())); });
    }
};

TEST(HScrollBarValue, DefaultsAndChangeFromCode) {
    ScrollLog s;
    EXPECT_EQ(s.bar.Min(), 0);
    EXPECT_EQ(s.bar.Max(), 32767);
    EXPECT_EQ(s.bar.Value(), 0);
    s.bar.setValue(5);
    s.bar.setValue(5);
    EXPECT_EQ(s.log, (Log{"Change 5"}));
    try {
        // Above the maximum of 32767: refused with an error, not clamped.
        s.bar.setValue(40000);
        FAIL();
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 380);
    }
}

TEST(HScrollBarValue, ShrinkingTheRangeMovesTheValueInWithChange) {
    ScrollLog s;
    s.bar.setMin(1);
    s.bar.setMax(10);
    s.bar.setValue(8);
    s.log.clear();
    // 8 lies outside 1 to 3, so the value is pulled to 3 and reported once.
    s.bar.setMax(3);
    EXPECT_EQ(s.bar.Value(), 3);
    EXPECT_EQ(s.log, (Log{"Change 3"}));
    s.log.clear();
    s.bar.setMax(0);  // an empty ordering: Min 1 above Max 0
    EXPECT_EQ(s.bar.Min(), 1);
    EXPECT_EQ(s.bar.Max(), 0);
    // With the ends crossed, the value need only lie between them; which one it takes is left
    // open.
    EXPECT_GE(s.bar.Value(), 0);
    EXPECT_LE(s.bar.Value(), 1);
}

TEST(HScrollBarUser, DragRaisesScrollWithTheThumbsValueThenChangeOnRelease) {
    ScrollLog s;
    s.bar.setMin(1);
    s.bar.setMax(10);
    s.bar.setValue(1);
    s.log.clear();
    s.bar.setSliderDown(true);
    s.bar.setSliderPosition(4);
    s.bar.setSliderPosition(6);
    EXPECT_EQ(s.log, (Log{"Scroll 4", "Scroll 6"}));
    // Letting go turns the last thumb position into a single Change.
    s.bar.setSliderDown(false);
    EXPECT_EQ(s.log, (Log{"Scroll 4", "Scroll 6", "Change 6"}));
}

TEST(HScrollBarUser, ArrowClickRaisesChange) {
    ScrollLog s;
    s.bar.setMax(10);
    s.bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The page step is 1 like the single step, so the value goes 0, 1, 2. Qt's default page step
    // of 10 would have run into the maximum.
    s.bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(s.log, (Log{"Change 1", "Change 2"}));
}

}  // namespace
