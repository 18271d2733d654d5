// The report of in-batch duplicates reaches the main program's window: the
// message names MessageTable row 0, and by the time the main program reads
// that row (on its own connection) the job is committed.

#include "tests/datamgr/core/intake/IntakeFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/AnalyseRawData.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <thread>

using namespace velt::mgr::intake;
using namespace velt::mgr::intake::test;
using velt::db::Variant;

namespace velt::mgr::intake::test {
namespace {

struct Received {
    unsigned msg;
    velt::win::WPARAM wParam;
    std::string messageRow;  // MessageTable row wParam as the receiver read it
    bool wroteDuringHandler;
};

class MainMessageTest : public IntakeTest {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "test_datamgr_intake";
            static char* argv[] = {arg0, nullptr};
            new QCoreApplication(argc, argv);
        }
    }

    // Registers the main program's window class with a procedure that, like
    // the main program, reads the row it is told of on a connection of its
    // own, and also writes, which it could not while the batch held the
    // write lock.
    void registerMainWindow() {
        m_registration = velt::win::registerWindowClass(
            velt::kMainWindowClass, [this](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM) {
                if (msg != velt::WM_VELT_MAIN_OUTPUT_TEXT) return velt::win::LRESULT{0};
                velt::db::Connection reader(dbPath());
                reader.execute("PRAGMA busy_timeout = 2000");
                Received r{msg, w, {}, false};
                const Variant text =
                    reader.scalar("SELECT message FROM MessageTable WHERE id = ?", {static_cast<long long>(w)});
                r.messageRow = text.isText() ? text.asText() : std::string("<none>");
                try {
                    reader.execute("INSERT INTO TempTb3(col_str) VALUES('main program wrote')");
                    r.wroteDuringHandler = true;
                } catch (const std::exception&) {
                }
                m_received.push_back(r);
                return velt::win::LRESULT{0};
            });
        ASSERT_TRUE(m_registration);
    }

    void TearDown() override {
        m_registration.reset();
        QCoreApplication::processEvents();
        IntakeTest::TearDown();
    }

    std::int32_t jobWithDuplicates() {
        const std::int32_t job = addJob(m_tree.grandchild);
        EXPECT_EQ(deliver(job, "KR-1", "first"), 1);
        EXPECT_EQ(deliver(job, "KR-1", "second"), 1);
        EXPECT_EQ(deliver(job, "KR-2", "other"), 1);
        return job;
    }

    std::unique_ptr<velt::win::WindowClassRegistration> m_registration;
    std::vector<Received> m_received;
};

const std::string kReport = "주제 Grand'child에 삽입시 자체 중복된 데이터(건수):KR-1(2)/";

TEST_F(MainMessageTest, ReceiverOnTheCallingThreadReadsTheCommittedReport) {
    registerMainWindow();
    const std::int32_t job = jobWithDuplicates();
    ASSERT_EQ(analyse(job), 1);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].wParam, 0u);
    EXPECT_EQ(m_received[0].messageRow, kReport);
    EXPECT_TRUE(m_received[0].wroteDuringHandler);
}

TEST_F(MainMessageTest, ReceiverOfAnotherThreadIsToldOnceTheJobIsStored) {
    registerMainWindow();
    const std::int32_t job = jobWithDuplicates();
    // The agent's worker thread analyses; the main program's window thread
    // answers the message.
    std::atomic<bool> done{false};
    std::int16_t status = 0;
    std::thread worker([&] {
        std::string msg;
        status = AnalyseRawData(msg, job);
        velt::mgr::resetModuleState();
        done = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    ASSERT_EQ(status, 1);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].messageRow, kReport);
    EXPECT_TRUE(m_received[0].wroteDuringHandler);
    EXPECT_EQ(value("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_tree.grandchild}), Variant(2));
}

TEST_F(MainMessageTest, NoMessageWithoutDuplicates) {
    registerMainWindow();
    const std::int32_t job = addJob(m_tree.grandchild);
    ASSERT_EQ(deliver(job, "KR-1", "one"), 1);
    ASSERT_EQ(analyse(job), 1);
    EXPECT_TRUE(m_received.empty());
}

TEST_F(MainMessageTest, NoMessageWhenTheAnalysisFails) {
    registerMainWindow();
    const std::int32_t job = jobWithDuplicates();
    db().execute(
        "CREATE TRIGGER fail_late BEFORE INSERT ON ArcJobLog WHEN NEW.job_desc LIKE 'CHILD:%'"
        " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    ASSERT_EQ(analyse(job), 2);
    EXPECT_TRUE(m_received.empty());
    EXPECT_EQ(value("SELECT count(*) FROM MessageTable"), Variant(0));
}

TEST_F(MainMessageTest, WithoutReceiverTheJobIsStored) {
    const std::int32_t job = jobWithDuplicates();
    ASSERT_EQ(analyse(job), 1);
    EXPECT_EQ(value("SELECT message FROM MessageTable WHERE id = 0"), Variant(kReport));
}

}  // namespace
}  // namespace velt::mgr::intake::test
