#pragma once
// The value program's build of the data manager's record editor: a viewer
// of a subject's records, opened modeless beside the evaluation window. It
// has no add, change, delete or Save All buttons but a close button of its
// own, offers the four patent kinds, starts on all patents, never tells the
// main program that it is busy and writes nothing outside its working copy.
//
// The program hands the editor its own procedures where the data manager's
// build calls the data manager's: the progress bar over the evaluation
// window, the end of a busy phase, the quoting of a value written into the
// working copy, and the entry checks of the number and date boxes with the
// program's messages. The editor connects to the analysis database through
// the data source velt2 on a connection of its own.
//
// Exported by libVelt2Mgr.so (a program that calls it links the library
// with --export-dynamic and calls Velt2Mgr_Register() once at start, and
// Velt2Mgr_Shutdown() before its application object goes away, which
// destroys the editor). GUI thread only.

#include "platform/db/Variant.h"

#include <cstdint>

namespace velt::forms {
class TextBox;
}

struct VeltValueEditorServices {
    // The hourglass and the progress bar over the evaluation window; a step
    // of the bar; the bar removed.
    void (*showProgress)();
    void (*stepProgress)();
    void (*closeProgress)();
    // The default mouse pointer back, and nothing else.
    void (*endBusy)();
    // A value written into the working copy.
    velt::db::Variant (*quote)(const velt::db::Variant& value);
    // The checks of the Change of the application-number and date boxes:
    // flag true when the last character was refused (the message shown); the
    // result is the position from which the editor selects the box's text.
    std::int16_t (*checkApplNum)(velt::forms::TextBox& box, bool& flag);
    std::int16_t (*checkDate)(velt::forms::TextBox& box, bool& flag);
    // The caption of the characteristic-code label, from the program's own
    // string table (UTF-8).
    const char* characteristicLabel;
};

extern "C" {
// Opens the editor on the subject's patents, or, while it is open, only
// brings it to the front (it keeps the subject it loaded). applNumUtf8 is
// the patent chosen in the evaluation window; the editor holds it. The
// services must live as long as the program.
void Velt2Mgr_OpenValueRecordEditor(std::int32_t subjectId, const char* applNumUtf8,
                                    const VeltValueEditorServices* services);
// Closes the editor when it is open (the program moved to another database
// file, whose records it does not show).
void Velt2Mgr_CloseValueRecordEditor();
}
