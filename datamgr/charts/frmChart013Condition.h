#pragma once
// The condition dialog of the applicant-by-year matrix CHT013 (and, through
// frmChart021Condition and frmChart012Condition, of the applicant matrix
// with every year and of the inventor-by-year matrix CHT012): a year range
// (YearRangePicker.h) over the list of the names (applicants or inventors)
// of the subject's filtered patents, unified through the root subject's
// pairs, each with its number of name rows whose patent's year lies in the
// range ("[n]name", most first, equal counts by name). Choosing a last year
// fills the list for the new range; choosing a kind empties it until then.
// OK checks the range and that a name is chosen (1190 with 1020 "출원인" or
// 1019 "발명인"), then the builder writes the matrix (MakeChart013).
// SubjectAppl, ApplInfo and ApplAssignee (ApplInventor) are rebuilt at
// opening when the subject changed; the unified names stay in the dialog's
// private TempTb from the list's filling to OK, and from one opening to the
// next while nothing they were made from changed (NameUnification.h).
// GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/NameUnification.h"

namespace velt::forms {
class Frame;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart013Condition : public ChartDialogFrame {
public:
    frmChart013Condition();

    velt::forms::Frame* Frame2 = nullptr;  // around the list

protected:
    // A dialog of the same form for another chart: its tables, the progress
    // steps of the first two rebuilds at load, the names it lists.
    frmChart013Condition(const char* chartId, std::int16_t firstRebuildSteps, NameKind names);

private:
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;

    std::int16_t m_firstRebuildSteps;
    NameKind m_names;
};

}  // namespace velt::mgr::charts
