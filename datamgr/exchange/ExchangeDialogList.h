#pragma once
// The exchange family's one registration list: merging subjects and database files (frmMerge, frmMergeMDBFile), the
// Excel export and import (frmExcelExport, frmExcelImport) and the duplicate policy (frmOptions). Each form of this
// folder enters the tree-menu dispatcher's registry here, by its name from TreeMenuDialog.h, and nowhere else. The
// library runs it once when it starts (datamgr/com/FamilyLists.cpp).

#include "datamgr/core/tree/TreeMenuDialog.h"

namespace velt::mgr::exchange {

void registerExchangeDialogs(TreeDialogRegistry& registry);

}  // namespace velt::mgr::exchange
