#include "datamgr/core/tree/TreeMenuDialog.h"

#include <stdexcept>

namespace velt::mgr {

void TreeMenuDialog::setTabIndex(std::int16_t) {}

void TreeDialogRegistry::add(std::string formName, Factory factory) {
    if (!factory) throw std::logic_error("A tree-menu dialog needs a factory: " + formName);
    const auto [it, inserted] = m_entries.try_emplace(formName, Entry{std::move(factory), nullptr});
    if (!inserted) throw std::logic_error("Tree-menu dialog registered twice: " + it->first);
}

bool TreeDialogRegistry::contains(std::string_view formName) const {
    return m_entries.find(formName) != m_entries.end();
}

std::vector<std::string> TreeDialogRegistry::formNames() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : m_entries) names.push_back(name);
    return names;
}

TreeMenuDialog* TreeDialogRegistry::instance(std::string_view formName) {
    const auto it = m_entries.find(formName);
    if (it == m_entries.end()) return nullptr;
    Entry& entry = it->second;
    if (!entry.instance) entry.instance = entry.factory();
    return entry.instance.get();
}

void TreeDialogRegistry::clearInstances() {
    for (auto& [name, entry] : m_entries) entry.instance.reset();
}

TreeDialogRegistry& treeMenuDialogs() {
    // Never destroyed: forms must not outlive the application object, and a
    // static destructor runs after it is gone. Programs clear the instances
    // while the application still exists.
    static TreeDialogRegistry* registry = new TreeDialogRegistry;
    return *registry;
}

}  // namespace velt::mgr
