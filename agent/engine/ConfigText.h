#pragma once
// Reading the agent's configuration files (the site files, trans_tags.cfg).

#include <filesystem>
#include <optional>
#include <string>

namespace velt::agent {

// The whole file as UTF-8 text: as it stands when it is valid UTF-8, else
// read as CP949 (bytes that are no CP949 character become U+FFFD), so that
// files written for the Windows programs keep working. None when the file is
// missing or cannot be read.
std::optional<std::string> ReadConfigText(const std::filesystem::path& path);

}  // namespace velt::agent
