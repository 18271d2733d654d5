#include "datamgr/editor/EditorDialogList.h"

#include "datamgr/editor/frmEdit.h"

namespace velt::mgr::editor {

void registerEditorDialogs(TreeDialogRegistry& registry) {
    // One line per form, with its header above.
    registry.add(kFrmEdit, [] { return std::make_unique<frmEdit>(); });
}

}  // namespace velt::mgr::editor
