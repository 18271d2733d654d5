#pragma once
// The condition dialog of the applicant-by-year matrix CHT013 (and, through
// frmChart021Condition, of CHT021): a year range (YearRangePicker.h) over
// the list of the applicants of the subject's filtered patents, names
// unified through the root subject's pairs, each with its number of
// applicant rows whose patent's year lies in the range ("[n]name", most
// first, equal counts by name). Choosing a last year fills the list for the
// new range; choosing a kind empties it until then. OK checks the range and
// that an applicant is chosen (1190 with 1020 "출원인"), then the builder
// writes the matrix (MakeChart013). SubjectAppl, ApplInfo and ApplAssignee
// are rebuilt at every opening; the unified names stay in the dialog's
// private TempTb from the list's filling to OK. GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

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
    // steps of the first two rebuilds at load.
    frmChart013Condition(const char* chartId, std::int16_t firstRebuildSteps);

private:
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;

    std::int16_t m_firstRebuildSteps;
};

}  // namespace velt::mgr::charts
