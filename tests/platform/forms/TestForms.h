#pragma once
// Small forms written the way the system's dialogs are translated: controls
// as members placed in twips, handlers as public member functions connected
// to the controls' events, results in public members. Every handler writes
// a line to `log` so that tests can check which events ran and in what order.

#include "platform/forms/Forms.h"

#include <string>
#include <vector>

namespace velt::forms::test {

using namespace velt::forms;

inline const std::string kStrings = "FormsTest";
void registerTestStrings();

class TestConditionForm : public Form {
public:
    TestConditionForm();

    // Set by the opener before Show, read after it.
    long lngSubjectId = 0;
    int intResult = -1;
    std::string strChoice;

    // Test switches and counters.
    bool failLoad = false;
    bool unloadInLoad = false;
    int cancelUnload = 0;
    int initializeCount = 0;
    int loadCount = 0;
    int resizeCount = 0;
    std::vector<int> unloadModes;
    std::vector<std::string> log;

    TabStrip TabStrip1{this};
    Frame Frame3{this};
    Label Label2{&Frame3};
    ComboBox Combo1{&Frame3, vbComboDropdownList};
    Frame Frame2{this};
    ListBox lst1Item{&Frame2, vbListBoxCheckbox};
    ComboBox cbo1Item{&Frame2};
    CheckBox chk1Item{this};
    TextBox txtName{this};
    Frame fraView{this};
    OptionButton optFilter{&fraView};
    OptionButton optAll{&fraView};
    CommandButton cmdOk{this};
    CommandButton cmdClose{this};
    TimerControl Timer1{this};

    void cmdOk_Click();
    void cmdClose_Click();
    void Combo1_Click() { log.push_back("Combo1_Click " + std::to_string(Combo1.ListIndex())); }
    void cbo1Item_Click() { log.push_back("cbo1Item_Click " + cbo1Item.Text()); }
    void cbo1Item_Change() { log.push_back("cbo1Item_Change " + cbo1Item.Text()); }
    void chk1Item_Click() { log.push_back("chk1Item_Click " + std::to_string(chk1Item.Value())); }
    void lst1Item_ItemCheck(int Item) { log.push_back("lst1Item_ItemCheck " + std::to_string(Item)); }
    void txtName_Change() { log.push_back("txtName_Change " + txtName.Text()); }
    void txtName_GotFocus() { log.push_back("txtName_GotFocus"); }
    void txtName_LostFocus() { log.push_back("txtName_LostFocus"); }
    void optFilter_Click() { log.push_back("optFilter_Click"); }
    void optAll_Click() { log.push_back("optAll_Click"); }
    void Timer1_Timer() { log.push_back("Timer1_Timer"); }

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
};

}  // namespace velt::forms::test
