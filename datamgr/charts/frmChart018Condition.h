#pragma once
// The condition dialog of the inventor entry map CHT018: the map type
// (optNewEntry: the new-entry map CHT018A, optNewPeriod: the entry-period
// map CHT018B) and the inventors of the subject's filtered patents, their
// names unified through the root subject's RefInventor pairs, ranked by
// their number of (inventor, patent) rows. The Click of an option sets the
// map type, which the dispatcher reads after the dialog has closed, also
// after Close. OK writes the chosen type's map from the chosen inventors
// (MakeChart018). GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart018Condition : public ChartDialogFrame {
public:
    frmChart018Condition();

    velt::forms::Frame* Frame1 = nullptr;  // the map type
    velt::forms::OptionButton* optNewEntry = nullptr;
    velt::forms::OptionButton* optNewPeriod = nullptr;
    velt::forms::Frame* Frame3 = nullptr;  // around the list

    void optNewEntry_Click() { m_chartType = "A"; }
    void optNewPeriod_Click() { m_chartType = "B"; }

    // "A" or "B": the map type of the option last clicked.
    std::string strChartType() const override { return m_chartType; }

private:
    void setCaptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;

    std::string m_chartType;
};

}  // namespace velt::mgr::charts
