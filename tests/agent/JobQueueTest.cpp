// The job queue: order, the retry at the head, cancelling waiting and
// running jobs, the busy test, adds from many threads, the end of the
// queue, and a box asked on the worker, which holds no job. Jobs here
// choose no hits, so each runs through its end at once, but for the last,
// whose hits are analysed; a hook on the job-state window holds a job, or
// acts, while the job runs.

#include "agent/engine/CPatentDBAdapter.h"
#include "platform/com/Runtime.h"
#include "tests/agent/DownloadFixture.h"

#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <thread>

using namespace velt::agent;
using velt::agent::test::DownloadFixture;
using velt::agent::test::PumpUntil;

namespace {

// A library asked before the data manager for each object a program
// creates, which knows no class itself: what the test gives it runs once,
// on the creating thread, when the data manager's agent object is next
// created there, at the moment the data manager is about to be called.
class BeforeTheDataManager {
public:
    BeforeTheDataManager() {
        velt::com::unregisterServer("Velt2Mgr");
        velt::com::registerServer(kName, &GetClassObject);
        Velt2Mgr_Register();
    }
    ~BeforeTheDataManager() {
        velt::com::unregisterServer(kName);
        Armed() = {};
    }
    BeforeTheDataManager(const BeforeTheDataManager&) = delete;
    BeforeTheDataManager& operator=(const BeforeTheDataManager&) = delete;

    // `action` runs at the next creation on the thread calling Arm.
    static void Arm(std::function<void()> action) {
        std::lock_guard lock(Mutex());
        Armed() = {QThread::currentThread(), std::move(action)};
    }

private:
    static constexpr const char* kName = "BeforeTheDataManager";
    struct Action {
        QThread* thread = nullptr;
        std::function<void()> run;
    };
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static Action& Armed() {
        static Action action;
        return action;
    }
    static velt::com::HRESULT GetClassObject(const velt::com::GUID& clsid, const velt::com::GUID&, void**) {
        std::function<void()> run;
        {
            std::lock_guard lock(Mutex());
            if (clsid == CLSID_VeltAgentMgr && Armed().thread == QThread::currentThread() && Armed().run)
                run = std::exchange(Armed().run, {});
        }
        if (run) run();
        return velt::com::CLASS_E_CLASSNOTAVAILABLE;
    }
};

class JobQueueTest : public DownloadFixture {
protected:
    // Holds job `nJobId` when it reports "분석중.." until Release().
    void HoldAtEnd(std::int32_t nJobId) {
        m_state.SetTextHook([this, nJobId](std::int32_t id, const std::string& text) {
            if (id != nJobId || text != "분석중..") return;
            std::unique_lock lock(m_holdMutex);
            m_held = true;
            m_holdChanged.notify_all();
            m_holdChanged.wait(lock, [this] { return m_released; });
        });
    }
    bool Held() {
        std::lock_guard lock(m_holdMutex);
        return m_held;
    }
    void Release() {
        std::lock_guard lock(m_holdMutex);
        m_released = true;
        m_holdChanged.notify_all();
    }

    // A job that chooses no hits.
    bool Add(std::int32_t nJobId) {
        return m_manager.AddDownloadJob(nJobId, m_subjectId, {"A"}, {Template("A")},
                                        {Request("A", CDownloadRequest::kDownloadChosen, 0, 0)});
    }
    std::vector<std::int32_t> Ran() const {
        std::vector<std::int32_t> out;
        for (const auto& [id, text] : m_state.Texts())
            if (text == "분석중..") out.push_back(id);
        return out;
    }

    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_held = false;
    bool m_released = false;
};

TEST_F(JobQueueTest, JobsRunInOrderAndARetryRunsNextWithItsRowOnTop) {
    HoldAtEnd(101);
    ASSERT_TRUE(Add(101));
    ASSERT_TRUE(Add(102));
    ASSERT_TRUE(Add(103));
    ASSERT_TRUE(PumpUntil([&] { return Held(); }));
    EXPECT_EQ(m_manager.m_queue.GetRunningJobId(), 101);
    ASSERT_TRUE(m_manager.AddJob(199, m_subjectId, {"A"}, {Template("A")},
                                 {Request("A", CDownloadRequest::kDownloadChosen, 0, 0)}));
    const auto rows = m_state.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].jobId, 199);
    EXPECT_EQ(rows[0].kind, 200);
    EXPECT_EQ(rows[0].state, "대기중");
    EXPECT_EQ(rows[0].subject, "");  // no job-log row for this id
    Release();
    ASSERT_TRUE(PumpUntil([&] { return m_state.DoneCount() == 4; }));
    EXPECT_EQ(Ran(), (std::vector<std::int32_t>{101, 199, 102, 103}));
    EXPECT_EQ(m_state.Done(), (std::vector<std::int32_t>{101, 199, 102, 103}));
}

TEST_F(JobQueueTest, ACancelledWaitingJobNeverRunsAndOtherIdsChangeNothing) {
    HoldAtEnd(201);
    ASSERT_TRUE(Add(201));
    ASSERT_TRUE(Add(202));
    ASSERT_TRUE(Add(203));
    ASSERT_TRUE(PumpUntil([&] { return Held(); }));
    m_state.RemoveRowOf(202);
    EXPECT_TRUE(m_manager.OnCommand(velt::ID_JOB_CANCEL, 202));
    EXPECT_TRUE(m_manager.OnCommand(velt::ID_JOB_CANCEL, 999)) << "an unknown id is handled and does nothing";
    EXPECT_FALSE(m_manager.OnCommand(4551, 203)) << "other commands are not the manager's";
    EXPECT_EQ(m_manager.m_queue.GetQueuedCount(), 1u);
    Release();
    ASSERT_TRUE(PumpUntil([&] { return m_state.IsDone(203); }));
    EXPECT_EQ(Ran(), (std::vector<std::int32_t>{201, 203}));
    EXPECT_TRUE(m_state.TextsOf(202).empty());
    // Only the two jobs that ran tell the main program.
    ASSERT_TRUE(PumpUntil([&] { return m_main.Count() == 2; }));
}

TEST_F(JobQueueTest, TheManagerIsBusyWhileARowIsListed) {
    EXPECT_FALSE(m_manager.IsBusy());
    HoldAtEnd(301);
    ASSERT_TRUE(Add(301));
    ASSERT_TRUE(PumpUntil([&] { return Held(); }));
    EXPECT_TRUE(m_manager.IsBusy());
    Release();
    ASSERT_TRUE(PumpUntil([&] { return m_state.IsDone(301); }));
    EXPECT_FALSE(m_manager.IsBusy());
}

TEST_F(JobQueueTest, NoJobIdNoJob) {
    EXPECT_FALSE(Add(0));
    EXPECT_FALSE(m_manager.AddJob(-1, m_subjectId, {"A"}, {Template("A")},
                                  {Request("A", CDownloadRequest::kDownloadChosen, 0, 0)}));
    EXPECT_TRUE(m_state.Rows().empty());
    ASSERT_EQ(m_script.messages().size(), 2u);
    EXPECT_EQ(m_script.messages()[0].prompt, CJobMangerWnd::kNoJobIdText);
}

TEST_F(JobQueueTest, JobsAddedFromManyThreadsAtAnyMomentAllRun) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 15;
    std::vector<std::thread> adders;
    std::atomic<int> refused{0};
    for (int t = 0; t < kThreads; ++t)
        adders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                if (!Add(1000 + t * 100 + i)) ++refused;
        });
    ASSERT_TRUE(PumpUntil([&] { return m_state.DoneCount() == kThreads * kPerThread; }));
    for (auto& adder : adders) adder.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(m_manager.m_queue.GetQueuedCount(), 0u);
}

// The queue stops with the agent's end: the jobs waiting go, and the running
// one stops as a cancelled one does, but as the program's end, not the
// user's cancel: its entry stays in the file as running, for the next start
// to store what it staged, and the main program hears nothing (as after a
// kill).
TEST_F(JobQueueTest, StoppingDropsWaitingJobsAndLeavesTheRunningOneForTheNextStart) {
    HoldAtEnd(401);
    ASSERT_TRUE(Add(401));
    ASSERT_TRUE(Add(402));
    ASSERT_TRUE(PumpUntil([&] { return Held(); }));
    std::thread releaser([&] {
        while (m_manager.m_queue.GetQueuedCount() != 0) std::this_thread::yield();
        Release();
    });
    m_manager.m_queue.Stop();
    releaser.join();
    EXPECT_EQ(Ran(), (std::vector<std::int32_t>{401}));
    EXPECT_FALSE(Add(403)) << "a stopped queue takes nothing";
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_main.Messages().empty());
    EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = 401 AND running = 1"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis WHERE job_id = 402"), 0) << "never begun";
}

// The job's file goes between the job's last look at it and the data
// manager's connection for the analysis: the data manager, on the job's
// worker, cannot connect and asks "MS ACCESS 데이터베이스에 연결할 수
// 없습니다 !!!" with Retry/Cancel. That box holds no job: the worker
// answers it as Cancel does, the job ends saying where its file went, and
// the job due meanwhile on another file is fetched and stores its hits,
// while every box the user is shown stays open, answered by nobody. The
// data manager's text is told later, with OK alone.
TEST_F(JobQueueTest, ABoxTheDataManagerAsksOnTheWorkerHoldsNoJob) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        const char* told;  // the job's end
    } cases[] = {
        {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); },
         CPatentDBAdapter::kFileGoneText},
        {"a file of another kind put in its place",
         [](const std::filesystem::path& file) {
             const std::filesystem::path text = file.string() + ".txt";
             std::ofstream(text, std::ios::binary) << "이것은 데이터베이스가 아닙니다.\n";
             std::filesystem::rename(text, file);
         },
         CPatentDBAdapter::kFileReplacedText},
    };
    const BeforeTheDataManager probe;
    // Each job of the test has a number of its own (the job-state window
    // knows jobs by number): a new file's job numbers start at `first`.
    const auto numberJobsFrom = [](velt::db::Connection& conn, std::int32_t first) {
        conn.execute("DELETE FROM sqlite_sequence WHERE name = 'ArcJobLog'");
        conn.execute("INSERT INTO sqlite_sequence (name, seq) VALUES ('ArcJobLog', ?)", {first - 1});
    };
    const std::filesystem::path folder = m_dbPath.parent_path();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        m_script.clearRecords();
        const std::size_t told = m_main.Count();
        // The first job's file, and the file the main program opens while
        // it runs, where the second job is made.
        const std::filesystem::path first = folder / ("first" + std::to_string(round) + ".db");
        const std::filesystem::path second = folder / ("second" + std::to_string(round) + ".db");
        velt::testsupport::newAnalysisDatabase(first);
        std::int32_t subject = 0;
        {
            velt::db::Connection conn(first);
            subject = velt::testsupport::addSubject(conn, "레이저", 1);
            numberJobsFrom(conn, 100 * round);
        }
        const std::int32_t held = CJobMangerWnd::GetJobID(subject);
        ASSERT_GT(held, 0);
        // The job's file changes once its hits are fetched and its last
        // look at the file is behind it: at its analysis.
        m_state.SetTextHook([&](std::int32_t id, const std::string& text) {
            if (id == held && text == "분석중..") BeforeTheDataManager::Arm([&] { c.change(first); });
        });
        ASSERT_TRUE(m_manager.AddDownloadJob(held, subject, {"A"}, {Template("A")},
                                             {Request("A", CDownloadRequest::kDownloadRange, 1, 3)}));
        velt::testsupport::newAnalysisDatabase(second);
        std::int32_t secondSubject = 0;
        {
            velt::db::Connection conn(second);
            secondSubject = velt::testsupport::addSubject(conn, "광학", 1);
            numberJobsFrom(conn, 100 * round + 50);
        }
        const std::int32_t due = CJobMangerWnd::GetJobID(secondSubject);
        ASSERT_GT(due, 0);
        ASSERT_TRUE(m_manager.AddDownloadJob(due, secondSubject, {"A"}, {Template("A")},
                                             {Request("A", CDownloadRequest::kDownloadRange, 4, 5)}));

        // Nobody answers: a box shown stays open, a modal box on the screen
        // with its own event loop, until both jobs are over. A box asked on
        // another thread than the user's would hold that thread: it is
        // noted and left at once.
        const auto over = [&] {
            return m_state.IsDone(held) && m_state.IsDone(due) && m_manager.m_queue.GetRunningJobId() == 0;
        };
        std::atomic<int> askedElsewhere{0};
        m_script.whileBoxOpen([&](const velt::forms::testing::ShownMessage& shown) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                ++askedElsewhere;
                return;
            }
            QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(shown.prompt));
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, &box, [&] {
                if (over()) box.done(0);
            });
            look.start(10);
            box.exec();
        });
        ASSERT_TRUE(PumpUntil([&] { return over() && m_main.Count() == told + 2; }));
        m_script.whileBoxOpen({});
        m_state.SetTextHook({});
        QCoreApplication::processEvents();

        EXPECT_EQ(askedElsewhere, 0) << "a box was asked on the job's worker";
        {
            velt::db::Connection conn(second, velt::db::OpenMode::ReadOnly);
            EXPECT_EQ(conn.scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {secondSubject}).toInt64(), 2)
                << "the job due meanwhile stored its hits";
        }
        std::string shown;
        bool connectionTold = false;
        for (const auto& m : m_script.messages()) {
            shown += m.prompt + " | ";
            EXPECT_NE(m.buttonSet(), velt::forms::vbRetryCancel) << m.prompt;
            if (m.prompt == "MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!") {
                connectionTold = true;
                EXPECT_EQ(m.buttonSet(), velt::forms::vbOKOnly);
            }
            EXPECT_NE(m.prompt.rfind(CPatentDBAdapter::kAnalysisKeptHead, 0), 0u)
                << "nothing is kept in a file that is not there";
        }
        EXPECT_TRUE(connectionTold) << "the data manager's box was met: " << shown;
        bool endTold = false;
        for (const auto& m : m_script.messages()) endTold = endTold || m.prompt == c.told;
        EXPECT_TRUE(endTold) << shown;
        const auto messages = m_main.Messages();
        ASSERT_EQ(messages.size(), told + 2);
        EXPECT_EQ(messages[told], velt::WM_VELT_MAIN_JOB_CANCELED) << "the first job is not told done";
        EXPECT_EQ(messages[told + 1], velt::WM_VELT_MAIN_JOB_DONE);
        if (std::string(c.name) == "deleted") {
            EXPECT_FALSE(std::filesystem::exists(first)) << "no file made in its place";
        }
        EXPECT_TRUE(g_dbAdapter.OpenJobs().empty());
    }
}

}  // namespace
