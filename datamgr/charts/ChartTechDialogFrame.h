#pragma once
// The frame of the technology chart dialogs (CHT004, CHT009, CHT020): a
// classification box (Combo1: "IPC", technology code, "US Class",
// importance code, technology characteristic; TechSchemes.h) and a level
// box (Combo2) in a frame "기술" (techFrame: Frame1 of CHT004 and CHT009,
// Frame3 of CHT020), beside one item list in Frame2. The classification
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
#include "platform/db/Variant.h"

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
    velt::forms::Frame* techFrame = nullptr;  // "기술"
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
    // The places of the dialog's controls.
    struct TechLayout {
        FormSpec form;
        TwipsRect frame;       // techFrame on the form
        TwipsRect kindLabel;   // Label2, in techFrame
        TwipsRect kindBox;     // Combo1
        TwipsRect levelLabel;  // Label3
        TwipsRect levelBox;    // Combo2
        ItemListSpec list;     // list 1 (its frame is Frame2)
        int defaultLevel = 1;
    };
    explicit ChartTechDialogFrame(const TechLayout& layout);
    // The layout of the technology ranking and share, whose lists' top-N
    // label and box differ.
    ChartTechDialogFrame(const char* chartId, TwipsRect topNLabel, TwipsRect topN, int defaultLevel);

    // The chosen classification; nullopt when none.
    std::optional<TechScheme> scheme() const;
    // The chosen level's index in the level box, -1 for none.
    int level() const;

    // The level texts of a classification with levels, in the box's order.
    virtual std::vector<std::string> levelTexts(TechScheme scheme) const = 0;

    void setCaptions() override;
    // Restores sel1 and sel2 (restoreScheme), then adds the top-N choices.
    void restoreOptions() override;
    bool checkOptions() override;

    // The classification whose text is `sel1` (IPC for another text) with
    // its levels and the level whose text is `sel2`; IPC at the default
    // level when sel1 is missing.
    void restoreScheme(const velt::db::Variant& sel1, const velt::db::Variant& sel2);

    // The list of the code charts (the technology ranking and entry map):
    // the codes of the chosen classification cut at the chosen level
    // (TechSchemes.h, codeLevelTexts) among the filtered patents, most
    // patents first, equal counts by code; a patent counts once per distinct
    // code, a US code row every time at "SubClass". Codes of the importance
    // and characteristic kinds only when defined for the patent's root
    // subject. Patents without a code are "UnKnown"; so is a US code without
    // "/" at "Class" when `usClassWithoutSlashIsUnknown`, else the empty
    // class. ApplIpc and ApplUscode are rebuilt on demand with
    // `rebuildSteps` progress steps. Nothing without a level where the kind
    // has levels. The saved choice is ticked again.
    void fillCodeItems(std::int16_t rebuildSteps, bool usClassWithoutSlashIsUnknown);

private:
    int m_defaultLevel;
};

}  // namespace velt::mgr::charts
