/*
 * Ties each form name of the tools family to a factory, so a dialog object is built when its
 * factory runs, not at registration.
 */
#include "datamgr/tools/ToolsDialogList.h"

#include "datamgr/core/tree/ModalFormDialog.h"
#include "datamgr/tools/frmTest.h"
#include "datamgr/tools/frmTreeInfo.h"
#include "datamgr/tools/frmZUNO.h"

namespace velt::mgr::tools {

void registerToolsDialogs(TreeDialogRegistry& registry) {
    // One line per form, with its header above.
    registry.add(kFrmTreeInfo, [] { return std::make_unique<ModalFormDialog<frmTreeInfo>>(); });
    registry.add(kFrmZUNO, [] { return std::make_unique<ModalFormDialog<frmZUNO>>(); });
    // TestDialog wraps its form itself, so it needs no ModalFormDialog.
    registry.add(kFrmTest, [] { return std::make_unique<TestDialog>(); });
}

}  // namespace velt::mgr::tools
