/*
 * Builds the dialog that the form tests open, and records what happens to it. The constructor
 * registers the texts, places the controls and connects their events; captions and list entries
 * follow in Form_Load, which reads the string table and the subject number set by the opener. The
 * two buttons store a result and then unload the form. Switches set by a test make Form_Load throw
 * or unload, or supply the answer of Form_QueryUnload.
 */
#include "TestForms.h"

#include <stdexcept>

namespace velt::forms::test {

// Runs for every form constructed. Registering a name again replaces its table, so repeated calls
// leave the same texts.
void registerTestStrings() {
    registerStringTable(kStrings, {{1009, "조건지정"},
                                   {1013, "상위/임의지정"},
                                   {1147, "전체"},
                                   {1195, "년도"},
                                   {1196, "년도종류"},
                                   {1198, "출원년도"},
                                   {1199, "공개년도"},
                                   {1250, "확인"},
                                   {1251, "닫기"}});
}

TestConditionForm::TestConditionForm() {
    registerTestStrings();
    setBorderStyle(vbFixedDialog);
    setShowInTaskbar(false);
    setFont(vbFont("굴림체", 9));
    // Sets the size only, 271 by 409 pixels at 15 twips each; Form_Load chooses the position.
    Move(kKeep, kKeep, 4065, 6135);
    TabStrip1.Move(120, 240, 3855, 5295);
    Frame3.Move(360, 720, 3375, 1095);
    // Label2 and Combo1 are children of Frame3, so their positions count from that frame and not
    // from the form.
    Label2.Move(120, 315, 975, 255);
    Combo1.Move(1200, 240, 1935, 300);
    Frame2.Move(360, 1920, 3375, 2295);
    lst1Item.Move(120, 240, 3135, 1590);
    cbo1Item.Move(2040, 1920, 855, 300);
    chk1Item.Move(360, 4320, 1335, 255);
    txtName.Move(360, 4680, 1575, 300);
    fraView.Move(2040, 4260, 1695, 855);
    optFilter.Move(120, 240, 1335, 255);
    optAll.Move(120, 540, 1335, 255);
    cmdOk.Move(720, 5640, 1575, 375);
    cmdClose.Move(2400, 5640, 1575, 375);

    // Only control events need connecting; the Form_ handlers are virtual overrides.
    connect(&cmdOk, &CommandButton::Click, this, &TestConditionForm::cmdOk_Click);
    connect(&cmdClose, &CommandButton::Click, this, &TestConditionForm::cmdClose_Click);
    connect(&Combo1, &ComboBox::Click, this, &TestConditionForm::Combo1_Click);
    connect(&cbo1Item, &ComboBox::Click, this, &TestConditionForm::cbo1Item_Click);
    connect(&cbo1Item, &ComboBox::Change, this, &TestConditionForm::cbo1Item_Change);
    connect(&chk1Item, &CheckBox::Click, this, &TestConditionForm::chk1Item_Click);
    connect(&lst1Item, &ListBox::ItemCheck, this, &TestConditionForm::lst1Item_ItemCheck);
    connect(&txtName, &TextBox::Change, this, &TestConditionForm::txtName_Change);
    connect(&txtName, &TextBox::GotFocus, this, &TestConditionForm::txtName_GotFocus);
    connect(&txtName, &TextBox::LostFocus, this, &TestConditionForm::txtName_LostFocus);
    connect(&optFilter, &OptionButton::Click, this, &TestConditionForm::optFilter_Click);
    connect(&optAll, &OptionButton::Click, this, &TestConditionForm::optAll_Click);
    connect(&Timer1, &TimerControl::Timer, this, &TestConditionForm::Timer1_Timer);
}

void TestConditionForm::cmdOk_Click() {
    log.push_back("cmdOk_Click");
    // The results are stored before Unload, so they are in place when the opener reads them after
    // Show.
    strChoice = Combo1.Text();
    intResult = 1;
    Unload();
}

void TestConditionForm::cmdClose_Click() {
    log.push_back("cmdClose_Click");
    // Also the initial value, so the opener sees the same result whether the user pressed Close or
    // no button at all.
    intResult = -1;
    Unload();
}

void TestConditionForm::Form_Initialize() {
    ++initializeCount;
    // Keeps Timer1_Timer lines out of the log until a test switches the timer on.
    Timer1.setEnabled(false);
}

void TestConditionForm::Form_Load() {
    // Counted before anything can throw, so a failing load is counted too.
    ++loadCount;
    log.push_back("Form_Load");
    setCaption("VELT 2.1 - 주제 " + std::to_string(lngSubjectId));
    TabStrip1.Tabs(1).setCaption(LoadResString(kStrings, 1009));
    Frame3.setCaption(LoadResString(kStrings, 1195));
    Label2.setCaption(LoadResString(kStrings, 1196));
    Frame2.setCaption(LoadResString(kStrings, 1013));
    chk1Item.setCaption(LoadResString(kStrings, 1147));
    cmdOk.setCaption(LoadResString(kStrings, 1250));
    cmdClose.setCaption(LoadResString(kStrings, 1251));
    optFilter.setCaption("필터링");
    optAll.setCaption("All");
    // Without this a second load of the same form would list both entries twice.
    Combo1.Clear();
    Combo1.AddItem(LoadResString(kStrings, 1198));
    Combo1.AddItem(LoadResString(kStrings, 1199));
    if (failLoad) throw std::runtime_error("database gone");
    // The handler carries on after this call, so the Move below runs as well.
    if (unloadInLoad) Unload();
    // Half of the space left over goes on either side: on a screen 28800 twips wide, Left is about
    // (28800 - 4065) / 2 = 12367.
    Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);
}

void TestConditionForm::Form_Resize() {
    ++resizeCount;
    log.push_back("Form_Resize");
}

void TestConditionForm::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // The mode is recorded whatever the answer; the caller gets that answer through the Cancel
    // reference.
    unloadModes.push_back(UnloadMode);
    Cancel = cancelUnload;
}

}  // namespace velt::forms::test
