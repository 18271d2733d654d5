#pragma once
// The search agent's string table: its user-visible texts by number.
// Placeholders of the form %%name%% are filled by plain replacement
// (velt::text::replaceAll) after a text is loaded.

#include <string>
#include <utility>
#include <vector>

namespace velt::agent {

// Module name of the agent's table in the forms runtime, for the agent's
// windows to register it under.
inline constexpr const char* kStringModule = "veltagent";

// The text of an id, or nullptr when the table has none.
const char* AgentString(int id);

// Every (id, text) pair, sorted by id.
std::vector<std::pair<int, std::string>> AgentStrings();

// The text of an id; the empty text when the table has none.
std::string LoadResString(int id);

}  // namespace velt::agent
