// The one registration list of the tree-menu dialogs. Each module that
// builds one of the forms of TreeMenuDialog.h adds one line here, with its
// header above: registry.add(kFrmNavigator, [] { return ...; }). It is the
// only file of the core that names those modules; the rest of the core finds
// the forms through the registry alone.

#include "datamgr/core/merge/TreeMenuDialog.h"

namespace velt::mgr {

namespace {

void registerTreeMenuDialogs(TreeDialogRegistry& registry) {
    // No dialog module is built yet: every dialog index answers "nothing
    // done" with its message.
    (void)registry;
}

}  // namespace

TreeDialogRegistry& treeMenuDialogs() {
    // Never destroyed: forms must not outlive the application object, and a
    // static destructor runs after it is gone. Programs clear the instances
    // while the application still exists.
    static TreeDialogRegistry* registry = [] {
        auto* filled = new TreeDialogRegistry;
        registerTreeMenuDialogs(*filled);
        return filled;
    }();
    return *registry;
}

}  // namespace velt::mgr
