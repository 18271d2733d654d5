#pragma once
// Starts the main program in a fresh working folder, with message boxes and
// file dialogs answered by a script and started programs recorded.

#include "MainTestSupport.h"
#include "main/shell/COrbinalApp.h"
#include "main/shell/MainFrame.h"
#include "platform/forms/Testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

class QTreeWidgetItem;

namespace orbinal::test {

// Where the system finds its current database: the three files of the
// working folder byte for byte, the data source velt2 and the frame's name.
struct DatabaseRecord {
    std::optional<std::string> veltpath, dsn, dbn;  // empty: the file is missing
    std::optional<std::filesystem::path> velt2;
    std::string dbName;
    friend bool operator==(const DatabaseRecord&, const DatabaseRecord&) = default;
};
std::ostream& operator<<(std::ostream& out, const DatabaseRecord& r);

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program (templates, frame); false when the frame failed.
    bool Start();
    // Closes the frame as the user does at exit and drops the application.
    void Close();
    CMainFrame& Frame() { return *m_app->m_pMainWnd; }
    // The record as it stands now (the name from the running frame, if any).
    DatabaseRecord CurrentDatabaseRecord();
    // Adds a subject under the root to the current database, reads the
    // subject tree again and selects the subject's item (null when the tree
    // does not show it).
    QTreeWidgetItem* SelectNewSubject(int subjectId, const std::string& name);

    TempVeltHome m_home;
    std::unique_ptr<velt::forms::testing::Script> m_script;
    std::unique_ptr<LaunchRecorder> m_launches;
    std::unique_ptr<COrbinalApp> m_app;
};

}  // namespace orbinal::test
