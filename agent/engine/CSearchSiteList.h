#pragma once
// The agent's list of patent sites, read from the site configuration files
// search_url.cfg, patent_list.cfg and detail_patent.cfg.

#include "agent/engine/CSearchSite.h"
#include "shared/VeltPlugin.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velt::agent {

// Owns its sites, in the order in which their DB_IDs first appear over the
// three files (read in that order). The agent keeps one list for its whole run,
// loaded once on the user-interface thread at start; afterwards the list and
// its sites are read-only and any thread may read them without a lock.
//
// The files are read whole from the configuration folder. Their text is
// UTF-8; a file that is not valid UTF-8 is read as CP949. Format, briefly:
// escapes first ("\n", "\r", "\t"; any other backslash pair is removed from
// the whole text); entries separated by "#"; keys "KEY:" found anywhere in an
// entry (first occurrence wins); a value ends at a line end in search_url.cfg
// (trimmed), at ";" in patent_list.cfg and at "%" in detail_patent.cfg (both
// taken as they stand); a value without its terminator is empty. Entries that
// lack a required key are skipped silently.
class CSearchSiteList {
public:
    // Shows a notice to the user; the agent's windows route it to a message
    // box. Called on the thread that calls LoadAll.
    using NoticeHandler = std::function<void(const std::string& text)>;

    // The notice for a configuration file that cannot be read ("%s": its
    // path).
    static constexpr const char* kCannotOpenFile = "파일 \"%s\"를 열수 없습니다.";

    // A list that reads from the working folder (velt::workingFolder()), loads
    // plug-ins from DefaultPluginFolders() and writes notices to standard
    // error until a handler is set.
    CSearchSiteList();
    ~CSearchSiteList();
    CSearchSiteList(const CSearchSiteList&) = delete;
    CSearchSiteList& operator=(const CSearchSiteList&) = delete;

    void SetConfigFolder(std::filesystem::path folder);
    void SetPluginFolders(std::vector<std::filesystem::path> folders);
    // Where the site files are read from (the working folder unless set);
    // throws as velt::workingFolder() does when there is none.
    std::filesystem::path GetConfigFolder() const;
    // Where the plug-ins are looked for, in order.
    const std::vector<std::filesystem::path>& GetPluginFolders() const { return m_pluginFolders; }
    void SetNoticeHandler(NoticeHandler handler);
    // Writes a line to the agent's log (its error output unless a handler is
    // set): warnings for whoever writes the site files.
    using LogHandler = std::function<void(const std::string& line)>;
    void SetLogHandler(LogHandler handler);

    // Deletes every site, then reads search_url.cfg, patent_list.cfg and
    // detail_patent.cfg in this order. A file that is missing or cannot be
    // read contributes nothing and gives one notice (kCannotOpenFile); the
    // other files are still read. A site with a search rule (QUICK,
    // ADVANCED or NUMBER) whose PATENT_NUM_PRE is empty gets one log line
    // (kNoPatentNumWarning): its detail address is the first link of a
    // result list as it stands, so every hit of a download would fetch that
    // one page.
    void LoadAll();
    // "%s": the site's DB_ID; "%t": its search types without PATENT_NUM_PRE.
    static constexpr const char* kNoPatentNumWarning =
        "veltagent: site \"%s\": PATENT_NUM_PRE is empty in search_url.cfg (%t); its detail address holds no "
        "%%PatentNum%%, so a download fetches one page for every hit";
    // A search rule whose detail addresses would hold no patent number: the
    // rule is there (its search type is set) and its PATENT_NUM_PRE is empty,
    // so a download of its hits fetches the first hit's page for every hit.
    static bool HoldsNoPatentNumber(const CSearchUrlRule& rule);
    // Deletes every site, unloading their plug-ins.
    void RemoveAllSites();

    // The first site whose DB_ID equals `dbId` byte for byte, or null.
    const CSearchSite* FindSite(std::string_view dbId) const;
    int GetCount() const { return static_cast<int>(m_lstSites.size()); }
    // The site at a position from 0 to GetCount() - 1; null outside.
    const CSearchSite* GetAt(int index) const;
    // The site's ParseDetailPatent, or null when the site or the entry point
    // is missing.
    VeltParseDetailPatentFn GetDetailParser(std::string_view dbId) const;

    // The 25 field names with their "|" ("AppNum|" ... "FoReference|",
    // "FI|"), in the order in which field rules are looked for.
    const std::array<std::string, VELT_FIELD_NAME_COUNT>& GetFieldNames() const { return m_astrFieldNames; }

    // The escape step: at each backslash, the backslash and the character
    // after it form a pair, and every occurrence of that pair in the whole
    // text becomes a line feed ("\n"), a carriage return ("\r"), a tab ("\t")
    // or nothing (any other pair, and a backslash that ends the text).
    static std::string UnescapeText(std::string_view text);

    // The pieces of a text between one-character separators: an empty text
    // gives none; a separator at the very first position gives no empty first
    // piece; two separators in a row give an empty piece, and one at the end
    // an empty last piece.
    static std::vector<std::string> Split(std::string_view text, char separator);

    // The value of `key` + ":" in an entry: from after the colon to the next
    // terminator; empty when the key is missing or no terminator follows.
    static std::string GetKeyValue(std::string_view entry, std::string_view key, char terminator);

private:
    // Reads one file into m_astrEntries; their number, 0 when the file cannot
    // be read (after the notice).
    int ReadCfgFile(const char* fileName);
    void ReadSearchUrlFile();
    void ReadPatentListFile();
    void ReadDetailPatentFile();
    int ReadSearchUrlEntry(std::string_view entry);
    int ReadPatentListEntry(std::string_view entry);
    int ReadDetailPatentEntry(std::string_view entry);
    void ParseFieldRule(const std::string& dbId, std::string_view fieldName, std::string_view ruleText);
    // The log line of each site whose detail addresses would hold no
    // patent number.
    void WarnAboutDetailTemplates();

    CSearchSite* FindOrAddSite(const std::string& dbId);
    CSearchSite* FindSiteForChange(std::string_view dbId) const;

    std::vector<std::unique_ptr<CSearchSite>> m_lstSites;
    std::vector<std::string> m_astrEntries;
    std::array<std::string, VELT_FIELD_NAME_COUNT> m_astrFieldNames;
    std::filesystem::path m_configFolder;
    std::vector<std::filesystem::path> m_pluginFolders;
    NoticeHandler m_noticeHandler;
    LogHandler m_logHandler;
};

}  // namespace velt::agent
