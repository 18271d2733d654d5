#include "datamgr/navigator/NavigatorDialogList.h"

#include "datamgr/core/tree/ModalFormDialog.h"
#include "datamgr/navigator/frmFiltering.h"
#include "datamgr/navigator/frmNavigator.h"

namespace velt::mgr::navigator {

void registerNavigatorDialogs(TreeDialogRegistry& registry) {
    // One line per form, with its header above.
    registry.add(kFrmFiltering, [] { return std::make_unique<ModalFormDialog<frmFiltering>>(); });
    registry.add(kFrmNavigator, [] { return std::make_unique<frmNavigator>(); });
}

}  // namespace velt::mgr::navigator
