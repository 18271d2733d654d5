/*
 * Finds the folder by environment, creates it when missing, then examines what is really at that
 * path, whether or not this call made it. Each failed step puts its reason in the caller's error
 * text and ends with an empty result; nothing is remembered between calls.
 */
#include "platform/win/RuntimeFolder.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velt::win {

namespace {

std::filesystem::path chooseFolder() {
    // Used exactly as given, without a "velt" part; an empty variable counts as unset.
    if (const char* dir = std::getenv("VELT_RUNTIME_DIR"); dir && *dir) return dir;
    // A relative value is passed over, so the choice falls through to /tmp.
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "velt";
    return std::filesystem::path("/tmp") / ("velt-" + std::to_string(::geteuid()));
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<std::filesystem::path> runtimeFolder(std::string* error) {
    const std::filesystem::path folder = chooseFolder();
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // The umask may have taken the owner's bits away; the mode must be
        // exactly what the check below accepts.
        if (::chmod(folder.c_str(), 0700) != 0) {
            setError(error, "cannot set the mode of " + folder.string() + ": " + std::strerror(errno));
            return std::nullopt;
        }
    } else if (errno != EEXIST) {
        setError(error, "cannot create " + folder.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }

    struct stat st {};
    // lstat looks at a symbolic link itself, so a link to a directory fails the directory test
    // below.
    if (::lstat(folder.c_str(), &st) != 0) {
        setError(error, "cannot examine " + folder.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        setError(error, folder.string() + " is not a directory");
        return std::nullopt;
    }
    if (st.st_uid != ::geteuid()) {
        setError(error, folder.string() + " belongs to another user");
        return std::nullopt;
    }
    // Any group or other bit refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
    if ((st.st_mode & 077) != 0) {
        setError(error, folder.string() + " is open to other users");
        return std::nullopt;
    }
    return folder;
}

}  // namespace velt::win
