#pragma once
// The data manager's string table: user-visible texts by number.

#include <string>
#include <utility>
#include <vector>

namespace velt::mgr {

// Title of the data manager's message boxes.
inline constexpr const char* kMessageTitle = "VELT 2.1";

// The text of an id, or nullptr when the table has none.
const char* dataManagerString(int id);

// Every (id, text) pair, sorted by id.
std::vector<std::pair<int, std::string>> dataManagerStrings();

// Module name of the data manager's table in the forms runtime.
inline constexpr const char* kStringModule = "Velt2Mgr";

// Registers the table with the forms runtime (once per process; later calls
// do nothing).
void registerDataManagerStrings();

// The text of id from the data manager's own table, also inside a program
// whose default table is another one. A missing id gives the empty text.
std::string LoadResString(int id);

}  // namespace velt::mgr
