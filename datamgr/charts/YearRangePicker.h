#pragma once
// The year range of the year chart dialogs (the applicant-by-year matrices,
// the new applicants and inventors per year, the counts per year and the
// year-by-country and year-by-inventor matrices): a frame Frame3 "년도"
// (1195) holding
//   Label2 "년도종류" (1196)  Combo1  the year kind: 1198 "출원년도",
//                                     1199 "공개년도", 1200 "공고년도",
//                                     1201 "등록년도" (YearKinds.h); a kind
//                                     is recognised by its text
//   Label3 "년도범위" (1197)  Combo2  the first year, ascending
//   Label4 "~"                Combo3  the last year, descending
// Both year boxes list every year from the earliest to the latest year of
// the kind among the subject's filtered patents, also the years between
// without a patent; only four digits from 1800 to 2199 are a year.
//
// A dialog declares it through its frame (ChartDialogFrame::addYearRange),
// which sets its captions at load, restores the saved choice once the
// working tables are rebuilt, connects the Click of Combo1 (the years of the
// new kind; the item lists emptied) and, when the dialog asks for it, of
// Combo3 (the checks below, then the item lists filled for the new range),
// and checks the range at OK. GUI thread only.

#include "datamgr/charts/ChartItemList.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>
#include <optional>
#include <string>

class QWidget;

namespace velt::forms {
class ComboBox;
class Frame;
class Label;
}  // namespace velt::forms

namespace velt::mgr::charts {

// What a dialog says about its year range.
struct YearRangeSpec {
    // Frame3 on the form (3375 x 1095 in every dialog) and the "~" label
    // inside it; the other controls sit at the same places in every dialog.
    TwipsRect frame;
    TwipsRect tildeLabel{2080, 750, 255, 135};
    // Whether choosing a last year fills the item lists for the new range
    // (after the checks of lastYearProblem).
    bool lastYearRefillsLists = false;
};

class YearRangePicker {
public:
    // Makes the controls on `form` where `spec` places them.
    YearRangePicker(QWidget* form, const YearRangeSpec& spec);

    velt::forms::Frame* Frame3 = nullptr;
    velt::forms::Label* Label2 = nullptr;
    velt::forms::ComboBox* Combo1 = nullptr;  // year kind; a text may be typed
    velt::forms::Label* Label3 = nullptr;
    velt::forms::ComboBox* Combo2 = nullptr;  // first year
    velt::forms::Label* Label4 = nullptr;
    velt::forms::ComboBox* Combo3 = nullptr;  // last year

    const YearRangeSpec& spec() const { return m_spec; }

    // The captions; Combo1 receives the four kinds, Combo2 is emptied.
    void setCaptions();

    // Empties both year boxes and fills them with the years of the kind
    // shown in Combo1 among the subject's filtered patents (working tables
    // SubjectAppl and ApplInfo); nothing for a text that is no kind or when
    // no patent has a year of the kind. No year is chosen afterwards.
    // Throws velt::db::DbError.
    void FillYearRange(std::int32_t subjectId);

    // The initial choice from sel1, sel2 and sel3 of the subject's row of
    // the conditions table `sumTable`: when all three are there, the kind
    // whose text equals sel1 (the first kind for any other text), its
    // years, and the years equal to sel2 and sel3 (a year no longer listed
    // leaves its box without a choice); otherwise the first kind and the
    // whole range of its years. Throws velt::db::DbError.
    void restore(const std::string& sumTable, std::int32_t subjectId);

    // The message when a last year is chosen while no first year is
    // (1203 with 1204 "시작년도"), or the first year is after the last
    // (1205); nullopt when the range may be used. Equal years pass.
    std::optional<std::string> lastYearProblem() const;
    // The message at OK: a year box without a choice (1203 with 1197
    // "년도범위"), or the first year after the last (1205); nullopt when the
    // range is complete.
    std::optional<std::string> rangeProblem() const;

    // The ApplInfo column of the kind shown; nullopt for another text.
    std::optional<std::string> yearColumn() const;
    // The texts shown: the kind and the two years.
    YearRange range() const;

private:
    YearRangeSpec m_spec;
};

// String 1203 "%s을(를) 선택해 주십시요" with "%s" replaced by string `wordId`.
std::string YearChoiceMessage(int wordId);

// The three boxes of a year range, whatever a dialog names them: the kind
// (recognised by its text), the first year and the last year. The picker
// above and the year axis of the matrices (YearAxis.h) share what follows.
struct YearBoxes {
    velt::forms::ComboBox* kind = nullptr;
    velt::forms::ComboBox* first = nullptr;
    velt::forms::ComboBox* last = nullptr;
};

// Empties both year boxes and fills them with every year from the earliest
// to the latest year of the kind among the subject's filtered patents
// (SubjectAppl, ApplInfo), the first box ascending, the last descending; a
// text that is no year is passed over. Nothing for a kind text that is
// none of the four or when no patent has a year of the kind. No year is
// chosen afterwards. Throws velt::db::DbError.
void fillYearBoxes(const YearBoxes& boxes, std::int32_t subjectId);

// The saved choice (sel1, sel2, sel3 of the subject's row of `sumTable`):
// when all three are there, the kind whose text equals sel1 (the first kind
// for any other text), its years, and the years equal to sel2 and sel3 (a
// year no longer listed leaves its box without a choice), the first year
// chosen before the last; otherwise the first kind and the whole range of
// its years. Throws velt::db::DbError.
void restoreYearBoxes(const YearBoxes& boxes, const std::string& sumTable, std::int32_t subjectId);

// The check at OK: a year box without a choice (1203 with 1197 "년도범위"),
// or the first year after the last (1205); nullopt when the range is
// complete. Years compare as texts; equal years pass.
std::optional<std::string> yearBoxesProblem(const YearBoxes& boxes);

}  // namespace velt::mgr::charts
