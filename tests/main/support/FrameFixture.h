#pragma once
// Starts the main program in a fresh working folder, with message boxes and
// file dialogs answered by a script and started programs recorded.

#include "MainTestSupport.h"
#include "main/shell/COrbinalApp.h"
#include "main/shell/MainFrame.h"
#include "platform/forms/Testing.h"

#include <gtest/gtest.h>

#include <memory>

namespace orbinal::test {

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program (templates, frame); false when the frame failed.
    bool Start();
    // Closes the frame as the user does at exit and drops the application.
    void Close();
    CMainFrame& Frame() { return *m_app->m_pMainWnd; }

    TempVeltHome m_home;
    std::unique_ptr<velt::forms::testing::Script> m_script;
    std::unique_ptr<LaunchRecorder> m_launches;
    std::unique_ptr<COrbinalApp> m_app;
};

}  // namespace orbinal::test
