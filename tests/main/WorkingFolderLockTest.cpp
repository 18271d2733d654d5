// The lock of the working folder: a start meets a lock file left as Qt's
// QLockFile writes it (process id, program, host name, machine id, boot id)
// and ends with the program's window, or with a box that says where the
// program runs and, for a lock of another machine, offers to take it over.
// The real program, one working folder per row, with the driver loaded
// (ProgramDriver.cpp) that answers its boxes as the row's user does.
#include "main/shell/SingleInstance.h"
#include "support/MainTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using orbinal::test::ReadFile;

bool Within(int seconds, const std::function<bool()>& done) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (done()) return true;
        QThread::msleep(50);
    }
    return done();
}

// A process id nothing runs under: a child that has ended.
qint64 DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A lock file line by line, as QLockFile writes it.
std::string LockFile(qint64 pid, const std::string& program, const QString& host, const QByteArray& machineId,
                     const QByteArray& bootId) {
    return std::to_string(pid) + "\n" + program + "\n" + host.toStdString() + "\n" + machineId.toStdString() + "\n" +
           bootId.toStdString() + "\n";
}

const QByteArray kOtherMachineId = "0123456789abcdef0123456789abcdef";
const QByteArray kEarlierBoot = "00000000-1111-2222-3333-444444444444";

// Qt itself writes the lines this program reads: its own process, this
// machine's host name, machine id and boot id.
TEST(WorkingFolderLock, ReadsTheLockFileQtWrites) {
    orbinal::test::TempVeltHome home;
    QLockFile lock(QString::fromStdString(home.file("Orbinal.lock").string()));
    ASSERT_TRUE(lock.tryLock(0));
    const orbinal::LockHolder holder =
        orbinal::ReadLockHolder(QByteArray::fromStdString(ReadFile(home.file("Orbinal.lock"))));
    EXPECT_TRUE(holder.readable);
    EXPECT_EQ(holder.pid, ::getpid());
    EXPECT_EQ(holder.hostName, QSysInfo::machineHostName());
    EXPECT_EQ(holder.machineId, QSysInfo::machineUniqueId());
    EXPECT_EQ(holder.bootId, QSysInfo::bootUniqueId());
    EXPECT_TRUE(orbinal::WrittenOn(holder, orbinal::ThisMachine()));
    for (const char* cut : {"", "\n", "x\nOrbinal\nvm\n", "-4\nOrbinal\n", "12"})
        EXPECT_FALSE(orbinal::ReadLockHolder(cut).readable) << cut;
}

// Which locks are this machine's is judged as Qt judges it: a lock of a
// process that is gone is taken over by Qt exactly where this program takes
// it for this machine's, and every other is one it asks about.
TEST(WorkingFolderLock, ThisMachineIsWhatQtTakesForIt) {
    orbinal::test::TempVeltHome home;
    const orbinal::Machine here = orbinal::ThisMachine();
    ASSERT_FALSE(here.machineId.isEmpty()) << "this machine has no machine id";
    const qint64 dead = DeadPid();
    struct Row {
        const char* name;
        QString host;
        QByteArray machineId;
        bool thisMachine;
    };
    const std::vector<Row> rows = {
        {"this host, this machine id", here.hostName, here.machineId, true},
        {"another host name, this machine id", QStringLiteral("old-name"), here.machineId, true},
        {"this host name, another machine id", here.hostName, kOtherMachineId, false},
        {"another host, another machine id", QStringLiteral("lab-07"), kOtherMachineId, false},
        {"another host, no machine id", QStringLiteral("lab-07"), {}, false},
        {"this host, no machine id", here.hostName, {}, true},
        {"no host, another machine id", QString(), kOtherMachineId, false},
        {"no host, no machine id", QString(), {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = home.file("row.lock");
        const std::string content = LockFile(dead, "Orbinal", row.host, row.machineId, QSysInfo::bootUniqueId());
        orbinal::test::WriteFile(file, content);
        EXPECT_EQ(orbinal::WrittenOn(orbinal::ReadLockHolder(QByteArray::fromStdString(content)), here),
                  row.thisMachine);
        QLockFile lock(QString::fromStdString(file.string()));
        lock.setStaleLockTime(0);
        EXPECT_EQ(lock.tryLock(0), row.thisMachine) << "Qt takes it over";
        lock.unlock();
        fs::remove(file);
    }
}

// Two programs of this machine are on one screen unless a display both name
// differs; without displays, the session tells. A display's screen number
// and the "unix" host name one.
TEST(WorkingFolderLock, ScreensAreToldApartByTheirDisplays) {
    const auto screen = [](const char* display, const char* wayland, const char* session) {
        return orbinal::ScreenFromEnvironment(display, wayland, session);
    };
    struct Row {
        const char* name;
        orbinal::Screen a, b;
        bool same;
    };
    const std::vector<Row> rows = {
        {"one display", screen(":0", "", "3"), screen(":0", "", "3"), true},
        {"one display, its screen written", screen(":0", "", ""), screen("unix:0.0", "", ""), true},
        {"one display, one without a session", screen(":0", "", "3"), screen(":0", "", ""), true},
        {"one display, sessions differ", screen(":0", "", "3"), screen(":0", "", "c2"), true},
        {"another display", screen(":0", "", "3"), screen(":1", "", "4"), false},
        {"ssh -X", screen(":0", "", "3"), screen("localhost:10.0", "", "9"), false},
        {"another Wayland display", screen(":0", "wayland-0", "3"), screen(":0", "wayland-1", "3"), false},
        {"Wayland beside X: nothing to compare", screen("", "wayland-0", ""), screen(":0", "", ""), true},
        {"no displays, sessions differ", screen("", "", "3"), screen("", "", "4"), false},
        {"no displays, one session", screen("", "", "3"), screen("", "", ""), true},
        {"nothing known", screen("", "", ""), screen("", "", ""), true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(orbinal::SameScreen(row.a, row.b), row.same) << row.name;
        EXPECT_EQ(orbinal::SameScreen(row.b, row.a), row.same) << row.name << " (the other way)";
    }
    EXPECT_EQ(orbinal::NameOfScreen(screen("localhost:10.0", "", "9")),
              QStringLiteral("디스플레이 localhost:10, 세션 9"));
    EXPECT_EQ(orbinal::NameOfScreen(screen("", "wayland-1", "")), QStringLiteral("디스플레이 wayland-1"));
    EXPECT_EQ(orbinal::NameOfScreen(screen("", "", "")), QString());

    // Another process's, from its environment.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":57.0"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("57"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    // Its environment is its own once it runs the program (a moment after
    // it started).
    std::optional<orbinal::Screen> theirs;
    Within(10, [&] {
        theirs = orbinal::ScreenOfProcess(child.processId());
        return theirs && !theirs->session.isEmpty();
    });
    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->x11Display, QStringLiteral(":57"));
    EXPECT_EQ(theirs->waylandDisplay, QString());
    EXPECT_EQ(theirs->session, QStringLiteral("57"));
    EXPECT_FALSE(orbinal::ScreenOfProcess(DeadPid()));
}

// One start of the real program on a working folder of its own, with the
// driver loaded; its own copy of the program, a stand-in agent beside it.
class DrivenStart {
public:
    DrivenStart(const fs::path& root, const std::string& name) : m_root(root / name) {
        for (const fs::path& folder : {Home(), Runtime(), Driver(), m_root / "bin"}) fs::create_directories(folder);
        fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file(VELT_BINARY_DIR "/main/Orbinal", m_root / "bin" / "Orbinal");
        fs::copy_file(VELT_BINARY_DIR "/tests/main/orbinal_fake_agent", m_root / "bin" / "veltagent");
    }
    ~DrivenStart() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    fs::path Home() const { return m_root / "home"; }
    fs::path Runtime() const { return m_root / "run"; }
    fs::path Driver() const { return m_root / "driver"; }
    fs::path Lock() const { return Home() / "Orbinal.lock"; }

    // The next box is answered with this button rather than its default.
    void Press(const std::string& caption) { std::ofstream(Driver() / "Orbinal.press") << caption << "\n"; }

    void Start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELT_HOME"), QString::fromStdString(Home().string()));
        env.insert(QStringLiteral("VELT_RUNTIME_DIR"), QString::fromStdString(Runtime().string()));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((m_root / "data").string()));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORBINAL_DRIVER));
        env.insert(QStringLiteral("VELT_TEST_DRIVER"), QString::fromStdString(Driver().string()));
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QString::fromStdString((m_root / "bin" / "Orbinal").string()), {});
    }

    QProcess& Process() { return m_process; }

    // A command to the driver, and its answer ("" when none came in time).
    std::string Ask(const std::string& command, int seconds = 60) {
        const fs::path answer = Driver() / "answer";
        fs::remove(answer);
        std::ofstream(Driver() / "command.new") << command;
        fs::rename(Driver() / "command.new", Driver() / "command");
        if (!Within(seconds, [&] { return fs::exists(answer) || m_process.state() == QProcess::NotRunning; }))
            return "";
        std::string said = ReadFile(answer);
        while (!said.empty() && said.back() == '\n') said.pop_back();
        return said;
    }

    // The boxes the program showed, one "box ..." line each.
    std::string Boxes() const { return ReadFile(Driver() / "Orbinal.log"); }

    // Every name in the working folder, and every file's bytes.
    std::string FolderState() const {
        std::string state;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Home()))
            state += fs::relative(entry.path(), Home()).string() + "=" + ReadFile(entry.path()) + "\n";
        return state;
    }

private:
    fs::path m_root;
    QProcess m_process;
};

// The boxes as the driver logs them.
std::string Logged(const QStringList& boxes) {
    std::string logged;
    for (const QString& box : boxes) {
        std::string line = box.toStdString();
        for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
            line.replace(at, 1, "\\n");
        logged += "box " + line + "\n";
    }
    return logged;
}

// The rows, side by side: a lock of this machine whose program is gone is
// taken over without a word; one of another machine (or one that names no
// process) is asked about, naming the machine and the working folder: "예"
// takes it over and the start goes on to its window, "아니요" ends the start
// with nothing of the folder changed.
TEST(WorkingFolderLock, AStartMeetsEachLockAsItsUserWouldHaveIt) {
    orbinal::test::TempVeltHome scratch;
    const fs::path root = scratch.path().parent_path() / "rows";
    const orbinal::Machine here = orbinal::ThisMachine();
    enum class Ends { Window, NothingChanged };
    struct Row {
        const char* name;
        std::string lock;
        const char* press;  // the button the user presses in the box, or null
        Ends ends;
        std::function<QStringList(const DrivenStart&)> boxes;  // the boxes shown, or null
        std::unique_ptr<DrivenStart> start{};
        std::string before{};
        bool held = false;  // the lock file held locked while the start runs
        int holder = -1;
    };
    const auto otherMachine = [](const DrivenStart& s) {
        return QStringList{
            orbinal::OtherMachineText(QStringLiteral("lab-07"), QString::fromStdString(s.Home().string()))};
    };
    const auto unknown = [](const DrivenStart& s) {
        return QStringList{orbinal::UnknownHolderText(QString::fromStdString(s.Lock().string()))};
    };
    const std::string otherLock = LockFile(4242, "Orbinal", QStringLiteral("lab-07"), kOtherMachineId, kEarlierBoot);
    std::vector<Row> rows;
    rows.push_back({"a dead process of this machine",
                    LockFile(DeadPid(), "Orbinal", here.hostName, here.machineId, QSysInfo::bootUniqueId()), nullptr,
                    Ends::Window, nullptr});
    // Its process number and program are this test's, which runs: only the
    // boot tells that its program is gone.
    rows.push_back({"an earlier boot",
                    LockFile(::getpid(), fs::read_symlink("/proc/self/exe").filename().string(), here.hostName,
                             here.machineId, kEarlierBoot),
                    nullptr, Ends::Window, nullptr});
    rows.push_back(
        {"this machine under another host name",
         LockFile(DeadPid(), "Orbinal", QStringLiteral("old-name"), here.machineId, QSysInfo::bootUniqueId()), nullptr,
         Ends::Window, nullptr});
    rows.push_back({"another machine, 예", otherLock, "예(&Y)", Ends::Window, otherMachine});
    rows.push_back({"another machine, 아니요", otherLock, nullptr, Ends::NothingChanged, otherMachine});
    // A program that still runs holds its lock file locked (Qt's flock, here
    // this test's, as a program of the share's other machine may): 예 cannot
    // take it over, and the box says why.
    rows.push_back(
        {"another machine whose program holds the file, 예",
         otherLock,
         "예(&Y)",
         Ends::NothingChanged,
         [otherMachine](const DrivenStart& s) {
             return otherMachine(s) << orbinal::TakeOverFailedText(
                        QString::fromStdString(s.Lock().string()),
                        QStringLiteral("다른 프로그램이 이 파일을 잠그고 있습니다. 그 VELT 2가 아직 실행 중일 수 "
                                       "있습니다."));
         },
         nullptr,
         {},
         true});
    rows.push_back({"a lock naming no process, 아니요", "", nullptr, Ends::NothingChanged, unknown});
    rows.push_back({"a lock naming no process, 예", "Orbinal\n", "예(&Y)", Ends::Window, unknown});

    int n = 0;
    for (Row& row : rows) {
        row.start = std::make_unique<DrivenStart>(root, "row" + std::to_string(++n));
        orbinal::test::WriteFile(row.start->Lock(), row.lock);
        if (row.press) row.start->Press(row.press);
        row.before = row.start->FolderState();
        if (row.held) {
            row.holder = ::open(row.start->Lock().c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(row.holder, LOCK_EX | LOCK_NB), 0);
        }
        row.start->Start();
    }
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        DrivenStart& start = *row.start;
        const std::string expectedBoxes = row.boxes ? Logged(row.boxes(start)) : std::string();
        if (row.ends == Ends::NothingChanged) {
            ASSERT_TRUE(start.Process().waitForFinished(120000)) << "the start did not end";
            EXPECT_EQ(start.Process().exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(start.Boxes(), expectedBoxes);
            EXPECT_EQ(start.FolderState(), row.before) << "the working folder changed";
            if (row.holder >= 0) ::close(row.holder);
            continue;
        }
        EXPECT_EQ(start.Ask("ready").rfind("ready", 0), 0u) << "no window; boxes: " << start.Boxes();
        EXPECT_EQ(start.Boxes(), expectedBoxes);
        const orbinal::LockHolder holder = orbinal::ReadLockHolder(QByteArray::fromStdString(ReadFile(start.Lock())));
        EXPECT_EQ(holder.pid, start.Process().processId()) << "the lock is the program's now";
        EXPECT_EQ(holder.machineId, here.machineId);
        EXPECT_EQ(start.Ask("exit"), "exiting");
        ASSERT_TRUE(start.Process().waitForFinished(120000));
        EXPECT_EQ(start.Process().exitCode(), 0);
        EXPECT_FALSE(fs::exists(start.Lock())) << "its end gives the folder back";
    }
}

// The user of another machine said 예 while the program ran here (over a
// share that passes no file locks between machines): the lock file is that
// program's now, and this one's end leaves it where Qt's own unlock would
// remove it by its name.
TEST(WorkingFolderLock, AProgramWhoseLockWasTakenOverLeavesTheNewOneAtItsEnd) {
    orbinal::test::TempVeltHome scratch;
    DrivenStart start(scratch.path().parent_path() / "rows", "taken");
    start.Start();
    ASSERT_EQ(start.Ask("ready").rfind("ready", 0), 0u) << "no window; boxes: " << start.Boxes();
    const std::string theirs = LockFile(4242, "Orbinal", QStringLiteral("lab-07"), kOtherMachineId, kEarlierBoot);
    fs::remove(start.Lock());
    orbinal::test::WriteFile(start.Lock(), theirs);
    EXPECT_EQ(start.Ask("exit"), "exiting");
    ASSERT_TRUE(start.Process().waitForFinished(120000));
    EXPECT_EQ(start.Process().exitCode(), 0);
    EXPECT_EQ(ReadFile(start.Lock()), theirs);
}

}  // namespace
