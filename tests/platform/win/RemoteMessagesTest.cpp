// Messages to a window class registered by another process. This test
// program never creates a QCoreApplication: senders must work without one.

#include "TestChild.h"
#include "TestWindowMessages.h"
#include "platform/win/Messages.h"
#include "platform/win/RuntimeFolder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace velt::win;
using namespace velt::win::test;

namespace {

class RemoteMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_base = fs::temp_directory_path() / ("velt_win_remote_" + std::to_string(::getpid()));
        fs::remove_all(s_base);
        fs::create_directories(s_base);
        // Inherited by the helper programs.
        ::setenv("VELT_RUNTIME_DIR", (s_base / "run").c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(s_base); }

    void SetUp() override { ASSERT_EQ(QCoreApplication::instance(), nullptr); }

    // A class name of its own for each test, so that tests cannot see each
    // other's windows.
    static std::string className() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string("T_") + info->name();
    }

    // Starts the helper with `name` registered and waits until it is ready.
    static std::unique_ptr<TestChild> startWindow(const std::string& name) {
        auto child = std::make_unique<TestChild>(WIN_TEST_WINDOW, std::vector<std::string>{name});
        EXPECT_TRUE(child->started());
        EXPECT_EQ(child->readLine(), "ready");
        return child;
    }

    static fs::path socketPath(const std::string& name) { return *runtimeFolder() / name; }

    static fs::path s_base;
};

fs::path RemoteMessages::s_base;

struct AddCase {
    const char* name;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT expected;
};

TEST_F(RemoteMessages, SendReturnsTheProceduresResult) {
    const AddCase cases[] = {
        {"small numbers", 2, 3, 5},
        {"zeros", 0, 0, 0},
        {"negative lParam", 10, -25, -15},
        // A 16-bit -1 widened with its sign, as the data manager passes ids.
        {"sign-extended wParam", static_cast<WPARAM>(static_cast<LPARAM>(-1)), 0, -1},
        {"wide values", WPARAM{1} << 40, LPARAM{1} << 41, (LRESULT{1} << 40) + (LRESULT{1} << 41)},
        {"extremes", 0, std::numeric_limits<LPARAM>::min(), std::numeric_limits<LRESULT>::min()},
    };
    auto child = startWindow(className());
    HWND hwnd = FindWindow(className());
    ASSERT_TRUE(hwnd);
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        SendResult r = SendMessageTimeout(hwnd, kAdd, c.wParam, c.lParam, defaultSendTimeout());
        EXPECT_EQ(r.status, SendStatus::Ok);
        EXPECT_EQ(r.result, c.expected);
    }
    EXPECT_EQ(SendMessage(hwnd, kAdd, 40, 2), 42);
}

TEST_F(RemoteMessages, SendWorksFromAThreadThatIsNotQts) {
    auto child = startWindow(className());
    LRESULT result = 0;
    std::thread sender([&] { result = SendMessage(FindWindow(className()), kAdd, 20, 22); });
    sender.join();
    EXPECT_EQ(result, 42);
}

TEST_F(RemoteMessages, PostedMessageReachesTheReceiver) {
    auto child = startWindow(className());
    HWND hwnd = FindWindow(className());
    ASSERT_TRUE(PostMessage(hwnd, kRemember, 0, 1234));
    EXPECT_EQ(child->readLine(), "remembered 1234");
    EXPECT_EQ(SendMessage(hwnd, kRecall, 0, 0), 1234);
}

TEST_F(RemoteMessages, PostReturnsBeforeTheProcedureRuns) {
    auto child = startWindow(className());
    HWND hwnd = FindWindow(className());
    // The procedure waits for a line that is written only after the post has
    // returned: a post that waited for it would never return true.
    ASSERT_TRUE(PostMessage(hwnd, kBlock, 0, 77));
    EXPECT_EQ(child->readLine(), "blocking");
    child->writeLine("go");
    EXPECT_EQ(SendMessage(hwnd, kRecall, 0, 0), 77);
}

TEST_F(RemoteMessages, UnknownClassIsNotFound) {
    EXPECT_FALSE(FindWindow("T_NoProgramHasThisClass"));
    EXPECT_EQ(SendMessageTimeout(HWND(), kAdd, 1, 2, defaultSendTimeout()).status, SendStatus::NoWindow);
    EXPECT_EQ(SendMessage(HWND(), kAdd, 1, 2), 0);
    EXPECT_FALSE(PostMessage(HWND(), kAdd, 1, 2));
}

TEST_F(RemoteMessages, InvalidClassNamesAreNeverFound) {
    auto child = startWindow(className());
    const std::string names[] = {
        "",
        "../" + className(),
        "run/" + className(),
        className() + " ",
        std::string(kMaxClassNameLength + 1, 'A'),
        "클래스",
        std::string("T_") + '\0' + "x",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FindWindow(name));
    }
}

TEST_F(RemoteMessages, ReceiverKilledWhileHandlingDoesNotHangTheSender) {
    auto child = startWindow(className());
    HWND hwnd = FindWindow(className());
    SendResult result;
    std::thread sender([&] { result = SendMessageTimeout(hwnd, kHang, 0, 0, std::chrono::hours(1)); });
    EXPECT_EQ(child->readLine(), "hanging");
    child->kill(SIGKILL);
    sender.join();
    EXPECT_EQ(result.status, SendStatus::Disconnected);
    EXPECT_EQ(result.result, 0);
}

TEST_F(RemoteMessages, HungReceiverTimesOut) {
    auto child = startWindow(className());
    HWND hwnd = FindWindow(className());
    ASSERT_TRUE(PostMessage(hwnd, kHang, 0, 0));
    EXPECT_EQ(child->readLine(), "hanging");
    SendResult result = SendMessageTimeout(hwnd, kAdd, 1, 1, std::chrono::milliseconds(200));
    EXPECT_EQ(result.status, SendStatus::TimedOut);
}

TEST_F(RemoteMessages, ReceiverOutlivesASenderThatGaveUp) {
    auto child = startWindow(className());
    HWND hwnd = FindWindow(className());
    SendResult result = SendMessageTimeout(hwnd, kBlock, 0, 8, std::chrono::milliseconds(100));
    EXPECT_EQ(child->readLine(), "blocking");
    EXPECT_EQ(result.status, SendStatus::TimedOut);
    // The procedure now answers on a connection whose sender has gone.
    child->writeLine("go");
    EXPECT_EQ(SendMessage(hwnd, kRecall, 0, 0), 8);
}

TEST_F(RemoteMessages, ReceiverThatExitedIsNotFound) {
    auto child = startWindow(className());
    EXPECT_EQ(SendMessage(FindWindow(className()), kQuit, 0, 0), 99);
    EXPECT_EQ(child->wait(), 0);
    EXPECT_FALSE(FindWindow(className()));
    EXPECT_FALSE(fs::exists(socketPath(className())));
}

TEST_F(RemoteMessages, KilledReceiverIsNotFoundAndItsSocketIsTakenOver) {
    auto first = startWindow(className());
    HWND hwnd = FindWindow(className());
    first->kill(SIGKILL);
    first->wait();
    // The socket file stays behind, but nobody listens on it.
    EXPECT_TRUE(fs::is_socket(socketPath(className())));
    EXPECT_FALSE(FindWindow(className()));
    EXPECT_EQ(SendMessageTimeout(hwnd, kAdd, 1, 1, defaultSendTimeout()).status, SendStatus::NoWindow);
    EXPECT_FALSE(PostMessage(hwnd, kAdd, 1, 1));

    auto second = startWindow(className());
    EXPECT_EQ(SendMessage(FindWindow(className()), kAdd, 3, 4), 7);
}

TEST_F(RemoteMessages, ReplacedSocketSurvivesTheFormerOwnersExit) {
    const std::string control = className() + "_first";
    auto first = std::make_unique<TestChild>(WIN_TEST_WINDOW, std::vector<std::string>{className(), control});
    ASSERT_TRUE(first->started());
    ASSERT_EQ(first->readLine(), "ready");
    // The first program's socket file goes (a cleaner of the runtime folder,
    // say) and a second program registers the name afresh while the first
    // still runs.
    ASSERT_TRUE(fs::remove(socketPath(className())));
    auto second = startWindow(className());
    ASSERT_TRUE(PostMessage(FindWindow(className()), kRemember, 0, 2));
    EXPECT_EQ(second->readLine(), "remembered 2");

    // The first program ends normally, unregistering both of its classes.
    EXPECT_EQ(SendMessage(FindWindow(control), kQuit, 0, 0), 99);
    EXPECT_EQ(first->wait(), 0);
    EXPECT_FALSE(FindWindow(control));

    // The second program still has its socket and answers.
    EXPECT_TRUE(fs::is_socket(socketPath(className())));
    ASSERT_TRUE(FindWindow(className()));
    EXPECT_EQ(SendMessage(FindWindow(className()), kRecall, 0, 0), 2);
    EXPECT_EQ(SendMessage(FindWindow(className()), kAdd, 3, 4), 7);
}

TEST_F(RemoteMessages, SecondProgramCannotRegisterALiveClass) {
    auto first = startWindow(className());
    TestChild second(WIN_TEST_WINDOW, {className()});
    const std::string line = second.readLine();
    // On "ready" the second program is left running until it is killed.
    ASSERT_EQ(line.rfind("failed ", 0), 0u) << line;
    EXPECT_EQ(second.wait(), 2);
    EXPECT_EQ(SendMessage(FindWindow(className()), kAdd, 1, 2), 3);
}

TEST_F(RemoteMessages, ProcedureThatUnregistersItsClassStillAnswers) {
    auto child = startWindow(className());
    HWND hwnd = FindWindow(className());
    SendResult result = SendMessageTimeout(hwnd, kUnregister, 0, 0, defaultSendTimeout());
    EXPECT_EQ(result.status, SendStatus::Ok);
    EXPECT_EQ(result.result, 5);
    EXPECT_EQ(child->readLine(), "unregistered");
    EXPECT_FALSE(FindWindow(className()));
    EXPECT_FALSE(fs::exists(socketPath(className())));
}

}  // namespace
