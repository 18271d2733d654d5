/*
 * Checks list boxes and combo boxes: their entries and attached data, the current entry, marks,
 * multiple selection, error numbers and tooltips. A main concern is which events fire, and the
 * tests keep apart changes made by code from those made by the user. List box events are caught by
 * a fixture that turns signals into log lines, while the combo box tests read the log of the test
 * form. Where a whole log is compared, an extra, missing or misplaced event fails the test.
 */
#include "TestForms.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace velt::forms;
using velt::forms::test::TestConditionForm;

namespace {

using Log = std::vector<std::string>;

// Reads the entries through the same calls form code uses, so the order is the one a form would
// see.
std::vector<std::string> entries(const ListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
}

// A list in a bare window whose signals become log lines. The Click line carries ListIndex as read
// inside the handler, so a test also sees that the index had moved before the signal came.
struct ListLog {
    QWidget host;
    ListBox list;
    Log log;
    explicit ListLog(int style = vbListBoxStandard) : list(&host, style) {
        list.Move(0, 0, 3000, 2000);
        QObject::connect(&list, &ListBox::Click,
                         [this] { log.push_back("Click " + std::to_string(list.ListIndex())); });
        QObject::connect(&list, &ListBox::DblClick, [this] { log.push_back("DblClick"); });
        QObject::connect(&list, &ListBox::ItemCheck,
                         [this](int item) { log.push_back("ItemCheck " + std::to_string(item)); });
    }
};

// --- ListBox ------------------------------------------------------------------

TEST(ListBoxItems, AddItemAtAnIndexAndItemDataMovesWithItsEntry) {
    ListLog l;
    l.list.AddItem("[12]삼성전자");
    // NewIndex is the place of the entry just added, so data can be attached without working out
    // where it went.
    l.list.setItemData(l.list.NewIndex(), 12);
    l.list.AddItem("[30]엘지전자");
    l.list.setItemData(l.list.NewIndex(), 30);
    // Goes in before "[30]엘지전자", which moves from 1 to 2 and takes its 30 along.
    l.list.AddItem("[7]현대", 1);
    EXPECT_EQ(l.list.NewIndex(), 1);
    l.list.setItemData(1, 7);
    EXPECT_EQ(entries(l.list), (std::vector<std::string>{"[12]삼성전자", "[7]현대", "[30]엘지전자"}));
    EXPECT_EQ(l.list.ItemData(2), 30);
    // The entries behind move up by one, so 7 is now at 0 and 30 at 1.
    l.list.RemoveItem(0);
    EXPECT_EQ(l.list.ItemData(0), 7);
    EXPECT_EQ(l.list.ItemData(1), 30);
    EXPECT_TRUE(l.log.empty()) << "adding and removing fire nothing";
}

// One call that must fail on a list of two entries, with the error number it must raise.
struct ListErrorCase {
    const char* name;
    std::function<void(ListBox&)> call;
    int number;
};

class ListBoxErrors : public ::testing::TestWithParam<ListErrorCase> {};

TEST_P(ListBoxErrors, RaiseTheNumberFormCodeExpects) {
    QWidget host;
    ListBox list(&host);
    list.AddItem("a");
    list.AddItem("b");
    try {
        GetParam().call(list);
        FAIL() << "no error";
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), GetParam().number);
    }
}

// The valid indexes are 0 and 1, so 2 is the first past the end. AddItem is tried with 3, since
// adding at 2 would just append. The number depends on the call: 381 for access to an entry, 5 for
// adding and removing, 380 for setting the current entry.
INSTANTIATE_TEST_SUITE_P(
    ListBox, ListBoxErrors,
    ::testing::Values(ListErrorCase{"write_list_past_end", [](ListBox& l) { l.setList(2, "x"); }, 381},
                      ListErrorCase{"item_data_negative", [](ListBox& l) { (void)l.ItemData(-1); }, 381},
                      ListErrorCase{"selected_past_end", [](ListBox& l) { (void)l.Selected(2); }, 381},
                      ListErrorCase{"add_item_past_end", [](ListBox& l) { l.AddItem("x", 3); }, 5},
                      ListErrorCase{"remove_item_past_end", [](ListBox& l) { l.RemoveItem(2); }, 5},
                      ListErrorCase{"list_index_past_end", [](ListBox& l) { l.setListIndex(2); }, 380}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListBoxItems, ReadingPastTheEndGivesEmptyText) {
    QWidget host;
    ListBox list(&host);
    list.AddItem("a");
    // Only reading the text is lenient; ItemData and Selected raise 381 for an index outside the
    // list.
    EXPECT_EQ(list.List(1), "");
    EXPECT_EQ(list.List(-1), "");
    // No entry is current, which also reads as empty text.
    EXPECT_EQ(list.Text(), "");
}

TEST(ListBoxIndex, SettingListIndexFiresClickOnChangeOnly) {
    ListLog l;
    for (const char* name : {"KR", "JP", "US"}) l.list.AddItem(name);
    EXPECT_EQ(l.list.ListIndex(), -1);
    l.list.setListIndex(1);
    l.list.setListIndex(1);
    // Going back to no entry is a change as well, so it fires Click with -1.
    l.list.setListIndex(-1);
    EXPECT_EQ(l.log, (Log{"Click 1", "Click -1"}));
    // In a list with single choice, selecting an entry also makes it the current one, and so fires
    // Click. In the checkbox and multiple choice lists below it does not.
    l.list.setSelected(2, true);
    EXPECT_EQ(l.list.ListIndex(), 2);
    EXPECT_EQ(l.list.Text(), "US");
    EXPECT_EQ(l.log.back(), "Click 2");
}

TEST(ListBoxIndex, RemovingTheCurrentEntryLeavesNoneAndClearFiresNothing) {
    ListLog l;
    for (const char* name : {"KR", "JP", "US"}) l.list.AddItem(name);
    l.list.setListIndex(1);
    l.log.clear();
    // "US" moves up into place 1 but does not inherit the choice.
    l.list.RemoveItem(1);
    EXPECT_EQ(l.list.ListIndex(), -1);
    // Chosen again so that Clear meets a list with a current entry; on a list without one its
    // silence would prove little.
    l.list.setListIndex(1);
    l.log.clear();
    l.list.Clear();
    EXPECT_EQ(l.list.ListCount(), 0);
    EXPECT_EQ(l.list.ListIndex(), -1);
    EXPECT_EQ(l.list.NewIndex(), -1);
    EXPECT_TRUE(l.log.empty());
}

TEST(ListBoxCheckboxes, SelectedIsTheMarkAndChangingItFiresItemCheck) {
    ListLog l(vbListBoxCheckbox);
    for (const char* name : {"[5]A", "[3]B", "[1]C"}) l.list.AddItem(name);
    l.list.setSelected(0, true);
    // The mark is already set, so this adds no line: four calls, three lines.
    l.list.setSelected(0, true);
    l.list.setSelected(2, true);
    l.list.setSelected(0, false);
    EXPECT_EQ(l.log, (Log{"ItemCheck 0", "ItemCheck 2", "ItemCheck 0"}));
    EXPECT_FALSE(l.list.Selected(0));
    EXPECT_TRUE(l.list.Selected(2));
    // Entry 0 was unmarked again, which leaves entry 2.
    EXPECT_EQ(l.list.SelCount(), 1);
    EXPECT_EQ(l.list.ListIndex(), -1) << "marking does not move the current entry";
}

TEST(ListBoxCheckboxes, TickingAnEntryInTheViewFiresItemCheck) {
    ListLog l(vbListBoxCheckbox);
    for (const char* name : {"[5]A", "[3]B"}) l.list.AddItem(name);
    l.list.item(1)->setCheckState(Qt::Checked);  // what the view does on a tick
    // Setting the text does not touch the mark, so it must not add a second ItemCheck.
    l.list.item(1)->setText(QStringLiteral("[3]B"));
    EXPECT_EQ(l.log, (Log{"ItemCheck 1"}));
    EXPECT_TRUE(l.list.Selected(1));
}

TEST(ListBoxMultiSelect, EntriesAreSelectedIndependently) {
    ListLog l;
    l.list.setMultiSelect(vbMultiSelectExtended);
    for (const char* name : {"a", "b", "c"}) l.list.AddItem(name);
    l.list.setSelected(0, true);
    l.list.setSelected(2, true);
    EXPECT_TRUE(l.list.Selected(0));
    EXPECT_FALSE(l.list.Selected(1));
    EXPECT_TRUE(l.list.Selected(2));
    EXPECT_EQ(l.list.SelCount(), 2);
    // Unlike with single choice, selecting from code fires nothing here.
    EXPECT_TRUE(l.log.empty());
}

TEST(ListBoxUser, ClickOnAnEntryAndOnTheCurrentEntryBothFireClick) {
    ListLog l;
    l.host.show();
    for (const char* name : {"a", "b", "c"}) l.list.AddItem(name);
    // Mouse events of an item view go to its viewport, and visualItemRect gives positions in the
    // viewport's coordinates.
    const QPoint second = l.list.visualItemRect(l.list.item(1)).center();
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, second);
    // Nothing changes on this second click, yet it must fire, so Click cannot depend on a change
    // of the current entry alone.
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(l.log, (Log{"Click 1", "Click 1"}));
    l.log.clear();
    QTest::mouseDClick(l.list.viewport(), Qt::LeftButton, {}, second);
    // Only the last line is checked, as the presses of a double click may log a Click before it.
    EXPECT_EQ(l.log.back(), "DblClick");
    l.log.clear();
    // Keys go to the list itself; Down moves from entry 1 to entry 2.
    QTest::keyClick(&l.list, Qt::Key_Down);
    EXPECT_EQ(l.log, (Log{"Click 2"}));
}

// An entry too wide for its list is drawn cut with "…" (a chart dialog's list
// of applicants): resting the pointer on it shows the whole text; on an entry
// shown whole, or below the entries, the list's own tooltip (none here).
TEST(ListBoxTooltips, ACutEntryShowsItsWholeTextUnderThePointer) {
    QWidget host;
    ListBox list(&host, vbListBoxCheckbox);
    // 2400 twips are 160 pixels, wide enough for the short names but not for the long ones.
    list.Move(0, 0, 2400, 2000);
    host.show();
    struct Case {
        const char* name;
        const char* text;
        bool cut;
    };
    const Case cases[] = {
        {"a short name", "[12]Short", false},
        {"a long English name", "[7]Bramblecote Cell Technologies Incorporated", true},
        {"a long Korean name", "[5]가나다전자 주식회사 기술연구소 제2연구동", true},
        {"a short name after long ones", "[3]abc", false},
    };
    for (const Case& c : cases) list.AddItem(c.text);
    // Sends the event a resting pointer would cause and returns the tooltip then showing, or empty
    // text. sendEvent delivers at once, so the result can be read straight after it.
    const auto tipAt = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const auto centre = [&](int row) { return list.visualItemRect(list.item(row)).center(); };
    // The whole entries first: a tooltip once shown fades out only later.
    for (bool cut : {false, true}) {
        for (int row = 0; row < list.ListCount(); ++row) {
            // The entries were added in the order of the cases, so the row is also the case's
            // index.
            const Case& c = cases[row];
            if (c.cut != cut) continue;
            SCOPED_TRACE(c.name);
            const QString whole = QString::fromUtf8(c.text);
            // The text is checked first by itself and then through the event, which tells a wrong
            // decision about the cut from a tooltip that fails to show.
            EXPECT_EQ(list.CutEntryText(centre(row)), c.cut ? whole : QString());
            EXPECT_EQ(tipAt(centre(row)), c.cut ? whole : QString());
        }
        // The place below the entries is tried in the first pass only; after the second a tooltip
        // is still up and would be taken for its answer.
        if (cut) continue;
        const QPoint below(10, list.viewport()->height() - 2);
        // Makes sure the point really lies under the last entry; on an entry, the two checks below
        // would mean something else.
        ASSERT_EQ(list.indexAt(below).row(), -1);
        EXPECT_EQ(list.CutEntryText(below), QString());
        EXPECT_EQ(tipAt(below), QString());
    }
    // The list's own tooltip stays where no entry is cut.
    list.setToolTipText("출원인 목록");
    EXPECT_EQ(tipAt(centre(0)), QStringLiteral("출원인 목록"));
    EXPECT_EQ(tipAt(centre(1)), QString::fromUtf8(cases[1].text));
    // The tooltip is shared by the whole application, so it is taken down before other tests run.
    QToolTip::hideText();
}

// --- ComboBox -----------------------------------------------------------------

TEST(ComboBoxList, AddingEntriesChoosesNothingAndListIndexFiresClick) {
    TestConditionForm form;
    form.Combo1.AddItem("등록년도");
    // A plain QComboBox picks the first entry added to an empty list; this one must leave none
    // chosen.
    EXPECT_EQ(form.Combo1.ListIndex(), -1);
    EXPECT_EQ(form.Combo1.Text(), "");
    form.Combo1.AddItem("출원년도");
    form.Combo1.setListIndex(1);
    form.Combo1.setListIndex(1);
    form.Combo1.setListIndex(-1);
    EXPECT_EQ(form.log, (Log{"Combo1_Click 1", "Combo1_Click -1"}));
    EXPECT_EQ(form.Combo1.Text(), "");
}

TEST(ComboBoxList, TextChoosesAMatchingEntryAndIsReadOnlyOtherwise) {
    TestConditionForm form;
    for (const char* year : {"1998", "1999", "2000"}) form.Combo1.AddItem(year);
    form.Combo1.setText("1999");
    EXPECT_EQ(form.Combo1.ListIndex(), 1);
    EXPECT_EQ(form.log, (Log{"Combo1_Click 1"}));
    try {
        // No entry has this text, so the call is refused with 383, and the earlier choice stays.
        form.Combo1.setText("2005");
        FAIL();
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 383);
    }
    EXPECT_EQ(form.Combo1.ListIndex(), 1);
}

TEST(ComboBoxList, ClearEmptiesListAndChoiceSilently) {
    TestConditionForm form;
    form.Combo1.AddItem("1998");
    form.Combo1.setListIndex(0);
    form.log.clear();
    // The choice goes from 0 to none without a Click, although setListIndex(-1) would fire one.
    form.Combo1.Clear();
    EXPECT_EQ(form.Combo1.ListCount(), 0);
    EXPECT_EQ(form.Combo1.ListIndex(), -1);
    EXPECT_EQ(form.Combo1.Text(), "");
    EXPECT_TRUE(form.log.empty());
}

TEST(ComboBoxList, UserChoosingWithTheKeysFiresClick) {
    TestConditionForm form;
    for (const char* year : {"1998", "1999"}) form.Combo1.AddItem(year);
    form.Combo1.setListIndex(0);
    form.log.clear();
    // Down moves the choice from 0 to 1 without the list being opened.
    QTest::keyClick(&form.Combo1, Qt::Key_Down);
    EXPECT_EQ(form.log, (Log{"Combo1_Click 1"}));
}

TEST(ComboBoxEdit, ChoosingPutsTheTextInTheFieldAndFiresClickOnly) {
    TestConditionForm form;
    for (const char* n : {"3", "5", "7", "10", "15"}) form.cbo1Item.AddItem(n);
    EXPECT_EQ(form.cbo1Item.Text(), "") << "its text stays empty";
    form.cbo1Item.setListIndex(3);
    EXPECT_EQ(form.cbo1Item.Text(), "10");
    // The text in the field changed too, but choosing an entry reports Click only and no Change.
    EXPECT_EQ(form.log, (Log{"cbo1Item_Click 10"}));
}

TEST(ComboBoxEdit, TypingFiresChangeAndLeavesNoEntryChosen) {
    TestConditionForm form;
    for (const char* n : {"3", "5", "7"}) form.cbo1Item.AddItem(n);
    form.cbo1Item.setListIndex(1);
    form.log.clear();
    // Typed behind the chosen "5", so the field reads "50". That is no entry, and the choice is
    // dropped.
    QTest::keyClicks(&form.cbo1Item, QStringLiteral("0"));
    EXPECT_EQ(form.cbo1Item.ListIndex(), -1);
    EXPECT_EQ(form.cbo1Item.Text(), "50");
    EXPECT_EQ(form.log, (Log{"cbo1Item_Change 50"}));
    form.log.clear();
    QTest::keyClick(&form.cbo1Item, Qt::Key_Backspace);
    QTest::keyClick(&form.cbo1Item, Qt::Key_Backspace);
    EXPECT_EQ(form.cbo1Item.Text(), "");
    // On the way back the field passes through "5", which is an entry, yet it is reported as
    // Change and not as Click.
    EXPECT_EQ(form.log, (Log{"cbo1Item_Change 5", "cbo1Item_Change "}));
}

TEST(ComboBoxEdit, SettingTextFiresChangeAndLeavesNoEntryChosen) {
    TestConditionForm form;
    for (const char* n : {"3", "5"}) form.cbo1Item.AddItem(n);
    form.cbo1Item.setListIndex(0);
    form.log.clear();
    // The text equals entry 1, but setting it in a box with a field chooses nothing, unlike in the
    // read-only box above. The second call changes nothing and stays silent.
    form.cbo1Item.setText("5");
    form.cbo1Item.setText("5");
    EXPECT_EQ(form.cbo1Item.ListIndex(), -1);
    EXPECT_EQ(form.log, (Log{"cbo1Item_Change 5"}));
    form.cbo1Item.Clear();
    EXPECT_EQ(form.cbo1Item.Text(), "");
}

TEST(ComboBoxEdit, InsertingBeforeTheChoiceKeepsTheChosenEntry) {
    TestConditionForm form;
    for (const char* code : {"KR(한국)", "US(미국)"}) form.cbo1Item.AddItem(code);
    form.cbo1Item.setListIndex(1);
    form.cbo1Item.AddItem("JP(일본)", 0);
    // The new entry at 0 pushes the chosen one from 1 to 2, and the index follows it, so the text
    // stays the same.
    EXPECT_EQ(form.cbo1Item.ListIndex(), 2);
    EXPECT_EQ(form.cbo1Item.Text(), "US(미국)");
    // This removes the chosen entry itself, so no choice is left.
    form.cbo1Item.RemoveItem(2);
    EXPECT_EQ(form.cbo1Item.ListIndex(), -1);
    EXPECT_EQ(form.cbo1Item.List(5), "");
    // As in the list box, text past the end reads as empty, while writing data there is an error.
    EXPECT_THROW(form.cbo1Item.setItemData(5, 1), FormsError);
}

}  // namespace
