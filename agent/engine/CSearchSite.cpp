/*
 * Ties the rule records of one site to the functions of its shared library. The three Set...Entry
 * methods work in the same order: store the values, call LoadPlugin, then resolve their own entry
 * points through LookUp, which gives null while no module with the right layout version is loaded.
 * The query methods only read what was left behind, so loading must be finished before other
 * threads use the site.
 */
#include "agent/engine/CSearchSite.h"

#include "agent/engine/PluginFiles.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>

#include <system_error>

namespace velt::agent {

namespace {

// dlsym hands back an object pointer; the entry points are functions.
template <typename Fn>
Fn AsEntry(void* symbol) {
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

CSearchSite::CSearchSite(std::vector<std::filesystem::path> pluginFolders)
    : m_pluginFolders(std::move(pluginFolders)) {}

CSearchSite::~CSearchSite() {
    // Entry points handed out by the getters lie inside this module, so they must not be called
    // once the site is destroyed.
    if (m_hPlugin) ::dlclose(m_hPlugin);
}

void CSearchSite::SetSearchUrlEntry(const std::string& dbId, const SearchUrlValues& values) {
    m_strDbId = dbId;
    const std::string& type = values.m_strSearchType;
    if (type == "QUICK" || type == "SPECIAL")
        m_ruleQuick.Set(values);
    else if (type == "ADVANCED")
        m_ruleAdvanced.Set(values);
    else if (type == "NUMBER")
        m_ruleNumber.Set(values);
    // The load comes first because LookUp gives null without a module. Both pointers are assigned
    // anew at each entry, so one left null by a failed load is filled when a later entry of this
    // kind finds the module loaded.
    LoadPlugin(dbId);
    m_pfnGenerateSearchURL = AsEntry<VeltGenerateSearchURLFn>(LookUp(VELT_ENTRY_GENERATE_SEARCH_URL));
    m_pfnGetBooleanField = AsEntry<VeltGetBooleanFieldFn>(LookUp(VELT_ENTRY_GET_BOOLEAN_FIELD));
}

void CSearchSite::SetPatentListEntry(const std::string& dbId, const PatentListValues& values) {
    m_strDbId = dbId;
    m_ruleList.Set(values);
    LoadPlugin(dbId);
    m_pfnParsePatentList = AsEntry<VeltParsePatentListFn>(LookUp(VELT_ENTRY_PARSE_PATENT_LIST));
    m_pfnParsePatentLinks = AsEntry<VeltParsePatentLinksFn>(LookUp(VELT_ENTRY_PARSE_PATENT_LINKS));
}

void CSearchSite::SetDetailPatentEntry(const std::string& dbId, const std::string& description, std::int32_t removeTag,
                                       const std::string& patentType) {
    m_strDbId = dbId;
    m_strDescription = description;
    m_ruleDetail.Set(removeTag, patentType);
    LoadPlugin(dbId);
    m_pfnParseDetailPatent = AsEntry<VeltParseDetailPatentFn>(LookUp(VELT_ENTRY_PARSE_DETAIL_PATENT));
}

// Belongs after SetDetailPatentEntry, which deletes the field rules, and before AddRuleItem with
// the same name.
void CSearchSite::AddFieldRule(std::string name, std::int32_t kind, std::string delimiter) {
    m_ruleDetail.AddFieldRule(std::move(name), kind, std::move(delimiter));
}

void CSearchSite::AddRuleItem(std::string_view fieldName, std::string startMark, std::string endMark,
                              std::string innerStart, std::string innerEnd) {
    m_ruleDetail.AddRuleItem(fieldName, std::move(startMark), std::move(endMark), std::move(innerStart),
                             std::move(innerEnd));
}

void CSearchSite::LoadPlugin(const std::string& dbId) {
    // A loaded module is kept, even if a later call brings another name. The name is checked
    // before it becomes part of a path.
    if (m_hPlugin || !IsPluginName(dbId)) return;
    const std::string fileName = PluginFileName(dbId);
    for (const std::filesystem::path& folder : m_pluginFolders) {
        std::error_code ec;
        // The absolute path contains a slash, which makes dlopen open exactly this file instead of
        // searching the library path.
        const std::filesystem::path file = std::filesystem::absolute(folder, ec) / fileName;
        if (ec || !std::filesystem::is_regular_file(file, ec)) continue;
        // The first folder that holds the file decides; a file that does not
        // load is not replaced by one from a later folder.
        m_pluginFile = file;
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a later call;
        // RTLD_LOCAL keeps the equally named entry points of different plug-ins apart.
        m_hPlugin = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_hPlugin) {
            // Asks dlsym directly because LookUp refuses until m_bLayoutMatches is set. A module
            // without the version entry counts as a mismatch; it stays loaded but yields no entry
            // points.
            const auto version = AsEntry<VeltPluginLayoutVersionFn>(::dlsym(m_hPlugin, VELT_ENTRY_LAYOUT_VERSION));
            m_bLayoutMatches = version && version() == VELT_PLUGIN_LAYOUT_VERSION;
            m_strPluginError.clear();
        } else {
            // dlerror may return null, from which a std::string must not be built.
            const char* error = ::dlerror();
            m_strPluginError = error ? error : "";
        }
        return;
    }
}

void* CSearchSite::LookUp(const char* name) const {
    if (!m_hPlugin || !m_bLayoutMatches) return nullptr;
    return ::dlsym(m_hPlugin, name);
}

bool CSearchSite::IsUsable() const {
    return m_pfnGenerateSearchURL && m_pfnParsePatentList && m_pfnParsePatentLinks && m_pfnParseDetailPatent;
}

bool CSearchSite::HasSearchRule() const {
    // SetSearchUrlEntry fills a slot only for a type it knows, so a non-empty type marks a filled
    // slot.
    return !m_ruleQuick.Values().m_strSearchType.empty() || !m_ruleAdvanced.Values().m_strSearchType.empty() ||
           !m_ruleNumber.Values().m_strSearchType.empty();
}

std::string CSearchSite::GetHomePageUrl() const {
    if (!m_ruleQuick.Values().m_strHomePageUrl.empty()) return m_ruleQuick.Values().m_strHomePageUrl;
    return m_ruleAdvanced.Values().m_strHomePageUrl;
}

std::vector<std::string> CSearchSite::GetBooleanFieldNames() const {
    if (m_pfnGetBooleanField == nullptr) return {};
    constexpr int kNameSize = 100;
    // Zeroed buffers make a name that the plug-in counts but does not write come out empty.
    std::array<std::array<char, kNameSize>, VELT_BOOLEAN_FIELD_COUNT> names{};
    std::array<char*, VELT_BOOLEAN_FIELD_COUNT> pointers{};
    for (std::size_t i = 0; i < names.size(); ++i) pointers[i] = names[i].data();
    // The plug-in's count is capped at the number of buffers: 45 becomes 40. A negative count
    // passes through and the loop below does not run.
    const int count = std::min(m_pfnGetBooleanField(m_ruleDetail.GetView(), pointers.data(), kNameSize),
                               VELT_BOOLEAN_FIELD_COUNT);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        const std::array<char, kNameSize>& name = names[static_cast<std::size_t>(i)];
        out.emplace_back(name.data(), strnlen(name.data(), name.size()));
    }
    return out;
}

}  // namespace velt::agent
