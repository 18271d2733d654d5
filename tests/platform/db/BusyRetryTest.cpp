#include "platform/db/BusyRetry.h"

#include "TempFolder.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace velt::db;
using velt::db::test::TempFolder;
using namespace std::chrono_literals;

namespace {

class BusyRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        holder.execute("CREATE TABLE hits (id INTEGER PRIMARY KEY, appl_num TEXT)");
        // Each attempt gives up at once, so the tests wait for nothing.
        writer.setBusyTimeout(0ms);
    }

    std::int64_t stored() { return holder.scalar("SELECT count(*) FROM hits").toInt64(); }

    TempFolder dir;
    Connection holder{dir / "velt21.db"};  // another program, holding the write lock in some tests
    Connection writer{dir / "velt21.db"};
};

}  // namespace

TEST_F(BusyRetryTest, TriesAgainUntilTheLockIsFree) {
    holder.begin();
    holder.execute("INSERT INTO hits (appl_num) VALUES ('held')");
    int busyCalls = 0;
    BusyRetryOptions options;
    options.onBusy = [&](int failed, const DbError& e) {
        EXPECT_EQ(failed, ++busyCalls);
        EXPECT_TRUE(e.isBusy()) << e.what();
        if (failed == 3) holder.commit();  // the long job ends
    };
    const std::int64_t id = retryOnBusy(
        writer,
        [&] {
            writer.execute("INSERT INTO hits (appl_num) VALUES ('KR1')");
            return writer.lastInsertId();
        },
        options);
    EXPECT_EQ(busyCalls, 3);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(writer.busyTimeout(), 0ms) << "the connection's own timeout is given back";
}

TEST_F(BusyRetryTest, ATransactionIsRolledBackBeforeTheNextAttempt) {
    // The unit reads first and writes later, so it meets the lock halfway.
    holder.begin();
    int attempts = 0;
    BusyRetryOptions options;
    options.onBusy = [&](int, const DbError&) {
        EXPECT_FALSE(writer.inTransaction());
        if (holder.inTransaction()) holder.commit();
    };
    retryOnBusy(
        writer,
        [&] {
            ++attempts;
            writer.execute("BEGIN");
            const auto n = writer.scalar("SELECT count(*) FROM hits").toInt64();
            writer.execute("INSERT INTO hits (appl_num) VALUES (?)", {"KR" + std::to_string(n)});
            writer.commit();
        },
        options);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(holder.scalar("SELECT group_concat(appl_num) FROM hits"), Variant("KR0"));
}

TEST_F(BusyRetryTest, GivesUpAfterTheLimitWithTheBusyError) {
    holder.begin();
    BusyRetryOptions options;
    options.limit = 0ms;
    int busyCalls = 0;
    options.onBusy = [&](int, const DbError&) { ++busyCalls; };
    try {
        retryOnBusy(
            writer, [&] { writer.execute("INSERT INTO hits (appl_num) VALUES ('KR1')"); }, options);
        FAIL() << "stored under another program's lock";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isBusy()) << e.what();
    }
    EXPECT_EQ(busyCalls, 0);
    EXPECT_FALSE(writer.inTransaction());
    holder.rollback();
    EXPECT_EQ(stored(), 0);
}

TEST_F(BusyRetryTest, OtherErrorsAndWorkInsideATransactionAreNotRepeated) {
    int attempts = 0;
    EXPECT_THROW(retryOnBusy(writer,
                             [&] {
                                 ++attempts;
                                 writer.execute("INSERT INTO missing VALUES (1)");
                             }),
                 DbError);
    EXPECT_EQ(attempts, 1);

    // Inside the caller's transaction a retry would undo the caller's work.
    holder.begin();
    Connection caller(dir / "velt21.db");
    caller.setBusyTimeout(0ms);
    caller.execute("BEGIN");
    caller.scalar("SELECT count(*) FROM hits");
    attempts = 0;
    BusyRetryOptions options;
    options.onBusy = [&](int, const DbError&) { ADD_FAILURE() << "retried inside a transaction"; };
    EXPECT_THROW(retryOnBusy(
                     caller,
                     [&] {
                         ++attempts;
                         caller.execute("INSERT INTO hits (appl_num) VALUES ('KR1')");
                     },
                     options),
                 DbError);
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(caller.inTransaction()) << "the caller's transaction is the caller's to end";
    caller.rollback();
    holder.rollback();
}

TEST(BusyRetryLimit, IsTenMinutesUnlessSet) {
    EXPECT_EQ(busyRetryLimit(), 10min);
    setBusyRetryLimit(90s);
    EXPECT_EQ(BusyRetryOptions().limit, 90s);
    setBusyRetryLimit(-5s);
    EXPECT_EQ(busyRetryLimit(), 0ms);
    setBusyRetryLimit(kDefaultBusyRetryLimit);
}

// The work of a retry must not close or replace the connection the retry
// works with (the retry gives the connection its busy timeout back when it
// ends): doing so stops the program at once with a message instead of
// touching freed memory.
TEST(BusyRetryDeathTest, ReplacingTheConnectionInsideTheWorkStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child that runs this test again to die works in this test's folder:
    // a folder of its own would stay behind, as it never gets to remove it.
    constexpr const char* kFolder = "VELT_TEST_DEATH_FOLDER";
    std::optional<TempFolder> own;
    std::filesystem::path dir;
    if (const char* given = std::getenv(kFolder)) {
        dir = given;
    } else {
        dir = own.emplace().path();
        ::setenv(kFolder, dir.c_str(), 1);
    }
    EXPECT_DEATH(
        {
            auto conn = std::make_unique<Connection>(dir / "a.db");
            retryOnBusy(*conn, [&] {
                conn = std::make_unique<Connection>(dir / "b.db");
                return 0;
            });
        },
        "connection to .*a\\.db is destroyed while still in use");
    if (own) ::unsetenv(kFolder);
}
