#include "datamgr/codes/CodesDialogList.h"

namespace velt::mgr::codes {

void registerCodesDialogs(TreeDialogRegistry& registry) {
    // One line per form, with its header above:
    //   registry.add(kFrmXxx, [] { return std::make_unique<XxxDialog>(); });
    // No form of this family is built yet.
    (void)registry;
}

}  // namespace velt::mgr::codes
