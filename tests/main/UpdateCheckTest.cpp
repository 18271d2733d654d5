// The update check: the reply's fields, the updater's command line, and the
// whole check against a server on 127.0.0.1 with the launch recorded.
#include "TestHttpServer.h"
#include "main/shell/UpdateCheck.h"
#include "platform/win/Registry.h"
#include "support/MainTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace orbinal::test {
namespace {

// A well-formed reply: seven keys in the order the parser wants, each value ended by ";". It is
// also the fixture's default body, and other tests wrap it, so a changed value must be changed in
// both expected command lines too.
const std::string kReply =
    "VERSION=2.2;COUNT=3;TOTALSIZE=1200;DOWNLOAD_ROOT=R;FILES=a,b,c;EXEC_PROG=X;DESCRIPTION=New build;";

TEST(UpdateReplyTest, TheSevenFieldsAreCutInOrder) {
    // Text before the first key and after the last ";" does not spoil the match and ends up in no
    // field.
    const std::optional<UpdateInfo> info = ParseUpdateReply("junk " + kReply + " tail");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "2.2");
    EXPECT_EQ(info->count, "3");
    EXPECT_EQ(info->totalSize, "1200");
    EXPECT_EQ(info->downloadRoot, "R");
    EXPECT_EQ(info->files, "a,b,c");
    EXPECT_EQ(info->execProg, "X");
    EXPECT_EQ(info->description, "New build");
    // The command line has its own order: the count comes before the files and the total size
    // after them. The directory is passed without a final slash and comes out with one.
    EXPECT_EQ(UpdaterCommandLine(*info, "/home/u/velt"),
              "Velt2_Update R 3 a,b,c 1200 X HKEY_LOCAL_MACHINE Version 2.2 /home/u/velt/;SOFTWARE\\Halvorn\\VELT;"
              "New build;");
}

TEST(UpdateReplyTest, RepliesThatMeanNoUpdate) {
    // The "<html>" case holds the same fields that parse after "junk " above, so the markup alone
    // causes the refusal.
    const std::string cases[] = {
        "",
        "NotFound",
        "Error",
        "<html>" + kReply,
        "COUNT=3;VERSION=2.2;TOTALSIZE=1;DOWNLOAD_ROOT=R;FILES=a;EXEC_PROG=X;DESCRIPTION=d;",  // out of order
        "VERSION=2.2;COUNT=3;DOWNLOAD_ROOT=R;FILES=a;EXEC_PROG=X;DESCRIPTION=d;",              // a key missing
        "VERSION=2.2;COUNT=3;TOTALSIZE=1;DOWNLOAD_ROOT=R;FILES=a;EXEC_PROG=X;DESCRIPTION=d",   // no last ";"
        "VERSION=2.2;COUNT=3;TOTALSIZE=1;DOWNLOAD_ROOT=R\n&rm;FILES=a;EXEC_PROG=X;DESCRIPTION=d;",  // control char
    };
    for (const std::string& reply : cases) EXPECT_FALSE(ParseUpdateReply(reply)) << reply;
}

TEST(UpdateReplyTest, TheAddressKeepsToHttpAndEncodesTheVersion) {
    EXPECT_EQ(UpdatePageAddress("update.example", "2.1"),
              "http://update.example:7073/jsp/velt/version_zuno.jsp?version=2.1");
    // An address with a scheme keeps its scheme and port, and its final slash is not doubled. In
    // the version the space becomes %20, "&" %26 and "=" %3D, so "x=1" cannot turn into a second
    // query parameter.
    EXPECT_EQ(UpdatePageAddress("https://u.example:8443/", "2.1 b&x=1"),
              "https://u.example:8443/jsp/velt/version_zuno.jsp?version=2.1%20b%26x%3D1");
    // An empty string is the refusal, here for another scheme and below for a host followed by a
    // path.
    EXPECT_EQ(UpdatePageAddress("file:///etc", "1"), "");
    EXPECT_EQ(UpdatePageAddress("host/path", "1"), "");
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reply is copied under the lock: the server's thread may still
        // be sending one (the client reads only the start of a long reply)
        // when the test sets the next.
        m_server = std::make_unique<velt::test::TestHttpServer>(
            [this](const velt::test::HttpRequest&, velt::test::HttpExchange& ex) {
                // This runs on the server's thread. The lock is released before the sending, so a
                // slow client cannot hold up SetReply.
                std::unique_lock lock(m_replyLock);
                const int status = m_status;
                const std::string body = m_body;
                lock.unlock();
                ex.reply(status, body);
            });
    }
    void SetReply(int status, std::string body) {
        const std::lock_guard lock(m_replyLock);
        m_status = status;
        m_body = std::move(body);
    }
    // False leaves a setting as it is and does not delete it. The host setting needs the port of
    // the running server, so SetUp must have come first.
    void Configure(bool host = true, bool updater = true) {
        if (host)
            velt::win::regSetString(velt::win::kVeltRegistryKey, "UpdateHost",
                                    "http://127.0.0.1:" + std::to_string(m_server->port()));
        if (updater) velt::win::regSetString(velt::win::kVeltRegistryKey, "UpdaterProgram", "/opt/velt/updater");
    }
    TempVeltHome m_home;
    LaunchRecorder m_launches;
    std::mutex m_replyLock;
    int m_status = 200;
    std::string m_body = kReply;
    // Last, so that it is destroyed first: its threads may still be reading
    // the reply when a test ends, and its destructor joins them.
    std::unique_ptr<velt::test::TestHttpServer> m_server;
};

TEST_F(UpdateCheckTest, AnUpdateStartsOnlyTheConfiguredUpdaterWithTheCommandLine) {
    Configure();
    // The spaces around the version are trimmed before the address is built: the request below
    // ends in "2.1", with no %20.
    velt::win::regSetString(velt::win::kVeltRegistryKey, "Version", " 2.1 ");
    EXPECT_TRUE(CheckForUpdate(QStringLiteral("/work/velt")));
    ASSERT_EQ(m_server->requests().size(), 1u);
    EXPECT_EQ(m_server->requests()[0].target, "/jsp/velt/version_zuno.jsp?version=2.1");
    ASSERT_EQ(m_launches.requests.size(), 1u);
    EXPECT_EQ(m_launches.requests[0].program, "/opt/velt/updater");
    // The updater gets the whole command line as one argument. The two literals join into one
    // string; a comma between them would make two arguments.
    EXPECT_EQ(m_launches.requests[0].arguments,
              std::vector<std::string>{"Velt2_Update R 3 a,b,c 1200 X HKEY_LOCAL_MACHINE Version 2.2 "
                                       "/work/velt/;SOFTWARE\\Halvorn\\VELT;New build;"});
}

TEST_F(UpdateCheckTest, WithoutAVersionZeroIsSent) {
    Configure();
    SetReply(200, "");
    EXPECT_FALSE(CheckForUpdate(QStringLiteral("/w")));
    ASSERT_EQ(m_server->requests().size(), 1u);
    EXPECT_EQ(m_server->requests()[0].target, "/jsp/velt/version_zuno.jsp?version=0");
}

TEST_F(UpdateCheckTest, FailureRepliesAndUnsetSettingsStartNothing) {
    // The 404 case carries a body that would parse, so the status alone must stop it. In the last
    // case 4090 spaces leave room for 6 of the 4096 bytes, which cuts the first key after
    // "VERSIO".
    struct Case {
        int status;
        std::string body;
    } cases[] = {
        {200, "<html><body>" + kReply + "</body></html>"},
        {200, "   "},
        {200, "NotFound"},
        {404, kReply},
        {200, std::string(4090, ' ') + kReply},  // the fields lie beyond the first 4096 bytes
    };
    Configure();
    for (const Case& c : cases) {
        SetReply(c.status, c.body);
        EXPECT_FALSE(CheckForUpdate(QStringLiteral("/w"))) << c.status << " " << c.body.substr(0, 20);
    }
    EXPECT_TRUE(m_launches.requests.empty());
    // One request per case is the baseline; the same count at the end proves that the checks with
    // a missing setting sent none.
    const size_t asked = m_server->requests().size();
    EXPECT_EQ(asked, std::size(cases));

    // Either setting missing: no request at all.
    SetReply(200, kReply);
    velt::win::regDeleteValue(velt::win::kVeltRegistryKey, "UpdaterProgram");
    EXPECT_FALSE(CheckForUpdate(QStringLiteral("/w")));
    // The settings now swap: the host goes and the updater comes back, so each is missing once
    // while the other is set.
    velt::win::regDeleteValue(velt::win::kVeltRegistryKey, "UpdateHost");
    Configure(false, true);
    EXPECT_FALSE(CheckForUpdate(QStringLiteral("/w")));
    EXPECT_EQ(m_server->requests().size(), asked);
    EXPECT_TRUE(m_launches.requests.empty());
}

TEST_F(UpdateCheckTest, NoServerNoUpdate) {
    // Both settings are present, so the check gets as far as connecting, to a port where nothing
    // listens. The failure must come back as false; an exception would fail the test.
    velt::win::regSetString(velt::win::kVeltRegistryKey, "UpdateHost",
                            "http://127.0.0.1:" + std::to_string(velt::test::unusedPort()));
    velt::win::regSetString(velt::win::kVeltRegistryKey, "UpdaterProgram", "/opt/velt/updater");
    EXPECT_FALSE(CheckForUpdate(QStringLiteral("/w")));
    EXPECT_TRUE(m_launches.requests.empty());
}

}  // namespace
}  // namespace orbinal::test
