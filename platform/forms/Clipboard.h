#pragma once
#include <string>

namespace velt::forms {

// The Clipboard object of form code: the desktop's clipboard text (UTF-8).
// Callable from any thread (the work is done on the GUI thread). Without a
// QApplication the text is kept inside the process, so that code without a
// user interface still finds what it put there.
class ClipboardObject {
public:
    std::string GetText() const;
    void SetText(const std::string& text);
    void Clear();
};

extern ClipboardObject Clipboard;

}  // namespace velt::forms
