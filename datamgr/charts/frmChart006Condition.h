#pragma once
// The condition dialog of the inventor share CHT006: the inventors of the
// subject's filtered patents, their names unified through the root
// subject's RefInventor pairs, ranked by their number of (inventor, patent)
// rows, then "UnKnown" for the filtered patents without an inventor (always
// the last line, also with 0). OK writes the chosen inventors and one more
// column, "기타", for the items not chosen (MakeChart006).
//
// The co-inventor matrix CHT025 and the inventor movement list CHT046 are
// this dialog with their own lists and builders (frmChart025Condition.h,
// frmChart046Condition.h). GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

namespace velt::forms {
class Frame;
}

namespace velt::mgr::charts {

class frmChart006Condition : public ChartDialogFrame {
public:
    frmChart006Condition();

    velt::forms::Frame* Frame2 = nullptr;  // around the list

protected:
    // The same form for another inventor chart: its chart id and the word
    // of its empty-choice message.
    frmChart006Condition(const char* chartId, int selectionWordId);

private:
    void rebuildWorkTables() override;
    void fillItems() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
