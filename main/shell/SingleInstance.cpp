#include "main/shell/SingleInstance.h"

#include "main/shell/ShellDialogs.h"
#include "platform/forms/Constants.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orbinal {

namespace {

// A lock file is a few short lines; anything longer is not one.
constexpr qint64 kMostLockBytes = 4096;
// A start that has just made its lock file writes it at once: one found
// empty for longer was cut short (its program was killed in between) or
// is not a lock file.
constexpr int kUnwrittenLockWaitMs = 2000;
// A lock that keeps changing while this start looks at it (programs of
// several machines starting at once): after this many looks the hand-over
// decides.
constexpr int kMostLooks = 5;
// The bits of a box's buttons that choose its set of buttons.
constexpr int kButtonSet = 0xF;

// This program's locks whose file another program took over (its user
// said yes on another machine): never unlocked, since Qt's unlock removes
// the file under the name, which is no longer this program's. Never freed
// either (freeing unlocks), but kept where they are found.
std::vector<std::unique_ptr<QLockFile>>& LocksNotOursAnyMore() {
    static auto* kept = new std::vector<std::unique_ptr<QLockFile>>;
    return *kept;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QByteArray ReadAll(int fd) {
    QByteArray bytes;
    char buffer[1024];
    while (bytes.size() <= kMostLockBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    return bytes;
}

// "host:7.0" as "host:7"; "unix:0" as ":0".
QString DisplayWithoutScreen(const QByteArray& display) {
    QString text = QString::fromLocal8Bit(display).trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return text;
    QString host = text.left(colon);
    QString number = text.mid(colon + 1);
    if (const qsizetype dot = number.indexOf(QLatin1Char('.')); dot >= 0) number.truncate(dot);
    if (host == QLatin1String("unix")) host.clear();
    return host + QLatin1Char(':') + number;
}

QString SystemWords(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A box of this start. On a screen nobody watches (the virtual screen a start
// without a display makes) its text goes to the terminal too, where the user
// is; a box that only tells, whose OK ends the start, is not waited for
// there: nobody would press it.
int SayAtStart(const QString& text, int buttons) {
    if (!StartsOnAnUnwatchedScreen()) return MessageBox(text, kAppTitle, buttons);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if ((buttons & kButtonSet) == velt::forms::vbOKOnly) return velt::forms::vbOK;
    std::fprintf(stderr, "%s\n", UnwatchedQuestionText().toLocal8Bit().constData());
    std::fflush(stderr);
    return MessageBox(text, kAppTitle, buttons);
}

}  // namespace

bool StartsOnAnUnwatchedScreen() {
    return !qgetenv("VELT_UNWATCHED_SCREEN").isEmpty();
}

QString UnwatchedQuestionText() {
    return QStringLiteral(
        "이 질문은 가상 화면의 VELT 2 창에서 답을 기다립니다. 위 줄의 방법으로 화면을 보고 "
        "답하십시오.");
}

LockHolder ReadLockHolder(const QByteArray& content) {
    LockHolder holder;
    QList<QByteArray> lines = content.split('\n');
    // The text after the last line break is not a line QLockFile wrote.
    if (!content.endsWith('\n')) lines.removeLast();
    const auto line = [&lines](int i) { return i < lines.size() ? lines[i] : QByteArray(); };
    bool number = false;
    holder.pid = line(0).toLongLong(&number);
    holder.program = QString::fromUtf8(line(1));
    holder.hostName = QString::fromUtf8(line(2));
    holder.machineId = line(3);
    holder.bootId = line(4);
    holder.readable = number && holder.pid > 0;
    return holder;
}

Machine ThisMachine() {
    return {QSysInfo::machineHostName(), QSysInfo::machineUniqueId()};
}

bool WrittenOn(const LockHolder& holder, const Machine& machine) {
    if (!holder.machineId.isEmpty() && !machine.machineId.isEmpty()) return holder.machineId == machine.machineId;
    return holder.hostName.isEmpty() || holder.hostName == machine.hostName;
}

Screen ScreenFromEnvironment(const QByteArray& display, const QByteArray& waylandDisplay, const QByteArray& session) {
    return {DisplayWithoutScreen(display), QString::fromLocal8Bit(waylandDisplay).trimmed(),
            QString::fromLocal8Bit(session).trimmed()};
}

Screen ThisScreen() {
    return ScreenFromEnvironment(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_ID"));
}

std::optional<Screen> ScreenOfProcess(qint64 pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    if (!in) return std::nullopt;
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    QByteArray display, wayland, session;
    for (const QByteArray& entry : QByteArray::fromStdString(all).split('\0')) {
        if (entry.startsWith("DISPLAY="))
            display = entry.mid(8);
        else if (entry.startsWith("WAYLAND_DISPLAY="))
            wayland = entry.mid(16);
        else if (entry.startsWith("XDG_SESSION_ID="))
            session = entry.mid(15);
    }
    return ScreenFromEnvironment(display, wayland, session);
}

bool SameScreen(const Screen& a, const Screen& b) {
    bool compared = false;
    for (const auto& [one, other] :
         {std::pair{a.x11Display, b.x11Display}, std::pair{a.waylandDisplay, b.waylandDisplay}}) {
        if (one.isEmpty() || other.isEmpty()) continue;
        if (one != other) return false;
        compared = true;
    }
    if (!compared && !a.session.isEmpty() && !b.session.isEmpty()) return a.session == b.session;
    return true;
}

QString NameOfScreen(const Screen& screen) {
    QStringList parts;
    const QString display = screen.x11Display.isEmpty() ? screen.waylandDisplay : screen.x11Display;
    if (!display.isEmpty()) parts << QStringLiteral("디스플레이 ") + display;
    if (!screen.session.isEmpty()) parts << QStringLiteral("세션 ") + screen.session;
    return parts.join(QStringLiteral(", "));
}

QString InstanceLock::FileName() {
    return QStringLiteral("Orbinal.lock");
}

InstanceLock::InstanceLock(const QString& workDir) : m_path(QDir(workDir).filePath(FileName())) {
    Take();
}

InstanceLock::~InstanceLock() {
    if (!m_lock || m_inode == 0) return;
    // Another machine's program took the lock over on its user's word while
    // this one ran: the file under the name is its lock now, which Qt's
    // unlock would remove by the name.
    struct stat now {};
    if (::lstat(QFile::encodeName(m_path).constData(), &now) != 0 || now.st_dev != m_device || now.st_ino != m_inode)
        LocksNotOursAnyMore().push_back(std::move(m_lock));
}

void InstanceLock::Take() {
    auto lock = std::make_unique<QLockFile>(m_path);
    // Held for as long as the program runs: never stale by age, only once
    // its program is gone.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        struct stat made {};
        if (::lstat(QFile::encodeName(m_path).constData(), &made) == 0) {
            m_device = made.st_dev;
            m_inode = made.st_ino;
        }
        m_lock = std::move(lock);
        m_heldByAnother = false;
        return;
    }
    m_heldByAnother = lock->error() == QLockFile::LockFailedError;
}

void InstanceLock::TryAgain() {
    if (!m_lock) Take();
}

LockFileSeen InstanceLock::Read() const {
    LockFileSeen seen;
    const Descriptor fd(::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return seen;
    seen.exists = true;
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.content = ReadAll(fd.get());
    seen.holder = ReadLockHolder(seen.content);
    return seen;
}

void InstanceLock::TakeOver(const LockFileSeen& seen, QString* why) {
    if (m_lock) return;
    const QByteArray name = QFile::encodeName(m_path);
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        // Gone meanwhile: nothing to remove.
        if (errno == ENOENT)
            Take();
        else if (why)
            *why = SystemWords(errno);
        return;
    }
    // A program that holds the lock holds this lock on its file too (Qt's
    // own, as it holds it for its life): one of this machine, or one of
    // another that the file's share tells of, still runs.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (why)
            *why = errno == EWOULDBLOCK
                       ? QStringLiteral(
                             "다른 프로그램이 이 파일을 잠그고 있습니다. 그 VELT 2가 아직 실행 중일 수 있습니다.")
                       : SystemWords(errno);
        return;
    }
    // Only the file the user was told of: not one put in its place since,
    // nor one written again meanwhile.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd.get(), &opened) != 0 || opened.st_dev != seen.device || opened.st_ino != seen.inode ||
        ReadAll(fd.get()) != seen.content)
        return;
    if (::lstat(name.constData(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return;
    if (::unlink(name.constData()) != 0) {
        if (why) *why = SystemWords(errno);
        return;
    }
    Take();
}

bool GoOnWithThisStart(InstanceLock& lock, const QString& workDir) {
    const Machine here = ThisMachine();
    for (int look = 0; lock.heldByAnother(); ++look) {
        if (look == kMostLooks) {
            HandOverToRunningProgram();
            return false;
        }
        LockFileSeen seen = lock.Read();
        // A lock file that does not say yet who holds it: its start may be
        // writing it right now.
        QElapsedTimer waited;
        waited.start();
        while (seen.exists && !seen.holder.readable && waited.elapsed() < kUnwrittenLockWaitMs) {
            QThread::msleep(100);
            lock.TryAgain();
            if (!lock.heldByAnother()) return true;
            seen = lock.Read();
        }
        if (!seen.exists) {
            // Its program ended meanwhile.
            lock.TryAgain();
            continue;
        }
        if (!seen.holder.readable || !WrittenOn(seen.holder, here)) {
            // Its program cannot be asked whether it still runs: the user
            // knows, or can go and see.
            const QString text =
                seen.holder.readable ? OtherMachineText(seen.holder.hostName, workDir) : UnknownHolderText(lock.Path());
            const int answer =
                SayAtStart(text, velt::forms::vbYesNo | velt::forms::vbExclamation | velt::forms::vbDefaultButton2);
            if (answer != velt::forms::vbYes) return false;
            QString why;
            lock.TakeOver(seen, &why);
            if (!lock.heldByAnother()) return true;
            const LockFileSeen now = lock.Read();
            if (now.exists && now.device == seen.device && now.inode == seen.inode && now.content == seen.content) {
                SayAtStart(TakeOverFailedText(lock.Path(), why), velt::forms::vbExclamation);
                return false;
            }
            // Another program's lock by now: decided afresh.
            continue;
        }
        // Of this machine, and its program runs (Qt takes the lock of one
        // that is gone over): on this screen, or in another session.
        const std::optional<Screen> theirs = ScreenOfProcess(seen.holder.pid);
        if (theirs && !SameScreen(*theirs, ThisScreen())) {
            SayAtStart(OtherSessionText(NameOfScreen(*theirs), workDir), velt::forms::vbInformation);
            return false;
        }
        HandOverToRunningProgram();
        return false;
    }
    return true;
}

void HandOverToRunningProgram(std::chrono::milliseconds wait) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (const velt::win::HWND frame = velt::win::FindWindow(velt::kMainWindowClass)) {
            const velt::win::SendResult answer =
                velt::win::SendMessageTimeout(frame, velt::WM_VELT_MAIN_ACTIVATE, 0, 0, std::chrono::seconds(10));
            if (answer.ok()) return;
        }
        if (waited.elapsed() >= wait.count()) break;
        QThread::msleep(100);
    }
    SayAtStart(QStringLiteral("VELT 2가 이미 실행 중입니다.\n실행 중인 VELT 2의 창을 사용하십시오."),
               velt::forms::vbOKOnly);
}

QString OtherMachineText(const QString& host, const QString& workDir) {
    return QStringLiteral(
               "다른 컴퓨터(%1)의 VELT 2가 이 작업 폴더를 사용 중으로 잠가 두었습니다.\n"
               "작업 폴더: %2\n"
               "그 컴퓨터에서 VELT 2가 아직 실행 중이면 [아니요]를 누르고, 그 컴퓨터에서 VELT 2를 끝낸 뒤 "
               "다시 시작하십시오.\n"
               "그 컴퓨터의 VELT 2가 이미 끝났다면(전원이 꺼졌거나 강제로 끝난 경우) [예]를 누르십시오. 이 "
               "컴퓨터가 작업 폴더를 넘겨받아 시작합니다.\n"
               "작업 폴더를 넘겨받아 시작하시겠습니까?")
        .arg(host, QDir::toNativeSeparators(workDir));
}

QString UnknownHolderText(const QString& lockFile) {
    return QStringLiteral(
               "다른 VELT 2가 이 작업 폴더를 사용 중으로 잠가 두었지만, 잠금 파일을 읽을 수 없어 어느 "
               "컴퓨터의 VELT 2인지 알 수 없습니다.\n"
               "잠금 파일: %1\n"
               "다른 컴퓨터에서 VELT 2가 이 작업 폴더로 실행 중이면 [아니요]를 누르고, 그 VELT 2를 끝낸 뒤 "
               "다시 시작하십시오.\n"
               "그렇지 않다면 [예]를 누르십시오. 이 컴퓨터가 작업 폴더를 넘겨받아 시작합니다.\n"
               "작업 폴더를 넘겨받아 시작하시겠습니까?")
        .arg(QDir::toNativeSeparators(lockFile));
}

QString TakeOverFailedText(const QString& lockFile, const QString& why) {
    QString text = QStringLiteral(
                       "작업 폴더의 잠금 파일을 지우지 못해 작업 폴더를 넘겨받지 못했습니다. VELT 2를 "
                       "시작하지 않았습니다.\n잠금 파일: %1")
                       .arg(QDir::toNativeSeparators(lockFile));
    if (!why.isEmpty()) text += QLatin1Char('\n') + why;
    return text;
}

QString OtherSessionText(const QString& screen, const QString& workDir) {
    const QString where = screen.isEmpty() ? QStringLiteral("다른 세션") : QStringLiteral("다른 세션(%1)").arg(screen);
    return QStringLiteral(
               "VELT 2가 이 컴퓨터의 %1에서 이 작업 폴더로 실행 중이어서, 여기서는 시작하지 않았습니다.\n"
               "작업 폴더: %2\n"
               "그 세션의 VELT 2 창을 쓰거나, 그 세션에서 VELT 2를 끝낸 뒤 여기서 다시 시작하십시오.")
        .arg(where, QDir::toNativeSeparators(workDir));
}

}  // namespace orbinal
