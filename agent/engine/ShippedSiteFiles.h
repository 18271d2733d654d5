#pragma once
// The site configuration files that ship with the agent (from resources/,
// compiled into the engine), and their installation into the working folder.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velt::agent {

struct ShippedFile {
    const char* name;          // "search_url.cfg", ...
    std::string_view content;  // the file's bytes as shipped
};

// Every shipped site file.
std::span<const ShippedFile> ShippedSiteFiles();

struct InstallResult {
    std::vector<std::string> written;  // names of the files written
    std::vector<std::string> failed;   // names of the files that were missing and could not be written
};

// Writes each shipped file that `folder` lacks; a file that exists, whatever
// its content, is left alone. A file appears whole or not at all. The agent
// calls this at start, before the site list loads, so that a new working
// folder has the default sites.
InstallResult InstallShippedSiteFiles(const std::filesystem::path& folder);

}  // namespace velt::agent
