// A colleague's visit to the owner's analysis file in a team folder: two
// users of one group, a folder of the group that both may write (setgid), the
// file made by the owner under her umask. The colleague opens it with the
// main program (which starts his search agent), reads a chart there and
// ends the program (파일 → 종료, a logout's SIGTERM, kill -9); or starts and
// ends his agent alone; or reads the file with Python's sqlite3. Then the
// owner's main program starts (and her agent, whose start stores a job an
// agent left running) and she renames a subject. The real programs, each
// user's as that user (ids of their own, no passwd entry needed), with a
// driver loaded into them (ProgramDriver.cpp) that does what the user does
// and logs the boxes they show. The rows run side by side, each with users
// and a team of its own.
#include "datamgr/core/charts/ChartStore.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "shared/WindowMessages.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/AnotherUser.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Programs = velt::testsupport::ProgramsForAnotherUser;

const fs::path kMainProgram = VELT_BINARY_DIR "/main/Orbinal";
const fs::path kAgentProgram = VELT_BINARY_DIR "/agent/veltagent";
const fs::path kProbe = VELT_BINARY_DIR "/tests/main/orbinal_message_probe";
const fs::path kDriver = ORBINAL_DRIVER;

const std::string kSubject = "분석 주제";
const std::string kRenamed = "분석 주제 (고침)";
// CHT003, kept in the file for the subject: the chart the colleague reads.
constexpr int kChartIndex = 2;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done, std::chrono::milliseconds step = 50ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(step);
    }
}

fs::path Python() {
    for (const char* candidate : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return "/usr/bin/python3";
}

// The processes of `uid` running `program` (by its file name), zombies aside.
std::vector<pid_t> ProcessesOf(uid_t uid, const std::string& program) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != uid) continue;
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored).filename() != program) continue;
        if (ReadFile(entry.path() / "status").find("State:\tZ") != std::string::npos) continue;
        found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// Waits for the child `pid` to end; false (and killed) when it does not in time.
bool Reaped(pid_t pid, std::chrono::milliseconds limit) {
    int status = 0;
    if (pid > 0 && Within(limit, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) return true;
    if (pid <= 0) return false;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

// One user of the team: a home of their own (working folder, runtime
// folder, the driver's folder), their umask, the programs as they reach them.
struct TeamUser {
    uid_t uid;
    gid_t team;
    mode_t umask;
    fs::path home;
    const Programs* programs;

    fs::path WorkingFolder() const { return home / "velt"; }
    fs::path Runtime() const { return home / "run"; }
    fs::path Driver() const { return home / "driver"; }

    // The home, and the file chosen as the main program's database.
    void Make(const fs::path& database) const {
        for (const fs::path& folder : {home, WorkingFolder(), Runtime(), Driver()}) {
            fs::create_directories(folder);
            ::chown(folder.c_str(), uid, team);
        }
        ::chmod(home.c_str(), 0700);
        ::chmod(Runtime().c_str(), 0700);
        const std::string file = database.string();
        const auto write = [&](const char* name, const std::string& text) {
            std::ofstream(WorkingFolder() / name, std::ios::binary) << text;
            ::chown((WorkingFolder() / name).c_str(), uid, team);
        };
        write("Veltpath.dat", file);
        write("dsn.dat", "DSN=velt2\"Description=New Access Data source\"FileType=Access\"DataDirectory=" +
                             database.parent_path().string() + "\"DBQ=" + file + "\"MaxScanRows=20\"");
        write("DBN.dat", "VELT 2.1");
    }

    // Starts `program` as this user (its ids, its umask, its folders), with
    // the driver loaded when `driven`. What it writes goes to `output`
    // (default: <home>/<program>.out).
    pid_t Start(const fs::path& program, const std::vector<std::string>& arguments = {}, bool driven = true,
                fs::path output = {}) const {
        std::vector<std::string> env = {
            "PATH=/usr/local/bin:/usr/bin:/bin",
            "HOME=" + home.string(),
            "LANG=C.UTF-8",
            "QT_QPA_PLATFORM=offscreen",
            "VELT_HOME=" + WorkingFolder().string(),
            "VELT_RUNTIME_DIR=" + Runtime().string(),
            "XDG_RUNTIME_DIR=" + Runtime().string(),
            "XDG_DATA_HOME=" + (home / "data").string(),
        };
        if (driven) {
            env.push_back("LD_PRELOAD=" + programs->at(kDriver).string());
            env.push_back("VELT_TEST_DRIVER=" + Driver().string());
        }
        for (const std::string& e : programs->environment()) env.push_back(e);
        for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        // A sanitized program takes the driver loaded before its runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : std::string()) +
                      "verify_asan_link_order=0");
        std::vector<std::string> args = {programs->at(program).string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (output.empty()) output = home / (program.filename().string() + ".out");
        const int log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string folder = home.string();
        const gid_t groups[] = {team};
        const pid_t child = ::fork();
        if (child == 0) {
            if (log >= 0) {
                ::dup2(log, 1);
                ::dup2(log, 2);
            }
            if (::setgroups(1, groups) != 0 || ::setgid(team) != 0 || ::setuid(uid) != 0) ::_exit(125);
            ::umask(umask);
            if (::chdir(folder.c_str()) != 0) ::_exit(125);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (log >= 0) ::close(log);
        return child;
    }

    // A command to the driver in this user's main program, and its answer
    // ("" when none came in time).
    std::string Ask(const std::string& command, std::chrono::milliseconds limit = 30s) const {
        const fs::path answer = Driver() / "answer";
        fs::remove(answer);
        std::ofstream(Driver() / "command.new", std::ios::binary) << command;
        fs::rename(Driver() / "command.new", Driver() / "command");
        if (!Within(limit, [&] { return fs::exists(answer); })) return "";
        std::string said = ReadFile(answer);
        while (!said.empty() && said.back() == '\n') said.pop_back();
        return said;
    }

    // The boxes a program of this user showed, one "box ..." line each.
    std::string Boxes(const std::string& program) const { return ReadFile(Driver() / (program + ".log")); }
    bool Started(const std::string& program) const { return fs::exists(Driver() / (program + ".started")); }

    // A number the file gives this user (Python's sqlite3 reading it as
    // them: root's SQLite would give the side files it opens to the file's
    // owner); -1 when it could not be read. `sql` takes the subject.
    std::int64_t Count(const fs::path& file, std::int32_t subject, const std::string& sql) const {
        const fs::path result = home / "count.txt";
        const fs::path script = home / "count.py";
        std::ofstream(script) << "import sqlite3, sys\n"
                                 "db = sqlite3.connect(sys.argv[1], timeout=30)\n"
                                 "n = db.execute(sys.argv[3], (int(sys.argv[2]),)).fetchone()[0]\n"
                                 "db.close()\n"
                                 "print(n)\n";
        if (!Reaped(Start(Python(), {script.string(), file.string(), std::to_string(subject), sql}, false, result),
                    60s))
            return -1;
        try {
            return std::stoll(ReadFile(result));
        } catch (const std::exception&) {
            return -1;
        }
    }

    // Whether this user's search agent has its window within `limit`, as
    // the main program's end looks for it: an end that comes before leaves
    // an agent that is still starting to run on, as any agent started
    // without a main program runs on.
    bool AgentAnswers(std::chrono::milliseconds limit) const {
        const fs::path said = home / "agent-probe.out";
        return Within(
            limit,
            [&] {
                return Reaped(Start(kProbe, {std::string("class=") + velt::kAgentWindowClass}, false, said), 30s) &&
                       ReadFile(said).rfind("found 1", 0) == 0;
            },
            200ms);
    }

    // Waits for every program of this user to end; ends the rest by force.
    bool AllEnded(std::chrono::milliseconds limit) const {
        const auto none = [&] { return ProcessesOf(uid, "Orbinal").empty() && ProcessesOf(uid, "veltagent").empty(); };
        if (Within(limit, none, 200ms)) return true;
        for (const char* program : {"Orbinal", "veltagent"})
            for (const pid_t pid : ProcessesOf(uid, program)) ::kill(pid, SIGKILL);
        Within(5s, none);
        return false;
    }
};

enum class Visit { MainEndedByMenu, MainTerminated, MainKilled, AgentAlone, PythonReads };

const char* NameOf(Visit visit) {
    switch (visit) {
        case Visit::MainEndedByMenu:
            return "main program, 파일 → 종료";
        case Visit::MainTerminated:
            return "main program, SIGTERM";
        case Visit::MainKilled:
            return "main program, kill -9";
        case Visit::AgentAlone:
            return "agent alone";
        case Visit::PythonReads:
            return "Python's sqlite3 reads";
    }
    return "";
}

// One row: the owner's file in the team's folder, the colleague's visit,
// then the owner's work. What it gave: the colleague's side files left
// beside the file, what became of her job and of her subject's new name,
// with the boxes her programs showed.
struct Row {
    mode_t umask;
    Visit visit;
    fs::path file;
    std::int32_t subject = 0;
    TeamUser her;
    TeamUser him;

    std::string visitWentWrong{};  // "" when each step went as the user would have it
    std::string hisSideFiles{};    // "" or e.g. "-shm -wal"
    bool jobStored = false;
    bool subjectSaved = false;
    std::string agentBoxes{};
    std::string mainBoxes{};

    std::string Name() const { return std::string(umask == 022 ? "umask 022, " : "umask 002, ") + NameOf(visit); }

    void Run() {
        visitWentWrong = ColleagueVisits();
        for (const char* suffix : {"-journal", "-shm", "-wal"}) {
            struct stat info {};
            if (::stat((file.string() + suffix).c_str(), &info) == 0 && info.st_uid == him.uid)
                hisSideFiles += std::string(hisSideFiles.empty() ? "" : " ") + suffix;
        }
        OwnerWorks();
    }

    std::string ColleagueVisits() {
        std::string wrong;
        if (visit == Visit::PythonReads) {
            return him.Count(file, subject, "SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?") == 1
                       ? ""
                       : "Python's sqlite3 could not read the file; ";
        }
        if (visit == Visit::AgentAlone) {
            const pid_t agent = him.Start(kAgentProgram);
            if (!Within(30s, [&] { return him.Started("veltagent"); })) wrong += "his agent did not start; ";
            std::this_thread::sleep_for(1s);
            ::kill(agent, SIGTERM);
            if (!Reaped(agent, 30s)) wrong += "his agent did not end at SIGTERM; ";
            return wrong;
        }
        const pid_t main = him.Start(kMainProgram);
        if (him.Ask("ready").rfind("ready", 0) != 0) wrong += "his main program did not answer; ";
        if (!him.AgentAnswers(60s)) wrong += "his main program started no agent; ";
        // The chart, asked for as another program of his asks (the value
        // program's request).
        const std::string request = std::to_string(velt::WM_VELT_MAIN_SHOW_ANALYSIS) + ":" +
                                    std::to_string(kChartIndex) + ":" + std::to_string(subject);
        if (!Reaped(him.Start(kProbe, {request}, false), 60s)) wrong += "the chart request was not answered; ";
        const std::string said = ReadFile(him.home / (kProbe.filename().string() + ".out"));
        if (said.rfind("found 1\n0 0", 0) != 0) wrong += "the chart request was not taken (" + said + "); ";
        // A view opens for the chart the file keeps (a file he may write
        // opens the chart's dialog instead, which the end closes).
        if (umask == 022 && !Within(
                                30s, [&] { return him.Ask("ready") == "ready 1"; }, 200ms))
            wrong += "no chart view opened (" + him.Ask("ready") + "; boxes: " + him.Boxes("Orbinal") + "); ";
        else
            std::this_thread::sleep_for(500ms);
        switch (visit) {
            case Visit::MainEndedByMenu:
                if (him.Ask("exit") != "exiting") wrong += "파일 → 종료 was not taken; ";
                break;
            case Visit::MainTerminated:
                ::kill(main, SIGTERM);
                break;
            default:
                ::kill(main, SIGKILL);
                break;
        }
        if (!Reaped(main, 60s)) wrong += "his main program did not end; ";
        if (visit == Visit::MainKilled) {
            // His agent lives on until his session ends.
            std::this_thread::sleep_for(3s);
            for (const pid_t pid : ProcessesOf(him.uid, "veltagent")) ::kill(pid, SIGTERM);
        }
        if (!him.AllEnded(60s)) wrong += "his programs did not end; ";
        return wrong;
    }

    void OwnerWorks() {
        const pid_t main = her.Start(kMainProgram);
        if (her.Ask("ready").rfind("ready", 0) != 0) visitWentWrong += "her main program did not answer; ";
        if (!her.AgentAnswers(60s)) visitWentWrong += "her main program started no agent; ";
        // Her agent's start stores the job, or says why not. (Where he may
        // write the file, his agent's start stored it already, as ever.)
        const std::string stored = "SELECT count(*) FROM ApplMain WHERE subject_id = ?";
        if (!Within(
                60s, [&] { return !her.Boxes("veltagent").empty() || her.Count(file, subject, stored) == 2; }, 300ms))
            visitWentWrong += "her agent told nothing of the job; ";
        const std::string renamed = her.Ask("rename\t" + kSubject + "(\t" + kRenamed, 60s);
        if (renamed != "done") visitWentWrong += "the rename was not done (" + renamed + "); ";
        agentBoxes = her.Boxes("veltagent");
        mainBoxes = her.Boxes("Orbinal");
        if (her.Ask("exit") != "exiting") visitWentWrong += "her 파일 → 종료 was not taken; ";
        if (!Reaped(main, 60s)) visitWentWrong += "her main program did not end; ";
        if (!her.AllEnded(60s)) visitWentWrong += "her programs did not end; ";
        jobStored = her.Count(file, subject, stored) == 2;
        subjectSaved = her.Count(file, subject,
                                 "SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ? AND subject_name = '" +
                                     kRenamed + "'") == 1;
    }
};

class ColleagueVisit : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            if (velt::testsupport::anotherUserRequired()) FAIL() << "two users of one group need root";
            GTEST_SKIP() << "two users of one group need root";
        }
        m_programs = &velt::testsupport::programsForAnotherUser({kMainProgram, kAgentProgram, kDriver, kProbe});
        VELT_SKIP_WITHOUT_ANOTHER_USER_FOR(*m_programs);
        // The users pass through the test's folder to their homes and the
        // team folders.
        ::chmod(m_home.root().c_str(), 0755);
    }

    // The row's team (ids of its own), its folder, and the owner's file as
    // she made it there: one subject with a chart kept for it, and a job an
    // agent left running with its two hits staged; copied in by her (cp
    // under her umask).
    std::unique_ptr<Row> MakeRow(mode_t umask, Visit visit) {
        const int n = ++m_rows;
        const gid_t team = 61000 + n;
        const fs::path folder = m_home.root() / ("row-" + std::to_string(n));
        const fs::path teamFolder = folder / "팀 폴더";
        fs::create_directories(teamFolder);
        ::chmod(folder.c_str(), 0755);
        ::chown(teamFolder.c_str(), 0, team);
        ::chmod(teamFolder.c_str(), 02775);
        auto row =
            std::make_unique<Row>(Row{umask, visit, teamFolder / "분석 자료.db", 0,
                                      TeamUser{uid_t(61100 + n), team, umask, folder / "owner", m_programs},
                                      TeamUser{uid_t(61200 + n), team, umask, folder / "colleague", m_programs}});
        const fs::path made = folder / "made.db";
        velt::testsupport::newAnalysisDatabase(made);
        {
            velt::db::Connection conn(made);
            row->subject = velt::testsupport::addSubject(conn, kSubject, 1);
            velt::mgr::charts::storeChart(conn, "CHT003", row->subject, nullptr, [](velt::db::Connection& c) {
                c.execute("INSERT INTO CHT003 (row, col, val) VALUES (0, 0, '출원인'), (1, 0, '가'), (1, 1, 3)");
            });
            const std::int32_t job = velt::testsupport::addJob(conn, row->subject);
            for (const char* number : {"KR2001-0000001", "KR2001-0000002"})
                velt::testsupport::addSearchHit(conn, job, number);
            conn.execute(
                "INSERT INTO AgtPendingAnalysis (job_id, estimated_qty, job_desc, running) VALUES (?, 2, 'NOLK(x)', 1)",
                {job});
        }
        fs::copy_file(made, row->file);
        fs::remove(made);
        ::chown(row->file.c_str(), row->her.uid, team);
        ::chmod(row->file.c_str(), 0666 & ~umask);
        row->her.Make(row->file);
        row->him.Make(row->file);
        return row;
    }

    velt::testsupport::TestHome m_home;
    const Programs* m_programs = nullptr;
    int m_rows = 0;
};

std::string Escaped(std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\\n");
    return text;
}

// Every row under umask 022 (the file 0644, his to read only) leaves no side
// file of his and takes her job and her subject's new name, as every row
// under 002 does (the file 0664, his to write too). Python's sqlite3,
// reading as him, leaves side files she may not write under 022: her
// programs then say whose they are and what to do, not that the file is
// read-only.
TEST_F(ColleagueVisit, LeavesNothingThatShutsTheOwnerOut) {
    std::vector<std::unique_ptr<Row>> rows;
    for (const mode_t umask : {mode_t(022), mode_t(002)})
        for (const Visit visit :
             {Visit::MainEndedByMenu, Visit::MainTerminated, Visit::MainKilled, Visit::AgentAlone, Visit::PythonReads})
            rows.push_back(MakeRow(umask, visit));
    std::vector<std::thread> running;
    for (const std::unique_ptr<Row>& row : rows) running.emplace_back([&row] { row->Run(); });
    for (std::thread& thread : running) thread.join();

    std::ostringstream table;
    for (const std::unique_ptr<Row>& row : rows) {
        const Row& r = *row;
        SCOPED_TRACE(r.Name());
        table << r.Name() << ": his side files: " << (r.hisSideFiles.empty() ? "none" : r.hisSideFiles)
              << "; her job: " << (r.jobStored ? "stored" : "not stored")
              << "; her subject: " << (r.subjectSaved ? "saved" : "not saved") << "\n";
        EXPECT_EQ(r.visitWentWrong, "");
        if (!(r.visit == Visit::PythonReads && r.umask == 022)) {
            EXPECT_EQ(r.hisSideFiles, "");
            EXPECT_TRUE(r.jobStored) << "her agent showed: " << r.agentBoxes;
            EXPECT_TRUE(r.subjectSaved) << "her main program showed: " << r.mainBoxes;
            continue;
        }
        // Python's reader leaves its side files; she is told whose they are
        // and what to do, and nothing says the file is read-only.
        const std::string othersLog = Escaped(velt::db::othersLogText("번호 " + std::to_string(r.him.uid)));
        EXPECT_EQ(r.hisSideFiles, "-shm -wal");
        EXPECT_FALSE(r.jobStored);
        EXPECT_FALSE(r.subjectSaved);
        EXPECT_NE(r.agentBoxes.find(othersLog), std::string::npos) << r.agentBoxes;
        EXPECT_EQ(r.mainBoxes, "box " + othersLog + "\n");
        for (const std::string& said : {r.agentBoxes, r.mainBoxes})
            EXPECT_EQ(said.find("읽기 전용이라"), std::string::npos) << said;
    }
    std::cerr << table.str();
}

}  // namespace
