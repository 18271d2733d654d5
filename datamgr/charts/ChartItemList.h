#pragma once
// One item list of a chart condition dialog: its controls (the frame
// around it, the check-box list, the top-N label and box, the all box) and
// its items with the chosen ones. A dialog declares its lists through the
// frame (ChartDialogFrame::addItemList); the frame wires the handlers and
// collects the choice at OK. GUI thread only.
//
// The list's behaviour, the same for every dialog:
//   - each line reads "[" + count + "]" + text, the count first;
//   - the saved choice is restored from one column of the chart's
//     conditions row: split at "|" (at most 99 parts), each part trimmed,
//     empty parts skipped, and the first item whose code equals the part
//     exactly (case counts) is ticked; parts that match nothing are passed
//     over;
//   - the top-N box (its Change and Click alike) unticks every item, reads
//     its text with CheckNumberInput (messages 1339, 1340) and ticks the
//     first min(lines, N) items, none for 0, a negative number or a refused
//     text;
//   - the all box ticks every item when it is ticked, unticks them when
//     not; nothing else changes the box;
//   - OK takes the ticked items in list order.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>
#include <string>

class QWidget;

namespace velt::forms {
class CheckBox;
class ComboBox;
class Frame;
class Label;
class ListBox;
}  // namespace velt::forms

namespace velt::mgr::charts {

// A place in twips: left, top, width, height, relative to the container.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What a dialog says about one of its lists.
struct ItemListSpec {
    // The frame on the form, captioned from the string table (1013
    // "상위/임의지정" unless another id is given).
    TwipsRect frame;
    int frameCaptionId = 1013;
    // Inside the frame: the list, the label of the top-N box (1015 "상위")
    // and the top-N box.
    TwipsRect list;
    TwipsRect topNLabel;
    TwipsRect topN;
    // The all box (1147 "전체"), on the form, or inside the frame when
    // `allBoxInFrame`.
    TwipsRect allBox;
    bool allBoxInFrame = false;
    // The column of the conditions row that keeps this list's choice.
    enum class SavedIn { SelConditions, SelConditions1 } savedIn = SavedIn::SelConditions;
    // The message when OK finds nothing ticked: string 1190 with its "%s"
    // replaced by string `selectionWordId`, or string `selectionMessageId`
    // as it stands when that is given.
    int selectionWordId = 0;
    int selectionMessageId = 0;
};

// String 1190 "분석하고자 하는 %s을(를) 선택해 주십시요" with "%s" replaced by
// string `wordId`: the message when OK finds nothing chosen.
std::string SelectionMessage(int wordId);

class ChartItemList {
public:
    // Makes the controls on `form` (the frame) where `spec` places them.
    ChartItemList(QWidget* form, const ItemListSpec& spec);

    velt::forms::Frame* frame = nullptr;
    velt::forms::ListBox* list = nullptr;
    velt::forms::Label* topNLabel = nullptr;
    velt::forms::ComboBox* topN = nullptr;
    velt::forms::CheckBox* allBox = nullptr;

    // The items listed (one per line, in list order) and, after OK, the
    // ticked ones.
    ChartItems items;
    ChartChoice chosen;

    const ItemListSpec& spec() const { return m_spec; }

    // Captions of the frame, the label and the all box.
    void setCaptions();

    // Empties the list and its items; with `topNToo` also the top-N box
    // (its entries and its text).
    void clear(bool topNToo);
    // Adds an item and its line "[" + count + "]" + text. Throws
    // std::length_error past kMaxListItems (the filling then fails).
    void addItem(const std::string& code, const std::string& label, const std::string& count, const std::string& text);
    // The same with the label as the line's text.
    void addItem(const std::string& code, const std::string& label, const std::string& count) {
        addItem(code, label, count, label);
    }
    // Adds a country of the Country table: label "name(code)", line
    // "[n]code(name)"; the country named "UnKnown" is "UnKnown" in both.
    void addCountry(const std::string& code, const std::string& name, const std::string& count);
    // Adds "3", "5", "7", "10", "15" to the top-N box (nothing is chosen).
    void addTopNChoices();
    // Empties the top-N box (its entries and its text) and adds the five
    // entries again.
    void resetTopNChoices();
    // Ticks the items of the saved choice: the list's column of the
    // conditions table `sumTable` (a chart's CHTnnnSum) for the subject.
    void restoreTicks(const std::string& sumTable, std::int32_t subjectId);
    // A saved "|" list ticked as restoreTicks does.
    void tickSaved(const std::string& saved);

    // The handlers: the top-N box's Change and Click, the all box's Click.
    void tickTopN();
    void tickAll();

    // The ticked items into `chosen`, in list order; false when none.
    bool collect();
    // The message when nothing is ticked.
    std::string selectionMessage() const;

private:
    ItemListSpec m_spec;
};

}  // namespace velt::mgr::charts
