#pragma once
// Starting programs and opening files or web addresses with the desktop's
// default program. Neither goes through a shell: a program gets its
// arguments as a vector, and a file name only ever travels inside a file URL.

#include <functional>
#include <string>
#include <vector>

namespace velt::win {

// Starts `program` detached with exactly these arguments, in `workingFolder`
// when one is given. A program name without a slash is looked up in PATH.
// True when the program was started; false when it could not be run.
bool startProgram(const std::string& program, const std::vector<std::string>& arguments = {},
                  const std::string& workingFolder = {});

// Opens a local file (a path, absolute or relative to the current folder, or
// a file: URL) or an http or https address with the desktop's default
// program. A file must exist. Every other scheme (javascript:, mailto:,
// data:, ...) is refused; a relative file name with a colon before its first
// slash reads as a scheme, so write it as "./name". Needs a
// QGuiApplication (false without one); call it on the GUI thread.
bool openWithDefaultProgram(const std::string& fileOrUrl);

// The same, for a caller that must tell the user when nothing opened. The
// desktop's opener (xdg-open) is started and watched: when it ends with an
// error (no program takes the address; it says so on its error output
// only), `failedLater` runs on the GUI thread. False, without `failedLater`,
// when the text names nothing to open or no opener could be started. With a
// test hook set, the hook answers and `failedLater` is never called.
bool openWithDefaultProgram(const std::string& fileOrUrl, std::function<void()> failedLater);

// What a launch would do, as handed to the test hook.
struct LaunchRequest {
    enum class Kind { Program, Open };
    Kind kind = Kind::Program;
    std::string program;                 // Kind::Program
    std::vector<std::string> arguments;  // Kind::Program
    std::string workingFolder;           // Kind::Program
    std::string url;                     // Kind::Open: the URL, already checked and encoded
};

// Test seam: while a hook is set, startProgram and openWithDefaultProgram
// give it the request (after their own checks) instead of launching
// anything, and return its answer. An empty hook restores launching.
// Returns the previous hook.
using LaunchHook = std::function<bool(const LaunchRequest&)>;
LaunchHook setLaunchHook(LaunchHook hook);

}  // namespace velt::win
