#include "datamgr/codes/CodesDialogList.h"

#include "datamgr/codes/frmCodeMgmt.h"
#include "datamgr/codes/frmRep.h"
#include "datamgr/core/tree/ModalFormDialog.h"

namespace velt::mgr::codes {

void registerCodesDialogs(TreeDialogRegistry& registry) {
    // One line per form, with its header above.
    registry.add(kFrmCodeMgmt, [] { return std::make_unique<ModalFormDialog<frmCodeMgmt>>(); });
    registry.add(kFrmRep, [] { return std::make_unique<ModalFormDialog<frmRep>>(); });
}

}  // namespace velt::mgr::codes
