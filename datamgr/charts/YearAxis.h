#pragma once
// The year axis of the matrices whose columns are years (the technology
// counts per year, the technology and applicant matrices with their patent
// lists): a frame Frame3 "년도" (1195) holding
//   Label5 "년도종류" (1196)  cboYrType  the year type: 1198 "출원년도",
//                                        1199 "공개년도", 1200 "공고년도",
//                                        1201 "등록년도" (YearKinds.h)
//   Label6 "년도범위" (1197)  cboYrFrom  the first year, ascending
//   Label4 "~"                cboYrTo    the last year, descending
// and the year list, list 2 of the dialog (lst2Item in Frame4, with
// cbo2Item, Label7 and chk2Item), which the dialog declares through its
// frame and hands over: "[n]1998" for every year of the range with a
// filtered patent of the subject, ascending, its ticks restored from the
// list's column of the conditions row.
//
// The three boxes are drop-down lists: only an entry is a choice. The year
// boxes are filled as the year charts fill theirs (YearRangePicker.h, every
// year from the earliest to the latest; a text that is no year is passed
// over).
//
// Handlers (the dialog's intLoading is read, never changed):
//   cboYrType_Click  unless loading: the year boxes refilled for the new
//                    type, without a choice, and so the year list emptied
//   cboYrFrom_Click  when the last year has a choice: the first year after
//                    the last shows 1205 and leaves the list; otherwise the
//                    year list is refilled (also while loading)
//   cboYrTo_Click    the same when the first year has a choice, and only
//                    when not loading
// The load: setCaptions (the type box filled, the first-year box emptied),
// then, once SubjectAppl and ApplInfo are rebuilt, restore (the saved type
// and range, or the application year over the whole range), later
// FillYearItems. OK: problem() first. GUI thread only.

#include "datamgr/charts/ChartItemList.h"
#include "datamgr/charts/YearKinds.h"

#include <optional>
#include <string>

namespace velt::forms {
class ComboBox;
class Frame;
class Label;
}  // namespace velt::forms

namespace velt::mgr::charts {

class ChartDialogFrame;

class YearAxis {
public:
    // Makes Frame3 at `frame` (3255 x 1215 in every dialog) with its boxes
    // on `dialog`; `yearList` is the dialog's list 2.
    YearAxis(ChartDialogFrame& dialog, const TwipsRect& frame, ChartItemList& yearList);

    velt::forms::Frame* Frame3 = nullptr;
    velt::forms::Label* Label5 = nullptr;
    velt::forms::ComboBox* cboYrType = nullptr;
    velt::forms::Label* Label6 = nullptr;
    velt::forms::ComboBox* cboYrFrom = nullptr;
    velt::forms::Label* Label4 = nullptr;
    velt::forms::ComboBox* cboYrTo = nullptr;

    // Captions; cboYrType receives the four types, cboYrFrom is emptied.
    void setCaptions();
    // The saved type and range of the dialog's conditions row, or the
    // application year over the whole range. Throws velt::db::DbError.
    void restore();

    // The year boxes for the type shown, without a choice. Throws.
    void FillYearRange();
    // The year list for the type and range shown, the saved years ticked
    // again; empty while either year box has no choice. Throws.
    void FillYearItems();

    void cboYrType_Click();
    void cboYrFrom_Click();
    void cboYrTo_Click();

    // The checks of OK, in order: a type that is none of the four (1190
    // with 1196 "년도종류"), a year box without a choice (1203 with 1197),
    // the first year after the last (1205); nullopt when the axis is
    // complete.
    std::optional<std::string> problem() const;

    // The ApplInfo column of the type shown; nullopt for none.
    std::optional<std::string> yearColumn() const;
    // The texts shown: type, first and last year.
    YearRange range() const;

private:
    // Whether the first year is after the last (both chosen).
    bool reversed() const;

    ChartDialogFrame& m_dialog;
    ChartItemList& m_years;
};

}  // namespace velt::mgr::charts
