#pragma once
// One patent site of the agent: its rule records from the three
// configuration files and the entry points of its plug-in.

#include "agent/engine/CDetailPatentRule.h"
#include "agent/engine/CPatentListRule.h"
#include "agent/engine/CSearchUrlRule.h"
#include "shared/VeltPlugin.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velt::agent {

// A site is created by the first configuration entry that names its DB_ID and
// filled by the entries that follow (CSearchSiteList::LoadAll). Its plug-in,
// lib<DB_ID>.so from the plug-in folders, is loaded at that first entry and
// tried again at each later entry until it loads; a plug-in whose layout
// version differs from VELT_PLUGIN_LAYOUT_VERSION gives no entry points. Each
// file looks up only its own entry points: search_url.cfg GenerateSearchURL
// and GetBooleanField, patent_list.cfg ParsePatentList and ParsePatentLinks,
// detail_patent.cfg ParseDetailPatent. The plug-in stays loaded while the
// site lives.
//
// After loading, a site is read-only: any thread may read it and call its
// entry points with its rules' views, without a lock.
class CSearchSite {
public:
    explicit CSearchSite(std::vector<std::filesystem::path> pluginFolders);
    ~CSearchSite();
    CSearchSite(const CSearchSite&) = delete;
    CSearchSite& operator=(const CSearchSite&) = delete;

    // The values of one search_url.cfg entry. By the search type, exact and
    // case-sensitive, "QUICK" and "SPECIAL" fill the quick slot, "ADVANCED"
    // the advanced slot and "NUMBER" the number slot (every member of the
    // slot replaced); any other type fills none.
    void SetSearchUrlEntry(const std::string& dbId, const SearchUrlValues& values);
    // The values of the patent_list.cfg entry.
    void SetPatentListEntry(const std::string& dbId, const PatentListValues& values);
    // The head of the detail_patent.cfg entry; deletes earlier field rules.
    void SetDetailPatentEntry(const std::string& dbId, const std::string& description, std::int32_t removeTag,
                              const std::string& patentType);
    void AddFieldRule(std::string name, std::int32_t kind, std::string delimiter);
    void AddRuleItem(std::string_view fieldName, std::string startMark, std::string endMark, std::string innerStart,
                     std::string innerEnd);

    // Loads the plug-in of `dbId` unless one is loaded. Only a plain file name
    // loads (IsPluginName); the first plug-in folder that holds the file is
    // used. A failed load leaves no module, to be tried again.
    void LoadPlugin(const std::string& dbId);

    // GenerateSearchURL, ParsePatentList, ParsePatentLinks and
    // ParseDetailPatent are all present (GetBooleanField is optional): the
    // site can be searched and downloaded. A site with ParseDetailPatent but
    // no ParsePatentList serves only the import of saved files.
    bool IsUsable() const;

    // The home page of the quick slot when not empty, else that of the
    // advanced slot, else empty.
    std::string GetHomePageUrl() const;

    // The names of the site's search fields from its plug-in's
    // GetBooleanField (40 buffers of 100 bytes); none when the plug-in lacks
    // it or gives none. Names are read no further than their buffers.
    std::vector<std::string> GetBooleanFieldNames() const;

    const std::string& GetDbId() const { return m_strDbId; }
    const std::string& GetDescription() const { return m_strDescription; }
    const CSearchUrlRule& GetRuleQuick() const { return m_ruleQuick; }
    const CSearchUrlRule& GetRuleAdvanced() const { return m_ruleAdvanced; }
    const CSearchUrlRule& GetRuleNumber() const { return m_ruleNumber; }
    const CPatentListRule& GetRuleList() const { return m_ruleList; }
    const CDetailPatentRule& GetRuleDetail() const { return m_ruleDetail; }

    // The entry points; null when the plug-in or the entry is missing. Never
    // call through a null entry point: report failure instead.
    VeltGenerateSearchURLFn GetGenerateSearchURL() const { return m_pfnGenerateSearchURL; }
    VeltParsePatentListFn GetParsePatentList() const { return m_pfnParsePatentList; }
    VeltParsePatentLinksFn GetParsePatentLinks() const { return m_pfnParsePatentLinks; }
    VeltParseDetailPatentFn GetParseDetailPatent() const { return m_pfnParseDetailPatent; }
    VeltGetBooleanFieldFn GetGetBooleanField() const { return m_pfnGetBooleanField; }

    bool IsPluginLoaded() const { return m_hPlugin != nullptr; }
    // Whether the loaded plug-in was built for this layout of the records.
    bool IsPluginLayoutMatching() const { return m_bLayoutMatches; }
    // The plug-in file the folders gave (empty when none holds it), and why
    // it did not load (empty when it did, or was not found).
    const std::filesystem::path& GetPluginFile() const { return m_pluginFile; }
    const std::string& GetPluginError() const { return m_strPluginError; }
    // The site has a search rule of any type: it is meant to be searched.
    bool HasSearchRule() const;

private:
    void* LookUp(const char* name) const;

    std::vector<std::filesystem::path> m_pluginFolders;
    std::string m_strDbId;
    std::string m_strDescription;
    VeltGenerateSearchURLFn m_pfnGenerateSearchURL = nullptr;
    VeltParsePatentListFn m_pfnParsePatentList = nullptr;
    VeltParsePatentLinksFn m_pfnParsePatentLinks = nullptr;
    VeltParseDetailPatentFn m_pfnParseDetailPatent = nullptr;
    VeltGetBooleanFieldFn m_pfnGetBooleanField = nullptr;
    CSearchUrlRule m_ruleQuick;
    CSearchUrlRule m_ruleAdvanced;
    CSearchUrlRule m_ruleNumber;
    CPatentListRule m_ruleList;
    CDetailPatentRule m_ruleDetail;
    void* m_hPlugin = nullptr;
    bool m_bLayoutMatches = false;
    std::filesystem::path m_pluginFile;
    std::string m_strPluginError;
};

}  // namespace velt::agent
