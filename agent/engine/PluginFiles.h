#pragma once
// Where the agent finds a site's plug-in: the file lib<DB_ID>.so in the
// agent's plug-in folders.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velt::agent {

// True when a DB_ID can name a plug-in file: not empty, no "/" or "\", no NUL
// byte, not starting with ".". A DB_ID taken from a configuration file must
// never reach another folder; any other text (Korean names included) is fine.
bool IsPluginName(std::string_view dbId);

// "lib" + DB_ID + ".so".
std::string PluginFileName(std::string_view dbId);

// The folders searched in order: the folder of the running program, then the
// sibling "plugin" folder of a build tree (<program folder>/../plugin).
std::vector<std::filesystem::path> DefaultPluginFolders();

}  // namespace velt::agent
