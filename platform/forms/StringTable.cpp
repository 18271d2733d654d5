/*
 * Holds numbered texts per module in one process-wide registry and looks them up by module and id.
 * Lookups share the lock so that they can run side by side. Registering a table, changing the
 * default and noting a missing id take it exclusively.
 */
#include "platform/forms/StringTable.h"

#include <QtGlobal>

#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>

namespace velt::forms {

namespace {

struct Registry {
    std::shared_mutex mutex;
    std::map<std::string, std::unordered_map<int, std::string>> tables;
    std::string defaultModule;
    std::set<std::pair<std::string, int>> reportedMissing;
};

Registry& registry() {
    // Built on first use, so tables can be registered from static initializers in other source
    // files.
    static Registry instance;
    return instance;
}

}  // namespace

void registerStringTable(const std::string& module, const std::vector<std::pair<int, std::string>>& entries) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    auto& table = r.tables[module];
    table.clear();
    // An id listed twice keeps its last text.
    for (const auto& [id, text] : entries) table[id] = text;
    if (r.defaultModule.empty()) r.defaultModule = module;
}

void setDefaultStringTable(const std::string& module) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.defaultModule = module;
}

bool hasResString(const std::string& module, int id) {
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    auto table = r.tables.find(module);
    return table != r.tables.end() && table->second.count(id) != 0;
}

std::string LoadResString(const std::string& module, int id) {
    Registry& r = registry();
    {
        std::shared_lock lock(r.mutex);
        auto table = r.tables.find(module);
        if (table != r.tables.end()) {
            auto entry = table->second.find(id);
            if (entry != table->second.end()) return entry->second;
        }
    }
    // A shared_mutex cannot be upgraded, so the shared lock is released before this one is taken.
    std::unique_lock lock(r.mutex);
    if (r.reportedMissing.insert({module, id}).second)
        qWarning("string table '%s' has no string %d", module.c_str(), id);
    return {};
}

std::string LoadResString(int id) {
    std::string module;
    {
        Registry& r = registry();
        std::shared_lock lock(r.mutex);
        // Copied under the lock, which must be released before the call below locks the same mutex
        // again.
        module = r.defaultModule;
    }
    return LoadResString(module, id);
}

}  // namespace velt::forms
