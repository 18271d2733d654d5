#pragma once
// The information dialogs of the merges: how many patents the current
// subject holds, how many the chosen subject gives, how many distinct
// application numbers the current subject will hold after the merge and how
// many of the incoming patents it holds already. frmMergeInfo counts a
// subject of this database (the subject merge), frmMergeInfoFile a subject of
// a V21 or V20 file and frmMergeInfoFileVer1 a subject code of a V10 file
// (the file merge, frmMergeInfoFile.h). One layout, one count rule:
//   A  the current subject's distinct numbers,
//   B  the distinct numbers of the chosen rows (all, or the filtered ones),
//   U  the distinct numbers of both together;
// "전체" shows U and "중복" A + B - U. The frames show the counts stored in
// the subject tree, as the tree shows them.
//
// Modal, loaded anew for each showing; changes no table of the analysis
// database (the file dialogs list the source's numbers in a private scratch
// table of the connection). A failure while counting ends the load without
// a message and leaves the labels not yet set as they were. GUI thread only.

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TabStrip.h"

#include <cstdint>
#include <string>

namespace velt::mgr::exchange {

class MergeInfoForm : public velt::forms::Form {
public:
    MergeInfoForm();

    // Set before Show.
    std::int32_t lngSubjectId = 0;        // the current subject, which receives
    std::string strSubjectName;           // its name
    std::int32_t lngSubjectIdTarget = 0;  // the chosen subject, whose patents come in
    std::string strSubjectNameTarget;     // its name as the merge dialog's list shows it
    std::int16_t intOptFilter = 1;        // 1 all of its patents, 2 only the filtered ones
    std::int16_t intOptCon = 0;           // part of the interface; not read

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* fraSource = nullptr;
    velt::forms::Label* lblSource = nullptr;
    velt::forms::Frame* fraDestination = nullptr;
    velt::forms::Label* lblDestination = nullptr;
    velt::forms::Frame* fraAfter = nullptr;
    velt::forms::Label* lblAfter = nullptr;
    velt::forms::Label* lblAfter1 = nullptr;
    velt::forms::CommandButton* cmdHelp = nullptr;  // hidden; no action
    velt::forms::CommandButton* cmdClose = nullptr;

    void cmdClose_Click();

protected:
    void Form_Load() override;

    // Opens what the counting needs besides the analysis database (the
    // source file); false ends the load.
    virtual bool openSource() { return true; }
    // The chosen subject's two figures for lblDestination.
    virtual void targetFigures(std::string& total, std::string& filtered) = 0;
    // B: the chosen rows' distinct numbers, and U: those of the current
    // subject and the chosen rows together.
    virtual void countAfter(std::int64_t& chosen, std::int64_t& together) = 0;
};

class frmMergeInfo final : public MergeInfoForm {
protected:
    void targetFigures(std::string& total, std::string& filtered) override;
    void countAfter(std::int64_t& chosen, std::int64_t& together) override;
};

// "(전체/필터 = total/filtered)" after a name, as both frames show it.
std::string subjectFigures(const std::string& name, const std::string& total, const std::string& filtered);

}  // namespace velt::mgr::exchange
