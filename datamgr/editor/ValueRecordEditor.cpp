#include "datamgr/editor/ValueRecordEditor.h"

#include "datamgr/editor/frmEdit.h"
#include "platform/forms/Constants.h"
#include "shared/ValueRecordEditor.h"

namespace velt::mgr::editor {

namespace {

// Made on first use and kept between openings, as a form object is; only
// Velt2Mgr_Shutdown destroys it (never the end of the process, after the
// application object is gone).
frmEdit* gValueEditor = nullptr;

}  // namespace

frmEdit* valueRecordEditor() {
    return gValueEditor;
}

void destroyValueRecordEditor() {
    if (!gValueEditor) return;
    // Unloaded first: its window goes away before its controls do.
    if (gValueEditor->Loaded()) gValueEditor->Unload();
    delete gValueEditor;
    gValueEditor = nullptr;
}

}  // namespace velt::mgr::editor

extern "C" void Velt2Mgr_OpenValueRecordEditor(std::int32_t subjectId, const char* applNumUtf8,
                                               const VeltValueEditorServices* services) {
    using velt::mgr::editor::frmEdit;
    using velt::mgr::editor::gValueEditor;
    if (!services) return;
    try {
        if (!gValueEditor) gValueEditor = new frmEdit(services);
        gValueEditor->lngSubjectId = subjectId;
        gValueEditor->strApplNum = applNumUtf8 ? applNumUtf8 : "";
        // While it is open this only brings it to the front: it keeps the
        // subject it loaded.
        gValueEditor->Show(velt::forms::vbModeless);
    } catch (const std::exception&) {
        // The Load says nothing about its failures in this build; the
        // evaluation window goes on.
    }
}

extern "C" void Velt2Mgr_CloseValueRecordEditor() {
    using velt::mgr::editor::gValueEditor;
    if (gValueEditor && gValueEditor->Loaded()) gValueEditor->Unload();
}
