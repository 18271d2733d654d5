#pragma once

namespace velt {

// The day this build ran, "yyyy-MM-dd" (cmake/BuildDate.cmake writes its
// definition): what the about boxes show as the program's date where the
// settings name none. Not the program file's time, which is the day it was
// copied or installed.
const char* buildDate();

}  // namespace velt
