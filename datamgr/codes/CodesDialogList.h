#pragma once
// The codes family's one registration list: the code-table editor (frmCodeMgmt) and the representative names (frmRep).
// Each form of this folder enters the tree-menu dispatcher's registry here,
// by its name from TreeMenuDialog.h, and nowhere else. The library runs it
// once when it starts (datamgr/com/FamilyLists.cpp).

#include "datamgr/core/tree/TreeMenuDialog.h"

namespace velt::mgr::codes {

void registerCodesDialogs(TreeDialogRegistry& registry);

}  // namespace velt::mgr::codes
