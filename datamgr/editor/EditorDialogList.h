#pragma once
// The editor family's one registration list: the record editor (frmEdit) and its viewers.
// Each form of this folder enters the tree-menu dispatcher's registry here,
// by its name from TreeMenuDialog.h, and nowhere else. The library runs it
// once when it starts (datamgr/com/FamilyLists.cpp).

#include "datamgr/core/tree/TreeMenuDialog.h"

namespace velt::mgr::editor {

void registerEditorDialogs(TreeDialogRegistry& registry);

}  // namespace velt::mgr::editor
