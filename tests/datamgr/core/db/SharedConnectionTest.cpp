// The thread's shared connections while something uses them: a call keeps
// the connection (and the record set) it began with when the data source
// moves during it, and a merge's source file is not replaced while it is
// being read.

#include "datamgr/core/global/Global.h"
#include "datamgr/core/tree/SubjectCommands.h"
#include "tests/support/DataManagerTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

using velt::db::Variant;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

class SharedConnectionTest : public ts::DataManagerTest {
protected:
    void SetUp() override {
        DataManagerTest::SetUp();
        other = home().file("other.db");
        ts::newAnalysisDatabase(other);
        ts::useAsDataSource(dbPath());
    }
    static std::int64_t subjectsNamed(const std::filesystem::path& file, const std::string& name) {
        velt::db::Connection conn(file);
        return conn.scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_name = ?", {name}).toInt64();
    }

    std::filesystem::path other;
};

// Ways a call holds the thread's connection; `work` runs inside.
struct Holder {
    const char* name;
    std::function<void(const std::function<void()>& work)> run;
};

void inFrame(const MethodFrame& frame, const std::function<void()>& work) {
    std::string msg;
    EXPECT_EQ(runMethodFrame(msg, frame,
                             [&] {
                                 work();
                                 return kFrameSuccess;
                             }),
              1)
        << msg;
}

const Holder kHolders[] = {
    {"a method frame without a transaction",
     [](const auto& work) { inFrame(MethodFrame{"done", 0, "failed"}, work); }},
    {"a method frame that waits out a busy database",
     [](const auto& work) {
         inFrame(MethodFrame{.successText = "done", .failureStatus = 0, .failureHead = "failed", .retryOnBusy = true},
                 work);
     }},
    {"a use held by a dialog's handler",
     [](const auto& work) {
         EnsureDatabase();
         const SharedConnectionUse use;
         work();
     }},
};

TEST_F(SharedConnectionTest, ACallKeepsItsConnectionWhileTheDataSourceMoves) {
    for (const Holder& holder : kHolders) {
        SCOPED_TRACE(holder.name);
        ts::useAsDataSource(dbPath());
        EnsureDatabase();
        ASSERT_TRUE(std::filesystem::equivalent(gConn->file(), dbPath()));
        const std::string name = std::string("주제 ") + holder.name;
        holder.run([&] {
            const MgrConnection* conn = gConn.get();
            const velt::db::Recordset* rs = gRs.get();
            // The analyst opens another database meanwhile; a helper of the
            // call makes sure of its connection.
            ts::useAsDataSource(other);
            EnsureDatabase();
            EXPECT_EQ(gConn.get(), conn);
            EXPECT_EQ(gRs.get(), rs);
            sharedConn().execute("INSERT INTO ArcSubjectTree (subject_name, parent, status) VALUES (?, 1, 2)", {name});
        });
        EXPECT_EQ(subjectsNamed(dbPath(), name), 1) << "the call wrote to the file registered when it began";
        EXPECT_EQ(subjectsNamed(other, name), 0);
        // The next call follows.
        EnsureDatabase();
        EXPECT_TRUE(std::filesystem::equivalent(gConn->file(), other));
    }
}

// The file-merge dialog reads the chosen file between events; choosing
// another file (or telling another file's version) meanwhile is refused and
// leaves the file being read, and its version, in place.
TEST_F(SharedConnectionTest, AFileBeingMergedFromIsNotReplaced) {
    const std::filesystem::path older = home().file("older.db");
    ts::makeV20File(older);
    ASSERT_EQ(OpenDatabaseFile(other.string()), std::nullopt);
    ASSERT_EQ(gstrSourceVersion, "V21");
    const MgrConnection* reading = gConnSource.get();
    {
        const SharedConnectionUse use(SharedConnection::Source);
        EXPECT_EQ(OpenDatabaseFile(older.string()), std::optional<std::string>(kSourceInUseText));
        std::string version = "unset";
        GetDatabaseVersion(older.string(), version);
        EXPECT_EQ(version, "");
        EXPECT_EQ(gintDialogResult, -1);
        ASSERT_EQ(messageTexts().size(), 1u);
        EXPECT_NE(messageTexts()[0].find(kSourceInUseText), std::string::npos) << messageTexts()[0];

        EXPECT_EQ(gConnSource.get(), reading);
        ASSERT_TRUE(gConnSource->isOpen());
        EXPECT_EQ(gConnSource->file(), other);
        EXPECT_EQ(gstrSourceVersion, "V21");
        EXPECT_EQ(sharedConnSource().scalar("SELECT count(*) FROM ArcSubjectTree"), Variant(1));
    }
    EXPECT_EQ(OpenDatabaseFile(older.string()), std::nullopt);
    EXPECT_EQ(gstrSourceVersion, "V20");
}

}  // namespace
}  // namespace velt::mgr::test
