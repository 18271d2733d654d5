#pragma once
// Class VeltTreeMgr: subjects and jobs for the main program and the agent,
// and the tree-menu dispatcher of the subject commands. An object holds
// nothing: all state lives in the calling thread's module state.

#include "platform/com/ComObject.h"
#include "shared/Velt2MgrInterfaces.h"

namespace velt::mgr {

class VeltTreeMgr : public velt::com::ComObject<_VeltTreeMgr, IID__VeltTreeMgr> {
public:
    velt::com::HRESULT InsertSubject(velt::com::BStr& lpszAppMsg, std::int32_t& pnNewSubjectId,
                                     velt::com::BStr& lpszSubjectName, std::int32_t& nParentSubjectId,
                                     std::int16_t* pRetVal) override;
    velt::com::HRESULT GetJobId(velt::com::BStr& lpszAppMsg, std::int32_t& pnNewJobId, std::int32_t& pnSubjectId,
                                std::int16_t* pRetVal) override;
    velt::com::HRESULT GetSubjectTitle(velt::com::BStr& lpszAppMsg, std::int32_t& pnJobId,
                                       velt::com::BStr& lpszSubjectName, std::int16_t* pRetVal) override;
    velt::com::HRESULT UpdateJobDescription(velt::com::BStr& lpszAppMsg, std::int32_t& pnJobId,
                                            velt::com::BStr& lpszMsg, std::int16_t* pRetVal) override;
    velt::com::HRESULT CancelJob(velt::com::BStr& lpszAppMsg, std::int32_t& pnJobId, velt::com::BStr& lpszMsg,
                                 std::int16_t* pRetVal) override;
    velt::com::HRESULT VeltTreeMgrMenus(velt::com::BStr& lpszAppMsg, std::int32_t& pnSubjectId,
                                        std::int16_t& pnMenuIndex, velt::com::BStr& lpszMsg1, velt::com::BStr& lpszMsg2,
                                        velt::com::BStr& lpszRetMsg1, std::int16_t* pRetVal) override;
};

}  // namespace velt::mgr
