#pragma once
// The data manager reached the way the programs reach it: classes made by
// id, the tree menu called with the main program's buffers. For the tests
// of the component layer (they link Velt2Mgr and call Velt2Mgr_Register).

#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "shared/Velt2MgrInterfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velt::testsupport {

// An object of the class by its id, asked for the interface (a failed
// creation fails the test and gives an empty pointer).
template <class I>
velt::com::ComPtr<I> createObject(const velt::com::GUID& clsid, const velt::com::GUID& iid) {
    velt::com::ComPtr<I> p;
    EXPECT_EQ(velt::com::CoCreateInstance(clsid, iid, p.put()), velt::com::S_OK);
    return p;
}

// What a tree-menu call gave back through its arguments.
struct TreeMenuResult {
    velt::com::HRESULT hr;
    std::int16_t status;
    std::string appMsg;
    std::int32_t subjectId;
    std::string retMsg1;
};

// Calls VeltTreeMgrMenus on a fresh tree manager; the message buffer starts
// as "untouched" and the status as 99, so that a call that leaves them
// shows it.
inline TreeMenuResult callTreeMenu(std::int16_t index, std::int32_t subjectId, const std::string& msg1 = "",
                                   const std::string& msg2 = "", const std::string& retMsg1 = "") {
    using velt::com::BStr;
    auto tree = createObject<_VeltTreeMgr>(CLSID_VeltTreeMgr, IID__VeltTreeMgr);
    BStr appMsg = BStr::fromUtf8("untouched");
    BStr m1 = BStr::fromUtf8(msg1);
    BStr m2 = BStr::fromUtf8(msg2);
    BStr r1 = BStr::fromUtf8(retMsg1);
    std::int16_t status = 99;
    const velt::com::HRESULT hr = tree->VeltTreeMgrMenus(appMsg, subjectId, index, m1, m2, r1, &status);
    return {hr, status, appMsg.toUtf8(), subjectId, r1.toUtf8()};
}

}  // namespace velt::testsupport
