/*
 * Checks that a DB_ID can stand as a file name, builds the plug-in's name from it, and derives the
 * search folders from the running program's path.
 */
#include "agent/engine/PluginFiles.h"

#include <system_error>

namespace velt::agent {

bool IsPluginName(std::string_view dbId) {
    if (dbId.empty() || dbId.front() == '.') return false;
    // The length is given because a plain literal would end before its NUL.
    return dbId.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string PluginFileName(std::string_view dbId) {
    std::string name = "lib";
    name += dbId;
    name += ".so";
    return name;
}

std::vector<std::filesystem::path> DefaultPluginFolders() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return {};
    const std::filesystem::path folder = program.parent_path();
    return {folder, (folder.parent_path() / "plugin")};
}

}  // namespace velt::agent
