/*
 * Fills, restores and checks the three boxes of a year range: kind, first year and last year. The
 * work is done by free functions on a YearBoxes, and the picker's methods pass them its own three
 * combo boxes, so another owner of such boxes gets the same behaviour. The kind box must hold its
 * entries before a restore, because the restore chooses the kind by index; the year boxes are then
 * filled from the kind's text, and only after that can years be chosen.
 */
#include "datamgr/charts/YearRangePicker.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStream.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"

namespace velt::mgr::charts {

using velt::db::Variant;

namespace {

template <class Control>
void place(Control* control, const TwipsRect& r) {
    control->Move(r.left, r.top, r.width, r.height);
}

// Chooses the entry whose text is `text`; none when no entry has it.
void chooseText(velt::forms::ComboBox* box, const std::string& text) {
    // The first match wins. Without a match the index is not touched, so the box stays without a
    // choice only because fillYearBoxes has just refilled it.
    for (int i = 0; i < box->ListCount(); ++i) {
        if (box->List(i) == text) {
            box->setListIndex(i);
            return;
        }
    }
}

// Covers both a value that no row has filled and a NULL read from the database.
bool present(const Variant& v) {
    return !v.isEmpty() && !v.isNull();
}

}  // namespace

std::string YearChoiceMessage(int wordId) {
    std::string text = LoadResString(1203);
    // Only the first "%s" is replaced, and a text without one is returned as it stands.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, LoadResString(wordId));
    return text;
}

YearRangePicker::YearRangePicker(QWidget* form, const YearRangeSpec& spec) : m_spec(spec) {
    Frame3 = new velt::forms::Frame(form);
    place(Frame3, spec.frame);
    Label2 = new velt::forms::Label(Frame3);
    Label2->Move(120, 315, 975, 255);
    Combo1 = new velt::forms::ComboBox(Frame3);
    Combo1->Move(1200, 240, 1935, 300);
    Label3 = new velt::forms::Label(Frame3);
    Label3->Move(120, 705, 855, 255);
    Combo2 = new velt::forms::ComboBox(Frame3, velt::forms::vbComboDropdownList);
    Combo2->Move(1200, 660, 735, 300);
    Label4 = new velt::forms::Label(Frame3);
    place(Label4, spec.tildeLabel);
    Combo3 = new velt::forms::ComboBox(Frame3, velt::forms::vbComboDropdownList);
    Combo3->Move(2400, 660, 735, 300);
    // The year boxes are as narrow as the form makes them (735 twips): a
    // slimmer padding and arrow leave room for the four digits of a year.
    for (velt::forms::ComboBox* box : {Combo2, Combo3})
        box->setStyleSheet(
            QStringLiteral("QComboBox { padding: 0px 0px 0px 3px; } "
                           "QComboBox::drop-down { width: 13px; }"));
}

void YearRangePicker::setCaptions() {
    Frame3->setCaption(LoadResString(1195));
    Label2->setCaption(LoadResString(1196));
    Label3->setCaption(LoadResString(1197));
    Label4->setCaption("~");
    // Cleared first, so that a second call does not list the kinds twice.
    Combo1->Clear();
    for (const std::string& kind : yearKindTexts()) Combo1->AddItem(kind);
    Combo2->Clear();
}

void fillYearBoxes(const YearBoxes& boxes, std::int32_t subjectId) {
    boxes.first->Clear();
    boxes.last->Clear();
    // Looked up after both boxes are emptied, so an unknown kind leaves no years of the former
    // kind behind. The column name joined into the SQL below comes from the kind table, never from
    // the text in the box, which may be typed.
    const std::optional<std::string> column = yearColumnOfKind(boxes.kind->Text());
    if (!column) return;
    // Each patent's first four characters are cut once and the earliest
    // and latest of those that are a year found here as the rows are read:
    // as an SQL expression the year is cut and checked once for min and
    // once for max. Over the patents of ApplInfo that are filtered in.
    Variant earliest;
    Variant latest;
    std::string lowest;
    std::string highest;
    readKeptReduced(
        sharedConn().conn(),
        "SELECT substr(b." + *column +
            ", 1, 4) FROM ApplInfo b WHERE b.appl_num IN (SELECT a.appl_num FROM SubjectAppl a "
            "WHERE a.subject_id = ? AND a.filter_flag = 1)",
        {subjectId}, "year range",
        [&](const velt::db::RowStream& rs) {
            if (rs.isNull(0)) return;
            const std::string_view year = rs.text(0);
            if (!isYear(year)) return;
            // An empty string means no year met yet. Texts of four digits sort like numbers: from
            // 2003, 1998 and "98" the third is passed over, leaving 1998 as lowest and 2003 as
            // highest.
            if (lowest.empty() || year < lowest) lowest = year;
            if (highest.empty() || year > highest) highest = year;
        },
        [&] {
            // The whole read shrinks to one row of two values, NULL when no year was met. The
            // callback after this one carries that row into earliest and latest; the code below
            // must use those two, not lowest and highest.
            return std::vector<KeptRow>{{lowest.empty() ? Variant::null() : Variant(lowest),
                                         highest.empty() ? Variant::null() : Variant(highest)}};
        },
        [&](const KeptRow& row) {
            earliest = row[0];
            latest = row[1];
        });
    // Without a year both boxes stay empty; past this line std::stoi gets only texts that passed
    // isYear.
    if (!present(earliest) || !present(latest)) return;
    const int first = std::stoi(earliest.toString());
    const int last = std::stoi(latest.toString());
    // For 1998 to 2000 the first box receives 1998, 1999, 2000 and the last box 2000, 1999, 1998.
    // Index 0 of each box therefore marks the ends of the whole range.
    for (int i = 0; i <= last - first; ++i) {
        boxes.first->AddItem(std::to_string(first + i));
        boxes.last->AddItem(std::to_string(last - i));
    }
}

void restoreYearBoxes(const YearBoxes& boxes, const std::string& sumTable, std::int32_t subjectId) {
    const ChartTableRef ref = requireChartTable(sumTable);
    // A table name cannot be a bound parameter, so it is joined into the SQL; a table of any role
    // but Conditions is refused before that.
    if (ref.role != ChartTableRole::Conditions) throw velt::db::DbError("no such table: " + sumTable);
    Variant sel1;
    Variant sel2;
    Variant sel3;
    readRows("SELECT sel1, sel2, sel3 FROM " + ref.name + " WHERE subject_id = ?", {subjectId},
             [&](const velt::db::Recordset& rs) {
                 sel1 = rs.field(0);
                 sel2 = rs.field(1);
                 sel3 = rs.field(2);
             });
    // A row with only some of the three values counts as no saved choice.
    if (present(sel1) && present(sel2) && present(sel3)) {
        // Stays 0, the first kind, when sel1 matches none of the texts.
        int kind = 0;
        const std::vector<std::string> kinds = yearKindTexts();
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == sel1.toString()) kind = static_cast<int>(i);
        boxes.kind->setListIndex(kind);
        // The order is fixed: the fill reads the kind box's text, and it empties the year boxes,
        // so the kind is set before it and the years after it.
        fillYearBoxes(boxes, subjectId);
        chooseText(boxes.first, sel2.toString());
        chooseText(boxes.last, sel3.toString());
        return;
    }
    boxes.kind->setListIndex(0);
    fillYearBoxes(boxes, subjectId);
    // The fill adds to both boxes in step, so one count answers for both; choosing an entry needs
    // at least one.
    if (boxes.first->ListCount() > 0) {
        boxes.first->setListIndex(0);
        boxes.last->setListIndex(0);
    }
}

std::optional<std::string> yearBoxesProblem(const YearBoxes& boxes) {
    if (boxes.first->ListIndex() == -1 || boxes.last->ListIndex() == -1) return YearChoiceMessage(1197);
    if (boxes.first->Text() > boxes.last->Text()) return LoadResString(1205);
    return std::nullopt;
}

void YearRangePicker::FillYearRange(std::int32_t subjectId) {
    fillYearBoxes({Combo1, Combo2, Combo3}, subjectId);
}

void YearRangePicker::restore(const std::string& sumTable, std::int32_t subjectId) {
    restoreYearBoxes({Combo1, Combo2, Combo3}, sumTable, subjectId);
}

// Unlike yearBoxesProblem, this does not test whether the last year has a choice, and it names the
// first year alone (1204) in its message.
std::optional<std::string> YearRangePicker::lastYearProblem() const {
    if (Combo2->ListIndex() == -1) return YearChoiceMessage(1204);
    if (Combo2->Text() > Combo3->Text()) return LoadResString(1205);
    return std::nullopt;
}

std::optional<std::string> YearRangePicker::rangeProblem() const {
    return yearBoxesProblem({Combo1, Combo2, Combo3});
}

std::optional<std::string> YearRangePicker::yearColumn() const {
    return yearColumnOfKind(Combo1->Text());
}

YearRange YearRangePicker::range() const {
    return {Combo1->Text(), Combo2->Text(), Combo3->Text()};
}

}  // namespace velt::mgr::charts
