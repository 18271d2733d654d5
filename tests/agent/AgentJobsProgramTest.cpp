// The agent as a program at its jobs: the real veltagent, started on a
// working folder of its own and driven by due reservations against the
// test's patent site (the shipped NOLK site and its plug-in, its detail pages
// served here), while another program switches the registered database,
// puts a copy in the place of the file, or the file may only be read by the
// agent's user. What the agent stores, where, what it tells, and that no
// box of it holds the queue of jobs.

#include "agent/engine/CDownloadJob.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/HeldNotes.h"
#include "agent/engine/CReservation.h"
#include "agent/engine/CReservationWnd.h"
#include "agent/engine/ReservationFile.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/text/Convert.h"
#include "platform/text/Replace.h"
#include "shared/WindowMessages.h"
#include "tests/agent/JobDoubles.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/OtherTool.h"
#include "tests/support/TestHome.h"

#include "TestHttpServer.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef NOLK_PLUGIN_DIR

namespace velt::agent::test {

namespace {

using Strings = std::vector<std::string>;

// A hit's application number on the site, and as the database stores it.
std::string SiteNumber(int hit) {
    char number[32];
    std::snprintf(number, sizeof number, "10-2003-%07d", hit);
    return number;
}
std::string StoredNumber(int hit) {
    char number[32];
    std::snprintf(number, sizeof number, "KR2003-%07d", hit);
    return number;
}

// The patent site: NOLK's detail page of hit n, one "name: value" a line
// once cleaned, in CP949 as the site sends it. Hits from a chosen one on are
// held back (the connection open, nothing sent) until the test lets them go,
// so that a job stands still in the middle of its download.
class PatentSite {
public:
    PatentSite()
        : m_server([this](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
              Serve(request, ex);
          }) {}
    ~PatentSite() { Release(); }
    PatentSite(const PatentSite&) = delete;
    PatentSite& operator=(const PatentSite&) = delete;

    std::string Template() const { return m_server.url("/nolk/detail?n=%%PatentNum%%"); }
    // Hits held before this one and not yet let go are let go now.
    void HoldFrom(int hit) {
        {
            std::lock_guard lock(m_mutex);
            m_holdFrom = hit;
            m_released = false;
        }
        m_changed.notify_all();
    }
    // Hits from this one on are not found (the site answers 404).
    void FailFrom(int hit) {
        std::lock_guard lock(m_mutex);
        m_failFrom = hit;
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    // The hits asked for, in order (a hit tried twice is there twice).
    std::vector<int> Asked() const {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    void Serve(const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        const std::size_t at = request.target.find("n=");
        const int hit = at == std::string::npos ? 0 : std::atoi(request.target.c_str() + at + 2);
        {
            std::unique_lock lock(m_mutex);
            m_asked.push_back(hit);
            if (m_holdFrom > 0 && hit >= m_holdFrom)
                m_changed.wait_for(lock, std::chrono::minutes(2), [&] { return m_released || hit < m_holdFrom; });
            if (m_failFrom > 0 && hit >= m_failFrom) {
                lock.unlock();
                ex.reply(404, "<html>not found</html>", {{"Content-Type", "text/html"}});
                return;
            }
        }
        const std::string page = "<html><body><p>국가: KR</p><table><tr><th>출원번호:</th><td>" + SiteNumber(hit) +
                                 "</td></tr><tr><th>출원일자:</th><td>2003-07-15</td></tr></table><div>발명의 명칭: "
                                 "장치 " +
                                 std::to_string(hit) + "</div><div>국제특허분류: G06F 17/30</div></body></html>";
        ex.reply(200, velt::text::fromUtf8(page, velt::text::Encoding::Cp949), {{"Content-Type", "text/html"}});
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holdFrom = 0;
    int m_failFrom = 0;
    bool m_released = false;
    std::vector<int> m_asked;
    velt::test::TestHttpServer m_server;
};

// A database file of the working folder with one subject.
struct Database {
    std::filesystem::path file;
    std::int32_t subject = 0;

    Database(const std::filesystem::path& path, const std::string& subjectName, bool registered = true)
        : file(path) {
        std::optional<std::filesystem::path> before;
        if (!registered) before = velt::db::findDataSource("velt2");
        velt::testsupport::newAnalysisDatabase(file);
        if (before) velt::testsupport::useAsDataSource(*before);
        velt::db::Connection conn(file);
        subject = velt::testsupport::addSubject(conn, subjectName, 1);
    }
    std::int32_t AddJob() const {
        velt::db::Connection conn(file);
        return velt::testsupport::addJob(conn, subject);
    }
    std::int64_t Count(const std::string& sql, const velt::db::Params& params = {}) const {
        velt::db::Connection conn(file, velt::db::OpenMode::ReadOnly);
        return conn.scalar(sql, params).toInt64();
    }
    std::int64_t Staged(std::int32_t job) const {
        return Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job});
    }
    std::int64_t Stored() const { return Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subject}); }
    // Hits 1 to `hits` of the site each stored once in the subject.
    bool StoredOnce(int hits) const {
        for (int i = 1; i <= hits; ++i)
            if (Count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num = ?", {subject, StoredNumber(i)}) !=
                1)
                return false;
        return Stored() == hits;
    }
};

// A reservation of hits 1 to `hits` of the patent site for the job, due two
// minutes ago, made on `database` (none: a file of an older agent).
CReservation Reservation(const PatentSite& site, std::int32_t jobId, std::int32_t subjectId, int hits,
                         const std::string& database) {
    CReservation r;
    r.m_timeFrom = r.m_timeTo = std::time(nullptr) - 120;
    r.m_nJobId = jobId;
    r.m_nSubjectId = subjectId;
    r.m_nSiteCount = 1;
    r.m_pSiteNames = {"NOLK"};
    r.m_pUrlTemplates = {site.Template()};
    r.m_strDatabase = database;
    CDownloadRequest request;
    request.m_nDownloadType = CDownloadRequest::kDownloadRange;
    request.m_nDetailNumType = CDownloadRequest::kDetailByOrdinal;
    request.m_nFromIndex = 1;
    request.m_nToIndex = hits;
    request.m_pSiteQuery = std::make_unique<CSiteQuery>(10);
    request.m_pSiteQuery->m_strCurDbName = "NOLK";
    request.m_pSiteQuery->m_strCurQuery = "laser";
    r.m_pRequests.push_back(std::move(request));
    return r;
}

void WriteReservations(const std::filesystem::path& folder, const std::vector<CReservation>& all) {
    std::vector<const CReservation*> pointers;
    for (const CReservation& r : all) pointers.push_back(&r);
    std::ofstream(folder / CReservationWnd::kFileName, std::ios::binary) << FormatReservations(pointers);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Escaped(std::string text) {
    velt::text::replaceAll(text, "\n", "\\n");
    return text;
}

// The agent's files: the program, the plug-in it loads from beside its
// folder, and the window opener the tests preload into it.
std::vector<std::filesystem::path> AgentFiles() {
    return {VELT_BINARY_DIR "/agent/veltagent", std::filesystem::path(NOLK_PLUGIN_DIR) / "libNOLK.so",
            AGENT_WINDOW_OPENER};
}

// The real agent on the test's working folder, on the offscreen platform,
// with the window opener watching (and logging each window and box); as the
// user "nobody" when asked, from where that user reaches it (a copy when
// the checkout is private). Nobody answers its boxes.
class AgentRun {
public:
    struct Options {
        bool asAnotherUser = false;
        std::filesystem::path runtime;  // its window-message folder (none: the test's)
        // More of its environment (the window opener's other settings).
        std::vector<std::pair<std::string, std::string>> environment;
    };
    AgentRun(const velt::testsupport::TestHome& home, const std::string& name, const Options& options)
        : m_folder(home.root() / name), m_log(m_folder / "shown.log"), m_report(m_folder / "windows") {
        // Its own folder for the opener's files (and a home for another
        // user), writable by its user.
        std::filesystem::create_directories(m_folder);
        if (options.asAnotherUser)
            ::chown(m_folder.c_str(), velt::testsupport::kAnotherUser, velt::testsupport::kAnotherUser);
        const std::vector<std::filesystem::path> files = AgentFiles();
        std::vector<std::filesystem::path> run = files;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (options.asAnotherUser) {
            const velt::testsupport::ProgramsForAnotherUser& programs = velt::testsupport::programsForAnotherUser(files);
            for (std::filesystem::path& file : run) file = programs.at(file);
            for (const std::string& e : programs.environment()) {
                const std::size_t is = e.find('=');
                env.insert(QString::fromStdString(e.substr(0, is)), QString::fromStdString(e.substr(is + 1)));
            }
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QString::fromStdString(run[2].string()));
        env.insert(QStringLiteral("VELT_TEST_OPENER_REPORT"), QString::fromStdString(m_report.string()));
        env.insert(QStringLiteral("VELT_TEST_OPENER_LOG"), QString::fromStdString(m_log.string()));
        env.insert(QStringLiteral("VELT_TEST_OPENER_ACT"), QStringLiteral("0"));
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + QStringLiteral(":")) +
                                                       QStringLiteral("verify_asan_link_order=0"));
        if (!options.runtime.empty())
            env.insert(QStringLiteral("VELT_RUNTIME_DIR"), QString::fromStdString(options.runtime.string()));
        for (const auto& [name, value] : options.environment)
            env.insert(QString::fromStdString(name), QString::fromStdString(value));
        if (options.asAnotherUser) {
            // A home of its own: the browser engine and Qt keep their files there.
            env.insert(QStringLiteral("HOME"), QString::fromStdString(m_folder.string()));
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            m_process.setChildProcessModifier([] {
                if (!velt::testsupport::becomeAnotherUser()) ::_exit(125);
            });
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromStdString(run[0].string()), {});
        m_process.waitForStarted(30000);
    }
    ~AgentRun() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    AgentRun(const AgentRun&) = delete;
    AgentRun& operator=(const AgentRun&) = delete;

    bool Running() const { return m_process.state() == QProcess::Running; }
    // How it ended, for a test that finds it gone (its errors are on the
    // test's standard error).
    std::string End() const {
        if (Running()) return "it runs";
        if (m_process.exitStatus() == QProcess::CrashExit) return "it crashed";
        return "it ended with exit code " + std::to_string(m_process.exitCode()) +
               (m_process.exitCode() == 125 ? " (it could not become the user nobody)"
                : m_process.exitCode() == 127 ? " (it could not be started: a file it needs was not reachable)"
                                               : "");
    }
    // Sends the signal, as the session's end or a terminal's hang-up does.
    void Signal(int signal) const { ::kill(static_cast<pid_t>(m_process.processId()), signal); }
    // True when the agent ended within the time given.
    bool EndsWithin(std::chrono::seconds limit) {
        return m_process.state() == QProcess::NotRunning ||
               m_process.waitForFinished(static_cast<int>(std::chrono::milliseconds(limit).count()));
    }
    // True once the agent has the file open (its start is at the file).
    bool HasOpen(const std::filesystem::path& file) const {
        std::error_code error;
        const std::filesystem::path fds = "/proc/" + std::to_string(m_process.processId()) + "/fd";
        for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
            std::error_code ignored;
            if (std::filesystem::read_symlink(fd.path(), ignored) == file) return true;
        }
        return false;
    }
    // SIGTERM, as the session's end sends it; true when the agent ended
    // within half a minute.
    bool Terminate() {
        m_process.terminate();
        return m_process.waitForFinished(30000) && m_process.exitStatus() == QProcess::NormalExit;
    }
    // The windows and boxes the agent showed, in order: "window <class>",
    // "box <text>" (line feeds as "\n").
    Strings Shown() const {
        Strings lines;
        std::istringstream in(ReadFile(m_log));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool ShowedBox(const std::string& text) const {
        const Strings shown = Shown();
        return std::find(shown.begin(), shown.end(), "box " + Escaped(text)) != shown.end();
    }
    // True when a box whose text begins so was shown.
    bool ShowedBoxStartingWith(const std::string& start) const {
        for (const std::string& line : Shown())
            if (line.rfind("box " + Escaped(start), 0) == 0) return true;
        return false;
    }
    bool ShowedWindow(const std::string& endOfClass) const {
        for (const std::string& line : Shown())
            if (line.rfind("window ", 0) == 0 && line.size() >= endOfClass.size() &&
                line.compare(line.size() - endOfClass.size(), endOfClass.size(), endOfClass) == 0)
                return true;
        return false;
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_log;
    std::filesystem::path m_report;
    QProcess m_process;
};

class AgentJobsProgramTest : public ::testing::Test {
protected:
    AgentJobsProgramTest() { std::ofstream(m_home.file("Veltpath.dat"), std::ios::binary) << m_home.file("velt21.db").string(); }

    // Waits up to a minute (the reservation check runs every 5 seconds).
    static bool Within(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        return PumpUntil(done, limit);
    }

    // A new job of the database's subject and the agent's one reservation:
    // hits 1 to 6 of the site, due now, made on the database's file.
    std::int32_t ReserveSixHits(const Database& db) {
        const std::int32_t job = db.AddJob();
        std::vector<CReservation> reservations;
        reservations.push_back(Reservation(m_site, job, db.subject, 6, db.file.string()));
        WriteReservations(m_home.home(), reservations);
        return job;
    }

    velt::testsupport::TestHome m_home;
    PatentSite m_site;
};

}  // namespace

// After a crash the agent's start names the jobs it stores now in a box. No
// one answers it (an unattended agent, its user away): the reservation due
// meanwhile runs all the same, and its hits are stored.
TEST_F(AgentJobsProgramTest, AReservationRunsWhileTheStartsBoxWaitsForAnAnswer) {
    MainWindowProbe main;
    const Database db(m_home.file("velt21.db"), "반도체");
    // An agent that was killed during job `left`: its entry running, no lock.
    const std::int32_t left = db.AddJob();
    {
        velt::db::Connection conn(db.file);
        for (const char* number : {"KR2001-0000001", "KR2001-0000002"}) velt::testsupport::addSearchHit(conn, left, number);
        conn.execute("INSERT INTO AgtPendingAnalysis (job_id, estimated_qty, job_desc, running) VALUES (?, 2, 'NOLK(x)', 1)",
                     {left});
    }
    const std::int32_t reserved = db.AddJob();
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, reserved, db.subject, 3, db.file.string()));
    WriteReservations(m_home.home(), reservations);

    AgentRun agent(m_home, "agent", {});
    const std::string recovered = CPatentDBAdapter::RecoveredText({{left, "반도체", 2, ""}});
    ASSERT_TRUE(Within([&] { return agent.ShowedBox(recovered) || !agent.Running(); })) << "the start's box";
    EXPECT_TRUE(Within([&] { return db.Stored() == 5 || !agent.Running(); }))
        << "the reservation's job waits for nobody's answer";
    EXPECT_EQ(db.Count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND appl_num LIKE 'KR2003-%'", {db.subject}),
              3);
    EXPECT_EQ(db.Count("SELECT coalesce(collected_qty, -1) FROM ArcJobLog WHERE job_id = ?", {reserved}), 3);
    EXPECT_TRUE(agent.Running());
    EXPECT_TRUE(Within([&] {
        const std::vector<velt::win::UINT> notices = main.Messages();
        return std::count(notices.begin(), notices.end(), velt::WM_VELT_MAIN_JOB_DONE) >= 2;
    }));
    // It ended in the file open now: no note of where its hits went.
    const std::string whereTheHitsWent = "box 작업 " + std::to_string(reserved) + "(주제";
    PumpUntil([] { return false; }, std::chrono::seconds(1));
    for (const std::string& line : agent.Shown()) EXPECT_NE(line.rfind(whereTheHitsWent, 0), 0u) << line;
}

// The end from outside (SIGTERM from the session, SIGHUP from a terminal)
// comes while the start stores a job an agent left running. Another
// program holds the write lock meanwhile, so that the start's pass is still
// at the job when the signal comes and names it only after the end has
// begun. Every run ends within seconds, and shows no box at its end: the
// note waits for the next start, which shows it.
TEST_F(AgentJobsProgramTest, AnEndFromOutsideWhileTheStartStoresAJobEndsWithinSecondsAndKeepsTheNote) {
    const Database db(m_home.file("velt21.db"), "반도체");
    struct Run {
        int signal;
        int afterMs;  // after the start has the file open
    };
    const Run runs[] = {{SIGTERM, 300}, {SIGHUP, 300}, {SIGTERM, 800}, {SIGHUP, 800}, {SIGTERM, 1500}, {SIGHUP, 0}};
    std::vector<CPatentDBAdapter::JobNote> stored;
    std::set<std::string> shownLater;
    int next = 1;
    for (const Run& run : runs) {
        SCOPED_TRACE("signal " + std::to_string(run.signal) + " after " + std::to_string(run.afterMs) + " ms");
        // An agent that was killed during job `left`: its entry running, no lock.
        const std::int32_t left = db.AddJob();
        const std::string first = "KR2001-" + std::to_string(1000000 + next++);
        const std::string second = "KR2001-" + std::to_string(1000000 + next++);
        {
            velt::db::Connection conn(db.file);
            for (const std::string& number : {first, second}) velt::testsupport::addSearchHit(conn, left, number);
            conn.execute(
                "INSERT INTO AgtPendingAnalysis (job_id, estimated_qty, job_desc, running) VALUES (?, 2, 'NOLK(x)', 1)",
                {left});
        }
        const std::int64_t before = db.Stored();
        // Another program's write, held until a second after the signal.
        const std::filesystem::path held = m_home.root() / "held";
        const std::filesystem::path release = m_home.root() / "release";
        std::filesystem::remove(held);
        std::filesystem::remove(release);
        std::thread other([&] {
            velt::testsupport::runOtherTool(db.file, m_home.root(),
                                            "import os, time\n"
                                            "db.execute('BEGIN IMMEDIATE')\n"
                                            "open('" + held.string() + "', 'w').close()\n"
                                            "while not os.path.exists('" + release.string() + "'): time.sleep(0.05)\n"
                                            "time.sleep(1)\n"
                                            "db.execute('ROLLBACK')");
        });
        const auto releaseLock = [&] { std::ofstream(release).put('1'); };
        ASSERT_TRUE(Within([&] { return std::filesystem::exists(held); })) << "the other program holds the lock";
        {
            AgentRun agent(m_home, "agent" + std::to_string(next), {});
            EXPECT_TRUE(Within([&] { return agent.HasOpen(db.file) || !agent.Running(); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(run.afterMs));
            agent.Signal(run.signal);
            releaseLock();
            EXPECT_TRUE(agent.EndsWithin(std::chrono::seconds(20))) << "the agent ends within seconds";
            EXPECT_FALSE(agent.ShowedBox(CPatentDBAdapter::RecoveredText({{left, "반도체", 2, ""}})))
                << "no box at the end";
            // The notes earlier ends kept, shown by this start.
            for (const std::string& line : agent.Shown()) shownLater.insert(line);
        }
        other.join();
        if (db.Stored() == before + 2) {
            stored.push_back({left, "반도체", 2, ""});
        } else {
            EXPECT_EQ(db.Stored(), before) << "the job is stored whole or left whole";
            // The end came before the pass was at the job: the next run's
            // start has its own job alone.
            velt::db::Connection conn(db.file);
            conn.execute("DELETE FROM AgtSearchResult WHERE job_id = ?", {left});
            conn.execute("DELETE FROM AgtPendingAnalysis WHERE job_id = ?", {left});
        }
    }
    EXPECT_FALSE(stored.empty()) << "no run's start stored its job after the signal: the runs tried nothing";

    // A later start shows what the ends kept from being shown.
    AgentRun agent(m_home, "next", {});
    for (const CPatentDBAdapter::JobNote& note : stored) {
        const std::string box = "box " + Escaped(CPatentDBAdapter::RecoveredText({note}));
        EXPECT_TRUE(shownLater.count(box) > 0 || Within([&] {
                        const Strings shown = agent.Shown();
                        return std::find(shown.begin(), shown.end(), box) != shown.end();
                    }))
            << "job " << note.jobId << "; the runs showed " << ::testing::PrintToString(shownLater)
            << "; the later start showed " << ::testing::PrintToString(agent.Shown());
    }
}

// Another program (Python's sqlite3, a process of its own) holding the
// file's write lock until released.
class WriteLockHeldElsewhere {
public:
    WriteLockHeldElsewhere(const std::filesystem::path& file, const std::filesystem::path& scratch)
        : m_held(scratch / "held"), m_release(scratch / "release") {
        std::filesystem::remove(m_held);
        std::filesystem::remove(m_release);
        m_other = std::thread([this, file, scratch] {
            velt::testsupport::runOtherTool(file, scratch,
                                            "import os, time\n"
                                            "db.execute('BEGIN IMMEDIATE')\n"
                                            "open('" + m_held.string() + "', 'w').close()\n"
                                            "while not os.path.exists('" + m_release.string() +
                                                "'): time.sleep(0.05)\n"
                                                "db.execute('ROLLBACK')");
        });
    }
    ~WriteLockHeldElsewhere() { Release(); }
    bool Held() const { return std::filesystem::exists(m_held); }
    void Release() {
        if (!m_other.joinable()) return;
        std::ofstream(m_release).put('1');
        m_other.join();
    }

private:
    std::filesystem::path m_held;
    std::filesystem::path m_release;
    std::thread m_other;
};

// The end from outside while the agent waits for another program's write
// lock, which that program keeps far longer than the end may take (the
// agent's own writers would wait minutes for it): at the start's pass over
// a job an agent left, and mid-download with hits staged. The agent ends
// within seconds every run, says nothing of the job as stored, and the next
// start, the lock given back, stores every staged hit once.
TEST_F(AgentJobsProgramTest, AnEndFromOutsideNeverWaitsForAnotherProgramsWriteLock) {
    enum class Moment { StartsPass, MidDownload };
    const struct {
        Moment moment;
        int signal;
        int afterMs;  // after the agent is at the lock
    } runs[] = {{Moment::StartsPass, SIGTERM, 300},  {Moment::StartsPass, SIGHUP, 800},
                {Moment::StartsPass, SIGTERM, 2000}, {Moment::MidDownload, SIGTERM, 300},
                {Moment::MidDownload, SIGHUP, 1500}};
    int n = 0;
    for (const auto& run : runs) {
        ++n;
        SCOPED_TRACE("run " + std::to_string(n) + ": signal " + std::to_string(run.signal) + " after " +
                     std::to_string(run.afterMs) + " ms");
        // A subject of its own: an earlier run's note, kept for the next
        // start, names another.
        const std::string subject = "반도체" + std::to_string(n);
        const Database db(m_home.file("end" + std::to_string(n) + ".db"), subject);
        const std::int32_t job = db.AddJob();
        int staged = 0;
        const auto askedFor4 = [&] {
            const std::vector<int> asked = m_site.Asked();
            return std::count(asked.begin(), asked.end(), 4);
        };
        const auto askedBefore = askedFor4();
        std::optional<WriteLockHeldElsewhere> lock;
        std::optional<AgentRun> agent;
        if (run.moment == Moment::StartsPass) {
            // An agent that was killed during the job: its entry running, no lock.
            velt::db::Connection conn(db.file);
            for (int hit = 1; hit <= 2; ++hit) velt::testsupport::addSearchHit(conn, job, StoredNumber(hit));
            conn.execute(
                "INSERT INTO AgtPendingAnalysis (job_id, estimated_qty, job_desc, running) VALUES (?, 2, 'NOLK(x)', 1)",
                {job});
            staged = 2;
            lock.emplace(db.file, m_home.root());
            ASSERT_TRUE(Within([&] { return lock->Held(); })) << "the other program holds the lock";
            agent.emplace(m_home, "agent" + std::to_string(n), AgentRun::Options{});
            ASSERT_TRUE(Within([&] { return agent->HasOpen(db.file) || !agent->Running(); }));
        } else {
            std::vector<CReservation> reservations;
            reservations.push_back(Reservation(m_site, job, db.subject, 6, db.file.string()));
            WriteReservations(m_home.home(), reservations);
            m_site.HoldFrom(4);
            agent.emplace(m_home, "agent" + std::to_string(n), AgentRun::Options{});
            ASSERT_TRUE(Within([&] { return db.Staged(job) == 3 || !agent->Running(); }));
            staged = 3;
            lock.emplace(db.file, m_home.root());
            ASSERT_TRUE(Within([&] { return lock->Held(); })) << "the other program holds the lock";
            // Hit 4, asked for and held by the site, is sent and waits for
            // the lock to be staged.
            ASSERT_TRUE(Within([&] { return askedFor4() > askedBefore || !agent->Running(); }));
            m_site.Release();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(run.afterMs));
        agent->Signal(run.signal);
        EXPECT_TRUE(agent->EndsWithin(std::chrono::seconds(10))) << "the agent ends while the lock is still held";
        lock->Release();
        EXPECT_TRUE(agent->EndsWithin(std::chrono::seconds(60)));
        EXPECT_FALSE(agent->ShowedBox(CPatentDBAdapter::RecoveredText({{job, subject, staged, ""}})));
        agent.reset();
        EXPECT_EQ(db.Stored(), 0) << "nothing stored while the lock was held";
        EXPECT_EQ(db.Staged(job), staged) << "every staged hit still waits for the next start";
        WriteReservations(m_home.home(), {});

        AgentRun next(m_home, "next" + std::to_string(n), {});
        EXPECT_TRUE(Within([&] { return db.Stored() == staged || !next.Running(); }));
        EXPECT_TRUE(db.StoredOnce(staged)) << "no hit lost, none twice";
        EXPECT_EQ(db.Staged(job), 0);
        EXPECT_TRUE(Within([&] { return next.ShowedBox(CPatentDBAdapter::RecoveredText({{job, subject, staged, ""}})); }))
            << "the next start names the job it stored";
        ASSERT_TRUE(next.Terminate());
    }
}

// The session ends (SIGTERM) while a job downloads: its staged hits stay in
// the file with its entry, and the next start stores every one of them and
// names the job, as after kill -9.
TEST_F(AgentJobsProgramTest, ASessionsEndDuringADownloadLeavesEveryStagedHitForTheNextStart) {
    MainWindowProbe main;
    const Database db(m_home.file("velt21.db"), "반도체");
    const std::int32_t job = db.AddJob();
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, job, db.subject, 7, db.file.string()));
    WriteReservations(m_home.home(), reservations);
    m_site.HoldFrom(4);
    {
        AgentRun agent(m_home, "first", {});
        ASSERT_TRUE(Within([&] { return db.Staged(job) == 3 || !agent.Running(); }));
        ASSERT_TRUE(Within([&] {
            const std::vector<int> asked = m_site.Asked();
            return std::find(asked.begin(), asked.end(), 4) != asked.end() || !agent.Running();
        }));
        ASSERT_TRUE(agent.Terminate());
    }
    EXPECT_EQ(db.Staged(job), 3);
    EXPECT_EQ(db.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ? AND running = 1", {job}), 1)
        << "the job is left as one the agent did not finish";
    EXPECT_EQ(db.Stored(), 0);
    m_site.Release();

    AgentRun next(m_home, "next", {});
    EXPECT_TRUE(Within([&] { return db.Stored() == 3 || !next.Running(); }));
    EXPECT_EQ(db.Stored(), 3);
    EXPECT_TRUE(db.StoredOnce(3));
    EXPECT_EQ(db.Staged(job), 0);
    EXPECT_TRUE(Within([&] { return next.ShowedBox(CPatentDBAdapter::RecoveredText({{job, "반도체", 3, ""}})); }));
}

// A closed file and its side files (-wal, -shm) as ordinary tools leave it.
const char* const kSideFiles[] = {"", "-wal", "-shm"};

// The closed file and its side files copied beside themselves and renamed
// into place, as a sync client or a file manager's paste leaves them: the
// same content under new inodes.
void CopyAndRenameIntoPlace(const std::filesystem::path& database) {
    for (const char* side : kSideFiles) {
        const std::filesystem::path file = database.string() + side;
        if (!std::filesystem::exists(file)) continue;
        const std::filesystem::path part = file.string() + ".part";
        std::filesystem::copy_file(file, part);
        std::filesystem::rename(part, file);
    }
}

// The closed file and its side files moved into `folder` by mv (another file
// system): "" when moved, else the command that failed.
std::string MoveInto(const std::filesystem::path& database, const std::filesystem::path& folder) {
    for (const char* side : kSideFiles) {
        const std::filesystem::path file = database.string() + side;
        if (!std::filesystem::exists(file)) continue;
        const std::string mv = "mv -- '" + file.string() + "' '" + folder.string() + "/'";
        if (std::system(mv.c_str()) != 0) return mv;
    }
    return {};
}

std::string InodeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? std::to_string(st.st_ino) : std::string();
}

// A folder on another file system than the test's (a tmpfs); removed with
// what it holds when the object goes. Empty when there is none.
class FolderOnAnotherFileSystem {
public:
    explicit FolderOnAnotherFileSystem(const std::filesystem::path& beside) {
        struct stat here {}, there {};
        if (::stat(beside.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
            return;
        std::string name = "/dev/shm/velt-move-XXXXXX";
        if (::mkdtemp(name.data())) m_folder = name;
    }
    ~FolderOnAnotherFileSystem() {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    FolderOnAnotherFileSystem(const FolderOnAnotherFileSystem&) = delete;
    FolderOnAnotherFileSystem& operator=(const FolderOnAnotherFileSystem&) = delete;
    const std::filesystem::path& Path() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

// A download killed (kill -9) or ended by the session (SIGTERM) with 8 hits
// of 30 staged, its closed file then left alone or moved or restored as
// ordinary tools do, each giving it a new inode: copied and renamed into
// place (a move to another disk, rsync, a file manager's paste, a sync
// client), `mv` to another file system, a backup program's restore. The
// next start stores the 8 hits once, as the job left running, and says
// nothing of a copy. A copy of the closed file opened instead, while the
// original still holds the job's entry (the agent was killed: no record of
// the job's end anywhere), gets nothing of the job and says so; the
// original, opened again, stores its own job.
TEST_F(AgentJobsProgramTest, AnInterruptedJobIsStoredOnceWhateverOrdinaryToolMovedItsClosedFile) {
    enum class Tool { Nothing, CopiedAndRenamedIntoPlace, MovedToAnotherFileSystem, RestoredFromBackup, CopyOpened };
    const struct {
        const char* name;
        int signal;
        Tool tool;
    } cases[] = {
        {"killed", SIGKILL, Tool::Nothing},
        {"ended", SIGTERM, Tool::Nothing},
        {"killed-copied-into-place", SIGKILL, Tool::CopiedAndRenamedIntoPlace},
        {"ended-copied-into-place", SIGTERM, Tool::CopiedAndRenamedIntoPlace},
        {"killed-mv-to-another-file-system", SIGKILL, Tool::MovedToAnotherFileSystem},
        {"ended-mv-to-another-file-system", SIGTERM, Tool::MovedToAnotherFileSystem},
        {"killed-restored-from-backup", SIGKILL, Tool::RestoredFromBackup},
        {"ended-restored-from-backup", SIGTERM, Tool::RestoredFromBackup},
        {"killed-copy-opened-beside-the-original", SIGKILL, Tool::CopyOpened},
    };
    constexpr int kStaged = 8;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const std::string subject = "반도체" + std::to_string(n);
        const Database db(m_home.file(std::string(c.name) + ".db"), subject);
        const std::int32_t job = db.AddJob();
        std::vector<CReservation> reservations;
        reservations.push_back(Reservation(m_site, job, db.subject, 30, db.file.string()));
        WriteReservations(m_home.home(), reservations);
        std::filesystem::remove(m_home.home() / kHeldNotesFileName);
        m_site.HoldFrom(kStaged + 1);
        {
            AgentRun agent(m_home, std::string(c.name) + "-first", {});
            ASSERT_TRUE(Within([&] { return db.Staged(job) == kStaged || !agent.Running(); })) << agent.End();
            if (c.signal == SIGTERM) {
                ASSERT_TRUE(agent.Terminate());
            } else {
                agent.Signal(SIGKILL);
                ASSERT_TRUE(agent.EndsWithin(std::chrono::seconds(10)));
            }
        }
        m_site.Release();
        WriteReservations(m_home.home(), {});
        ASSERT_EQ(db.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ? AND running = 1", {job}), 1);
        ASSERT_EQ(db.Staged(job), kStaged);

        // Where the file is now, and the file the next start finds open.
        Database now = db;
        const std::string inodeBefore = InodeOf(db.file);
        FolderOnAnotherFileSystem elsewhere(m_home.root());
        switch (c.tool) {
            case Tool::Nothing:
                break;
            case Tool::CopiedAndRenamedIntoPlace:
                CopyAndRenameIntoPlace(db.file);
                break;
            case Tool::MovedToAnotherFileSystem: {
                if (elsewhere.Path().empty()) {
                    std::cout << "[ row skipped ] " << c.name << ": /dev/shm is no other file system here\n";
                    continue;
                }
                ASSERT_EQ(MoveInto(db.file, elsewhere.Path()), "");
                now.file = elsewhere.Path() / db.file.filename();
                velt::testsupport::useAsDataSource(now.file);
                break;
            }
            case Tool::RestoredFromBackup: {
                // Backed up while closed; restored as such programs do: the
                // backup written beside the file and renamed over it.
                const std::filesystem::path backup = m_home.root() / (std::string(c.name) + "-backup");
                std::filesystem::create_directories(backup);
                for (const char* side : kSideFiles) {
                    const std::filesystem::path file = db.file.string() + side;
                    if (std::filesystem::exists(file)) std::filesystem::copy_file(file, backup / file.filename());
                }
                for (const char* side : kSideFiles) {
                    const std::filesystem::path file = db.file.string() + side;
                    const std::filesystem::path saved = backup / file.filename();
                    if (!std::filesystem::exists(saved)) continue;
                    const std::filesystem::path restoring = file.string() + ".restoring";
                    std::filesystem::copy_file(saved, restoring);
                    std::filesystem::rename(restoring, file);
                }
                break;
            }
            case Tool::CopyOpened:
                now.file = m_home.file(std::string(c.name) + "-copy.db");
                for (const char* side : kSideFiles) {
                    const std::filesystem::path file = db.file.string() + side;
                    if (std::filesystem::exists(file))
                        std::filesystem::copy_file(file, now.file.string() + side);
                }
                velt::testsupport::useAsDataSource(now.file);
                break;
        }
        if (c.tool != Tool::Nothing) {
            ASSERT_NE(InodeOf(now.file), inodeBefore) << "the file has a new inode";
        }

        const std::string recovered = CPatentDBAdapter::RecoveredText({{job, subject, kStaged, ""}});
        // The copy's box names the original, which stores the job when it is open.
        const std::string copied =
            CPatentDBAdapter::CopiedText({{job, subject, kStaged, "", db.file.string(), db.file.string()}});
        const auto saysCopy = [](const AgentRun& agent) {
            for (const std::string& line : agent.Shown())
                if (line.find("복사본") != std::string::npos) return true;
            return false;
        };
        AgentRun next(m_home, std::string(c.name) + "-next", {});
        if (c.tool != Tool::CopyOpened) {
            EXPECT_TRUE(Within([&] { return now.Stored() == kStaged || !next.Running(); })) << next.End();
            EXPECT_TRUE(now.StoredOnce(kStaged)) << "8 of 8 stored, each once";
            EXPECT_EQ(now.Staged(job), 0);
            EXPECT_EQ(now.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {job}), 0);
            EXPECT_TRUE(Within([&] { return next.ShowedBox(recovered) || !next.Running(); }));
            EXPECT_FALSE(saysCopy(next)) << ::testing::PrintToString(next.Shown());
            continue;
        }
        EXPECT_TRUE(Within([&] { return next.ShowedBox(copied) || !next.Running(); }))
            << ::testing::PrintToString(next.Shown());
        EXPECT_EQ(now.Stored(), 0) << "nothing of the job stored into the copy";
        EXPECT_EQ(now.Staged(job), 0);
        EXPECT_EQ(db.Staged(job), kStaged) << "the original keeps its job";
        EXPECT_EQ(db.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ? AND running = 1", {job}), 1);
        ASSERT_TRUE(next.Terminate());
        velt::testsupport::useAsDataSource(db.file);
        AgentRun original(m_home, std::string(c.name) + "-original", {});
        EXPECT_TRUE(Within([&] { return db.Stored() == kStaged || !original.Running(); })) << original.End();
        EXPECT_TRUE(db.StoredOnce(kStaged));
        EXPECT_TRUE(Within([&] { return original.ShowedBox(recovered) || !original.Running(); }));
    }
}

// Job numbers and inodes come back: a backup put back in place rewinds the
// file's job numbers (its inode stays), and a file deleted and made again
// under its name mostly gets the freed inode back with its numbers starting
// again. A job of a number the agent's record names as ended in that inode
// under that name, interrupted (kill -9, a logout's SIGTERM) with 8 hits
// staged, its closed file then moved as ordinary tools do, is still this
// file's own: the next start stores the 8 hits once and says so, never a
// copy's. Nor is a backup taken while a job ran a copy once the job ended in
// the file it then replaced (restored with rsync -I, which writes a new file
// and renames it into place), whether the job ended under a live agent or
// was interrupted and stored by a start before the restore.
// The real agent some thirty times over: a test run of its own
// (tests/agent/CMakeLists.txt), beside the rest of the program's tests.
class AgentJobsOfRestoredFilesTest : public AgentJobsProgramTest {};

TEST_F(AgentJobsOfRestoredFilesTest, AJobOfARestoredOrRemadeFileIsStoredOnceNeverAsACopys) {
    enum class Before {
        BackupCopiedInPlace,        // cp backup.db velt21.db over the closed file
        ShellRestore,               // the sqlite3 shell's .restore
        RemadeByTheDataManager,     // deleted, then made anew under its name
        SavedAsOverADeletedName,    // deleted, then another file saved as it
        BackupMidJobTheJobEnded,    // a backup taken mid-job; the job ends in the file
        BackupMidJobTheJobStored,   // a backup taken mid-job; the job interrupted, stored by a start
    };
    enum class Move { None, CopiedAndRenamed, MovedToAnotherFileSystem, RestoredFromTar, RsyncRestore };
    const struct {
        const char* name;
        Before before;
        int signal;  // 0: none
        Move move;
    } cases[] = {
        {"cp-in-place-killed-copied-and-renamed", Before::BackupCopiedInPlace, SIGKILL, Move::CopiedAndRenamed},
        {"cp-in-place-ended-mv-to-another-fs", Before::BackupCopiedInPlace, SIGTERM, Move::MovedToAnotherFileSystem},
        {"cp-in-place-killed-tar-restore", Before::BackupCopiedInPlace, SIGKILL, Move::RestoredFromTar},
        {"shell-restore-ended-copied-and-renamed", Before::ShellRestore, SIGTERM, Move::CopiedAndRenamed},
        {"shell-restore-killed-mv-to-another-fs", Before::ShellRestore, SIGKILL, Move::MovedToAnotherFileSystem},
        {"shell-restore-ended-tar-restore", Before::ShellRestore, SIGTERM, Move::RestoredFromTar},
        {"remade-killed-copied-and-renamed", Before::RemadeByTheDataManager, SIGKILL, Move::CopiedAndRenamed},
        {"remade-ended-mv-to-another-fs", Before::RemadeByTheDataManager, SIGTERM, Move::MovedToAnotherFileSystem},
        {"remade-killed-tar-restore", Before::RemadeByTheDataManager, SIGKILL, Move::RestoredFromTar},
        {"saved-as-ended-copied-and-renamed", Before::SavedAsOverADeletedName, SIGTERM, Move::CopiedAndRenamed},
        {"saved-as-killed-mv-to-another-fs", Before::SavedAsOverADeletedName, SIGKILL, Move::MovedToAnotherFileSystem},
        {"saved-as-ended-tar-restore", Before::SavedAsOverADeletedName, SIGTERM, Move::RestoredFromTar},
        {"backup-mid-job-job-ended-rsync", Before::BackupMidJobTheJobEnded, 0, Move::RsyncRestore},
        {"backup-mid-job-killed-stored-rsync", Before::BackupMidJobTheJobStored, SIGKILL, Move::RsyncRestore},
        {"backup-mid-job-ended-stored-rsync", Before::BackupMidJobTheJobStored, SIGTERM, Move::RsyncRestore},
    };
    constexpr int kStaged = 8;
    constexpr int kFirstHits = 2;
    for (const char* tool : {"cp", "tar", "rsync", "sqlite3"}) {
        ASSERT_EQ(std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()), 0)
            << tool << " is missing (scripts/deps.sh installs it)";
    }
    const auto run = [](const std::string& command) {
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << command;
        return status == 0;
    };
    const auto quoted = [](const std::filesystem::path& path) { return "'" + path.string() + "'"; };
    const auto noSideFiles = [](const std::filesystem::path& file) {
        return !std::filesystem::exists(file.string() + "-wal") && !std::filesystem::exists(file.string() + "-shm");
    };
    const auto stop = [](AgentRun& agent, int signal) {
        if (signal == SIGTERM) return agent.Terminate();
        agent.Signal(SIGKILL);
        return agent.EndsWithin(std::chrono::seconds(10));
    };
    const auto saysCopy = [](const AgentRun& agent) {
        for (const std::string& line : agent.Shown())
            if (line.find("복사본") != std::string::npos) return true;
        return false;
    };
    const auto backupMidJob = [](const Before before) {
        return before == Before::BackupMidJobTheJobEnded || before == Before::BackupMidJobTheJobStored;
    };

    // Each row's file with its subject, and for the rows whose file rewinds
    // a first job of the number that comes back, ended under the agent and
    // so in its record: one agent runs all of them.
    struct Row {
        std::optional<Database> db;
        std::string subject;
        std::int32_t firstJob = 0;
        std::filesystem::path backup;
    };
    std::vector<Row> rows(std::size(cases));
    std::vector<CReservation> firstJobs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Row& row = rows[i];
        row.subject = "반도체" + std::to_string(i + 1);
        row.db.emplace(m_home.file(std::string(c.name) + ".db"), row.subject);
        row.backup = m_home.root() / (std::string(c.name) + "-backup.db");
        if (c.before == Before::BackupCopiedInPlace) {
            ASSERT_TRUE(run("cp " + quoted(row.db->file) + " " + quoted(row.backup)));
        }
        if (c.before == Before::ShellRestore) {
            ASSERT_TRUE(run("sqlite3 " + quoted(row.db->file) + " \".backup " + row.backup.string() + "\""));
        }
        if (backupMidJob(c.before)) continue;
        row.firstJob = row.db->AddJob();
        firstJobs.push_back(Reservation(m_site, row.firstJob, row.db->subject, kFirstHits, row.db->file.string()));
    }
    WriteReservations(m_home.home(), firstJobs);
    {
        AgentRun agent(m_home, "first-jobs", {});
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            if (backupMidJob(cases[i].before)) continue;
            ASSERT_TRUE(Within([&] { return rows[i].db->Stored() == kFirstHits || !agent.Running(); },
                               std::chrono::seconds(120)))
                << cases[i].name << ": " << agent.End();
        }
        ASSERT_TRUE(agent.Terminate());
    }
    WriteReservations(m_home.home(), {});

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        Row& row = rows[i];
        Database& db = *row.db;
        velt::testsupport::useAsDataSource(db.file);
        std::filesystem::remove(m_home.home() / kHeldNotesFileName);

        // The first job's number comes back.
        const std::string inodeBefore = InodeOf(db.file);
        switch (c.before) {
            case Before::BackupCopiedInPlace:
                ASSERT_TRUE(noSideFiles(db.file)) << "the file is closed";
                ASSERT_TRUE(run("cp " + quoted(row.backup) + " " + quoted(db.file)));
                break;
            case Before::ShellRestore:
                ASSERT_TRUE(run("sqlite3 " + quoted(db.file) + " \".restore " + row.backup.string() + "\""));
                break;
            case Before::RemadeByTheDataManager:
            case Before::SavedAsOverADeletedName:
                for (const char* side : kSideFiles) std::filesystem::remove(db.file.string() + side);
                if (c.before == Before::RemadeByTheDataManager) {
                    db = Database(db.file, row.subject);
                } else {
                    const Database other(m_home.root() / (std::string(c.name) + "-other.db"), row.subject, false);
                    velt::db::copyDatabaseTo(other.file.string(), db.file.string());
                    db.subject = other.subject;
                }
                std::cout << "[ inode ] " << c.name << ": the file made again "
                          << (InodeOf(db.file) == inodeBefore ? "got its inode back" : "has a new inode") << "\n";
                break;
            case Before::BackupMidJobTheJobEnded:
            case Before::BackupMidJobTheJobStored:
                break;
        }
        if (!backupMidJob(c.before)) {
            if (c.before == Before::BackupCopiedInPlace || c.before == Before::ShellRestore) {
                ASSERT_EQ(InodeOf(db.file), inodeBefore) << "put back in place";
            }
            ASSERT_EQ(db.Stored(), 0) << "the first job's hits went with the file's content";
        }

        // A job interrupted with 8 hits staged; for the backups taken
        // mid-job, the backup is taken then.
        const std::int32_t job = db.AddJob();
        if (row.firstJob != 0) {
            ASSERT_EQ(job, row.firstJob) << "the number came back";
        }
        std::vector<CReservation> reservations;
        reservations.push_back(Reservation(m_site, job, db.subject, 30, db.file.string()));
        WriteReservations(m_home.home(), reservations);
        m_site.HoldFrom(kStaged + 1);
        {
            AgentRun agent(m_home, std::string(c.name) + "-job", {});
            ASSERT_TRUE(Within([&] { return db.Staged(job) == kStaged || !agent.Running(); })) << agent.End();
            if (backupMidJob(c.before)) {
                ASSERT_EQ(velt::testsupport::runOtherTool(db.file, m_home.root(),
                                                          "out = sqlite3.connect('" + row.backup.string() +
                                                              "')\ndb.backup(out)\nout.close()"),
                          0);
            }
            if (c.before == Before::BackupMidJobTheJobEnded) {
                m_site.Release();
                ASSERT_TRUE(Within([&] { return db.Stored() == 30 || !agent.Running(); })) << agent.End();
                ASSERT_TRUE(agent.Terminate());
            } else {
                ASSERT_TRUE(stop(agent, c.signal));
            }
        }
        m_site.Release();
        WriteReservations(m_home.home(), {});
        if (c.before == Before::BackupMidJobTheJobStored) {
            std::filesystem::remove(m_home.home() / kHeldNotesFileName);
            AgentRun agent(m_home, std::string(c.name) + "-stored", {});
            ASSERT_TRUE(Within([&] { return db.StoredOnce(kStaged) || !agent.Running(); })) << agent.End();
            ASSERT_TRUE(agent.Terminate());
        }

        // The closed file moved, or the backup restored over it.
        Database now = db;
        const std::string inodeOfTheJob = InodeOf(db.file);
        FolderOnAnotherFileSystem elsewhere(m_home.root());
        switch (c.move) {
            case Move::None:
                break;
            case Move::CopiedAndRenamed:
                CopyAndRenameIntoPlace(db.file);
                break;
            case Move::MovedToAnotherFileSystem:
                if (elsewhere.Path().empty()) {
                    std::cout << "[ row skipped ] " << c.name << ": /dev/shm is no other file system here\n";
                    continue;
                }
                ASSERT_EQ(MoveInto(db.file, elsewhere.Path()), "");
                now.file = elsewhere.Path() / db.file.filename();
                velt::testsupport::useAsDataSource(now.file);
                break;
            case Move::RestoredFromTar: {
                const std::filesystem::path archive = m_home.root() / (std::string(c.name) + ".tar");
                std::string names;
                for (const char* side : kSideFiles) {
                    const std::filesystem::path file = db.file.string() + side;
                    if (std::filesystem::exists(file)) names += " " + quoted(file.filename());
                }
                ASSERT_TRUE(run("tar -cf " + quoted(archive) + " -C " + quoted(m_home.home()) + names));
                ASSERT_TRUE(run("tar -xf " + quoted(archive) + " -C " + quoted(m_home.home())));
                break;
            }
            case Move::RsyncRestore:
                ASSERT_TRUE(noSideFiles(db.file)) << "the file is closed";
                ASSERT_TRUE(run("rsync -a -I " + quoted(row.backup) + " " + quoted(db.file)));
                break;
        }
        // tar takes the file out and makes it anew: ext4 mostly gives it the
        // freed inode back.
        if (c.move == Move::RestoredFromTar) {
            std::cout << "[ inode ] " << c.name << ": restored from tar "
                      << (InodeOf(now.file) == inodeOfTheJob ? "with the inode it had" : "with a new inode") << "\n";
        } else {
            ASSERT_NE(InodeOf(now.file), inodeOfTheJob) << "the file has a new inode";
        }
        ASSERT_EQ(now.Staged(job), kStaged);
        ASSERT_EQ(now.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ? AND running = 1", {job}), 1);

        std::filesystem::remove(m_home.home() / kHeldNotesFileName);
        AgentRun next(m_home, std::string(c.name) + "-next", {});
        EXPECT_TRUE(Within([&] { return now.Stored() == kStaged || saysCopy(next) || !next.Running(); }))
            << next.End();
        EXPECT_TRUE(now.StoredOnce(kStaged)) << "8 of 8 stored, each once: " << now.Stored() << " stored";
        EXPECT_EQ(now.Staged(job), 0);
        EXPECT_EQ(now.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {job}), 0);
        EXPECT_FALSE(saysCopy(next)) << ::testing::PrintToString(next.Shown());
        if (!saysCopy(next)) {
            EXPECT_TRUE(Within([&] {
                return next.ShowedBox(CPatentDBAdapter::RecoveredText({{job, row.subject, kStaged, ""}})) ||
                       !next.Running();
            })) << ::testing::PrintToString(next.Shown());
        }
        std::cout << "[ row ] " << c.name << ": " << now.Stored() << " of " << kStaged << " stored"
                  << (saysCopy(next) ? ", told as a copy's" : "") << "\n";
    }
}

// A note is shown once: a start's box still unanswered when the session
// ends is not shown again by the next start.
TEST_F(AgentJobsProgramTest, AStartsBoxUnansweredAtTheSessionsEndIsNotShownAgain) {
    const Database db(m_home.file("velt21.db"), "반도체");
    // Jobs left running by an agent that was killed: one for each start.
    const auto leaveRunning = [&](const std::string& number) {
        const std::int32_t job = db.AddJob();
        velt::db::Connection conn(db.file);
        velt::testsupport::addSearchHit(conn, job, number);
        conn.execute("INSERT INTO AgtPendingAnalysis (job_id, estimated_qty, job_desc, running) VALUES (?, 1, 'NOLK(x)', 1)",
                     {job});
        return job;
    };
    const std::int32_t first = leaveRunning("KR2001-0000001");
    const std::string firstBox = CPatentDBAdapter::RecoveredText({{first, "반도체", 1, ""}});
    {
        AgentRun agent(m_home, "first", {});
        ASSERT_TRUE(Within([&] { return agent.ShowedBox(firstBox) || !agent.Running(); })) << agent.End();
        ASSERT_TRUE(agent.Terminate()) << "the session ends while nobody answered the box";
    }
    const std::int32_t second = leaveRunning("KR2001-0000002");
    AgentRun next(m_home, "next", {});
    ASSERT_TRUE(Within([&] {
        return next.ShowedBox(CPatentDBAdapter::RecoveredText({{second, "반도체", 1, ""}})) || !next.Running();
    })) << next.End();
    PumpUntil([] { return false; }, std::chrono::seconds(1));
    const Strings shown = next.Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "box " + Escaped(firstBox)), 0)
        << "the first start's box was shown already";
}

// A backup taken while a job had just begun (its entry running, no hit
// yet), put in the place of the file after the job ended whole: the job's
// entry leaves nothing, and nothing is said of it.
TEST_F(AgentJobsProgramTest, ABackupOpenedAsTheFileSaysNothingOfAJobThatLeftNothing) {
    const Database db(m_home.file("velt21.db"), "반도체");
    const std::int32_t job = db.AddJob();
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, job, db.subject, 3, db.file.string()));
    WriteReservations(m_home.home(), reservations);
    m_site.HoldFrom(1);
    const std::filesystem::path backup = m_home.root() / "backup.db";
    {
        AgentRun agent(m_home, "agent", {});
        ASSERT_TRUE(Within([&] {
            return db.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ? AND running = 1", {job}) == 1 ||
                   !agent.Running();
        })) << agent.End();
        ASSERT_EQ(velt::testsupport::runOtherTool(db.file, m_home.root(),
                                                  "out = sqlite3.connect('" + backup.string() +
                                                      "')\ndb.backup(out)\nout.close()"),
                  0);
        m_site.Release();
        EXPECT_TRUE(Within([&] { return db.Stored() == 3 || !agent.Running(); }));
        ASSERT_TRUE(agent.Terminate());
    }
    std::filesystem::rename(backup, db.file);
    for (const char* side : {"-wal", "-shm"}) std::filesystem::remove(db.file.string() + side);
    ASSERT_EQ(db.Staged(job), 0);
    ASSERT_EQ(db.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ? AND running = 1", {job}), 1);

    AgentRun next(m_home, "next", {});
    EXPECT_TRUE(Within([&] {
        return db.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {job}) == 0 || !next.Running();
    })) << "the start's pass took the entry out";
    PumpUntil([] { return false; }, std::chrono::seconds(1));
    for (const std::string& line : next.Shown()) {
        EXPECT_EQ(line.find("복사본"), std::string::npos) << line;
        EXPECT_EQ(line.find("작업 " + std::to_string(job) + ","), std::string::npos) << line;
    }
    EXPECT_EQ(db.Stored(), 0) << "the backup holds none of the job's hits";
}

// The main program opens another database (the data source now names file
// 2) while the agent downloads a job of file 1, whose subject and job id
// file 2 has too: every hit of the job goes to file 1, nothing of it to
// file 2, whose own job keeps its log.
TEST_F(AgentJobsProgramTest, AnotherDatabaseOpenedMidJobGetsNothingOfTheJob) {
    const Database first(m_home.file("velt21.db"), "반도체");
    const Database second(m_home.file("other.db"), "DRAM", false);
    const std::int32_t job = first.AddJob();
    ASSERT_EQ(second.AddJob(), job) << "file 2 has a job of the same id";
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, job, first.subject, 6, first.file.string()));
    WriteReservations(m_home.home(), reservations);
    m_site.HoldFrom(4);

    AgentRun agent(m_home, "agent", {});
    ASSERT_TRUE(Within([&] { return first.Staged(job) == 3 || !agent.Running(); }));
    // DB 열기 of the main program.
    velt::testsupport::useAsDataSource(second.file);
    m_site.Release();
    EXPECT_TRUE(Within([&] { return first.Stored() == 6 || !agent.Running(); }));
    EXPECT_EQ(first.Stored(), 6);
    EXPECT_TRUE(first.StoredOnce(6));
    EXPECT_EQ(first.Staged(job), 0);
    EXPECT_EQ(first.Count("SELECT coalesce(collected_qty, -1) FROM ArcJobLog WHERE job_id = ?", {job}), 6);
    EXPECT_EQ(second.Staged(job), 0);
    EXPECT_EQ(second.Stored(), 0);
    EXPECT_EQ(second.Count("SELECT count(*) FROM AgtPendingAnalysis"), 0);
    EXPECT_EQ(second.Count("SELECT coalesce(collected_qty, -1) FROM ArcJobLog WHERE job_id = ?", {job}), -1)
        << "file 2's own job keeps its log (nothing collected)";
    // Its end says where its hits went, since the file open now has none.
    std::string told = CDownloadJob::kStoredInItsFileText;
    velt::text::replaceAll(told, "%%job%%", std::to_string(job));
    velt::text::replaceAll(told, "%%subject%%", "반도체");
    velt::text::replaceAll(told, "%%count%%", "6");
    velt::text::replaceAll(told, "%%file%%", first.file.string());
    velt::text::replaceAll(told, "%%open%%", second.file.string());
    EXPECT_TRUE(Within([&] { return agent.ShowedBox(told); })) << [&] {
        std::string all;
        for (const std::string& line : agent.Shown()) all += line + "\n";
        return all;
    }();
}

// A reservation made while file 1 was open comes due while file 2 is: it
// runs on file 1, whose job it is, and says so; file 2 gets nothing.
TEST_F(AgentJobsProgramTest, AReservationRunsOnTheFileItWasMadeOnAndSaysSo) {
    const Database first(m_home.file("velt21.db"), "반도체");
    const std::int32_t job = first.AddJob();
    const Database second(m_home.file("other.db"), "DRAM");
    ASSERT_EQ(second.AddJob(), job);
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, job, first.subject, 3, first.file.string()));
    WriteReservations(m_home.home(), reservations);

    AgentRun agent(m_home, "agent", {});
    EXPECT_TRUE(Within([&] { return first.Stored() == 3 || !agent.Running(); }));
    EXPECT_EQ(first.Stored(), 3);
    EXPECT_TRUE(first.StoredOnce(3));
    EXPECT_EQ(second.Staged(job), 0);
    EXPECT_EQ(second.Stored(), 0);
    std::string told = CReservationWnd::kOtherFileText;
    velt::text::replaceAll(told, "%%job%%", std::to_string(job));
    velt::text::replaceAll(told, "%%subject%%", "반도체");
    velt::text::replaceAll(told, "%%file%%", first.file.string());
    velt::text::replaceAll(told, "%%open%%", second.file.string());
    EXPECT_TRUE(Within([&] { return agent.ShowedBox(told); })) << [&] {
        std::string all;
        for (const std::string& line : agent.Shown()) all += line + "\n";
        return all;
    }();
}

// Another tool puts a copy of the file in its place (a copy renamed over
// it) while a job downloads. The job stops at its next hit and says why:
// nothing more of it is written into the old file or the new one, and the
// main program is not told it is done. A second agent starting meanwhile
// does not take the job, whose entry the copy carries, for one left
// running: the lock of the agent that runs it is in the old file.
TEST_F(AgentJobsProgramTest, ACopyPutInThePlaceOfTheFileMidJobEndsTheJobUnstored) {
    MainWindowProbe main;
    const Database db(m_home.file("velt21.db"), "반도체");
    const std::int32_t job = ReserveSixHits(db);
    m_site.HoldFrom(4);

    AgentRun agent(m_home, "agent", {});
    ASSERT_TRUE(Within([&] { return db.Staged(job) == 3 || !agent.Running(); }));
    // Another tool: a copy through SQLite's backup, renamed over the file.
    ASSERT_TRUE(velt::testsupport::putCopyInPlaceOf(db.file, m_home.home() / "copy.db"));
    ASSERT_EQ(db.Staged(job), 3) << "the copy carries the hits staged before it";

    // A second agent (another user's, say: its own window folder) starts on
    // the file put in place, while the first still runs the job.
    const std::filesystem::path runtime = m_home.root() / "second-runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    {
        AgentRun second(m_home, "second", {false, runtime, {}});
        const std::string fileId = [&] {
            struct stat st {};
            ::stat(db.file.c_str(), &st);
            return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        }();
        const std::string copied = CPatentDBAdapter::CopiedText({{job, "반도체", 3, ""}});
        EXPECT_TRUE(Within([&] { return second.ShowedBox(copied) || !second.Running(); }))
            << "the second agent's start takes the copy's entry out with its hits, and says so";
        EXPECT_EQ(db.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {job}), 0);
        EXPECT_EQ(db.Staged(job), 0);
        EXPECT_EQ(db.Stored(), 0) << "and does not store the job the first agent runs";
        ASSERT_TRUE(second.Terminate());
    }

    m_site.Release();
    EXPECT_TRUE(Within([&] { return agent.ShowedBox(CPatentDBAdapter::kFileReplacedText) || !agent.Running(); }));
    EXPECT_EQ(db.Stored(), 0) << "never \"stored\" with hits outside the file under the name";
    EXPECT_EQ(db.Staged(job), 0) << "nothing of the job written into the file put in place";
    const std::vector<int> asked = m_site.Asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 5), 0) << "the job stopped at its next hit";
    EXPECT_TRUE(Within([&] { return !main.Messages().empty(); }));
    EXPECT_EQ(main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED});
}

// Without a second agent: the copy put in place keeps the job's entry and
// its 3 hits until the agent's next pass, which must keep the box's word
// that nothing more of the job is stored.
TEST_F(AgentJobsProgramTest, TheEntryOfACopyPutInPlaceIsNeverStoredAfterTheBoxSaidItWouldNotBe) {
    MainWindowProbe main;
    const Database db(m_home.file("velt21.db"), "반도체");
    const std::int32_t job = db.AddJob();
    const std::int32_t later = db.AddJob();
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, job, db.subject, 6, db.file.string()));
    WriteReservations(m_home.home(), reservations);
    m_site.HoldFrom(4);

    AgentRun agent(m_home, "agent", {});
    ASSERT_TRUE(Within([&] { return db.Staged(job) == 3 || !agent.Running(); }));
    ASSERT_TRUE(velt::testsupport::putCopyInPlaceOf(db.file, m_home.home() / "copy.db"));
    m_site.Release();
    ASSERT_TRUE(Within([&] { return agent.ShowedBox(CPatentDBAdapter::kFileReplacedText) || !agent.Running(); }));
    ASSERT_TRUE(agent.Terminate());
    EXPECT_EQ(db.Staged(job), 3) << "the copy still carries them";
    // The next start's pass, and the pass before its job.
    reservations.clear();
    reservations.push_back(Reservation(m_site, later, db.subject, 2, db.file.string()));
    WriteReservations(m_home.home(), reservations);
    AgentRun next(m_home, "next", {});
    EXPECT_TRUE(Within([&] { return db.Stored() >= 2 || !next.Running(); }));
    EXPECT_TRUE(Within([&] { return next.ShowedBox(CPatentDBAdapter::CopiedText({{job, "반도체", 3, ""}})); }));
    EXPECT_EQ(db.Stored(), 2) << "only the later job's hits: the copy's 3 are never stored";
    EXPECT_EQ(db.Staged(job), 0);
    EXPECT_EQ(db.Count("SELECT count(*) FROM AgtPendingAnalysis"), 0);
}

// 다른 이름으로 저장 while a job runs: the main program goes on with the
// copy (another program copies the file through SQLite and registers the
// copy). The job ends whole in the file it began on; the copy's entry and
// the hits it carries are never stored into the copy as an interrupted job.
TEST_F(AgentJobsProgramTest, ASaveAsCopyMadeMidJobGetsNothingOfTheJob) {
    const Database db(m_home.file("velt21.db"), "반도체");
    const std::int32_t job = ReserveSixHits(db);
    m_site.HoldFrom(4);

    const std::filesystem::path copy = m_home.file("saved-as.db");
    {
        AgentRun agent(m_home, "agent", {});
        ASSERT_TRUE(Within([&] { return db.Staged(job) == 3 || !agent.Running(); }));
        ASSERT_EQ(velt::testsupport::runOtherTool(db.file, m_home.root(),
                                                  "out = sqlite3.connect('" + copy.string() +
                                                      "')\ndb.backup(out)\nout.close()"),
                  0);
        velt::testsupport::useAsDataSource(copy);
        m_site.Release();
        EXPECT_TRUE(Within([&] { return db.Stored() == 6 || !agent.Running(); }));
        EXPECT_TRUE(db.StoredOnce(6)) << "the job ends whole in its own file";
        ASSERT_TRUE(agent.Terminate());
    }
    const auto countInCopy = [&](const std::string& sql) {
        velt::db::Connection conn(copy, velt::db::OpenMode::ReadOnly);
        return conn.scalar(sql).toInt64();
    };
    ASSERT_EQ(countInCopy("SELECT count(*) FROM AgtSearchResult"), 3) << "the copy took the hits staged then";
    // The next start passes over the copy, the file now open, and names the
    // file the copy was made of.
    AgentRun next(m_home, "next", {});
    const std::string copied = CPatentDBAdapter::CopiedText({{job, "반도체", 3, "", "", db.file.string()}});
    ASSERT_NE(copied.find("\n원래 파일: " + db.file.string() + "\n"), std::string::npos) << copied;
    EXPECT_TRUE(Within([&] { return next.ShowedBox(copied); }));
    EXPECT_EQ(countInCopy("SELECT count(*) FROM ApplMain"), 0);
    EXPECT_EQ(countInCopy("SELECT count(*) FROM AgtSearchResult"), 0);
    EXPECT_EQ(countInCopy("SELECT count(*) FROM AgtPendingAnalysis"), 0);
    EXPECT_EQ(countInCopy("SELECT count(*) FROM ArcJobLog WHERE collected_qty IS NOT NULL"), 0)
        << "no job log of the job in the copy";
}

// A job whose hits partly failed asks what to do with them, and nobody
// answers: the job due with it (on another file) runs all the same, while
// the question still waits (it has made no new job yet, as its own minute's
// end or any answer but "ignore" would).
TEST_F(AgentJobsProgramTest, AJobDueWhileTheFailedHitsQuestionWaitsRunsAllTheSame) {
    const Database first(m_home.file("velt21.db"), "반도체");
    const Database second(m_home.file("other.db"), "DRAM", false);
    const std::int32_t failing = first.AddJob();
    const std::int32_t due = second.AddJob();
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, failing, first.subject, 4, first.file.string()));
    reservations.push_back(Reservation(m_site, due, second.subject, 2, second.file.string()));
    WriteReservations(m_home.home(), reservations);
    m_site.FailFrom(3);
    const std::int64_t jobsBefore = first.Count("SELECT count(*) FROM ArcJobLog");

    AgentRun agent(m_home, "agent", {});
    ASSERT_TRUE(Within([&] { return agent.ShowedWindow("::CDownloadErrorDlg") || !agent.Running(); }))
        << "the question of the failed hits";
    EXPECT_TRUE(Within([&] { return second.Stored() == 2 || !agent.Running(); }));
    EXPECT_EQ(first.Count("SELECT count(*) FROM ArcJobLog"), jobsBefore)
        << "the due job ran before the question was answered";
    EXPECT_EQ(first.Stored(), 2) << "the failing job's own hits are stored";
}

// The file of a job is deleted at its analysis: after the job's last look
// at it and before the data manager connects for the analysis (the window
// opener, a library of the test in the agent, deletes it at that moment, as
// the data manager is about to be called on the job's thread). The data
// manager cannot connect and asks "MS ACCESS 데이터베이스에 연결할 수
// 없습니다 !!!" with Retry/Cancel on the job's thread. That box holds no job:
// the job ends saying its file is gone, never that its hits are kept, and
// the reservation due at the same time on another file is fetched and
// stored, while nobody answers any box.
TEST_F(AgentJobsProgramTest, AFileDeletedAtItsJobsAnalysisHoldsNotTheJobDueMeanwhile) {
    MainWindowProbe main;
    const Database gone(m_home.file("gone.db"), "반도체");
    const Database other(m_home.file("velt21.db"), "광학");
    const std::int32_t job = gone.AddJob();
    const std::int32_t due = other.AddJob();
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, job, gone.subject, 3, gone.file.string()));
    reservations.push_back(Reservation(m_site, due, other.subject, 2, other.file.string()));
    WriteReservations(m_home.home(), reservations);

    AgentRun agent(m_home, "agent",
                   {false, {}, {{"VELT_TEST_GONE_AT_ANALYSIS", gone.file.string() + "|" + std::to_string(job) + "|3"}}});
    EXPECT_TRUE(Within([&] { return other.Stored() == 2 || !agent.Running(); })) << "the job due meanwhile ran";
    EXPECT_TRUE(agent.Running()) << agent.End();
    EXPECT_TRUE(other.StoredOnce(2));
    EXPECT_TRUE(Within([&] { return agent.ShowedBox(CPatentDBAdapter::kFileGoneText) || !agent.Running(); }))
        << "the first job says its file is gone";
    EXPECT_TRUE(agent.ShowedBox("MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!"))
        << "the data manager's box was met, and told without holding the job";
    EXPECT_FALSE(agent.ShowedBoxStartingWith(CPatentDBAdapter::kAnalysisKeptHead)) << "nothing is kept in a file that is gone";
    EXPECT_FALSE(std::filesystem::exists(gone.file)) << "no file made in its place";
    EXPECT_TRUE(Within([&] { return main.Count() >= 2; }));
    EXPECT_EQ(main.Messages(),
              (std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED, velt::WM_VELT_MAIN_JOB_DONE}))
        << "the first job is not told done";
}

// Reservations whose file is no analysis database of this system: an empty
// file, a text file, a folder, another program's SQLite database. Each is
// refused before anything is fetched, in its own words (not as failed
// downloads, nor as a file that may only be read), and none is written;
// the reservations stay for the user to delete.
TEST_F(AgentJobsProgramTest, AReservationOnAFileThatIsNoAnalysisDatabaseIsRefusedBeforeAnythingIsFetched) {
    const Database db(m_home.file("velt21.db"), "반도체");
    const std::filesystem::path empty = m_home.file("empty.db"), text = m_home.file("notes.txt"),
                                folder = m_home.file("folder.db"), other = m_home.file("other-program.db");
    std::ofstream(empty, std::ios::binary).flush();
    std::ofstream(text, std::ios::binary) << "이것은 데이터베이스가 아닙니다.\n";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(velt::testsupport::runOtherTool(other, m_home.root(), "db.execute('CREATE TABLE t (x)')"), 0);
    const std::vector<std::filesystem::path> files = {empty, text, folder, other};
    std::vector<std::string> before;
    for (const std::filesystem::path& file : files)
        before.push_back(std::filesystem::is_directory(file) ? "" : ReadFile(file));
    std::vector<CReservation> reservations;
    Strings told;
    for (const std::filesystem::path& file : files) {
        reservations.push_back(Reservation(m_site, db.AddJob(), db.subject, 5, file.string()));
        std::string text = CReservationWnd::kNotAnalysisFileText;
        velt::text::replaceAll(text, "%%job%%", std::to_string(reservations.back().m_nJobId));
        velt::text::replaceAll(text, "%%file%%", file.string());
        told.push_back(text);
    }
    WriteReservations(m_home.home(), reservations);

    AgentRun agent(m_home, "agent", {});
    for (const std::string& text : told)
        EXPECT_TRUE(Within([&] { return agent.ShowedBox(text) || !agent.Running(); })) << text;
    EXPECT_TRUE(agent.Running());
    EXPECT_TRUE(m_site.Asked().empty()) << "nothing was fetched";
    EXPECT_FALSE(agent.ShowedWindow("::CDownloadErrorDlg")) << "no failed download is offered";
    EXPECT_FALSE(agent.ShowedBox(std::string(velt::db::kReadOnlyDatabaseText)));
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::filesystem::is_directory(files[i]))
            EXPECT_TRUE(std::filesystem::is_empty(files[i]));
        else
            EXPECT_EQ(ReadFile(files[i]), before[i]) << files[i] << " is not written";
        EXPECT_FALSE(std::filesystem::exists(files[i].string() + "-wal")) << files[i];
    }
}

// The file is deleted, or moved away, while a job downloads: the job stops
// at its next hit and says the file is gone (not that another file was put
// under its name); nothing is stored and the main program hears of no end.
TEST_F(AgentJobsProgramTest, AFileDeletedOrMovedAwayMidJobIsToldAsGone) {
    const struct {
        const char* name;
        bool moved;  // else deleted
    } cases[] = {{"deleted", false}, {"moved", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowProbe main;
        const Database db(m_home.file(std::string(c.name) + ".db"), "반도체");
        const std::int32_t job = ReserveSixHits(db);
        m_site.HoldFrom(4);

        AgentRun agent(m_home, c.name, {});
        ASSERT_TRUE(Within([&] { return db.Staged(job) == 3 || !agent.Running(); }));
        const std::filesystem::path away = m_home.root() / (std::string(c.name) + "-away.db");
        if (c.moved)
            std::filesystem::rename(db.file, away);
        else
            std::filesystem::remove(db.file);
        m_site.Release();
        EXPECT_TRUE(Within([&] { return agent.ShowedBox(CPatentDBAdapter::kFileGoneText) || !agent.Running(); }));
        EXPECT_FALSE(agent.ShowedBox(CPatentDBAdapter::kFileReplacedText));
        EXPECT_TRUE(Within([&] { return !main.Messages().empty(); }));
        EXPECT_EQ(main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED});
        if (c.moved) {
            velt::db::Connection conn(away, velt::db::OpenMode::ReadOnly);
            EXPECT_EQ(conn.scalar("SELECT count(*) FROM ApplMain").toInt64(), 0) << "nothing stored in the file moved";
        }
    }
}

// The log beside the file removed while a job runs (a clean-up of "stray
// files"): the agent still has the removed one open. Another program then
// commits rows of its own through the log under the name. The job stops at
// its next hit and says why, never "done" nor "kept"; and when the agent
// ends, the log only it could see is not copied over the file: the other
// program's rows survive.
TEST_F(AgentJobsProgramTest, ALogRemovedBesideTheAgentMidJobStopsItAndLosesNoOtherProgramsRows) {
    const struct {
        const char* name;
        std::vector<const char*> removed;
    } cases[] = {{"wal-and-shm", {"-wal", "-shm"}}, {"shm-alone", {"-shm"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowProbe main;
        const Database db(m_home.file(std::string(c.name) + ".db"), "반도체");
        const std::int32_t job = ReserveSixHits(db);
        m_site.HoldFrom(4);
        {
            AgentRun agent(m_home, c.name, {});
            ASSERT_TRUE(Within([&] { return db.Staged(job) == 3 || !agent.Running(); }));
            for (const char* suffix : c.removed) std::filesystem::remove(db.file.string() + suffix);
            ASSERT_EQ(velt::testsupport::runOtherTool(db.file, m_home.root(),
                                                      "db.execute('CREATE TABLE other_tool (x)')\n"
                                                      "for i in range(3): db.execute('INSERT INTO other_tool VALUES (?)', (i,))"),
                      0);
            m_site.Release();
            EXPECT_TRUE(Within([&] { return agent.ShowedBox(CPatentDBAdapter::kLogRemovedText) || !agent.Running(); }));
            EXPECT_TRUE(Within([&] { return !main.Messages().empty(); }));
            EXPECT_EQ(main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED})
                << "never done, nor kept";
            EXPECT_FALSE(agent.ShowedBoxStartingWith(CPatentDBAdapter::kAnalysisKeptHead));
            const std::vector<int> asked = m_site.Asked();
            EXPECT_EQ(std::count(asked.begin(), asked.end(), 6), 0) << "the job stopped before its last hits";
            ASSERT_TRUE(agent.Terminate());
        }
        {
            velt::db::Connection conn(db.file, velt::db::OpenMode::ReadOnly);
            EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), velt::db::Variant("ok")) << "the file is sound";
        }
        EXPECT_EQ(db.Count("SELECT count(*) FROM other_tool"), 3) << "the other program's rows survive the agent's end";
        EXPECT_EQ(db.Stored(), 0);
    }
}

// An older copy of the file written over it in place while a job runs (a
// backup put back with cp: the same file, its content gone back), after
// another program had checkpointed the log into the file. The hits the job
// had put into the file are gone from it: the job stops at its next hit and
// says why, never "done" nor "kept", and leaves no entry that a later pass
// would store part of its hits from. A copy that lost nothing of the job
// (written back as it was) is no change: the job ends done, whole. A copy
// written over the file while the log still held the job's commits breaks
// the file: told as broken, or as its log no longer the file's, never done.
TEST_F(AgentJobsProgramTest, AnOlderCopyWrittenOverTheFileMidJobIsNeverToldDone) {
    enum class Copy { BeforeTheJob, MidJob, AsItWas, OverTheLog };
    const struct {
        const char* name;
        Copy copy;
    } cases[] = {{"before-the-job", Copy::BeforeTheJob},
                 {"mid-job", Copy::MidJob},
                 {"as-it-was", Copy::AsItWas},
                 {"over-the-log", Copy::OverTheLog}};
    const std::string checkpoint =
        "r = db.execute('PRAGMA wal_checkpoint(TRUNCATE)').fetchone()\n"
        "assert r[0] == 0, r";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowProbe main;
        const Database db(m_home.file(std::string(c.name) + ".db"), "반도체");
        const std::int32_t job = ReserveSixHits(db);
        // The boxes of the case before, which its agent ended on, are not
        // this case's.
        std::filesystem::remove(m_home.home() / kHeldNotesFileName);
        const std::size_t askedBefore = m_site.Asked().size();
        std::string copy = ReadFile(db.file);
        const auto writeOver = [&] {
            // As cp does: the same file, truncated and written.
            std::ofstream out(db.file, std::ios::binary | std::ios::trunc);
            out << copy;
        };
        const bool lost = c.copy != Copy::AsItWas;
        {
            AgentRun agent(m_home, c.name, {});
            if (c.copy == Copy::MidJob || c.copy == Copy::OverTheLog) {
                m_site.HoldFrom(3);
                ASSERT_TRUE(Within([&] { return db.Staged(job) == 2 || !agent.Running(); }));
                ASSERT_EQ(velt::testsupport::runOtherTool(db.file, m_home.root(), checkpoint), 0);
                if (c.copy == Copy::MidJob) copy = ReadFile(db.file);
                m_site.HoldFrom(5);
                ASSERT_TRUE(Within([&] { return db.Staged(job) == 4 || !agent.Running(); }));
                if (c.copy == Copy::MidJob) {
                    ASSERT_EQ(velt::testsupport::runOtherTool(db.file, m_home.root(), checkpoint), 0);
                }
            } else {
                m_site.HoldFrom(4);
                ASSERT_TRUE(Within([&] { return db.Staged(job) == 3 || !agent.Running(); }));
                ASSERT_EQ(velt::testsupport::runOtherTool(db.file, m_home.root(), checkpoint), 0);
                if (c.copy == Copy::AsItWas) copy = ReadFile(db.file);
            }
            writeOver();
            m_site.Release();
            if (lost) {
                EXPECT_TRUE(Within([&] {
                    return agent.ShowedBox(CPatentDBAdapter::kContentLostText) ||
                           agent.ShowedBox(CPatentDBAdapter::kFileDamagedText) ||
                           agent.ShowedBox(CPatentDBAdapter::kLogRemovedText) || !agent.Running();
                })) << ::testing::PrintToString(agent.Shown());
                EXPECT_TRUE(Within([&] { return !main.Messages().empty(); }));
                EXPECT_EQ(main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_CANCELED})
                    << "never done, nor kept";
                // Over a log the copy may still read as the job's file hit by
                // hit; the end's count of every hit finds it.
                if (c.copy != Copy::OverTheLog) {
                    EXPECT_TRUE(agent.ShowedBox(CPatentDBAdapter::kContentLostText));
                    const std::vector<int> asked = m_site.Asked();
                    EXPECT_EQ(std::count(asked.begin() + static_cast<std::ptrdiff_t>(askedBefore), asked.end(), 6), 0)
                        << "the job stopped before its last hits";
                }
            } else {
                EXPECT_TRUE(Within([&] { return !main.Messages().empty(); }));
                EXPECT_EQ(main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_DONE});
                EXPECT_FALSE(agent.ShowedBox(CPatentDBAdapter::kContentLostText));
            }
            EXPECT_FALSE(agent.ShowedBoxStartingWith(CPatentDBAdapter::kAnalysisKeptHead));
            EXPECT_FALSE(agent.ShowedBox(CPatentDBAdapter::kFileReplacedText));
            ASSERT_TRUE(agent.Terminate());
        }
        if (c.copy == Copy::OverTheLog) continue;  // what is left of a broken file is no measure
        {
            velt::db::Connection conn(db.file, velt::db::OpenMode::ReadOnly);
            EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), velt::db::Variant("ok")) << "the file is sound";
        }
        if (lost) {
            EXPECT_EQ(db.Stored(), 0);
            EXPECT_EQ(db.Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = ?", {job}), 0)
                << "no entry left for a later pass to store part of the job from";
        } else {
            EXPECT_TRUE(db.StoredOnce(6));
        }
    }
}

// The agent of another user ("nobody") on a database file it may only read:
// the download is refused before it begins, with the sentence every refused
// write of the system says, and no failed download is offered.
TEST_F(AgentJobsProgramTest, ADatabaseTheAgentsUserMayOnlyReadRefusesTheDownloadBeforeItBegins) {
    VELT_SKIP_WITHOUT_ANOTHER_USER_FOR(velt::testsupport::programsForAnotherUser(AgentFiles()));
    const Database db(m_home.file("velt21.db"), "반도체");
    const std::int32_t job = db.AddJob();
    std::vector<CReservation> reservations;
    reservations.push_back(Reservation(m_site, job, db.subject, 5, db.file.string()));
    WriteReservations(m_home.home(), reservations);
    // The working folder is the agent's user's; the database stays this
    // user's, readable by all.
    for (const std::filesystem::path& path :
         {m_home.home(), m_home.home() / "datasources.ini", m_home.home() / "Veltpath.dat",
          m_home.home() / std::string(CReservationWnd::kFileName)})
        ASSERT_EQ(::chown(path.c_str(), velt::testsupport::kAnotherUser, velt::testsupport::kAnotherUser), 0)
            << path;
    ::chmod(db.file.c_str(), 0644);
    const std::filesystem::path runtime = m_home.root() / "nobody-runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ASSERT_EQ(::chown(runtime.c_str(), velt::testsupport::kAnotherUser, velt::testsupport::kAnotherUser), 0);
    ::chmod(m_home.root().c_str(), 0755);

    AgentRun agent(m_home, "nobody", {true, runtime, {}});
    EXPECT_TRUE(Within([&] {
        return agent.ShowedBox(std::string(velt::db::kReadOnlyDatabaseText)) || !agent.Running();
    }));
    EXPECT_TRUE(agent.Running()) << agent.End();
    EXPECT_TRUE(m_site.Asked().empty()) << "nothing was fetched";
    EXPECT_FALSE(agent.ShowedWindow("::CDownloadErrorDlg")) << "no failed download is offered";
    EXPECT_EQ(db.Staged(job), 0);
    EXPECT_EQ(db.Count("SELECT count(*) FROM AgtPendingAnalysis"), 0);
}

}  // namespace velt::agent::test

#endif
