// The agent as a program: one instance per user, its end when the main
// program closes, and its end by the user or the session whatever windows
// are open.

#include "agent/engine/CReservation.h"
#include "agent/engine/ReservationFile.h"
#include "agent/ui/CMainFrame.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "tests/agent/JobDoubles.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/TestHome.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include <signal.h>
#include <sys/types.h>

namespace velt::agent::ui::test {

namespace {

using velt::agent::test::PumpUntil;

QString AgentProgram() {
    return QStringLiteral(VELT_BINARY_DIR "/agent/veltagent");
}

// `opener`: the report file of the window opener loaded into the agent
// (none: the agent runs alone); `act`: whether it opens windows as well.
void StartAgent(QProcess& process, const std::filesystem::path& opener = {}, bool act = true) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!opener.empty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(AGENT_WINDOW_OPENER));
        env.insert(QStringLiteral("VELT_TEST_OPENER_REPORT"), QString::fromStdString(opener.string()));
        env.insert(QStringLiteral("VELT_TEST_OPENER_ACT"), act ? QStringLiteral("1") : QStringLiteral("0"));
        // A sanitizer build wants its run-time first among the libraries.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QStringLiteral(":")) +
                       QStringLiteral("verify_asan_link_order=0"));
    }
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(AgentProgram(), {});
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A reservation of two chosen hits of a site the agent does not know: when
// it runs, both hits fail and the job asks what to do with them.
velt::agent::CReservation Reservation(std::time_t start, std::int32_t jobId, std::int32_t subjectId) {
    velt::agent::CReservation r;
    r.m_timeFrom = r.m_timeTo = start;
    r.m_nJobId = jobId;
    r.m_nSubjectId = subjectId;
    r.m_nSiteCount = 1;
    r.m_pSiteNames = {"NOWHERE"};
    r.m_pUrlTemplates = {"http://127.0.0.1:9/detail?n=%%PatentNum%%"};
    velt::agent::CDownloadRequest request;
    request.m_nDownloadType = velt::agent::CDownloadRequest::kDownloadChosen;
    request.m_nDetailNumType = velt::agent::CDownloadRequest::kDetailByOrdinal;
    request.m_pIndexes = {1, 2};
    request.m_nFromIndex = 1;
    request.m_nToIndex = 2;
    request.m_pSiteQuery = std::make_unique<velt::agent::CSiteQuery>(10);
    request.m_pSiteQuery->m_strCurDbName = "NOWHERE";
    request.m_pSiteQuery->m_strCurQuery = "laser";
    r.m_pRequests.push_back(std::move(request));
    return r;
}

// A working folder with a database of one subject, named by Veltpath.dat,
// and reservation.sav holding three reservations due two hours ago and one
// due tomorrow. The ids of the jobs, the tomorrow's last.
struct AgentHome {
    velt::testsupport::TestHome home;
    std::int32_t subjectId = 0;
    std::vector<std::int32_t> jobs;

    AgentHome() {
        const std::filesystem::path db = home.file("분석.db");
        velt::testsupport::newAnalysisDatabase(db);
        velt::db::Connection conn(db);
        subjectId = velt::testsupport::addSubject(conn, "레이저", 1);
        for (int i = 0; i < 5; ++i) jobs.push_back(velt::testsupport::addJob(conn, subjectId));
        std::ofstream(home.file("Veltpath.dat"), std::ios::binary) << db.string();
        // The paid site, as an installation adds it (its home page answers
        // nothing): the paid-site browser opens on it.
        std::ofstream(home.file("search_url.cfg"), std::ios::binary)
            << "#\nDB_ID:DELPHION\nHOME_PAGE_URL:http://127.0.0.1:9/\nSEARCH_TYPE:QUICK\n"
               "URL_TEMPLATE:http://127.0.0.1:9/q\nVAR_LIST:PAGE:page;QUERY:q;\n#\n";

        const std::time_t now = std::time(nullptr);
        std::vector<velt::agent::CReservation> all;
        for (int i = 0; i < 3; ++i) all.push_back(Reservation(now - 7200, jobs[static_cast<std::size_t>(i)], subjectId));
        all.push_back(Reservation(now + 86400, jobs[3], subjectId));
        std::vector<const velt::agent::CReservation*> pointers;
        for (const auto& r : all) pointers.push_back(&r);
        std::ofstream(ReservationFile(), std::ios::binary) << velt::agent::FormatReservations(pointers);
    }

    std::filesystem::path ReservationFile() const { return home.file("reservation.sav"); }

    // The job ids of the reservations the file holds now.
    std::vector<std::int32_t> SavedJobs() const {
        const velt::agent::ReservationFileContent content = velt::agent::ParseReservations(ReadFile(ReservationFile()));
        EXPECT_FALSE(content.damaged());
        std::vector<std::int32_t> ids;
        for (const auto& r : content.reservations) ids.push_back(r.m_nJobId);
        return ids;
    }
};

// Waits until the opener reports every window of `expected` on screen.
bool WaitForWindows(QProcess& process, const std::filesystem::path& report, const std::set<std::string>& expected,
                    std::chrono::seconds limit = std::chrono::seconds(60)) {
    return PumpUntil(
               [&] {
                   std::istringstream lines(ReadFile(report));
                   std::set<std::string> shown;
                   for (std::string line; std::getline(lines, line);) shown.insert(line);
                   return std::includes(shown.begin(), shown.end(), expected.begin(), expected.end()) ||
                          process.state() != QProcess::Running;
               },
               limit) &&
           process.state() == QProcess::Running;
}

bool WaitForAgentWindow(QProcess& process) {
    return PumpUntil([&] {
        return static_cast<bool>(velt::win::FindWindow(velt::kAgentWindowClass)) ||
               process.state() == QProcess::NotRunning;
    }) && process.state() == QProcess::Running;
}

// Waits up to `limit` for the agent to end; false when it still runs.
bool Ended(QProcess& process, std::chrono::milliseconds limit) {
    const bool ended = process.waitForFinished(static_cast<int>(limit.count()));
    if (!ended) {
        process.kill();
        process.waitForFinished(10000);
    }
    return ended;
}

}  // namespace

TEST(AgentProgram, OneAgentPerUserAndAnIdleShutdownCompactsTheDatabaseOnce) {
    velt::testsupport::TestHome home;
    // A database with free pages, named by Veltpath.dat as the main program
    // leaves it.
    const std::filesystem::path db = home.file("분석.db");
    velt::testsupport::newAnalysisDatabase(db);
    {
        velt::db::Connection conn(db);
        conn.execute("CREATE TABLE Filler (t TEXT)");
        for (int i = 0; i < 200; ++i) conn.execute("INSERT INTO Filler VALUES (?)", {std::string(2000, 'x')});
        conn.execute("DROP TABLE Filler");
        ASSERT_GT(conn.scalar("PRAGMA freelist_count").toInt64(), 0);
    }
    std::ofstream(home.file("Veltpath.dat"), std::ios::binary) << db.string();

    QProcess first;
    StartAgent(first);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(PumpUntil([&] {
        return static_cast<bool>(velt::win::FindWindow(velt::kAgentWindowClass)) ||
               first.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    StartAgent(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first agent runs on";

    // The request: one compaction, and the agent ends. From the request on
    // it is an ending agent, which a second request (a main program started
    // again) does not find, and a new agent waits for.
    const velt::win::HWND agent = velt::win::FindWindow(velt::kAgentWindowClass);
    EXPECT_TRUE(velt::win::SendMessageTimeout(agent, velt::WM_VELT_AGENT_SHUTDOWN, 0, 0, std::chrono::seconds(30)).ok());
    EXPECT_FALSE(velt::win::FindWindow(velt::kAgentWindowClass));
    EXPECT_TRUE(velt::win::FindWindow(velt::kEndingAgentWindowClass));
    EXPECT_EQ(velt::win::SendMessageTimeout(agent, velt::WM_VELT_AGENT_SHUTDOWN, 0, 0, std::chrono::seconds(30)).status,
              velt::win::SendStatus::NoWindow);
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(velt::win::FindWindow(velt::kAgentWindowClass));
    EXPECT_FALSE(velt::win::FindWindow(velt::kEndingAgentWindowClass));

    velt::db::Connection conn(db);
    EXPECT_EQ(conn.scalar("PRAGMA freelist_count").toInt64(), 0) << "compacted";
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM ArcSubjectTree").toInt64(), 1) << "nothing lost";
}

namespace {

// A program of its own (Python's sqlite3) on the file until `stop` appears:
// the writer commits a row of Probe every 3 ms and writes the longest of
// its commits (seconds) to `report`; the reader reads in transactions of
// half a second, one after the other, as a user paging through a list.
pid_t StartOtherProgram(const std::filesystem::path& db, const std::filesystem::path& folder, bool writer,
                        const std::filesystem::path& stop, const std::filesystem::path& report) {
    const std::filesystem::path script = folder / (writer ? "writer.py" : "reader.py");
    std::ofstream(script, std::ios::binary)
        << "import os, sqlite3, sys, time\n"
           "db = sqlite3.connect(sys.argv[1], timeout=60, isolation_level=None)\n"
           "longest = 0.0\n"
           "n = 0\n"
           "open(sys.argv[3] + '.ready', 'w').close()\n"
           "while not os.path.exists(sys.argv[2]):\n"
        << (writer ? "    n += 1\n"
                     "    start = time.monotonic()\n"
                     "    db.execute('INSERT INTO Probe (n) VALUES (?)', (n,))\n"
                     "    longest = max(longest, time.monotonic() - start)\n"
                     "    time.sleep(0.003)\n"
                   : "    db.execute('BEGIN')\n"
                     "    db.execute('SELECT count(*) FROM Filler').fetchone()\n"
                     "    time.sleep(0.5)\n"
                     "    db.execute('COMMIT')\n")
        << "open(sys.argv[3], 'w').write(str(longest))\n"
           "db.close()\n";
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("python3", "python3", script.c_str(), db.c_str(), stop.c_str(), report.c_str(), nullptr);
        ::_exit(127);
    }
    return child;
}

// The agent started alone, asked to end as the main program's end asks it;
// false when it did not end well.
bool RunAgentToItsEnd() {
    QProcess agent;
    StartAgent(agent);
    if (!agent.waitForStarted() || !WaitForAgentWindow(agent)) return false;
    const velt::win::HWND window = velt::win::FindWindow(velt::kAgentWindowClass);
    if (!velt::win::SendMessageTimeout(window, velt::WM_VELT_AGENT_SHUTDOWN, 0, 0, std::chrono::seconds(30)).ok())
        return false;
    return agent.waitForFinished(120000) && agent.exitStatus() == QProcess::NormalExit && agent.exitCode() == 0;
}

}  // namespace

// The compaction at the main program's end while other programs have the
// file open, a reader and a writer that commits every 3 ms: nothing is
// compacted, their commits are not held up, and no log beyond its bound is
// left beside the file. The file is some 40 MB with a third of it free: a
// compaction would write a log of some 27 MB, beyond the bound of 16 MiB,
// which the reader keeps. Once they have closed it, the next end compacts it.
TEST(AgentProgram, TheEndsCompactionLeavesAFileOtherProgramsHaveOpenForALaterEnd) {
    velt::testsupport::TestHome home;
    const std::filesystem::path db = home.file("분석.db");
    velt::testsupport::newAnalysisDatabase(db);
    {
        velt::db::Connection conn(db);
        conn.execute("CREATE TABLE Filler (n INTEGER PRIMARY KEY, t TEXT)");
        conn.execute("CREATE TABLE Probe (n INTEGER PRIMARY KEY)");
        velt::db::Transaction tx(conn);
        for (int i = 0; i < 10000; ++i) conn.execute("INSERT INTO Filler VALUES (?, ?)", {i, std::string(3900, 'x')});
        tx.commit();
        conn.execute("DELETE FROM Filler WHERE n % 3 = 0");
    }
    std::ofstream(home.file("Veltpath.dat"), std::ios::binary) << db.string();
    const auto pagesOf = [&](const char* pragma) {
        return velt::db::Connection(db, velt::db::OpenMode::ReadOnly).scalar(pragma).toInt64();
    };
    const long long pagesBefore = pagesOf("PRAGMA page_count"), freeBefore = pagesOf("PRAGMA freelist_count");
    ASSERT_GT(freeBefore, pagesBefore / 4);

    const std::filesystem::path stop = home.file("stop"), writerReport = home.file("writer.txt"),
                                readerReport = home.file("reader.txt");
    const pid_t writer = StartOtherProgram(db, home.home(), true, stop, writerReport);
    const pid_t reader = StartOtherProgram(db, home.home(), false, stop, readerReport);
    ASSERT_TRUE(PumpUntil([&] {
        return std::filesystem::exists(writerReport.string() + ".ready") &&
               std::filesystem::exists(readerReport.string() + ".ready");
    })) << "python3 could not be started";

    EXPECT_TRUE(RunAgentToItsEnd());
    std::error_code ec;
    const auto log = std::filesystem::file_size(velt::db::databaseSideFile(db, "-wal"), ec);
    std::ofstream(stop).close();
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const double longest = std::stod("0" + ReadFile(writerReport));

    // The writer's rows may take a free page or two; a compaction frees none.
    EXPECT_GE(pagesOf("PRAGMA page_count"), pagesBefore) << "compacted under the other programs";
    EXPECT_GT(pagesOf("PRAGMA freelist_count"), freeBefore / 2) << "compacted under the other programs";
    EXPECT_LT(longest, 1.0) << "the other program's commits waited (seconds)";
    EXPECT_LE(ec ? 0 : log, 16u * 1024 * 1024) << "a log beyond its bound beside the file";
    EXPECT_GT(pagesOf("SELECT count(*) FROM Probe"), 0);

    // Alone, it is compacted as ever.
    EXPECT_TRUE(RunAgentToItsEnd());
    EXPECT_EQ(pagesOf("PRAGMA freelist_count"), 0) << "compacted";
    EXPECT_LT(pagesOf("PRAGMA page_count"), pagesBefore);
    EXPECT_EQ(pagesOf("SELECT count(*) FROM Filler"), 6666);
}

// The user's "종료." after a search request and an import request, the
// search window and the site selection on screen, while the reservations
// that were due at the start have run (the first asks about its failed
// hits): the agent ends at once and writes its reservations.
TEST(AgentProgram, ExitAfterASearchAndAnImportRequestEndsTheAgentAndSavesItsReservations) {
    AgentHome home;
    const std::filesystem::path report = home.home.file("windows.txt");
    QProcess agent;
    StartAgent(agent, report, false);
    ASSERT_TRUE(agent.waitForStarted());
    ASSERT_TRUE(WaitForAgentWindow(agent));
    const velt::win::HWND window = velt::win::FindWindow(velt::kAgentWindowClass);
    const auto send = [&](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM l) {
        return velt::win::SendMessageTimeout(window, msg, w, l, std::chrono::seconds(30)).ok();
    };
    const auto job = static_cast<velt::win::WPARAM>(home.jobs[4]);
    ASSERT_TRUE(send(velt::WM_VELT_AGENT_FREE_SEARCH, job, home.subjectId));
    ASSERT_TRUE(send(velt::WM_VELT_AGENT_FILE_IMPORT, job, home.subjectId));
    ASSERT_TRUE(WaitForWindows(agent, report,
                               {"velt::agent::ui::CSearchWnd", "velt::agent::ui::CSiteSelectDlg",
                                "velt::agent::ui::CDownloadErrorDlg"}))
        << ReadFile(report);

    // The tray menu's command; posted, since the agent may be gone before
    // an answer could come back.
    ASSERT_TRUE(velt::win::PostMessage(window, CMainFrame::WM_COMMAND, CMainFrame::ID_APP_EXIT_NOW, 0));
    ASSERT_TRUE(Ended(agent, std::chrono::seconds(10))) << "the agent still runs after \"종료.\"";
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(agent.exitCode(), 0);
    EXPECT_FALSE(velt::win::FindWindow(velt::kAgentWindowClass));
    // The due ones ran and are gone; tomorrow's is still pending.
    EXPECT_EQ(home.SavedJobs(), std::vector<std::int32_t>{home.jobs[3]}) << ReadFile(home.ReservationFile());
}

// Every window the agent can open left open, three of them modal (the
// reservation list, the file selection, the question about a download's
// failed hits), then the session's end: the agent ends within seconds, and
// reservation.sav holds exactly the reservations still pending.
TEST(AgentProgram, TheEndWithEveryWindowOpenEndsTheAgentAndKeepsThePendingReservations) {
    AgentHome home;
    const std::filesystem::path report = home.home.file("windows.txt");
    QProcess agent;
    StartAgent(agent, report);
    ASSERT_TRUE(agent.waitForStarted());
    ASSERT_TRUE(WaitForAgentWindow(agent));
    const velt::win::HWND window = velt::win::FindWindow(velt::kAgentWindowClass);
    const auto send = [&](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM l) {
        return velt::win::SendMessageTimeout(window, msg, w, l, std::chrono::seconds(30)).ok();
    };
    const auto job = static_cast<velt::win::WPARAM>(home.jobs[4]);
    ASSERT_TRUE(send(velt::WM_VELT_AGENT_FREE_SEARCH, job, home.subjectId));
    ASSERT_TRUE(send(velt::WM_VELT_AGENT_PAID_SEARCH, job, home.subjectId));
    // The site selection. The opener chooses its site, which opens the file
    // selection, opens a page in the patent browser and the reservation list.
    ASSERT_TRUE(send(velt::WM_VELT_AGENT_FILE_IMPORT, job, home.subjectId));
    std::set<std::string> every = {"velt::agent::ui::CSearchWnd",        "velt::agent::ui::COmbrenBrowserWnd",
                                   "velt::agent::ui::CPatentBrowserFrame", "velt::agent::ui::CSiteSelectDlg",
                                   "velt::agent::ui::CFileSelectDlg",     "velt::agent::ui::CReservationDlg",
                                   "velt::agent::ui::CDownloadErrorDlg"};
    ASSERT_TRUE(WaitForWindows(agent, report, every)) << ReadFile(report);
    // The job state last: it hides itself when its last row goes, and on a
    // busy machine a due reservation's job may end after it was shown.
    every.insert("velt::agent::ui::CJobStateHostWnd");
    bool allShown = false;
    for (int attempt = 0; attempt < 5 && !allShown; ++attempt) {
        ASSERT_TRUE(send(CMainFrame::WM_COMMAND, CMainFrame::ID_SHOW_JOB_STATE, 0));
        allShown = WaitForWindows(agent, report, every, std::chrono::seconds(10));
    }
    ASSERT_TRUE(allShown) << ReadFile(report);

    agent.terminate();
    ASSERT_TRUE(Ended(agent, std::chrono::seconds(10))) << "the agent still runs after the end request";
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(agent.exitCode(), 0);
    EXPECT_FALSE(velt::win::FindWindow(velt::kAgentWindowClass));
    // The three due reservations became jobs (the first asked about its
    // failed hits, the others waited): only tomorrow's is pending.
    EXPECT_EQ(home.SavedJobs(), std::vector<std::int32_t>{home.jobs[3]}) << ReadFile(home.ReservationFile());
}

namespace {

// The agents of this test's working folder that run now (zombies aside).
std::vector<pid_t> AgentsOf(const std::filesystem::path& workingFolder) {
    std::vector<pid_t> found;
    const std::string mine = "VELT_HOME=" + workingFolder.string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path() / "exe", ignored).filename() != "veltagent") continue;
        if (ReadFile(entry.path() / "status").find("State:\tZ") != std::string::npos) continue;
        std::string environment = ReadFile(entry.path() / "environ");
        std::replace(environment.begin(), environment.end(), '\0', '\n');
        if (("\n" + environment).find("\n" + mine + "\n") == std::string::npos) continue;
        found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// The main program as its user runs it: the driver loaded (tests/main's
// ProgramDriver.cpp) that takes 파일 → 종료 and answers the boxes of the
// program and of the agent it starts.
class DrivenMainProgram {
public:
    explicit DrivenMainProgram(std::filesystem::path driver) : m_driver(std::move(driver)) {
        std::filesystem::create_directories(m_driver);
    }
    ~DrivenMainProgram() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    void Start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORBINAL_DRIVER));
        env.insert(QStringLiteral("VELT_TEST_DRIVER"), QString::fromStdString(m_driver.string()));
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + QStringLiteral(":")) +
                                                       QStringLiteral("verify_asan_link_order=0"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VELT_BINARY_DIR "/main/Orbinal"), {});
    }
    // A command to the driver, and its answer ("" when none came in time).
    std::string Ask(const std::string& command) {
        const std::filesystem::path answer = m_driver / "answer";
        std::filesystem::remove(answer);
        std::ofstream(m_driver / "command.new") << command;
        std::filesystem::rename(m_driver / "command.new", m_driver / "command");
        if (!PumpUntil([&] { return std::filesystem::exists(answer) || m_process.state() == QProcess::NotRunning; },
                       std::chrono::seconds(60)))
            return "";
        std::string said = ReadFile(answer);
        while (!said.empty() && said.back() == '\n') said.pop_back();
        return said;
    }
    QProcess& Process() { return m_process; }

private:
    std::filesystem::path m_driver;
    QProcess m_process;
};

}  // namespace

// 파일 → 종료, and the main program started again at once, while its agent
// (told to end) compacts the file before it ends. The new start's agent runs
// all the same, the ending one not taken for it, and runs the reservation
// that reservation.sav held by then (written by another agent of the
// folder's), due a minute later: the ending agent, which had none, wrote
// no list over it.
TEST(AgentProgram, AQuickRestartOfTheMainProgramLeavesAnAgentThatRunsTheReservationDue) {
    velt::testsupport::TestHome home;
    const std::filesystem::path db = home.file("분석.db");
    velt::testsupport::newAnalysisDatabase(db);
    std::int32_t subject = 0, job = 0;
    {
        velt::db::Connection conn(db);
        subject = velt::testsupport::addSubject(conn, "레이저", 1);
        job = velt::testsupport::addJob(conn, subject);
    }
    velt::testsupport::recordAsCurrentFile(home.home(), db);

    DrivenMainProgram first(home.root() / "driver");
    first.Start();
    ASSERT_EQ(first.Ask("ready").rfind("ready", 0), 0u) << "the main program did not start";
    // Its agent has started (its start read reservation.sav: none) once it
    // answers.
    ASSERT_TRUE(PumpUntil([] { return static_cast<bool>(velt::win::FindWindow(velt::kAgentWindowClass)); },
                          std::chrono::seconds(60)));
    ASSERT_TRUE(velt::win::SendMessageTimeout(velt::win::FindWindow(velt::kAgentWindowClass), velt::WM_USER + 1, 0, 0,
                                              std::chrono::seconds(60))
                    .ok());
    const std::vector<pid_t> ending = AgentsOf(home.home());
    ASSERT_EQ(ending.size(), 1u);

    // Due a minute later (the file keeps the minute: at the next one).
    const velt::agent::CReservation due = Reservation(std::time(nullptr) + 60, job, subject);
    std::ofstream(home.file("reservation.sav"), std::ios::binary) << velt::agent::FormatReservations({&due});

    ASSERT_EQ(first.Ask("exit"), "exiting");
    ASSERT_TRUE(first.Process().waitForFinished(60000));
    DrivenMainProgram second(home.root() / "driver");
    second.Start();
    ASSERT_EQ(second.Ask("ready").rfind("ready", 0), 0u) << "the main program did not start again";

    // The first agent ends; an agent runs after it.
    EXPECT_TRUE(PumpUntil(
        [&] {
            const std::vector<pid_t> now = AgentsOf(home.home());
            return std::find(now.begin(), now.end(), ending[0]) == now.end();
        },
        std::chrono::seconds(60)))
        << "the agent told to end still runs";
    EXPECT_TRUE(PumpUntil([] { return static_cast<bool>(velt::win::FindWindow(velt::kAgentWindowClass)); },
                          std::chrono::seconds(30)))
        << "no agent runs after the new start";
    const std::vector<pid_t> running = AgentsOf(home.home());
    EXPECT_EQ(running.size(), 1u);

    // The reservation's job starts when due.
    const auto started = [&] {
        velt::db::Connection conn(db, velt::db::OpenMode::ReadOnly);
        return conn.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'AgtJobStart'").toInt64() > 0 &&
               conn.scalar("SELECT count(*) FROM AgtJobStart WHERE job_id = ?", {job}).toInt64() > 0;
    };
    EXPECT_TRUE(PumpUntil(started, std::chrono::seconds(120))) << ReadFile(home.file("reservation.sav"));
    EXPECT_EQ(velt::agent::ParseReservations(ReadFile(home.file("reservation.sav"))).reservations.size(), 0u);

    EXPECT_EQ(second.Ask("exit"), "exiting");
    EXPECT_TRUE(second.Process().waitForFinished(60000));
    // The job asks about its failed hits; the session's end ends the agent.
    for (const pid_t pid : AgentsOf(home.home())) ::kill(pid, SIGTERM);
    EXPECT_TRUE(PumpUntil([&] { return AgentsOf(home.home()).empty(); }, std::chrono::seconds(60)));
}

}  // namespace velt::agent::ui::test
