#pragma once
// The agency job: the marked patents of a subject (rv1 = '1') with each of
// their priority numbers, one line "appl_num(priority_num)" each; OK on a
// line records a job of type 'ZUNO' with the priority number as its
// description and hands its id to the running search agent, which opens
// its search window for it. The working tables SubjectAppl and ApplPriority
// are rebuilt for the subject when the dialog opens, so the lines are the
// subject's own whatever an earlier dialog left there; the rebuilds and the
// reading run on the tables held steady (WorkTableUse.h), so that another
// program rebuilding one for its own subject in between never makes the
// lines its subject's.
//
// The priority number is bound, so any text (quotes included) is recorded.
// The agent is told only about a recorded row; when no agent runs, a
// message says so and the row stays recorded. Opened modally by the
// tree-menu dispatcher (menu index 301); sets no dialog outcome. GUI thread.

#include "datamgr/core/charts/WorkTableUse.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/TabStrip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::tools {

class frmZUNO : public velt::forms::Form {
public:
    frmZUNO();

    // Set by the opener.
    std::int32_t lngSubjectId = 0;
    std::string strSubjectName;

    void FillPriorityList();
    void cmdOk_Click();
    void lst1Item_DblClick();
    void cmdClose_Click();

    // The priority number of each line, in list order (empty for a
    // missing one).
    std::vector<std::string> priorityNums;
    // The id of the job recorded by the last OK, or 0.
    std::int32_t lngJobId = 0;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* Frame2 = nullptr;
    velt::forms::ListBox* lst1Item = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

protected:
    void Form_Load() override;

private:
    // The builds of SubjectAppl and ApplPriority the lines were read from.
    charts::WorkTableUse m_workTables;
};

}  // namespace velt::mgr::tools
