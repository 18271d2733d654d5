/*
 * Picks the programs' folder from the environment, creates it with its missing parents, and throws
 * if that fails.
 */
#include "platform/base/WorkingFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace velt {

namespace {
std::filesystem::path chooseFolder() {
    // An empty variable counts as unset. A VELT_HOME of /tmp/a is used as it stands, while an
    // XDG_DATA_HOME of /tmp/a gives /tmp/a/velt.
    if (const char* home = std::getenv("VELT_HOME"); home && *home) return home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "velt";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "velt";
    return std::filesystem::current_path() / ".velt";
}
}  // namespace

std::filesystem::path workingFolder() {
    // Read the environment every time: tests point VELT_HOME at fresh folders.
    std::filesystem::path folder = chooseFolder();
    std::error_code ec;
    // A folder that is already there leaves ec clear, so repeated calls succeed.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create working folder " + folder.string() + ": " + ec.message());
    return folder;
}

}  // namespace velt
