/*
 * Links a family box and a level box and fills a dialog's code lists from the choice they hold. A
 * family click goes to FillLevelList, which loads the level box and calls the refill callback at
 * once only for a family without levels; a level click calls the callback directly. fillCodeList
 * then turns the choice into a query, and the restore methods put back a saved choice. The
 * dialog's intLoading is the shared guard: while it is 1, clicks do nothing. setCaptions has to
 * run before a restore, because the family box has no entries until then.
 */
#include "datamgr/charts/CodeLevelLists.h"

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/db/Variant.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"

#include <utility>

namespace velt::mgr::charts {

namespace {

template <class Control>
void place(Control* control, const TwipsRect& r) {
    control->Move(r.left, r.top, r.width, r.height);
}

// Folds Empty and NULL into one "no text" value, so restoredCodeLevel has a single case for a
// missing choice.
std::optional<std::string> textOf(const velt::db::Variant& v) {
    if (v.isEmpty() || v.isNull()) return std::nullopt;
    return v.toString();
}

}  // namespace

CodeLevelLists::CodeLevelLists(ChartDialogFrame& dialog, const CodeLevelSpec& spec, std::function<void()> refill)
    : m_dialog(dialog), m_refill(std::move(refill)), m_refillsTopN(spec.refillsTopN) {
    // Labels and boxes are made on Frame1, so their rectangles in the spec count from the frame's
    // corner; only the frame's own rectangle counts from the dialog.
    Frame1 = new velt::forms::Frame(&dialog);
    place(Frame1, spec.frame);
    Label2 = new velt::forms::Label(Frame1);
    place(Label2, spec.familyLabel);
    Combo1 = new velt::forms::ComboBox(Frame1, velt::forms::vbComboDropdownList);
    place(Combo1, spec.familyBox);
    Label3 = new velt::forms::Label(Frame1);
    place(Label3, spec.levelLabel);
    Combo2 = new velt::forms::ComboBox(Frame1, velt::forms::vbComboDropdownList);
    place(Combo2, spec.levelBox);

    // The dialog is the context of both connections, so Qt ends them with the dialog. The lambdas
    // hold this object's address, so it must not be moved or destroyed while the boxes can still
    // raise Click.
    QObject::connect(Combo1, &velt::forms::ComboBox::Click, &dialog,
                     [this] { velt::forms::runUserHandler([this] { Combo1_Click(); }); });
    QObject::connect(Combo2, &velt::forms::ComboBox::Click, &dialog,
                     [this] { velt::forms::runUserHandler([this] { Combo2_Click(); }); });
}

void CodeLevelLists::setCaptions() {
    Frame1->setCaption(LoadResString(1192));
    Label2->setCaption(LoadResString(1024));
    Label3->setCaption(LoadResString(1189));
    Combo1->Clear();
    // Entries go in by enum value, so list index and TechScheme value are the same number.
    // restore() casts a family straight to an index and depends on that order.
    for (int i = 0; i < kTechSchemeCount; ++i) Combo1->AddItem(techSchemeText(static_cast<TechScheme>(i)));
    Combo2->Clear();
}

void CodeLevelLists::Combo1_Click() {
    if (m_dialog.intLoading == 1) return;
    FillLevelList();
    m_dialog.intLoading = 0;
}

void CodeLevelLists::Combo2_Click() {
    if (m_dialog.intLoading == 1) return;
    m_refill();
    m_dialog.intLoading = 0;
}

void CodeLevelLists::FillLevelList() {
    // The family chosen before may have had no levels and left the box disabled.
    Combo2->setEnabled(true);
    Combo2->Clear();
    const std::optional<TechScheme> chosenFamily = family();
    if (chosenFamily && techSchemeHasLevels(*chosenFamily)) {
        for (const std::string& text : codeLevelTexts(*chosenFamily)) Combo2->AddItem(text);
    } else if (chosenFamily) {
        Combo2->setEnabled(false);
        // The load fills the lists itself, once, after the working tables.
        if (m_dialog.intLoading != 1) m_refill();
    }
    if (m_refillsTopN) {
        for (int i = 0; i < m_dialog.itemListCount(); ++i) m_dialog.itemList(i).resetTopNChoices();
    }
}

void CodeLevelLists::restore(const velt::db::Variant& familyText, const velt::db::Variant& levelText) {
    const CodeLevel saved = restoredCodeLevel(textOf(familyText), textOf(levelText));
    // During a load the Click this raises is ignored, so the level box has to be filled by the
    // direct call that follows, before a level can be selected.
    Combo1->setListIndex(static_cast<int>(saved.family));
    FillLevelList();
    // Skips level -1 (an unknown level text) and families without levels, whose box is empty. With
    // nothing saved, the pair is IPC and 1, which selects the second level.
    if (saved.level >= 0 && saved.level < Combo2->ListCount()) Combo2->setListIndex(saved.level);
}

void CodeLevelLists::restoreSaved(SavedCodeLevel columns) {
    velt::db::Variant familyText;
    velt::db::Variant levelText;
    // Column names can't be bound as parameters, so they come from two fixed strings; the subject
    // is bound.
    const char* names = columns == SavedCodeLevel::Sel4Sel5 ? "sel4, sel5" : "sel1, sel2";
    readRows(std::string("SELECT ") + names + " FROM " + m_dialog.sumTable() + " WHERE subject_id = ?",
             {m_dialog.lngSubjectId}, [&](const velt::db::Recordset& rs) {
                 familyText = rs.field(0);
                 levelText = rs.field(1);
             });
    restore(familyText, levelText);
}

std::optional<TechScheme> CodeLevelLists::family() const {
    return techSchemeOfIndex(Combo1->ListIndex());
}

std::optional<CodeLevel> CodeLevelLists::chosen() const {
    const std::optional<TechScheme> chosenFamily = family();
    if (!chosenFamily) return std::nullopt;
    // Here -1 means a complete choice with no level to pick; an unfinished choice is nullopt
    // instead.
    if (!techSchemeHasLevels(*chosenFamily)) return CodeLevel{*chosenFamily, -1};
    const int level = Combo2->ListIndex();
    if (level < 0) return std::nullopt;
    return CodeLevel{*chosenFamily, level};
}

std::optional<std::string> CodeLevelLists::levelProblem() const {
    const std::optional<TechScheme> chosenFamily = family();
    // No family at all counts as a family with levels and no level.
    if ((!chosenFamily || techSchemeHasLevels(*chosenFamily)) && Combo2->ListIndex() < 0)
        return SelectionMessage(1189);
    return std::nullopt;
}

void CodeLevelLists::fillCodeList(ChartItemList& list, const CodeListOptions& options) {
    list.clear(false);
    const std::optional<TechScheme> chosenFamily = family();
    const std::int32_t subject = m_dialog.lngSubjectId;
    const std::int16_t steps = options.rebuildSteps;
    // Runs before the check for a complete choice, so IPC or US Class without a level already
    // builds its table. The flag passed along makes later fills of the same opening skip the work.
    if (chosenFamily == TechScheme::Ipc)
        m_dialog.rebuildOnDemand(gintTable1Built, [subject, steps] { BuildApplIpc(subject, steps); });
    else if (chosenFamily == TechScheme::UsClass)
        m_dialog.rebuildOnDemand(gintTable2Built, [subject, steps] { BuildApplUscode(subject, steps); });
    const std::optional<CodeLevel> codes = chosen();
    if (!codes) return;

    velt::db::Params params;
    // Same order as the two placeholders of the BETWEEN that codeListQuery adds when years are
    // given.
    if (options.years) params = {options.years->first, options.years->last};
    readRowsKept(codeListQuery(subject, *codes, listRows(*codes, options.everyIpcSymbol), options.definedCodesOnly,
                               options.years),
                 params, [&](const std::vector<velt::db::Variant>& row) {
                     // The word stands in as the code as well as the text, so the NULL line can be
                     // ticked and restored like the others.
                     const std::string code = row[0].isNull() ? std::string("UnKnown") : row[0].toString();
                     list.addItem(code, code, row[1].toString());
                 });
    list.restoreTicks(m_dialog.sumTable(), subject);
}

}  // namespace velt::mgr::charts
