#include "datamgr/core/tree/TreeDialogList.h"

#include "datamgr/core/tree/TreeMenuDialog.h"

#include <array>

namespace velt::mgr::tree {

namespace {

// The family folder that builds each form is named after it.
constexpr std::array<MenuDialog, 13> kMenuDialogs = {{
    {1, kFrmNavigator, false, false},      // datamgr/navigator
    {3, kFrmMerge, false, false},          // datamgr/exchange
    {4, kFrmFiltering, false, false},      // datamgr/navigator
    {5, kFrmCodeMgmt, true, false},        // datamgr/codes
    {6, kFrmRep, true, false},             // datamgr/codes
    {10, kFrmTreeInfo, false, false},      // datamgr/tools
    {30, kFrmEdit, false, false},          // datamgr/editor
    {33, kFrmMergeMDBFile, false, false},  // datamgr/exchange
    {100, kFrmTest, false, true},          // datamgr/tools
    {201, kFrmExcelExport, false, false},  // datamgr/exchange
    {202, kFrmExcelImport, false, false},  // datamgr/exchange
    {301, kFrmZUNO, false, false},         // datamgr/tools
    {501, kFrmOptions, false, false},      // datamgr/exchange
}};

}  // namespace

const MenuDialog* menuDialogOf(std::int16_t index) {
    for (const MenuDialog& d : kMenuDialogs) {
        if (d.index == index) return &d;
    }
    return nullptr;
}

}  // namespace velt::mgr::tree
