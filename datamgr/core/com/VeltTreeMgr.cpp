/*
 * Exposes the subject and job operations of the tree as COM-style methods that report on two
 * levels. Each method rejects a null pRetVal, then runs its work inside comCall, whose HRESULT
 * goes back to the caller, while the operation's own short result goes into *pRetVal. Except for
 * the menu call, the work runs as the body of runMethodFrame, which gets lpszAppMsg and the
 * method's frame constant. Strings cross into the database helpers as UTF-8 and come back through
 * assignUtf8.
 */
#include "datamgr/core/com/VeltTreeMgr.h"

#include "datamgr/core/com/MethodFrame.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/merge/TreeMenus.h"
#include "platform/forms/MsgBox.h"

#include <string>

namespace velt::mgr {

using velt::com::BStr;
using velt::com::HRESULT;

namespace {

constexpr const char* kSource = "Velt2Mgr.VeltTreeMgr";

// These frames are filled by position, and their numbers and flags differ between methods (-1
// here, 3 for GetJobId, 2 for the rest), so one cannot stand in for another.
const MethodFrame kInsertSubject{"Succeed in InsertSubject", -1, "Error in InsertSubject", true};
const MethodFrame kGetJobId{"Succeed in GetJobId", 3, "Error in GetJobId.  !!!", false};
const MethodFrame kGetSubjectTitle{"Succeed in GetSubjectTitle", 2, "Error in GetSubjectTitle  !!!", false};
const MethodFrame kUpdateJobDescription{"UpdateJobDescription Succeed", 2, "UpdateJobDescription  !!!", true};
const MethodFrame kCancelJob{"Succeed in CancelJob", 2, "Error in CancelJob  !!!", true};

}  // namespace

// Tells the user that the MDB in use is an old version and has to be merged into the current DB
// through the menu named in the text. It only informs: there is a single OK button and nothing is
// returned.
void ShowOldVersionMessage() {
    velt::forms::MsgBox(
        "이전 버전의 MDB를 사용하고 있습니다.\t\r"
        "최신 버전의 MDB 파일(예를 들어 Velt21.mdb)을 선택하신 후,\t\r"
        "주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요",
        velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
}

HRESULT VeltTreeMgr::InsertSubject(BStr& lpszAppMsg, std::int32_t& pnNewSubjectId, BStr& lpszSubjectName,
                                   std::int32_t& nParentSubjectId, std::int16_t* pRetVal) {
    // Checked before comCall because the lambda writes through pRetVal without looking again.
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = runMethodFrame(lpszAppMsg, kInsertSubject, [&] {
            // The id is assigned only after the insert returns, so an exception leaves the
            // caller's value as it was.
            pnNewSubjectId = InsertSubjectRow(lpszSubjectName.toUtf8(), nParentSubjectId);
            return kFrameSuccess;
        });
    });
}

// Not a plain lookup: every call that gets this far runs InsertJobRow for the subject, so
// repeating it is not harmless.
HRESULT VeltTreeMgr::GetJobId(BStr& lpszAppMsg, std::int32_t& pnNewJobId, std::int32_t& pnSubjectId,
                              std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = runMethodFrame(lpszAppMsg, kGetJobId, [&] {
            pnNewJobId = InsertJobRow(pnSubjectId);
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::GetSubjectTitle(BStr& lpszAppMsg, std::int32_t& pnJobId, BStr& lpszSubjectName,
                                     std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = runMethodFrame(lpszAppMsg, kGetSubjectTitle, [&] {
            const std::string name = SubjectTitleOfJob(pnJobId);
            lpszSubjectName.assignUtf8(name);
            // Job 12 with the title "A" shows "job:12--A". The title is already in lpszSubjectName
            // by then, but success is returned only after MsgBox returns.
            velt::forms::MsgBox("job:" + std::to_string(pnJobId) + "--" + name, velt::forms::vbOKOnly);
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::UpdateJobDescription(BStr& lpszAppMsg, std::int32_t& pnJobId, BStr& lpszMsg,
                                          std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = runMethodFrame(lpszAppMsg, kUpdateJobDescription, [&] {
            // Reaching the return below is what counts as success; only an exception ends this
            // body otherwise.
            SetJobDescription(pnJobId, lpszMsg.toUtf8());
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::CancelJob(BStr& lpszAppMsg, std::int32_t& pnJobId, BStr& lpszMsg, std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        *pRetVal = runMethodFrame(lpszAppMsg, kCancelJob, [&] {
            CancelJobRows(pnJobId, lpszMsg.toUtf8());
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::VeltTreeMgrMenus(BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t& pnMenuIndex,
                                      BStr& lpszMsg1, BStr& lpszMsg2, BStr& lpszRetMsg1, std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    // No frame here: the merge function receives lpszAppMsg itself, and its return value becomes
    // *pRetVal unchanged.
    return comCall(kSource, [&] {
        *pRetVal = merge::VeltTreeMgrMenus(lpszAppMsg, pnSubjectId, pnMenuIndex, lpszMsg1, lpszMsg2, lpszRetMsg1,
                                           treeMenuDialogs());
    });
}

}  // namespace velt::mgr
