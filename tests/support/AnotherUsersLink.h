#pragma once
// Another user of a folder that others may write, acting on a file of the
// user under test: "nobody" (when the tests run as root; else this user
// itself, who may do the same in such a folder) puts a symbolic link in the
// file's place, as a program of that user could at any moment.
#include "tests/support/AsAnotherUser.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace velt::testsupport {

// Replaces whatever lies at `name` by a link to `linkTo`, made beside it
// and renamed over it (one step, as the folder allows anyone who may write
// it). "" when done, else what went wrong.
inline std::string swapForLinkAsAnotherUser(const std::filesystem::path& name, const std::filesystem::path& linkTo) {
    const std::string made = name.string() + ".other";
    const auto swap = [&]() -> std::string {
        if (::symlink(linkTo.c_str(), made.c_str()) != 0) return "cannot make the link";
        if (::rename(made.c_str(), name.c_str()) != 0) return "cannot put the link in the file's place";
        return "";
    };
    // A user who is not root does it as itself: any user may in such a folder.
    return canActAsAnotherUser() ? asAnotherUser(swap) : swap();
}

}  // namespace velt::testsupport
