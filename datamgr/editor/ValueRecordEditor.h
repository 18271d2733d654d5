#pragma once
// The one record editor of the value program's build in this process
// (opened by Velt2Mgr_OpenValueRecordEditor, shared/ValueRecordEditor.h).

namespace velt::mgr::editor {

class frmEdit;

// The editor once it was opened (also after it was closed), or null.
frmEdit* valueRecordEditor();

// Unloads and destroys the editor (Velt2Mgr_Shutdown).
void destroyValueRecordEditor();

}  // namespace velt::mgr::editor
