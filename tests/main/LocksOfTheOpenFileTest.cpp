// The main program never takes SQLite's locks off the analysis file it has
// open. On Linux, closing any descriptor of a file drops every lock the
// process holds on it, the shared lock of each WAL connection included;
// another program's ordinary last close then folds the log into the file
// and removes it under the running program, whose writes are refused from
// then on (the log it holds is no longer the one under the name) and whose
// new connections read an index of one log with another. Each case here
// does one thing of the program beside its open connections, then another
// program (Python's sqlite3, in a process of its own) opens the file,
// commits a row and closes it; the program's next write unit and read must
// go on as if nothing happened.
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/ModuleState.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/ShellDialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "support/FrameFixture.h"
#include "tests/support/OtherTool.h"
#include "tests/support/PrivateMount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace orbinal::test {
namespace {

// What the program does beside its open connections before the other
// program's open, commit and close.
enum class Beside {
    Nothing,
    FileDialogCancelled,  // DB 열기's dialog shown on the file's folder, listed, cancelled
    OpenCheck,            // DB 열기 of the file that is open
    SaveAs,               // 다른 이름으로 저장 that makes its copy
    SaveAsOnFullDisk,     // 다른 이름으로 저장 that fails: the copy's disk is full
    MergeSourceCheck,     // a merge's check of the open file as its source
};

const char* nameOf(Beside b) {
    switch (b) {
        case Beside::Nothing:
            return "Nothing";
        case Beside::FileDialogCancelled:
            return "FileDialogCancelled";
        case Beside::OpenCheck:
            return "OpenCheckOfTheOpenFile";
        case Beside::SaveAs:
            return "SaveAsMade";
        case Beside::SaveAsOnFullDisk:
            return "SaveAsOnAFullDisk";
        case Beside::MergeSourceCheck:
            return "MergeSourceCheckOfTheOpenFile";
    }
    return "Unknown";
}

// The error's words, or "" when `work` succeeded.
std::string failureOf(const std::function<void()>& work) {
    try {
        work();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

class LocksOfTheOpenFile : public FrameFixture, public ::testing::WithParamInterface<Beside> {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    void TearDown() override {
        velt::mgr::gRsSource.reset();
        if (velt::mgr::gConnSource) velt::mgr::gConnSource->close();
        FrameFixture::TearDown();
    }

    CSubjectView& View() { return *Frame().m_wndLeftPane->GetView<CSubjectView>(); }

    // DB 열기's dialog, shown for real on the folder (the script answers
    // no dialog meanwhile): once the file is listed with its type, the user
    // cancels.
    void ShowTheDialogAndCancel(const fs::path& folder, const fs::path& listed) {
        m_script.reset();
        bool sawType = false;
        QTimer poll;
        QElapsedTimer shown;
        shown.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* files = dialog->findChild<QFileSystemModel*>();
            const QModelIndex item = files ? files->index(QString::fromStdString(listed.string())) : QModelIndex();
            sawType = item.isValid() && !files->type(item).isEmpty();
            if (sawType || shown.elapsed() > 10000) dialog->reject();
        });
        poll.start(20);
        const std::optional<QString> chosen =
            orbinal::AskOpenFileName(QStringLiteral("db File(*.db)|*.db"), QString(), QString::fromStdString(folder.string()));
        poll.stop();
        m_script = std::make_unique<velt::forms::testing::Script>();
        EXPECT_FALSE(chosen.has_value());
        EXPECT_TRUE(sawType) << "the dialog listed the file with its type";
    }
};

TEST_P(LocksOfTheOpenFile, AnotherProgramsCloseLeavesTheProgramItsLogAndItsWrites) {
    const fs::path file = m_home.file("velt21.db");
    const fs::path log = velt::db::databaseSideFile(file, "-wal");
    // A connection of the program, with a write of its own: the log is open.
    velt::db::Connection program(file, velt::db::OpenMode::MustExist);
    program.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (10, '프로그램', 1, 2)");
    ASSERT_TRUE(fs::exists(log));

    switch (GetParam()) {
        case Beside::Nothing:
            break;
        case Beside::FileDialogCancelled:
            ShowTheDialogAndCancel(m_home.path(), file);
            break;
        case Beside::OpenCheck:
            m_script->chooseFile(file.string());
            View().OnOpenDatabase();
            EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "velt21") << "the file passed the check";
            break;
        case Beside::SaveAs: {
            m_script->chooseFile((m_home.path() / "copy.db").string());
            View().OnSaveAs();
            EXPECT_TRUE(m_script->messages().empty());
            EXPECT_TRUE(fs::exists(m_home.path() / "copy.db"));
            break;
        }
        case Beside::SaveAsOnFullDisk: {
            const fs::path full = m_home.path() / "full";
            const velt::testsupport::PrivateMountHere disk(full, 64 * 1024);
            if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
            ASSERT_TRUE(disk.fill());
            m_script->chooseFile((full / "copy.db").string());
            View().OnSaveAs();
            ASSERT_EQ(m_script->messages().size(), 1u);
            EXPECT_NE(m_script->messages()[0].prompt.find("디스크 공간이 부족합니다."), std::string::npos)
                << m_script->messages()[0].prompt;
            EXPECT_FALSE(fs::exists(full / "copy.db"));
            break;
        }
        case Beside::MergeSourceCheck:
            // The merge keeps the file open as its source while it runs.
            EXPECT_EQ(velt::mgr::OpenDatabaseFile(file.string()), std::nullopt);
            EXPECT_EQ(velt::mgr::gstrSourceVersion, "V21");
            break;
    }

    // Another program, as a user's script would: Python's sqlite3 opens the
    // file, commits a row in a transaction and closes it.
    velt::testsupport::runOtherTool(file, m_home.path(),
                                    "db.execute('BEGIN')\n"
                                    "db.execute(\"INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) "
                                    "VALUES (20, 'other', 1, 2)\")\n"
                                    "db.execute('COMMIT')");

    EXPECT_TRUE(fs::exists(log)) << "the log stays beside the file while the program has it open";
    EXPECT_EQ(failureOf([&] {
                  velt::db::Transaction unit(program);
                  program.execute(
                      "INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (30, '다음', 1, 2)");
                  unit.commit();
              }),
              "")
        << "the program's next write unit";
    std::string seen;
    EXPECT_EQ(failureOf([&] {
                  seen = program.scalar("SELECT group_concat(subject_id) FROM ArcSubjectTree WHERE subject_id IN (10, 20, 30)")
                             .toString();
              }),
              "");
    EXPECT_EQ(seen, "10,20,30") << "the program's next read sees the other program's row";
    // Connections opened now, for writing and for reading only, read the
    // file whole: none calls it malformed.
    for (const velt::db::OpenMode mode : {velt::db::OpenMode::MustExist, velt::db::OpenMode::ReadOnly}) {
        std::string check, rows;
        EXPECT_EQ(failureOf([&] {
                      velt::db::Connection fresh(file, mode);
                      check = fresh.scalar("PRAGMA quick_check").toString();
                      rows = fresh.scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_id IN (10, 20, 30)").toString();
                  }),
                  "")
            << "a new connection";
        EXPECT_EQ(check, "ok");
        EXPECT_EQ(rows, "3");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LocksOfTheOpenFile,
                         ::testing::Values(Beside::Nothing, Beside::FileDialogCancelled, Beside::OpenCheck,
                                           Beside::SaveAs, Beside::SaveAsOnFullDisk, Beside::MergeSourceCheck),
                         [](const ::testing::TestParamInfo<Beside>& info) { return nameOf(info.param); });

}  // namespace
}  // namespace orbinal::test
