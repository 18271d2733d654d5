#pragma once
// The line breaks of a long text as the dialogs show it (the navigator's
// long-text box, the record editor's text area).

#include <string>

namespace velt::mgr {

// CR LF and LF become CR, each pair CR CR (left to right, without overlap)
// becomes one CR, and every CR becomes CR LF: runs of empty lines shrink and
// every break ends as CR LF.
std::string normaliseBreaks(const std::string& text);

}  // namespace velt::mgr
