#pragma once
// The private folder that holds one local socket per registered window class.

#include <filesystem>
#include <optional>
#include <string>

namespace velt::win {

// $VELT_RUNTIME_DIR when set (tests point it at a fresh folder), else
// $XDG_RUNTIME_DIR/velt, else /tmp/velt-<uid>. The environment is read at
// every call. The folder is created with mode 0700 when missing; its parent
// must exist.
//
// The folder is what keeps other users from sending messages, so it is
// refused (empty result, the reason in *error) when it is not a directory
// (a symbolic link included), is owned by another user, or grants any right
// to its group or to others. Nothing then registers or finds a window class.
std::optional<std::filesystem::path> runtimeFolder(std::string* error = nullptr);

}  // namespace velt::win
