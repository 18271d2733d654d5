#pragma once
// The code family and level boxes of the code chart dialogs: a frame
// Frame1 "기술" (1192) holding
//   Label2 "기술분류" (1024)  Combo1  the five families, in their order:
//                                     "IPC", 1170 "기술분류", "US Class",
//                                     1316 "중요도코드", 1317 "기술특성"
//   Label3 "기술수준" (1189)  Combo2  the levels of the chosen family
// and the code list they choose (CodeLevels.h says what a code is).
//
// A dialog on ChartDialogFrame makes one in its constructor and tells it
// how to refill its lists (normally the dialog's InitializeFormData). Then:
//   - choosing a family (Combo1 Click) fills the level box (FillLevelList):
//     no level is chosen, and the lists keep their entries until one is;
//     the two families without levels empty and disable the level box and
//     refill the lists at once;
//   - choosing a level (Combo2 Click) refills the lists;
//   - both do nothing while the dialog's intLoading is 1 (choosing an entry
//     from code raises Click), and set it to 0 afterwards;
//   - restoreSaved() chooses the family and level saved in the dialog's
//     conditions row, in sel1/sel2 or sel4/sel5 (restore() takes the two
//     texts; restoredCodeLevel says what they become); the load fills the
//     lists once, afterwards;
//   - with `refillsTopN` (the matrices with patent lists and the radar
//     charts by code), every family choice also empties the top-N box of
//     each of the dialog's lists and gives it "3", "5", "7", "10", "15"
//     again;
//   - levelProblem() is the check at OK: a family with levels and no level
//     chosen (1190 with 1189 "기술수준");
//   - fillCodeList() fills a list with the codes of the subject's filtered
//     patents at the chosen family and level, rebuilding ApplIpc or
//     ApplUscode the first time an opening needs it (gintTable1Built,
//     gintTable2Built, cleared when a code dialog is created), and ticks
//     the saved codes again.
// The boxes accept no typed text: only an entry of the list is a choice.
// GUI thread only.

#include "datamgr/charts/ChartItemList.h"
#include "datamgr/charts/CodeLevels.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velt::db {
class Variant;
}

namespace velt::forms {
class ComboBox;
class Frame;
class Label;
}  // namespace velt::forms

namespace velt::mgr::charts {

class ChartDialogFrame;

// Where a dialog places the boxes: Frame1 on the form, the rest inside it.
struct CodeLevelSpec {
    TwipsRect frame;
    TwipsRect familyLabel;
    TwipsRect familyBox;
    TwipsRect levelLabel;
    TwipsRect levelBox;
    // A family choice refills the top-N boxes of the dialog's lists.
    bool refillsTopN = false;
};

// Where a dialog's conditions row keeps the family and level texts.
enum class SavedCodeLevel { Sel1Sel2, Sel4Sel5 };

// What a code list holds beyond the codes of the family and level.
struct CodeListOptions {
    // IPC SubGroup counts every symbol row (else each patent once).
    bool everyIpcSymbol = false;
    // Importance and value codes only when in the root subject's code table.
    bool definedCodesOnly = false;
    // Only the patents with a year of the kind in the range.
    std::optional<CodeYears> years;
    // Progress steps of the on-demand rebuild of ApplIpc or ApplUscode.
    std::int16_t rebuildSteps = 3;
};

class CodeLevelLists {
public:
    // Makes the controls on `dialog`; `refill` fills the dialog's lists
    // afresh (a family without levels, a level chosen).
    CodeLevelLists(ChartDialogFrame& dialog, const CodeLevelSpec& spec, std::function<void()> refill);

    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::Label* Label2 = nullptr;
    velt::forms::ComboBox* Combo1 = nullptr;
    velt::forms::Label* Label3 = nullptr;
    velt::forms::ComboBox* Combo2 = nullptr;

    // The captions; Combo1 receives the five families, Combo2 is emptied.
    void setCaptions();

    // The handlers of the two boxes.
    void Combo1_Click();
    void Combo2_Click();

    // Fills the level box for the chosen family (none chosen afterwards);
    // a family without levels disables it and, unless the dialog is
    // loading, refills the lists.
    void FillLevelList();

    // Chooses the family and level of the saved texts (NULL or Empty for
    // none), as restoredCodeLevel says.
    void restore(const velt::db::Variant& familyText, const velt::db::Variant& levelText);
    // The same with the texts of the subject's row of the dialog's
    // conditions table (both NULL without a row). Throws.
    void restoreSaved(SavedCodeLevel columns);

    // The family chosen, nullopt for none.
    std::optional<TechScheme> family() const;
    // The family and level when the choice is complete (a family, and a
    // level when the family has levels); nullopt otherwise.
    std::optional<CodeLevel> chosen() const;
    // The message of the level check at OK; nullopt when it passes.
    std::optional<std::string> levelProblem() const;

    // Empties `list` and fills it with the codes of the chosen family and
    // level ("[n]code", "UnKnown" for patents without one), then ticks the
    // codes saved in the dialog's conditions row. With no complete choice
    // the list stays empty and nothing is ticked. Throws.
    void fillCodeList(ChartItemList& list, const CodeListOptions& options);

private:
    ChartDialogFrame& m_dialog;
    std::function<void()> m_refill;
    bool m_refillsTopN = false;
};

}  // namespace velt::mgr::charts
