#pragma once
// The data manager's component interface, as its callers (the main program
// and the search agent) bind to it: class ids, interface ids (with the alias
// ids of earlier versions), and the four interfaces with their methods in
// their fixed order.
//
// How a call site uses it:
//   velt::com::ScopedCoInitialize com;
//   velt::com::ComPtr<_VeltTreeMgr> tree;
//   if (SUCCEEDED(CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put()))) {
//       velt::com::BStr msg = velt::com::BStr::allocLength(10000);
//       std::int32_t jobId = 0, subjectId = 12;
//       std::int16_t status = 0;
//       tree->GetJobId(msg, jobId, subjectId, &status);
//   }
// A program makes the classes creatable once at start with Velt2Mgr_Register().
//
// Types: Integer is std::int16_t, Long std::int32_t, Boolean std::int16_t
// (True -1, False 0), String velt::com::BStr. Ids and counts (subject ids,
// job ids, quantities) are Longs. Parameters passed by reference are C++
// references: the method reads them and may replace them; the caller owns
// them before and after the call. Every Function method returns its Integer
// status through the last parameter; the HRESULT reports a failed call only
// (an error that escaped the method), with the description in the thread's
// error info (velt::com::GetErrorInfo).
//
// Threads: an object is used on the thread that created it; each calling
// thread has its own database connection inside the library.

#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

namespace velt::mgr::detail {
consteval velt::com::GUID guid(const char* text) {
    return velt::com::GUID::parse(text).value();
}
}  // namespace velt::mgr::detail

// Type library Velt2Mgr, version 4.4.
inline constexpr velt::com::GUID LIBID_Velt2Mgr = velt::mgr::detail::guid("{9536FE58-0694-4C91-B253-7CD6C30563C4}");

inline constexpr velt::com::GUID CLSID_VeltAgentMgr = velt::mgr::detail::guid("{0CFABC7C-01C1-465E-825D-30E7FA227771}");
inline constexpr velt::com::GUID IID__VeltAgentMgr = velt::mgr::detail::guid("{25F15857-57A2-4FE5-B431-8BE71C9F57C8}");
// Earlier ids of _VeltAgentMgr, answered with the same interface (the agent
// asks for the first).
inline constexpr velt::com::GUID IID_VeltAgentMgr___v0 =
    velt::mgr::detail::guid("{61FB7A65-0222-451D-9C9A-2030052BCC9F}");
inline constexpr velt::com::GUID IID_VeltAgentMgr___v1 =
    velt::mgr::detail::guid("{C65A9143-EF8A-412A-B76F-0689E83A48AC}");

inline constexpr velt::com::GUID CLSID_VeltTreeMgr = velt::mgr::detail::guid("{6751B43A-A632-499F-9939-71AE7E84DB5D}");
inline constexpr velt::com::GUID IID__VeltTreeMgr = velt::mgr::detail::guid("{796F0CED-4D89-41C2-B35C-E8CF13D8B1E8}");

inline constexpr velt::com::GUID CLSID_VeltChartMgr = velt::mgr::detail::guid("{1B52D2EB-E3FD-4F3D-90C0-66E016D2B3E3}");
inline constexpr velt::com::GUID IID__VeltChartMgr = velt::mgr::detail::guid("{E9F75DA7-D553-460B-A5D0-CA1A085E20AA}");

inline constexpr velt::com::GUID CLSID_VeltPbr = velt::mgr::detail::guid("{B66E89B8-65AD-449F-9F53-F3D5FCA27734}");
inline constexpr velt::com::GUID IID__VeltPbr = velt::mgr::detail::guid("{BDF86F53-FD7B-44B4-8AD6-52D5F571BD15}");
inline constexpr velt::com::GUID IID_VeltPbr___v0 = velt::mgr::detail::guid("{DC9B68D5-9E68-466C-90BB-0C6132568AA5}");

// Used by the search agent.
struct _VeltAgentMgr : velt::com::IUnknown {
    // Compaction of the database file; no status, no text.
    virtual velt::com::HRESULT CompactDB(velt::com::BStr& sourcePath, velt::com::BStr& password) = 0;
    // One hit of a search job. Status 1 stored, 4 failed.
    virtual velt::com::HRESULT InsertSearchResult(
        velt::com::BStr& lpszAppMsg, std::int32_t& pnJobId, velt::com::BStr& lpszURL, velt::com::BStr& lpszApplNum,
        velt::com::BStr& lpszApplDate, velt::com::BStr& lpszPriorityNums, velt::com::BStr& lpszPriorityDates,
        velt::com::BStr& lpszPatentClass, velt::com::BStr& lpszTitle, velt::com::BStr& lpszInventors,
        velt::com::BStr& lpszAssignee, velt::com::BStr& lpszIpc, velt::com::BStr& lpszPublicNum,
        velt::com::BStr& lpszPublicDate, velt::com::BStr& lpszAnnoNum, velt::com::BStr& lpszAnnoDate,
        velt::com::BStr& lpszRegNum, velt::com::BStr& lpszRegDate, velt::com::BStr& lpszFamilies,
        velt::com::BStr& lpszAbstract, velt::com::BStr& lpszCitationsUs, velt::com::BStr& lpszCitationsOther,
        velt::com::BStr& lpszClaimScope, velt::com::BStr& lpszUsCodes, velt::com::BStr& lpszInventorsCountry,
        velt::com::BStr& lpszAssigneesCountry, velt::com::BStr& lpszFI, velt::com::BStr& lpszRv1,
        velt::com::BStr& lpszRv2, velt::com::BStr& lpszRv3, velt::com::BStr& lpszRv4, velt::com::BStr& lpszRv5,
        std::int16_t* pRetVal) = 0;
    // A finished job's hits into its subject. Status 1 done, -1 no rows, 2 failed.
    virtual velt::com::HRESULT AnalyseRawData(velt::com::BStr& lpszAppMsg, std::int32_t& pnJobId,
                                              std::int32_t& pnEstimatedQty, std::int32_t& pnCollectedQty,
                                              velt::com::BStr& lpszMissingReason, std::int16_t* pRetVal) = 0;
    virtual velt::com::HRESULT CompactAccessDB(const velt::com::BStr& sourcePath, const velt::com::BStr& password) = 0;
    virtual velt::com::HRESULT CompactMyDB(velt::com::BStr& sourcePath, velt::com::BStr& password) = 0;
};

// Used by the main program and the search agent.
struct _VeltTreeMgr : velt::com::IUnknown {
    // Status 1 inserted, -1 failed.
    virtual velt::com::HRESULT InsertSubject(velt::com::BStr& lpszAppMsg, std::int32_t& pnNewSubjectId,
                                             velt::com::BStr& lpszSubjectName, std::int32_t& nParentSubjectId,
                                             std::int16_t* pRetVal) = 0;
    // Status 1, 3 failed.
    virtual velt::com::HRESULT GetJobId(velt::com::BStr& lpszAppMsg, std::int32_t& pnNewJobId,
                                        std::int32_t& pnSubjectId, std::int16_t* pRetVal) = 0;
    // Status 1, 2 failed.
    virtual velt::com::HRESULT GetSubjectTitle(velt::com::BStr& lpszAppMsg, std::int32_t& pnJobId,
                                               velt::com::BStr& lpszSubjectName, std::int16_t* pRetVal) = 0;
    // Status 1, 2 failed.
    virtual velt::com::HRESULT UpdateJobDescription(velt::com::BStr& lpszAppMsg, std::int32_t& pnJobId,
                                                    velt::com::BStr& lpszMsg, std::int16_t* pRetVal) = 0;
    // Status 1, 2 failed.
    virtual velt::com::HRESULT CancelJob(velt::com::BStr& lpszAppMsg, std::int32_t& pnJobId, velt::com::BStr& lpszMsg,
                                         std::int16_t* pRetVal) = 0;
    // Subject commands and dialogs by menu index; returns 1 done, -1 nothing done.
    virtual velt::com::HRESULT VeltTreeMgrMenus(velt::com::BStr& lpszAppMsg, std::int32_t& pnSubjectId,
                                                std::int16_t& pnMenuIndex, velt::com::BStr& lpszMsg1,
                                                velt::com::BStr& lpszMsg2, velt::com::BStr& lpszRetMsg1,
                                                std::int16_t* pRetVal) = 0;
};

// Used by the main program. pnChartId is the chart id text ("CHT013").
struct _VeltChartMgr : velt::com::IUnknown {
    virtual velt::com::HRESULT SetGlobalFilterString(velt::com::BStr& lpszAppMsg, std::int32_t& pnSubjectId,
                                                     std::int16_t* pRetVal) = 0;
    virtual velt::com::HRESULT MakeChartData(velt::com::BStr& lpszAppMsg, std::int32_t& pnSubjectId,
                                             velt::com::BStr& pnChartId, std::int16_t* pRetVal) = 0;
    virtual velt::com::HRESULT VeltChartMgrMenu(velt::com::BStr& lpszAppMsg, std::int32_t& pnSubjectId,
                                                std::int16_t& pnMenuIndex, velt::com::BStr& pnChartId,
                                                velt::com::BStr& lpszMsg1, velt::com::BStr& lpszRetMsg1,
                                                velt::com::BStr& lpszRetMsg2, std::int16_t* pRetVal) = 0;
};

// The progress bar, used inside the data manager. Handles are the library's
// window handles (see datamgr/core/global/WindowHandles.h). Errors: 0x80040001
// when the bar cannot be created, 0x80040002 when an operation needs the bar
// and there is none; the description is in the thread's error info.
struct _VeltPbr : velt::com::IUnknown {
    virtual velt::com::HRESULT Create(std::int32_t hParent, std::int32_t nLeft, std::int32_t nTop, std::int32_t nWidth,
                                      std::int32_t nHeight, std::int32_t nMin, std::int32_t nMax, std::int16_t bSmooth,
                                      std::int16_t bVertical) = 0;
    virtual velt::com::HRESULT DestroyProgressBar() = 0;
    virtual velt::com::HRESULT get_Value(std::int32_t* pValue) = 0;
    virtual velt::com::HRESULT put_Value(std::int32_t value) = 0;
    virtual velt::com::HRESULT Add(std::int32_t nIncrement, std::int16_t bNoRecount = -1) = 0;
    virtual velt::com::HRESULT get_hWnd(std::int32_t* pHandle) = 0;
    virtual velt::com::HRESULT get_Max(std::int32_t* pValue) = 0;
    virtual velt::com::HRESULT put_Max(std::int32_t value) = 0;
    virtual velt::com::HRESULT get_Min(std::int32_t* pValue) = 0;
    virtual velt::com::HRESULT put_Min(std::int32_t value) = 0;
    virtual velt::com::HRESULT get_Smooth(std::int16_t* pValue) = 0;
    virtual velt::com::HRESULT put_Smooth(std::int16_t value) = 0;
    virtual velt::com::HRESULT get_Vertical(std::int16_t* pValue) = 0;
    virtual velt::com::HRESULT put_Vertical(std::int16_t value) = 0;
    virtual velt::com::HRESULT get_BackColor(std::int32_t* pValue) = 0;
    virtual velt::com::HRESULT put_BackColor(std::int32_t value) = 0;
    virtual velt::com::HRESULT get_ForeColor(std::int32_t* pValue) = 0;
    virtual velt::com::HRESULT put_ForeColor(std::int32_t value) = 0;
    virtual velt::com::HRESULT get_Visible(std::int32_t* pValue) = 0;
    virtual velt::com::HRESULT put_Visible(std::int32_t value) = 0;
};

// Exported by libVelt2Mgr.so.
extern "C" {
// Makes the four classes creatable through velt::com::CoCreateInstance in
// this process. Call once at start; calling again does no harm.
void Velt2Mgr_Register();
// Destroys the dialogs the library keeps between openings. A program calls it
// before its application object goes away (forms must not outlive it).
void Velt2Mgr_Shutdown();
// Creates a new analysis database file (UTF-8 path) with the data manager's
// full schema. S_OK, or a failure whose description is in the thread's
// error info (velt::com::GetErrorInfo); a file that exists already is not
// touched.
velt::com::HRESULT Velt2Mgr_CreateDatabase(const char* pathUtf8);
// The library's class-object entry point (what Velt2Mgr_Register registers).
velt::com::HRESULT Velt2Mgr_DllGetClassObject(const velt::com::GUID& clsid, const velt::com::GUID& iid, void** ppv);
}
