#pragma once
// Numbered string tables. Each program or library that shows texts by
// number registers its own table under its module name ("Velt2Mgr",
// "VeltValue", ...) and reads it with LoadResString. Two libraries in one
// process may use the same ids: their tables stay apart by module.

#include <string>
#include <utility>
#include <vector>

namespace velt::forms {

// Registers (or replaces) the table of a module. Texts are UTF-8. The first
// module registered becomes the default table unless setDefaultStringTable
// names another. Thread-safe.
void registerStringTable(const std::string& module, const std::vector<std::pair<int, std::string>>& entries);

// The default table of the process, read by the one-argument LoadResString.
void setDefaultStringTable(const std::string& module);

// The text of id in the module's table. A missing id (or module) gives the
// empty text rather than an error: form code goes on with an empty caption.
// Each missing id is logged once as a warning, so that gaps in a table show.
std::string LoadResString(const std::string& module, int id);

// The text of id in the default table. A library that shares its process
// with a program (the data manager) reads its own table with the
// two-argument form, through a one-line wrapper of its own.
std::string LoadResString(int id);

bool hasResString(const std::string& module, int id);

}  // namespace velt::forms
