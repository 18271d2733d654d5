// The program itself, started as a process in an empty working folder and
// talked to by this test as another program of the system would.
#include "platform/db/Connection.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "support/MainTestSupport.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QThread>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(ProgramRun, StartsInAnEmptyFolderAnswersOtherProgramsAndCleansUpAtExit) {
    orbinal::test::TempVeltHome home;
    // A copy of the program, so that no search agent of the build is found
    // next to it and started.
    const fs::path program = home.path().parent_path() / "bin" / "Orbinal";
    fs::create_directories(program.parent_path());
    fs::copy_file(VELT_BINARY_DIR "/main/Orbinal", program);

    QProcess orbinal;
    orbinal.setProgram(QString::fromStdString(program.string()));
    orbinal.setProcessChannelMode(QProcess::ForwardedChannels);
    orbinal.start();
    ASSERT_TRUE(orbinal.waitForStarted());

    // Wait (with a generous limit) until the frame's window class is found.
    velt::win::HWND frame;
    for (int i = 0; i < 600 && !frame && orbinal.state() == QProcess::Running; ++i) {
        QThread::msleep(100);
        frame = velt::win::FindWindow(velt::kMainWindowClass);
    }
    ASSERT_TRUE(frame) << "the program did not register " << velt::kMainWindowClass;

    // Busy and idle: answered once the frame runs.
    auto busy = velt::win::SendMessageTimeout(frame, velt::WM_VELT_MAIN_BUSY, 0, 0, std::chrono::seconds(120));
    EXPECT_TRUE(busy.ok());
    EXPECT_EQ(busy.result, 0);
    EXPECT_TRUE(velt::win::SendMessageTimeout(frame, velt::WM_VELT_MAIN_BUSY, 1, 0, std::chrono::seconds(60)).ok());

    // The start made its folders, files and database.
    for (const char* folder : {"Ch", "PFM", "CPM", "PAL", "AM", "FAL", "IML"})
        EXPECT_TRUE(fs::is_directory(home.file(folder))) << folder;
    EXPECT_EQ(orbinal::test::ReadFile(home.file("Veltpath.dat")), home.file("velt21.db").string());
    EXPECT_FALSE(orbinal::test::ReadFile(home.file("dsn.dat")).empty());
    ASSERT_TRUE(fs::exists(home.file("velt21.db")));

    // A message text for the Error pane, written as the data manager does.
    {
        velt::db::Connection db(home.file("velt21.db"), velt::db::OpenMode::MustExist);
        db.execute("INSERT INTO MessageTable (id, type, message) VALUES (3, 1, '작업 완료')");
    }
    auto text = velt::win::SendMessageTimeout(frame, velt::WM_VELT_MAIN_OUTPUT_TEXT, 3, 0, std::chrono::seconds(60));
    EXPECT_TRUE(text.ok());
    EXPECT_EQ(text.result, 0);

    // Ending the program closes its window: the chart folder goes.
    orbinal.terminate();
    ASSERT_TRUE(orbinal.waitForFinished(120000));
    EXPECT_EQ(orbinal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orbinal.exitCode(), 0);
    EXPECT_FALSE(fs::exists(home.file("Ch")));
    EXPECT_TRUE(fs::is_directory(home.file("PFM")));
    EXPECT_FALSE(velt::win::FindWindow(velt::kMainWindowClass));
}

}  // namespace
