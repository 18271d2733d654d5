/*
 * Fills the tree-menu registry with a factory per exchange form; each lambda builds a new
 * ModalFormDialog around its form when it is called, so registering creates no window.
 */
#include "datamgr/exchange/ExchangeDialogList.h"

#include "datamgr/core/tree/ModalFormDialog.h"
#include "datamgr/exchange/frmExcelExport.h"
#include "datamgr/exchange/frmExcelImport.h"
#include "datamgr/exchange/frmMerge.h"
#include "datamgr/exchange/frmMergeMDBFile.h"
#include "datamgr/exchange/frmOptions.h"

namespace velt::mgr::exchange {

// The key must be the name constant of the same form, because the dispatcher finds the factory by
// it.
void registerExchangeDialogs(TreeDialogRegistry& registry) {
    // One line per form, with its header above.
    registry.add(kFrmMerge, [] { return std::make_unique<ModalFormDialog<frmMerge>>(); });
    registry.add(kFrmMergeMDBFile, [] { return std::make_unique<ModalFormDialog<frmMergeMDBFile>>(); });
    registry.add(kFrmExcelExport, [] { return std::make_unique<ModalFormDialog<frmExcelExport>>(); });
    registry.add(kFrmExcelImport, [] { return std::make_unique<ModalFormDialog<frmExcelImport>>(); });
    registry.add(kFrmOptions, [] { return std::make_unique<ModalFormDialog<frmOptions>>(); });
}

}  // namespace velt::mgr::exchange
