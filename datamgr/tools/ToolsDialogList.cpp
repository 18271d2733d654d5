#include "datamgr/tools/ToolsDialogList.h"

namespace velt::mgr::tools {

void registerToolsDialogs(TreeDialogRegistry& registry) {
    // One line per form, with its header above:
    //   registry.add(kFrmXxx, [] { return std::make_unique<XxxDialog>(); });
    // No form of this family is built yet.
    (void)registry;
}

}  // namespace velt::mgr::tools
