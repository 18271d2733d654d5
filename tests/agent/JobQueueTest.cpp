// The job queue: order, the retry at the head, cancelling waiting and
// running jobs, the busy test, adds from many threads, and the end of the
// queue. Jobs here choose no hits, so each runs through its end at once; a
// hook on the job-state window holds a job while the test acts.

#include "tests/agent/DownloadFixture.h"

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace velt::agent;
using velt::agent::test::DownloadFixture;
using velt::agent::test::PumpUntil;

namespace {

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

}  // namespace
