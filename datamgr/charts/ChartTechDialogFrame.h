#pragma once
// The frame of the technology chart dialogs (CHT004, CHT009): a
// classification box (Combo1: "IPC", technology code, "US Class",
// importance code, technology characteristic; TechSchemes.h) and a level
// box (Combo2) in Frame1, over one item list in Frame2. The classification
// and level are restored from sel1 and sel2 of the subject's conditions
// row (by their texts; defaults IPC and the level at `defaultLevel`).
// Choosing a classification refills the level box; the two codes without
// levels disable it and refill the list at once. Choosing a level refills
// the list. OK refuses a classification with levels but no level chosen
// (string 1190 with 1189 "기술수준"). ApplIpc and ApplUscode are rebuilt
// when first needed in an opening (gintTable1Built, gintTable2Built).
// GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/TechSchemes.h"

#include <optional>
#include <string>
#include <vector>

namespace velt::forms {
class ComboBox;
class Frame;
class Label;
}  // namespace velt::forms

namespace velt::mgr::charts {

class ChartTechDialogFrame : public ChartDialogFrame {
public:
    velt::forms::Frame* Frame1 = nullptr;  // "기술"
    velt::forms::Label* Label2 = nullptr;  // "기술분류"
    velt::forms::ComboBox* Combo1 = nullptr;
    velt::forms::Label* Label3 = nullptr;  // "기술수준"
    velt::forms::ComboBox* Combo2 = nullptr;
    velt::forms::Frame* Frame2 = nullptr;  // around the list

    void Combo1_Click();
    void Combo2_Click();
    // Refills the level box for the chosen classification; no level is
    // chosen afterwards.
    void FillLevelCombo();

protected:
    // The list's top-N label and box differ between the dialogs.
    ChartTechDialogFrame(const char* chartId, TwipsRect topNLabel, TwipsRect topN, int defaultLevel);

    // The chosen classification; nullopt when none.
    std::optional<TechScheme> scheme() const;
    // The chosen level's index in the level box, -1 for none.
    int level() const;

    // The level texts of a classification with levels, in the box's order.
    virtual std::vector<std::string> levelTexts(TechScheme scheme) const = 0;

    void setCaptions() override;
    void restoreOptions() override;
    bool checkOptions() override;

private:
    int m_defaultLevel;
};

}  // namespace velt::mgr::charts
