/*
 * Serves the subject and job calls of the main program and the agent, and forwards the tree menu.
 * The five row methods nest two layers: comCall outside gives the HRESULT, and runMethodFrame
 * inside runs the database work under a constant MethodFrame and gives the status for *pRetVal.
 * Their bodies return kFrameSuccess at the end, so failures have to leave a body as exceptions.
 * The menu method has no frame here and takes its status from the dispatcher.
 */
#include "datamgr/com/VeltTreeMgr.h"

#include "datamgr/com/ComCall.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "platform/forms/MsgBox.h"

#include <string>

namespace velt::mgr {

using velt::com::BStr;
using velt::com::HRESULT;

namespace {

constexpr const char* kSource = "Velt2Mgr.VeltTreeMgr";

// The agent's writers of one row wait out another program's long write.
const MethodFrame kInsertSubject{.successText = "Succeed in InsertSubject",
                                 .failureStatus = -1,
                                 .failureHead = "Error in InsertSubject",
                                 .transaction = true,
                                 .retryOnBusy = true};
// Failure statuses differ between the frames: 3 here, -1 for InsertSubject and 2 for the other
// three. A caller has to test for the number of the method it called.
const MethodFrame kGetJobId{.successText = "Succeed in GetJobId",
                            .failureStatus = 3,
                            .failureHead = "Error in GetJobId.  !!!",
                            .transaction = false,
                            .retryOnBusy = true};
// Filled by position: the last value is transaction, false because the method only looks up a
// title, and retryOnBusy keeps its default.
const MethodFrame kGetSubjectTitle{"Succeed in GetSubjectTitle", 2, "Error in GetSubjectTitle  !!!", false};
const MethodFrame kUpdateJobDescription{.successText = "UpdateJobDescription Succeed",
                                        .failureStatus = 2,
                                        .failureHead = "UpdateJobDescription  !!!",
                                        .transaction = true,
                                        .retryOnBusy = true};
// Asks for a transaction so that the changes of CancelJobRows stand or fall together.
const MethodFrame kCancelJob{.successText = "Succeed in CancelJob",
                             .failureStatus = 2,
                             .failureHead = "Error in CancelJob  !!!",
                             .transaction = true,
                             .retryOnBusy = true};

}  // namespace

HRESULT VeltTreeMgr::InsertSubject(BStr& lpszAppMsg, std::int32_t& pnNewSubjectId, BStr& lpszSubjectName,
                                   std::int32_t& nParentSubjectId, std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        TextArg appMsg(lpszAppMsg);
        *pRetVal = runMethodFrame(appMsg.text, kInsertSubject, [&] {
            // The id is stored while the frame is still running, so a caller should go by *pRetVal
            // before using it. If InsertSubjectRow throws, pnNewSubjectId keeps its old value.
            pnNewSubjectId = InsertSubjectRow(lpszSubjectName.toUtf8(), nParentSubjectId);
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::GetJobId(BStr& lpszAppMsg, std::int32_t& pnNewJobId, std::int32_t& pnSubjectId,
                              std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        TextArg appMsg(lpszAppMsg);
        *pRetVal = runMethodFrame(appMsg.text, kGetJobId, [&] {
            // Despite the method's name this adds a job row for the subject; calling it twice asks
            // for two jobs, not for the same id again.
            pnNewJobId = InsertJobRow(pnSubjectId);
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::GetSubjectTitle(BStr& lpszAppMsg, std::int32_t& pnJobId, BStr& lpszSubjectName,
                                     std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        TextArg appMsg(lpszAppMsg);
        *pRetVal = runMethodFrame(appMsg.text, kGetSubjectTitle, [&] {
            const std::string name = SubjectTitleOfJob(pnJobId);
            // The caller's text is set before the box appears. lpszSubjectName is output only;
            // what it held on entry is not read.
            lpszSubjectName.assignUtf8(name);
            // For job 12 with the title "Pumps" the box reads "job:12--Pumps". The frame asks for
            // no transaction, so it holds none open while the box waits for its OK.
            velt::forms::MsgBox("job:" + std::to_string(pnJobId) + "--" + name, velt::forms::vbOKOnly);
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::UpdateJobDescription(BStr& lpszAppMsg, std::int32_t& pnJobId, BStr& lpszMsg,
                                          std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        TextArg appMsg(lpszAppMsg);
        *pRetVal = runMethodFrame(appMsg.text, kUpdateJobDescription, [&] {
            // The text is converted inside the body, so an exception from the conversion meets the
            // frame first, as one from the database call does.
            SetJobDescription(pnJobId, lpszMsg.toUtf8());
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::CancelJob(BStr& lpszAppMsg, std::int32_t& pnJobId, BStr& lpszMsg, std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        TextArg appMsg(lpszAppMsg);
        *pRetVal = runMethodFrame(appMsg.text, kCancelJob, [&] {
            CancelJobRows(pnJobId, lpszMsg.toUtf8());
            return kFrameSuccess;
        });
    });
}

HRESULT VeltTreeMgr::VeltTreeMgrMenus(BStr& lpszAppMsg, std::int32_t& pnSubjectId, std::int16_t& pnMenuIndex,
                                      BStr& lpszMsg1, BStr& lpszMsg2, BStr& lpszRetMsg1, std::int16_t* pRetVal) {
    if (!pRetVal) return velt::com::E_POINTER;
    return comCall(kSource, [&] {
        // Done before the dispatcher runs, as in VeltChartMgrMenu; the row methods above do not
        // need it.
        installFamilyLists();
        TextArg appMsg(lpszAppMsg), msg1(lpszMsg1), msg2(lpszMsg2), retMsg1(lpszRetMsg1);
        // Filled by position with four strings, so the order must match the fields of
        // TreeMenuTexts; a swap would compile unnoticed.
        tree::TreeMenuTexts texts{appMsg.text, msg1.text, msg2.text, retMsg1.text};
        *pRetVal = tree::VeltTreeMgrMenus(pnSubjectId, pnMenuIndex, texts, treeMenuDialogs());
        // All four texts are copied back whatever status the dispatcher returned, so its message
        // reaches the TextArg on a refusal too. An exception skips these lines.
        appMsg.text = texts.appMsg;
        msg1.text = texts.msg1;
        msg2.text = texts.msg2;
        retMsg1.text = texts.retMsg1;
    });
}

}  // namespace velt::mgr
