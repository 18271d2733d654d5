#pragma once
// The tools family's one registration list: the subject information (frmTreeInfo), the agency job (frmZUNO) and the
// test dialog (frmTest). Each form of this folder enters the tree-menu dispatcher's registry here, by its name from
// TreeMenuDialog.h, and nowhere else. The library runs it once when it starts (datamgr/com/FamilyLists.cpp).

#include "datamgr/core/tree/TreeMenuDialog.h"

namespace velt::mgr::tools {

void registerToolsDialogs(TreeDialogRegistry& registry);

}  // namespace velt::mgr::tools
