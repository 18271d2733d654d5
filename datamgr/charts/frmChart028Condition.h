#pragma once
// The condition dialog of the citation relation CHT028: a plain list of
// the subject's filtered patents, one line "appl(reg)" each in the order of
// the application numbers, of which one is chosen (a double click chooses
// and confirms). The numbers come from the subject's keys copied into a
// private ApplMainTemp of the connection (PrivateWorkingCopy.h) and read
// back in the copy's unit of work; the file's ApplMainTemp, with whatever
// another list left in it, is not touched. Opened again on the same subject
// with its patents unchanged (KeptReads.h, subjectPatentsState), the dialog
// lists the numbers of the last copy without copying again. OK writes the relation around the chosen patent through
// the one CHT028 writer (storeCitationChart), with a progress bar over the
// dialog; the chosen number is kept and chosen again at the next opening.
// GUI thread only.

#include "datamgr/charts/ChartDialogFrame.h"

#include <string>
#include <vector>

namespace velt::forms {
class Frame;
}

namespace velt::mgr::charts {

class frmChart028Condition : public ChartDialogFrame {
public:
    frmChart028Condition();

    velt::forms::Frame* Frame2 = nullptr;  // "자료선택", around the list

    void lst1Item_DblClick() { cmdOk_Click(); }

    // The listed patents, in list order, and the chosen one after OK.
    std::vector<std::string> strItemKey;
    std::vector<std::string> strItemRegNum;
    std::string strSelApplNum;
    std::string strSelRegNum;

private:
    void setCaptions() override;
    void rebuildWorkTables() override {}
    void fillItems() override;
    bool checkOptions() override;
    void BuildChartTable() override;
};

}  // namespace velt::mgr::charts
