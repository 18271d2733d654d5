#pragma once
// The drawing viewer: a patent's representative drawing (the picture file
// the record editor's "대표도면" names) stretched over a window of its own,
// with a close button under it. The opener sets lngSubjectId and
// strSelFileName and shows it modally; a file that is not a readable
// picture ends the Load by unloading the viewer, so the opener's show fails
// (FormsError 364) and the opener asks what to do.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"

#include <cstdint>
#include <string>

namespace velt::mgr::editor {

class frmDrawing : public velt::forms::Form {
public:
    frmDrawing();

    std::int32_t lngSubjectId = 0;
    std::string strSelFileName;
    std::string strSubjectName;

    velt::forms::Image* Image1 = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

    void cmdClose_Click();

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    bool m_loading = false;
};

}  // namespace velt::mgr::editor
