#pragma once
// The library's list of dialog families: runs each family's registration
// list once, filling the registries the core's dispatchers read (the chart
// registry and the tree-menu dialogs). A new family adds one line to
// FamilyLists.cpp.

namespace velt::mgr {

// Once per process; later calls do nothing. Called by Velt2Mgr_Register and
// by the two dispatching methods.
void installFamilyLists();

}  // namespace velt::mgr
