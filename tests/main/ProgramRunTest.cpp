// The program itself, started as a process in an empty working folder and
// talked to by this test as another program of the system would.
#include "datamgr/core/charts/ChartStore.h"
#include "main/shell/SingleInstance.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "support/MainTestSupport.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/KilledSaveAs.h"
#include "tests/support/OtherTool.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// What a start may change in the working folder: every name in it, and the
// bytes of every file but the database's own (the running program's
// checkpoints change those).
std::string WorkingFolderState(const fs::path& home) {
    std::string state;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home)) {
        state += fs::relative(entry.path(), home).string();
        if (entry.is_regular_file() && entry.path().filename().string().rfind("velt21.db", 0) != 0)
            state += "=" + orbinal::test::ReadFile(entry.path());
        state += "\n";
    }
    return state;
}

struct CopiedPrograms {
    fs::path orbinal;
};

// The program and, beside it as its search agent, a stand-in that answers
// as the agent's window and ends at its first message.
CopiedPrograms CopyProgramsBeside(const orbinal::test::TempVeltHome& home) {
    const fs::path bin = home.path().parent_path() / "bin";
    fs::create_directories(bin);
    fs::copy_file(VELT_BINARY_DIR "/main/Orbinal", bin / "Orbinal", fs::copy_options::overwrite_existing);
    fs::copy_file(VELT_BINARY_DIR "/tests/main/orbinal_fake_agent", bin / "veltagent",
                  fs::copy_options::overwrite_existing);
    return {bin / "Orbinal"};
}

// The driver (ProgramDriver.cpp) loaded into the program, reporting into
// `folder`; a sanitized program takes it loaded before its runtime.
void DriveProgram(QProcessEnvironment& env, const fs::path& folder) {
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORBINAL_DRIVER));
    env.insert(QStringLiteral("VELT_TEST_DRIVER"), QString::fromStdString(folder.string()));
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (done()) return true;
        QThread::msleep(100);
    }
    return done();
}

// The start's clean-up, where a user meets it: what a save-as did not make
// stays whatever its name and content (a user's databases named as the
// earlier save-as's files were, an empty file, another program's database),
// in the working folder and in the temporary folder; another program's live
// database in WAL mode under such a name, held in a write transaction, keeps
// every row it commits after the start. What a save-as killed inside its
// copy left goes.
TEST(ProgramRun, TheStartRemovesWhatASaveAsLeftAndNothingElse) {
    orbinal::test::TempVeltHome home;
    const fs::path program = home.path().parent_path() / "bin" / "Orbinal";
    fs::create_directories(program.parent_path());
    fs::copy_file(VELT_BINARY_DIR "/main/Orbinal", program);
    const fs::path temp = home.path().parent_path() / "tmp";
    fs::create_directories(temp);

    const fs::path source = home.path().parent_path() / "원본.db";
    {
        velt::db::Connection db(source);
        db.execute("CREATE TABLE t (n INTEGER PRIMARY KEY, x TEXT)");
        velt::db::Transaction tx(db);
        for (int i = 0; i < 3000; ++i) db.execute("INSERT INTO t VALUES (?, ?)", {i, std::string(3000, 'x')});
        tx.commit();
    }
    const std::string database = orbinal::test::ReadFile(source);
    const std::map<fs::path, std::string> planted = {
        {home.file("특허분석 백업__"), database},  {home.file("분석 v1.db__pages"), database},
        {home.file("동료 자료.db__"), database},     {home.file("copy.db.0a1b2c3d__"), database},
        {temp / "otherapp.cache__", database},       {temp / "saved.db.12345678__pages", database},
        {temp / "session-state__", ""},              {home.file("빈 파일__"), ""},
    };
    for (const auto& [file, bytes] : planted) orbinal::test::WriteFile(file, bytes);
    ASSERT_EQ(velt::testsupport::killSaveAsAt(velt::db::CopyStep::Copying, source, home.file("사본.db")), "");
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(home.path()))
        if (e.path().filename().string().rfind("사본.db.", 0) == 0) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u) << "the killed save-as left its copy's file";
    ASSERT_GT(fs::file_size(left[0]), 0u);

    const fs::path live = home.file("분석__");
    velt::testsupport::OtherToolHolding other(live, temp.parent_path(), velt::testsupport::kLiveWalDatabaseBegin,
                                              velt::testsupport::kLiveWalDatabaseEnd);
    ASSERT_TRUE(other.ready()) << "python3 could not hold the file";

    QProcess orbinal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(temp.string()));
    orbinal.setProcessEnvironment(env);
    orbinal.setProgram(QString::fromStdString(program.string()));
    orbinal.setProcessChannelMode(QProcess::ForwardedChannels);
    orbinal.start();
    ASSERT_TRUE(orbinal.waitForStarted());
    ASSERT_TRUE(WaitFor([] { return bool(velt::win::FindWindow(velt::kMainWindowClass)); }, 60))
        << "the program did not register " << velt::kMainWindowClass;
    ASSERT_TRUE(velt::win::SendMessageTimeout(velt::win::FindWindow(velt::kMainWindowClass), velt::WM_VELT_MAIN_BUSY,
                                              1, 0, std::chrono::seconds(120))
                    .ok());

    for (const auto& [file, bytes] : planted) EXPECT_EQ(orbinal::test::ReadFile(file), bytes) << file;
    for (const char* side : {"", "-wal", "-shm"}) EXPECT_TRUE(fs::exists(live.string() + side)) << side;
    EXPECT_FALSE(fs::exists(left[0])) << "what the killed save-as left stays";
    EXPECT_TRUE(other.finish()) << "the other program's commit failed";
    EXPECT_EQ(velt::db::Connection(live, velt::db::OpenMode::MustExist).scalar("SELECT count(*) FROM t").toInt64(),
              200);

    orbinal.terminate();
    ASSERT_TRUE(orbinal.waitForFinished(120000));
    EXPECT_EQ(orbinal.exitCode(), 0);
}

// One main program per working folder. The data source velt2 is one per
// folder and every program goes by it: a second main program's DB 열기 would
// move the first window's charts, notes and subject commands to its file.
// So a second start brings the running program's window to the front and
// ends before it reads or writes anything there: the data source and the
// records of the current file stay the first one's, no picture folder of
// its own is made, the agent the first one started runs on (it ends at
// the first message it gets). Two started at once: one runs.
TEST(ProgramRun, ASecondStartHandsOverToTheRunningProgram) {
    orbinal::test::TempVeltHome home;
    const CopiedPrograms programs = CopyProgramsBeside(home);
    const auto start = [&](QProcess& process) {
        process.setProgram(QString::fromStdString(programs.orbinal.string()));
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start();
        return process.waitForStarted();
    };

    QProcess first;
    ASSERT_TRUE(start(first));
    ASSERT_TRUE(WaitFor([] { return bool(velt::win::FindWindow(velt::kMainWindowClass)); }, 60))
        << "the program did not register " << velt::kMainWindowClass;
    ASSERT_TRUE(WaitFor([] { return bool(velt::win::FindWindow(velt::kAgentWindowClass)); }, 60))
        << "the program did not start its agent";
    // Its start is over once it answers.
    ASSERT_TRUE(velt::win::SendMessageTimeout(velt::win::FindWindow(velt::kMainWindowClass), velt::WM_VELT_MAIN_BUSY,
                                              1, 0, std::chrono::seconds(120))
                    .ok());
    const std::string before = WorkingFolderState(home.path());
    ASSERT_NE(before.find("datasources.ini="), std::string::npos) << before;

    QProcess second;
    ASSERT_TRUE(start(second));
    ASSERT_TRUE(second.waitForFinished(120000)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(WorkingFolderState(home.path()), before);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(velt::win::FindWindow(velt::kAgentWindowClass)) << "the first program's agent ended";
    const velt::win::SendResult front = velt::win::SendMessageTimeout(
        velt::win::FindWindow(velt::kMainWindowClass), velt::WM_VELT_MAIN_ACTIVATE, 0, 0, std::chrono::seconds(60));
    EXPECT_TRUE(front.ok());
    EXPECT_EQ(front.result, 1);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0);
    ASSERT_TRUE(WaitFor([] { return !velt::win::FindWindow(velt::kAgentWindowClass); }, 60));

    // Two at once.
    QProcess one, other;
    ASSERT_TRUE(start(one));
    ASSERT_TRUE(start(other));
    // (A process's end is seen only while waiting for it.)
    bool oneEnded = false, otherEnded = false;
    for (int i = 0; i < 240 && !oneEnded && !otherEnded; ++i) {
        oneEnded = one.waitForFinished(250);
        otherEnded = !oneEnded && other.waitForFinished(250);
    }
    ASSERT_TRUE(oneEnded || otherEnded) << "both programs run on one working folder";
    QProcess& ended = oneEnded ? one : other;
    QProcess& running = oneEnded ? other : one;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_FALSE(running.waitForFinished(2000)) << "the other program ended too";
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_TRUE(WaitFor([] { return bool(velt::win::FindWindow(velt::kMainWindowClass)); }, 60));
    running.terminate();
    ASSERT_TRUE(running.waitForFinished(120000));
    EXPECT_EQ(running.exitCode(), 0);
}

// The program runs in one session of this machine (a display of its own);
// the user starts it again from another session (a remote desktop's new
// session, ssh -X) that shares the runtime folder. That start says, on its
// own screen, where the program runs, and ends with nothing of the working
// folder changed; the running program goes on. A start on the same display
// (written another way) is handed over as ever, without a box.
TEST(ProgramRun, AStartInAnotherSessionSaysWhereTheProgramRuns) {
    orbinal::test::TempVeltHome home;
    const CopiedPrograms programs = CopyProgramsBeside(home);
    const fs::path driver = home.path().parent_path() / "driver";
    fs::create_directories(driver);
    const auto start = [&](QProcess& process, const char* display, const char* session, bool driven,
                           bool unwatched = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (unwatched) env.insert(QStringLiteral("VELT_UNWATCHED_SCREEN"), QStringLiteral("1"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_SESSION_ID"), QString::fromLatin1(session));
        if (driven) DriveProgram(env, driver);
        process.setProcessEnvironment(env);
        process.setProgram(QString::fromStdString(programs.orbinal.string()));
        process.setProcessChannelMode(unwatched ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
        process.start();
        return process.waitForStarted();
    };
    const auto boxes = [&] { return orbinal::test::ReadFile(driver / "Orbinal.log"); };

    QProcess office;
    ASSERT_TRUE(start(office, ":91", "71", false));
    ASSERT_TRUE(WaitFor([] { return bool(velt::win::FindWindow(velt::kMainWindowClass)); }, 60))
        << "the program did not register " << velt::kMainWindowClass;
    ASSERT_TRUE(velt::win::SendMessageTimeout(velt::win::FindWindow(velt::kMainWindowClass), velt::WM_VELT_MAIN_BUSY, 1,
                                              0, std::chrono::seconds(120))
                    .ok());
    const std::string before = WorkingFolderState(home.path());

    QProcess remote;
    ASSERT_TRUE(start(remote, "localhost:92.0", "72", true));
    ASSERT_TRUE(remote.waitForFinished(120000)) << "the start in the other session did not end";
    EXPECT_EQ(remote.exitStatus(), QProcess::NormalExit);
    QString said = orbinal::OtherSessionText(QStringLiteral("디스플레이 :91, 세션 71"),
                                             QString::fromStdString(home.path().string()));
    said.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    EXPECT_EQ(boxes(), "box " + said.toStdString() + "\n") << "not told on its own screen";
    EXPECT_EQ(WorkingFolderState(home.path()), before);
    EXPECT_EQ(office.state(), QProcess::Running);

    // The same start on a screen nobody watches (the run command's virtual
    // screen where there is no display): told in the terminal, and it ends
    // without waiting for an OK nobody would press.
    fs::remove(driver / "Orbinal.log");
    QProcess unwatched;
    ASSERT_TRUE(start(unwatched, "localhost:92.0", "72", true, true));
    ASSERT_TRUE(unwatched.waitForFinished(120000)) << "the start on a screen nobody watches did not end";
    EXPECT_EQ(unwatched.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(unwatched.exitCode(), 0);
    EXPECT_EQ(boxes(), "") << "a box nobody sees";
    const QString terminal = QString::fromLocal8Bit(unwatched.readAllStandardError());
    EXPECT_TRUE(terminal.contains(orbinal::OtherSessionText(QStringLiteral("디스플레이 :91, 세션 71"),
                                                            QString::fromStdString(home.path().string()))))
        << terminal.toStdString();
    EXPECT_EQ(WorkingFolderState(home.path()), before);
    EXPECT_EQ(office.state(), QProcess::Running);

    // The office's own display, written with its screen: handed over.
    fs::remove(driver / "Orbinal.log");
    QProcess again;
    ASSERT_TRUE(start(again, ":91.0", "71", true));
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_EQ(boxes(), "") << "a start on the program's own display is handed over";
    EXPECT_TRUE(fs::exists(driver / "Orbinal.started"));
    EXPECT_EQ(WorkingFolderState(home.path()), before);

    office.terminate();
    ASSERT_TRUE(office.waitForFinished(120000));
    EXPECT_EQ(office.exitCode(), 0);
}

// A logout (SIGTERM) while another program's chart request opens the chart's
// condition dialog over the main window: at the request, while the
// preparation's progress bar shows (its events let the end through before
// the dialog could show), as the dialog shows and once it waits. Each time
// the program ends within seconds, asking nothing: a dialog that would open
// after the end has begun does not open.
TEST(ProgramRun, ASignalEndsTheProgramWhateverAChartRequestIsOpening) {
    orbinal::test::TempVeltHome home;
    const CopiedPrograms programs = CopyProgramsBeside(home);
    const fs::path driver = home.path().parent_path() / "driver";
    fs::create_directories(driver);
    // The database of a subject with a chart kept for it; the file is the
    // user's to write, so the chart's request opens its condition dialog.
    const fs::path database = home.path().parent_path() / "분석 자료.db";
    velt::testsupport::newAnalysisDatabase(database);
    std::int32_t subject = 0;
    {
        velt::db::Connection conn(database);
        subject = velt::testsupport::addSubject(conn, "분석 주제", 1);
        velt::mgr::charts::storeChart(conn, "CHT003", subject, nullptr, [](velt::db::Connection& c) {
            c.execute("INSERT INTO CHT003 (row, col, val) VALUES (0, 0, '출원인'), (1, 0, '가'), (1, 1, 3)");
        });
    }
    velt::testsupport::recordAsCurrentFile(home.path(), database);
    // CHT003, the applicants' ranking.
    constexpr int kChartIndex = 2;

    struct Moment {
        const char* name;
        const char* windowClass;  // the driver signals when it shows; none: the test, at the request
        int afterMs;
    };
    const Moment moments[] = {
        {"at the request", nullptr, 0},
        {"while the preparation's progress bar shows", "QProgressBar", 0},
        {"as the condition dialog shows", "velt::forms::Form", 0},
        {"while the condition dialog waits", "velt::forms::Form", 500},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        for (const char* file : {"Orbinal.log", "Orbinal.signal", "Orbinal.signalled"}) fs::remove(driver / file);
        if (moment.windowClass)
            std::ofstream(driver / "Orbinal.signal") << moment.windowClass << ' ' << moment.afterMs << '\n';
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        DriveProgram(env, driver);
        program.setProcessEnvironment(env);
        program.setProgram(QString::fromStdString(programs.orbinal.string()));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start();
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(WaitFor([] { return bool(velt::win::FindWindow(velt::kMainWindowClass)); }, 60))
            << "the program did not register " << velt::kMainWindowClass;
        ASSERT_TRUE(velt::win::SendMessageTimeout(velt::win::FindWindow(velt::kMainWindowClass),
                                                  velt::WM_VELT_MAIN_BUSY, 1, 0, std::chrono::seconds(120))
                        .ok());
        const velt::win::SendResult request =
            velt::win::SendMessageTimeout(velt::win::FindWindow(velt::kMainWindowClass),
                                          velt::WM_VELT_MAIN_SHOW_ANALYSIS, kChartIndex, subject,
                                          std::chrono::seconds(60));
        ASSERT_TRUE(request.ok());
        if (!moment.windowClass) ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        const bool ended = program.waitForFinished(30000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << "the program still ran 30 s after the signal";
        if (moment.windowClass) {
            EXPECT_TRUE(fs::exists(driver / "Orbinal.signalled")) << "no " << moment.windowClass << " showed";
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(orbinal::test::ReadFile(driver / "Orbinal.log"), "") << "the end asked something";
        EXPECT_FALSE(velt::win::FindWindow(velt::kMainWindowClass));
    }
}

}  // namespace
