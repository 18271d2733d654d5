#pragma once
// The tree-menu dispatcher's list of dialogs: which form each menu index
// opens and how. The forms themselves are built by the dialog families above
// the core, each of which registers its forms by name in its own list (see
// TreeMenuDialog.h); this list only names them.

#include <cstdint>

namespace velt::mgr::tree {

struct MenuDialog {
    std::int16_t index;
    const char* form;
    // The form takes the tab page 1 before it is shown.
    bool firstTab;
    // Shown modeless, without the subject; every other form takes the subject
    // and runs modally.
    bool modeless;
};

// The dialog of a menu index, or null when the index opens none.
const MenuDialog* menuDialogOf(std::int16_t index);

}  // namespace velt::mgr::tree
