/*
 * Makes the controls of one check-box list, fills it and turns its ticks into the choice a chart
 * is built from. Filling puts each item into both `items` and the list box, so line i of the box
 * is item i of `items`; every method that ticks or collects relies on this. Saved ticks are
 * matched against `items`, so the list must be filled before they are restored. The top-N and all
 * boxes then overwrite ticks, and collect copies what is ticked into `chosen`.
 */
#include "datamgr/charts/ChartItemList.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/TextHelpers.h"
#include "platform/db/DbError.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"

#include <algorithm>
#include <vector>

namespace velt::mgr::charts {

using velt::db::Variant;

namespace {

template <class Control>
void place(Control* control, const TwipsRect& r) {
    control->Move(r.left, r.top, r.width, r.height);
}

}  // namespace

ChartItemList::ChartItemList(QWidget* form, const ItemListSpec& spec) : m_spec(spec) {
    frame = new velt::forms::Frame(form);
    place(frame, spec.frame);
    list = new velt::forms::ListBox(frame, velt::forms::vbListBoxCheckbox);
    place(list, spec.list);
    topNLabel = new velt::forms::Label(frame);
    place(topNLabel, spec.topNLabel);
    topN = new velt::forms::ComboBox(frame);
    place(topN, spec.topN);
    // The parent decides what `spec.allBox` is measured from: the frame's corner or the form's.
    allBox = new velt::forms::CheckBox(spec.allBoxInFrame ? static_cast<QWidget*>(frame) : form);
    place(allBox, spec.allBox);
}

void ChartItemList::setCaptions() {
    frame->setCaption(LoadResString(m_spec.frameCaptionId));
    topNLabel->setCaption(LoadResString(1015));
    allBox->setCaption(LoadResString(1147));
}

void ChartItemList::clear(bool topNToo) {
    list->Clear();
    // Cleared together with the box; otherwise line numbers would point at items of the earlier
    // filling.
    items.clear();
    if (topNToo) topN->Clear();
}

void ChartItemList::addItem(const std::string& code, const std::string& label, const std::string& count,
                            const std::string& text) {
    // Goes first because it throws at the item limit: the box then gets no line without an item
    // behind it.
    items.add(code, label, count);
    list->AddItem("[" + count + "]" + text);
}

void ChartItemList::addCountry(const std::string& code, const std::string& name, const std::string& count) {
    if (name == "UnKnown")
        addItem(code, name, count, name);
    else
        addItem(code, name + "(" + code + ")", count, code + "(" + name + ")");
}

void ChartItemList::addTopNChoices() {
    for (const char* n : {"3", "5", "7", "10", "15"}) topN->AddItem(n);
}

void ChartItemList::resetTopNChoices() {
    topN->Clear();
    addTopNChoices();
}

void ChartItemList::restoreTicks(const std::string& sumTable, std::int32_t subjectId) {
    // A table name cannot be bound as a parameter, so the name put into the SQL comes from this
    // lookup; the subject id is bound.
    const ChartTableRef ref = requireChartTable(sumTable);
    if (ref.role != ChartTableRole::Conditions) throw velt::db::DbError("no such table: " + sumTable);
    const char* column = m_spec.savedIn == ItemListSpec::SavedIn::SelConditions ? "sel_conditions" : "sel_conditions1";
    std::vector<std::string> saved;
    readRows(std::string("SELECT ") + column + " FROM " + ref.name + " WHERE subject_id = ?", {subjectId},
             [&](const velt::db::Recordset& rs) {
                 if (!rs.field(0).isNull()) saved.push_back(rs.field(0).toString());
             });
    // Ticking starts after the read has finished. A subject without a row, or with a null column,
    // leaves the ticks as they are.
    for (const std::string& text : saved) tickSaved(text);
}

void ChartItemList::tickSaved(const std::string& saved) {
    std::vector<std::string> parts;
    int count = 0;
    SplitByBar(parts, Variant(saved), count);
    for (int k = 0; k < count; ++k) {
        const std::string part = vbTrim(parts[k]);
        if (part.empty()) continue;
        const auto it = std::find(items.strItemCode.begin(), items.strItemCode.end(), part);
        if (it != items.strItemCode.end()) list->setSelected(static_cast<int>(it - items.strItemCode.begin()), true);
    }
}

void ChartItemList::tickTopN() {
    const int lines = items.intItemCount();
    // Unticking comes before the text is read, so a refused text leaves nothing ticked.
    for (int i = 0; i < lines; ++i) list->setSelected(i, false);
    const Variant n = CheckNumberInput(Variant(topN->Text()), Variant("0"));
    // With 7 lines, "3" gives 3 and "10" gives 7; "-2" stays -2 and the loop below does not run.
    const Variant k = MinOf(Variant(list->ListCount()), n);
    const std::int64_t top = k.isEmpty() || k.isNull() ? 0 : k.toInt64();
    for (std::int64_t i = 0; i < top && i < lines; ++i) list->setSelected(static_cast<int>(i), true);
}

void ChartItemList::tickAll() {
    // Any state other than unchecked counts as on.
    const bool on = allBox->Value() != velt::forms::vbUnchecked;
    for (int i = 0; i < items.intItemCount(); ++i) list->setSelected(i, on);
}

bool ChartItemList::collect() {
    // Emptied first, so a second OK does not add to the choice of the first.
    chosen.clear();
    for (int i = 0; i < items.intItemCount(); ++i) {
        if (list->Selected(i)) chosen.add(items.strItemCode[i], items.strItemLabel[i], items.strItemCount[i]);
    }
    return chosen.intSelCount() > 0;
}

std::string ChartItemList::selectionMessage() const {
    if (m_spec.selectionMessageId != 0) return LoadResString(m_spec.selectionMessageId);
    return SelectionMessage(m_spec.selectionWordId);
}

std::string SelectionMessage(int wordId) {
    std::string text = LoadResString(1190);
    const std::size_t at = text.find("%s");
    // Replaces the first "%s" only; a text without one is returned unchanged.
    if (at != std::string::npos) text.replace(at, 2, LoadResString(wordId));
    return text;
}

}  // namespace velt::mgr::charts
