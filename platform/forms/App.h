#pragma once
#include <string>

namespace velt::forms {

// The program-wide App object of form code. Title is the title of message
// boxes that give none; each program (or the library that owns the forms of
// a process, such as the data manager with "VELT 2.1") sets it at start.
// Until then it is the application name, or the executable's name.
// Thread-safe.
class AppObject {
public:
    std::string Title() const;
    void setTitle(const std::string& title);
};

extern AppObject App;

}  // namespace velt::forms
