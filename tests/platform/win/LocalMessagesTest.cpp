// Window classes registered in the test's own process: direct and queued
// delivery on the UI thread, registration rules, and what the socket of a
// class accepts from a raw peer.

#include "platform/win/MessageFrame.h"
#include "platform/win/Messages.h"
#include "platform/win/RuntimeFolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace velt::win;

namespace {

constexpr UINT kTestMsg = 0x0400 + 10;

// Gives each test a fresh base folder and shares one QCoreApplication across the suite. The test
// body runs on the thread that plays the UI thread, so queued work stays where it is until the
// test processes events.
class LocalMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps referring to argc and argv for as long as it lives, so they
            // are static and not locals of this function. Qt allows one application object per
            // process, hence the check above.
            static int argc = 1;
            static char arg0[] = "test_platform_win_local";
            static char* argv[] = {arg0, nullptr};
            new QCoreApplication(argc, argv);
        }
    }

    void SetUp() override {
        // The process id keeps test programs running side by side apart, and remove_all clears
        // what an earlier process with the same id left. The run folder below the base is not made
        // here; the code under test has to create it.
        m_base = fs::temp_directory_path() / ("velt_win_local_" + std::to_string(::getpid()));
        fs::remove_all(m_base);
        fs::create_directories(m_base);
        ::setenv("VELT_RUNTIME_DIR", (m_base / "run").c_str(), 1);
    }

    void TearDown() override {
        // Let deferred deletions of servers run before the folder goes.
        QCoreApplication::processEvents();
        fs::remove_all(m_base);
    }

    // Runs the UI thread's event loop until `done` holds. Whoever makes it
    // hold from another thread calls wakeUiThread() afterwards.
    static void runEventsUntil(const std::function<bool()>& done) {
        while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Queues an empty call on the application object, which is enough to end a WaitForMoreEvents
    // wait. A worker has to set its flag before calling this: the other way round, the loop could
    // wake, find the flag still unset and sleep again.
    static void wakeUiThread() {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }

    // Records every call of a procedure.
    struct Call {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        QThread* thread;
    };
    // The procedure holds a pointer to its Recorder, so the Recorder has to outlive the
    // registration. The tests declare it first, which makes it the last of the two to be
    // destroyed.
    struct Recorder {
        std::vector<Call> calls;
        WindowProc proc() {
            return [this](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                calls.push_back({msg, w, l, QThread::currentThread()});
                // Both parameters show in the result, so one number proves that they arrived in
                // the right order: 4 and 2 give 42.
                return static_cast<LRESULT>(w) * 10 + l;
            };
        }
    };

    fs::path m_base;
};

TEST_F(LocalMessages, SendFromTheUiThreadCallsTheProcedureAtOnce) {
    Recorder recorder;
    auto reg = registerWindowClass("L_Direct", recorder.proc());
    ASSERT_TRUE(reg);
    // No event is processed between the send and the check.
    EXPECT_EQ(SendMessage(FindWindow("L_Direct"), kTestMsg, 4, 2), 42);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].msg, kTestMsg);
    EXPECT_EQ(recorder.calls[0].thread, QThread::currentThread());
}

TEST_F(LocalMessages, SendFromAWorkerThreadRunsOnTheUiThread) {
    Recorder recorder;
    auto reg = registerWindowClass("L_Worker", recorder.proc());
    ASSERT_TRUE(reg);
    std::atomic<bool> done{false};
    SendResult result;
    std::thread worker([&] {
        // The hour keeps a slow machine from turning this into a timeout. The procedure answers 5
        // * 10 + 3 = 53.
        result = SendMessageTimeout(FindWindow("L_Worker"), kTestMsg, 5, 3, std::chrono::hours(1));
        done = true;
        wakeUiThread();
    });
    // The send needs this thread to process events, so the loop comes before join(). Joining first
    // would block both threads until the timeout. After join() the plain variable result can be
    // read without a lock.
    runEventsUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(result.status, SendStatus::Ok);
    EXPECT_EQ(result.result, 53);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].thread, QThread::currentThread());
}

TEST_F(LocalMessages, WorkerSendToABusyUiThreadTimesOutInsteadOfHanging) {
    Recorder recorder;
    auto reg = registerWindowClass("L_Busy", recorder.proc());
    ASSERT_TRUE(reg);
    SendResult result;
    // The UI thread waits for the worker without processing events.
    std::thread worker(
        [&] { result = SendMessageTimeout(FindWindow("L_Busy"), kTestMsg, 1, 1, std::chrono::milliseconds(100)); });
    worker.join();
    EXPECT_EQ(result.status, SendStatus::TimedOut);
    // Shows only that the procedure has not run so far, as no events were processed before this
    // check.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(LocalMessages, PostIsQueuedOntoTheUiThread) {
    Recorder recorder;
    auto reg = registerWindowClass("L_Post", recorder.proc());
    ASSERT_TRUE(reg);
    HWND hwnd = FindWindow("L_Post");
    ASSERT_TRUE(PostMessage(hwnd, kTestMsg, 1, 2));
    std::thread worker([&] { EXPECT_TRUE(PostMessage(hwnd, kTestMsg, 3, 4)); });
    // Joining here fixes the order of the two posts, so the checks for 1 and then 3 also show that
    // delivery keeps that order.
    worker.join();
    // Nothing runs until the UI thread processes its events, even for the post
    // made on the UI thread itself.
    EXPECT_TRUE(recorder.calls.empty());
    // No wake-up call is needed: the procedure itself, called on this thread, makes the condition
    // true.
    runEventsUntil([&] { return recorder.calls.size() == 2; });
    EXPECT_EQ(recorder.calls[0].wParam, 1u);
    EXPECT_EQ(recorder.calls[1].wParam, 3u);
    EXPECT_EQ(recorder.calls[1].thread, QThread::currentThread());
}

TEST_F(LocalMessages, PostQueuedForAnUnregisteredClassIsDropped) {
    Recorder recorder;
    auto reg = registerWindowClass("L_Dropped", recorder.proc());
    ASSERT_TRUE(reg);
    ASSERT_TRUE(PostMessage(FindWindow("L_Dropped"), kTestMsg, 1, 2));
    // The post was accepted while the class existed and has not been delivered yet. Processing
    // events afterwards must not reach the procedure any more.
    reg.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(LocalMessages, InProcessSendNeverUsesTheSocket) {
    Recorder recorder;
    auto reg = registerWindowClass("L_NoSocket", recorder.proc());
    ASSERT_TRUE(reg);
    // With the folder now refused, only in-process delivery can still work.
    ASSERT_EQ(::chmod((m_base / "run").c_str(), 0755), 0);
    // Mode 0755 opens the folder to other users, which is enough for runtimeFolder() to refuse it.
    ASSERT_FALSE(runtimeFolder());
    HWND hwnd = FindWindow("L_NoSocket");
    EXPECT_TRUE(hwnd);
    EXPECT_EQ(SendMessage(hwnd, kTestMsg, 1, 1), 11);
    // The send above was a direct call on the UI thread; the worker's send has to be handed over
    // to that thread. Both ways must work without the folder.
    std::atomic<bool> done{false};
    LRESULT fromWorker = 0;
    std::thread worker([&] {
        fromWorker = SendMessage(hwnd, kTestMsg, 2, 2);
        done = true;
        wakeUiThread();
    });
    runEventsUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(fromWorker, 22);
    ::chmod((m_base / "run").c_str(), 0700);
}

TEST_F(LocalMessages, ProcedureMayUnregisterItsOwnClass) {
    // Declared apart from its assignment because the lambda refers to it. The procedure destroys
    // its own registration while it is still running, and the sender must still get its 5.
    std::unique_ptr<WindowClassRegistration> reg;
    reg = registerWindowClass("L_SelfRemove", [&](UINT, WPARAM, LPARAM) -> LRESULT {
        reg.reset();
        return 5;
    });
    ASSERT_TRUE(reg);
    EXPECT_EQ(SendMessage(FindWindow("L_SelfRemove"), kTestMsg, 0, 0), 5);
    EXPECT_FALSE(reg);
    EXPECT_FALSE(FindWindow("L_SelfRemove"));
    // Lets deferred deletions left by the removed class run before the name is registered again.
    QCoreApplication::processEvents();
    // The name is free again.
    EXPECT_TRUE(registerWindowClass("L_SelfRemove", [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }));
}

TEST_F(LocalMessages, UnregisteringRemovesTheClassAndItsSocket) {
    auto reg = registerWindowClass("L_Gone", [](UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    ASSERT_TRUE(reg);
    // The socket file is named after the class itself, so the test can build its path.
    const fs::path socket = *runtimeFolder() / "L_Gone";
    EXPECT_TRUE(fs::is_socket(socket));
    // Copied out first, as the registration that gives the handle is about to go.
    HWND hwnd = reg->handle();
    reg.reset();
    EXPECT_FALSE(FindWindow("L_Gone"));
    EXPECT_FALSE(fs::exists(socket));
    // A handle that outlives its class has to be reported as NoWindow, a status of its own beside
    // TimedOut.
    EXPECT_EQ(SendMessageTimeout(hwnd, kTestMsg, 0, 0, defaultSendTimeout()).status, SendStatus::NoWindow);
}

TEST_F(LocalMessages, UnregisteringLeavesASocketThatIsNoLongerItsOwn) {
    auto reg = registerWindowClass("L_Replaced", [](UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    ASSERT_TRUE(reg);
    const fs::path socket = *runtimeFolder() / "L_Replaced";
    // Another program took the name over: its own socket now has the path.
    ASSERT_TRUE(fs::remove(socket));
    int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket.c_str());
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(other, 4), 0);
    // Both sockets have the same path in turn, so the path alone cannot tell them apart. The inode
    // number can: if it is unchanged after reset(), the file is still the one bound here.
    struct stat before {};
    ASSERT_EQ(::lstat(socket.c_str(), &before), 0);

    reg.reset();
    QCoreApplication::processEvents();
    struct stat after {};
    ASSERT_EQ(::lstat(socket.c_str(), &after), 0) << "the other program's socket was removed";
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Still reachable: the other program is found, not a stale file.
    EXPECT_TRUE(FindWindow("L_Replaced"));
    ::close(other);
}

TEST_F(LocalMessages, ClassNamesAreChecked) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The longest allowed name passes and one character more fails. Slashes matter because the
    // name becomes a file name: "../escape" would put a socket beside the run folder, which the
    // check after the loop would notice.
    const Case cases[] = {
        {"VELT2_MAIN_", true},
        {"_VELTNOLK_COmbrenBrowserWnd", true},
        {std::string(kMaxClassNameLength, 'a'), true},
        {"", false},
        {std::string(kMaxClassNameLength + 1, 'a'), false},
        {"../escape", false},
        {"a/b", false},
        {"with space", false},
        {"dash-name", false},
        {"점", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check function and the registration have to agree on each name. A registration that
        // succeeds ends with its loop pass, so its class is gone before the next name is tried.
        EXPECT_EQ(isValidClassName(c.name), c.valid);
        std::string error;
        auto reg = registerWindowClass(
            c.name, [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, &error);
        EXPECT_EQ(bool(reg), c.valid) << error;
    }
    // Nothing but the valid names' sockets was ever created.
    for (const auto& item : fs::directory_iterator(m_base)) EXPECT_EQ(item.path().filename(), "run");
}

TEST_F(LocalMessages, SecondRegistrationInTheSameProgramIsRefused) {
    auto first = registerWindowClass("L_Twice", [](UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    ASSERT_TRUE(first);
    std::string error;
    EXPECT_FALSE(registerWindowClass(
        "L_Twice", [](UINT, WPARAM, LPARAM) -> LRESULT { return 2; }, &error));
    EXPECT_FALSE(error.empty());
    // An answer of 1 shows that the first procedure is still in place and the refused one, which
    // returns 2, did not replace it.
    EXPECT_EQ(SendMessage(FindWindow("L_Twice"), kTestMsg, 0, 0), 1);
}

TEST_F(LocalMessages, RegistrationTakesOverAStaleSocketButNotOtherFiles) {
    const fs::path folder = *runtimeFolder();
    // A socket file nobody listens on, as a crashed program leaves it.
    {
        // bind() creates the socket file and close() does not remove it, so the file remains with
        // nobody behind it to accept a connection.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, (folder / "L_Stale").c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::is_socket(folder / "L_Stale"));
    // A leftover file alone must not count as a window.
    EXPECT_FALSE(FindWindow("L_Stale"));
    auto reg = registerWindowClass("L_Stale", [](UINT, WPARAM, LPARAM) -> LRESULT { return 9; });
    ASSERT_TRUE(reg);

    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the registration meets it.
    std::ofstream(folder / "L_Plain") << "not a socket";
    EXPECT_FALSE(registerWindowClass("L_Plain", [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }));
    EXPECT_TRUE(fs::is_regular_file(folder / "L_Plain"));
}

TEST_F(LocalMessages, RefusedRuntimeFolderBlocksRegistration) {
    // Makes sure the folder exists and is accepted first, so that the refusal below can come only
    // from the changed mode.
    ASSERT_TRUE(runtimeFolder());
    ASSERT_EQ(::chmod((m_base / "run").c_str(), 0770), 0);
    std::string error;
    EXPECT_FALSE(registerWindowClass(
        "L_Refused", [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, &error));
    // Tied to the wording of the error text: rewording it without keeping "other users" fails this
    // test.
    EXPECT_NE(error.find("other users"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(m_base / "run" / "L_Refused"));
}

// Connects to a class's socket like a foreign program, writes `bytes`, shuts
// down its sending side and returns everything it reads back.
std::vector<std::uint8_t> exchangeRaw(const fs::path& socketPath, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> answer;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socketPath.c_str());
    // A failed connection gives an empty answer too. A caller that expects nothing back therefore
    // needs another exchange to show that the socket can be reached, as the frame test does with
    // its final, well-formed one.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return answer;
    }
    // MSG_NOSIGNAL turns a write to a peer that has already closed into an error return; without
    // it, SIGPIPE would end the test program.
    if (!bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    // Reading goes on until the server closes its side or an error occurs. A server that held the
    // connection open after a bad frame would leave the caller waiting here.
    std::uint8_t buffer[256];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.insert(answer.end(), buffer, buffer + n);
    ::close(fd);
    return answer;
}

// Copies the frame into a vector, so that the cases can shorten it or change single bytes.
std::vector<std::uint8_t> frameBytes(const wire::Request& request) {
    auto frame = wire::encodeRequest(request);
    return {frame.begin(), frame.end()};
}

TEST_F(LocalMessages, SocketAnswersAWellFormedSendAndDropsMalformedFrames) {
    Recorder recorder;
    auto reg = registerWindowClass("L_Frames", recorder.proc());
    ASSERT_TRUE(reg);
    const fs::path socket = *runtimeFolder() / "L_Frames";

    // Takes the bytes by value, so the good frame stays intact for the other cases and the final
    // exchange.
    auto withByte = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    // The last two values are wParam 7 and lParam 1, for which the recorder answers 7 * 10 + 1 =
    // 71.
    const std::vector<std::uint8_t> good = frameBytes({wire::Kind::Send, kTestMsg, 7, 1});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The first two cases are too short, with 0 and 16 bytes. The others keep the full length and
    // change one byte: 0 in the magic, 4 in the kind and 12 in the upper half of the message
    // number.
    const std::vector<Case> malformed = {
        {"nothing", {}},
        {"half a frame", std::vector<std::uint8_t>(good.begin(), good.begin() + 16)},
        {"wrong magic", withByte(good, 0, 0x00)},
        {"unknown kind", withByte(good, 4, 3)},
        {"message number wider than 32 bits", withByte(good, 12, 1)},
    };
    for (const Case& c : malformed) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> done{false};
        std::vector<std::uint8_t> answer;
        // The exchange blocks until the server closes the connection, so it gets its own thread
        // while this one processes the events that delivery needs.
        std::thread peer([&] {
            answer = exchangeRaw(socket, c.bytes);
            done = true;
            wakeUiThread();
        });
        runEventsUntil([&] { return done.load(); });
        peer.join();
        EXPECT_TRUE(answer.empty());
        EXPECT_TRUE(recorder.calls.empty());
    }

    std::atomic<bool> done{false};
    std::vector<std::uint8_t> answer;
    std::thread peer([&] {
        answer = exchangeRaw(socket, good);
        done = true;
        wakeUiThread();
    });
    runEventsUntil([&] { return done.load(); });
    peer.join();
    // Has to be exactly one reply long, so that a second reply or stray bytes would fail before
    // decoding.
    ASSERT_EQ(answer.size(), wire::kReplySize);
    EXPECT_EQ(wire::decodeReply(answer), std::optional<LRESULT>(71));
    // One call in total also rules out that a malformed frame reached the procedure late, during
    // the final exchange.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].msg, kTestMsg);
}

}  // namespace
