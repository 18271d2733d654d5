/*
 * Checks the record of the last error that a failing call leaves for its caller. Each thread has
 * one slot: setting replaces its content, reading empties it, and clearing or fully uninitialising
 * the thread drops it. The last test follows the whole path, from a method that reports a failure
 * to the caller that reads the text.
 */
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"

using namespace velt::com;

namespace {

TEST(ErrorInfo, ReadOnceThenGone) {
    // The slot outlives a test on the same thread, so it is emptied first.
    ClearErrorInfo();
    EXPECT_FALSE(GetErrorInfo().has_value());
    SetErrorInfo({"database is locked", "Velt2Mgr"});
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, "database is locked");
    EXPECT_EQ(info->source, "Velt2Mgr");
    EXPECT_FALSE(GetErrorInfo().has_value());
}

TEST(ErrorInfo, LaterErrorReplacesEarlierAndClearDrops) {
    SetErrorInfo({"first", ""});
    SetErrorInfo({"두 번째 오류", ""});
    EXPECT_EQ(GetErrorInfo()->description, "두 번째 오류");
    SetErrorInfo({"stale", ""});
    ClearErrorInfo();
    EXPECT_FALSE(GetErrorInfo().has_value());
}

TEST(ErrorInfo, EachThreadHasItsOwn) {
    SetErrorInfo({"main thread", ""});
    std::thread other([] {
        EXPECT_FALSE(GetErrorInfo().has_value()) << "saw another thread's error";
        SetErrorInfo({"worker thread", ""});
        EXPECT_EQ(GetErrorInfo()->description, "worker thread");
    });
    other.join();
    const auto mine = GetErrorInfo();
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(mine->description, "main thread");
}

TEST(ErrorInfo, DroppedWhenTheThreadUninitialisesFully) {
    ASSERT_EQ(CoInitialize(), S_OK);
    ASSERT_EQ(CoInitialize(), S_FALSE);
    SetErrorInfo({"kept", ""});
    CoUninitialize();
    // Set again after the first CoUninitialize, so the check below depends on what the final one
    // does.
    SetErrorInfo({"kept", ""});
    CoUninitialize();
    EXPECT_FALSE(GetErrorInfo().has_value());
}

struct IJob : IUnknown {
    virtual HRESULT cancel(int jobId) = 0;
};
constexpr GUID IID_IJob = "{5B6C7D8E-0001-4000-8000-00000000A001}"_guid;

class Job : public ComObject<IJob, IID_IJob> {
public:
    HRESULT cancel(int jobId) override {
        // Clearing on entry means that an error found after the call belongs to this call and not
        // to an earlier one.
        ClearErrorInfo();
        // An id of 40000 exceeds the limit: the text is stored and E_FAIL returned in one step. An
        // id of 7 passes.
        if (jobId > 32767) return reportError(E_FAIL, "Overflow", "Velt2Mgr.Job");
        return S_OK;
    }
};

TEST(ErrorInfo, CallerReadsTheDescriptionOfAFailedCall) {
    ComPtr<IJob> job;
    // Made directly through the class's creation function, so no registered library is needed.
    ASSERT_EQ(createObject<Job>(IID_IJob, job.put()), S_OK);
    EXPECT_EQ(job->cancel(40000), E_FAIL);
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, "Overflow");
    EXPECT_EQ(info->source, "Velt2Mgr.Job");

    SetErrorInfo({"left over from elsewhere", ""});
    EXPECT_EQ(job->cancel(7), S_OK);
    EXPECT_FALSE(GetErrorInfo().has_value());
}

}  // namespace
