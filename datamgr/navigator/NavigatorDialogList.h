#pragma once
// The navigator family's one registration list: the patent data navigator (frmNavigator) and the filter dialog
// (frmFiltering). Each form of this folder enters the tree-menu dispatcher's registry here, by its name from
// TreeMenuDialog.h, and nowhere else. The library runs it once when it starts (datamgr/com/FamilyLists.cpp).

#include "datamgr/core/tree/TreeMenuDialog.h"

namespace velt::mgr::navigator {

void registerNavigatorDialogs(TreeDialogRegistry& registry);

}  // namespace velt::mgr::navigator
