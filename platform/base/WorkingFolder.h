#pragma once
#include <filesystem>

namespace velt {

// The folder where the programs keep their small files (database path, data
// source record, registry stand-in, site configuration). $VELT_HOME when set,
// else $XDG_DATA_HOME/velt, else ~/.local/share/velt. Created on first use.
// Throws std::runtime_error when it cannot be created.
std::filesystem::path workingFolder();

}  // namespace velt
