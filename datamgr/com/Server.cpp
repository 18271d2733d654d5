// The library's class table and its registration with the component runtime.

#include "datamgr/com/ComCall.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/com/VeltAgentMgr.h"
#include "datamgr/com/VeltChartMgr.h"
#include "datamgr/com/VeltPbr.h"
#include "datamgr/com/VeltTreeMgr.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/tree/TreeMenuDialog.h"
#include "datamgr/editor/ValueRecordEditor.h"
#include "platform/com/Runtime.h"

#include <array>
#include <filesystem>
#include <stdexcept>

namespace {

// Pairs each class id with the function that creates its object. The array size must grow with a
// new entry.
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

// The dialog families are installed before the server is registered, so the registries are filled
// by the time the runtime can ask for a class object.
extern "C" void Velt2Mgr_Register() {
    velt::mgr::installFamilyLists();
    velt::mgr::installHeldLogNotice();
    velt::com::registerServer("Velt2Mgr", &Velt2Mgr_DllGetClassObject);
}

// The value record editor is destroyed by a call of its own, apart from the tree-menu instances.
extern "C" void Velt2Mgr_Shutdown() {
    velt::mgr::treeMenuDialogs().clearInstances();
    velt::mgr::editor::destroyValueRecordEditor();
}

extern "C" velt::com::HRESULT Velt2Mgr_CreateDatabase(const char* pathUtf8) {
    return velt::mgr::comCall("Velt2Mgr", [&] {
        // Checked inside the body, so that a null path comes back as a failed call with this text
        // and no exception leaves the C function.
        if (!pathUtf8) throw std::invalid_argument("no database path");
        velt::mgr::CreateAnalysisDatabase(std::filesystem::path(pathUtf8));
    });
}
