#pragma once
// The developer's test dialog: buttons that try out shared services on
// fixed sample values (the progress bar and its class, a repeated record
// count, the navigator's and an empty section's timing, the agency-job
// message, the subtree walk, the country and IPC normalisers, the SQL
// quoting). Only the buttons that do something are built. Opened modeless
// by the tree-menu dispatcher (menu index 100), without a subject; nothing
// of the system depends on it. GUI thread.

#include "datamgr/core/global/frmProgress.h"
#include "datamgr/core/tree/TreeMenuDialog.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velt::mgr::tools {

class frmTest : public velt::forms::Form {
public:
    // The navigator button opens the tree-menu dialog of the navigator from
    // this registry (the library's by default).
    explicit frmTest(TreeDialogRegistry* dialogs = nullptr);
    ~frmTest() override;

    // How often the record-count button counts.
    static constexpr int kCountRounds = 100;
    // The job id the agency-job button sends.
    static constexpr std::int32_t kSampleJobId = 124;
    // The subject whose descendants the subtree button collects.
    static constexpr std::int32_t kSampleSubjectId = 60;

    void Command2_Click();   // sample lines
    void Command3_Click();   // GetChildList
    void Command6_Click();   // zuno test
    void Command10_Click();  // record count on CHT001
    void Command12_Click();  // normalisers
    void Command13_Click();  // progress bar and timing
    void Command17_Click();  // close
    void Command18_Click();  // navigator timing
    void Command21_Click();  // progress-bar run
    void Command22_Click();  // SQL quoting
    void Command23_Click();  // progress window
    void Command24_Click();  // shared bar stepped 1000 times

    // What the counting button read: the last count and the rounds done.
    std::int32_t lastCount = 0;
    int roundsCounted = 0;

    velt::forms::ListBox* List1 = nullptr;
    velt::forms::Label* Label1 = nullptr;
    velt::forms::CommandButton* Command2 = nullptr;
    velt::forms::CommandButton* Command3 = nullptr;
    velt::forms::CommandButton* Command6 = nullptr;
    velt::forms::CommandButton* Command10 = nullptr;
    velt::forms::CommandButton* Command12 = nullptr;
    velt::forms::CommandButton* Command13 = nullptr;
    velt::forms::CommandButton* Command17 = nullptr;
    velt::forms::CommandButton* Command18 = nullptr;
    velt::forms::CommandButton* Command21 = nullptr;
    velt::forms::CommandButton* Command22 = nullptr;
    velt::forms::CommandButton* Command23 = nullptr;
    velt::forms::CommandButton* Command24 = nullptr;

    // The progress window of Command23, once shown.
    frmProgress* progressWindow() const { return m_progress.get(); }

protected:
    void Form_Load() override;

private:
    // Creates a new shared bar in the middle of this window.
    void newSharedBar();

    TreeDialogRegistry* m_dialogs;
    std::unique_ptr<frmProgress> m_progress;
};

// The tree-menu entry of the test dialog: one dialog, shown modeless, again
// in front when it is open already.
class TestDialog final : public TreeMenuDialog {
public:
    void setSubjectId(std::int32_t) override {}
    void show(int modal) override;
    frmTest* form() const { return m_form.get(); }

private:
    std::unique_ptr<frmTest> m_form;
};

}  // namespace velt::mgr::tools
