// The library's class table and its registration with the component runtime.

#include "datamgr/core/com/VeltAgentMgr.h"
#include "datamgr/core/com/VeltChartMgr.h"
#include "datamgr/core/com/VeltPbr.h"
#include "datamgr/core/com/VeltTreeMgr.h"
#include "datamgr/core/merge/TreeMenuDialog.h"
#include "platform/com/Runtime.h"

#include <array>

namespace {

// The size is written out: a fifth entry does not compile until the 4 is raised, and raising it
// alone leaves an empty entry at the end.
const std::array<velt::com::ClassEntry, 4> kClasses = {{
    {CLSID_VeltAgentMgr, &velt::com::createObject<velt::mgr::VeltAgentMgr>},
    {CLSID_VeltTreeMgr, &velt::com::createObject<velt::mgr::VeltTreeMgr>},
    {CLSID_VeltChartMgr, &velt::com::createObject<velt::mgr::VeltChartMgr>},
    {CLSID_VeltPbr, &velt::com::createObject<velt::mgr::VeltPbr>},
}};

}  // namespace

extern "C" velt::com::HRESULT Velt2Mgr_DllGetClassObject(const velt::com::GUID& clsid, const velt::com::GUID& iid,
                                                         void** ppv) {
    return velt::com::getClassObject(kClasses, clsid, iid, ppv);
}

// Hands the runtime the lookup function rather than the table, so kClasses stays private to this
// file.
extern "C" void Velt2Mgr_Register() {
    velt::com::registerServer("Velt2Mgr", &Velt2Mgr_DllGetClassObject);
}

// Clears the tree menu dialogs' instances only; the registration made by Velt2Mgr_Register is not
// undone here.
extern "C" void Velt2Mgr_Shutdown() {
    velt::mgr::treeMenuDialogs().clearInstances();
}
