#pragma once
// A small topmost form with a progress bar, shown modeless by the test
// dialog. Nothing advances its bar. GUI thread only.

#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ProgressBar.h"

namespace velt::mgr {

class frmProgress : public velt::forms::Form {
public:
    frmProgress();

    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::ProgressBar* pbrCtrl = nullptr;

protected:
    void Form_Load() override;
};

}  // namespace velt::mgr
