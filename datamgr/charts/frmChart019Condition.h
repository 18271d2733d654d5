#pragma once
// The condition dialog of the applicant entry map CHT019: the map type
// (MapTypeChoice.h, restored from sel1) over the list of the applicants of
// the subject's filtered patents, names unified through the root subject's
// pairs, each with its number of applicant rows ("[n]name", most first,
// equal counts by name). OK (1190 with 1020 "출원인" when no applicant is
// chosen) writes the map of the chosen type (MakeChart019); the dispatcher
// reads strChartType after OK and after Close. SubjectAppl, ApplInfo and
// ApplAssignee are rebuilt at every opening; the unified names stay in the
// dialog's private TempTb from the opening to OK. GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/MapTypeChoice.h"

#include <memory>
#include <string>

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

class frmChart019Condition : public ChartDialogFrame {
public:
    frmChart019Condition();
    ~frmChart019Condition() override;

    velt::forms::Frame* Frame1 = nullptr;  // "맵선택"
    velt::forms::OptionButton* optNewEntry = nullptr;
    velt::forms::OptionButton* optNewPeriod = nullptr;
    velt::forms::Frame* Frame3 = nullptr;  // around the list

    std::string strChartType() const override { return m_mapType->strChartType(); }

private:
    void setCaptions() override;
    void restoreOptions() override;
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;

    std::unique_ptr<MapTypeChoice> m_mapType;
};

}  // namespace velt::mgr::charts
