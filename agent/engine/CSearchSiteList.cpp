/*
 * Turns the three configuration files into a list of sites. LoadAll reads them one after another;
 * for each, ReadCfgFile unescapes the text and splits it into m_astrEntries, and an entry reader
 * picks out the values by key. An accepted entry goes through FindOrAddSite to the site with its
 * DB_ID, which is how the three files meet in one object. m_astrEntries is shared scratch space
 * that each file overwrites, so the files cannot be read side by side.
 */
#include "agent/engine/CSearchSiteList.h"

#include "agent/engine/ConfigText.h"
#include "agent/engine/PluginFiles.h"
#include "platform/base/WorkingFolder.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/AsciiText.h"
#include "platform/text/Replace.h"
#include "platform/text/Utf8.h"

#include <iostream>
#include <optional>

namespace velt::agent {

namespace {

using velt::text::parseLeadingInt;
using velt::text::trimAsciiSpace;

constexpr const char* kSearchUrlFile = "search_url.cfg";
constexpr const char* kPatentListFile = "patent_list.cfg";
constexpr const char* kDetailPatentFile = "detail_patent.cfg";

// The byte length of the character at `pos`; a byte that starts no valid
// UTF-8 character counts as one.
std::size_t CharLength(std::string_view text, std::size_t pos) {
    const velt::text::Utf8Step step = velt::text::readUtf8(text, pos);
    return step.status == velt::text::Utf8Step::Status::Ok ? step.length : 1;
}

// The value of `key` (colon included) in a search_url.cfg entry: up to the
// next line end, trimmed; empty when no line end follows; none when the key
// is missing.
std::optional<std::string> LineValue(std::string_view entry, std::string_view key) {
    // The key is matched anywhere, not only at a line start. "DB_ID: ab \r\n" gives "ab".
    const std::size_t at = entry.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + key.size();
    std::size_t end = entry.find('\n', begin);
    if (end == std::string_view::npos) return std::string();
    if (end > begin && entry[end - 1] == '\r') --end;
    return std::string(trimAsciiSpace(entry.substr(begin, end - begin)));
}

// The value of `key` (colon included) up to the next `terminator`, as it
// stands; empty when no terminator follows; none when the key is missing.
std::optional<std::string> TermValue(std::string_view text, std::string_view key, char terminator) {
    // A missing key and an empty value stay distinct so that callers can insist on a key: with ';'
    // as terminator, "LIST_TYPE:;" and an unterminated "LIST_TYPE:x" both give an empty text,
    // while an entry without the key gives none.
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + key.size();
    const std::size_t end = text.find(terminator, begin);
    if (end == std::string_view::npos) return std::string();
    return std::string(text.substr(begin, end - begin));
}

std::string FormatNotice(std::string_view format, const std::string& argument) {
    // Only the first "%s" is replaced, and the argument goes in untouched, so percent signs in a
    // path or DB_ID are not interpreted.
    const std::size_t at = format.find("%s");
    if (at == std::string_view::npos) return std::string(format);
    std::string text(format.substr(0, at));
    text += argument;
    text += format.substr(at + 2);
    return text;
}

}  // namespace

CSearchSiteList::CSearchSiteList() : m_pluginFolders(DefaultPluginFolders()) {
    std::size_t i = 0;
// Expands once per name in VELT_PATENT_FIELDS, so AppNum is stored as "AppNum|". The array must
// have room for every name in that list, and the list's order becomes the order in which
// ReadDetailPatentEntry looks for rules.
#define VELT_FIELD_NAME_(name) m_astrFieldNames[i++] = #name "|";
    VELT_PATENT_FIELDS(VELT_FIELD_NAME_)
#undef VELT_FIELD_NAME_
}

CSearchSiteList::~CSearchSiteList() {
    RemoveAllSites();
}

void CSearchSiteList::SetConfigFolder(std::filesystem::path folder) {
    m_configFolder = std::move(folder);
}

std::filesystem::path CSearchSiteList::GetConfigFolder() const {
    // The working folder is asked for at each call, so a missing one is noticed only when a file
    // is read; ReadCfgFile catches that exception.
    return m_configFolder.empty() ? velt::workingFolder() : m_configFolder;
}

void CSearchSiteList::SetPluginFolders(std::vector<std::filesystem::path> folders) {
    // Each site copies the folders when it is created, so a change reaches only sites added
    // afterwards. Set them before LoadAll.
    m_pluginFolders = std::move(folders);
}

void CSearchSiteList::SetNoticeHandler(NoticeHandler handler) {
    m_noticeHandler = std::move(handler);
}

void CSearchSiteList::SetLogHandler(LogHandler handler) {
    m_logHandler = std::move(handler);
}

void CSearchSiteList::LoadAll() {
    // Pointers obtained earlier from FindSite or GetAt dangle from here on, as do entry points
    // taken from those sites.
    RemoveAllSites();
    ReadSearchUrlFile();
    ReadPatentListFile();
    ReadDetailPatentFile();
    m_astrEntries.clear();
    WarnAboutDetailTemplates();
}

bool CSearchSiteList::HoldsNoPatentNumber(const CSearchUrlRule& rule) {
    const SearchUrlValues& values = rule.Values();
    return !values.m_strSearchType.empty() && values.m_strPatentNumPre.empty();
}

void CSearchSiteList::WarnAboutDetailTemplates() {
    for (const auto& site : m_lstSites) {
        std::string types;
        for (const CSearchUrlRule* rule : {&site->GetRuleQuick(), &site->GetRuleAdvanced(), &site->GetRuleNumber()}) {
            if (!HoldsNoPatentNumber(*rule)) continue;
            if (!types.empty()) types += ", ";
            types += rule->Values().m_strSearchType;
        }
        if (types.empty()) continue;
        std::string line = kNoPatentNumWarning;
        // The types go in before the DB_ID; the other way round, a "%t" inside a DB_ID would be
        // replaced too.
        velt::text::replaceAll(line, "%t", types);
        line = FormatNotice(line, site->GetDbId());
        if (m_logHandler)
            m_logHandler(line);
        else
            std::cerr << line << '\n';
    }
}

void CSearchSiteList::RemoveAllSites() {
    m_lstSites.clear();
}

const CSearchSite* CSearchSiteList::FindSite(std::string_view dbId) const {
    return FindSiteForChange(dbId);
}

// Can hand out a changeable site from a const method because constness does not pass through
// unique_ptr. FindSite adds the const again for outside callers.
CSearchSite* CSearchSiteList::FindSiteForChange(std::string_view dbId) const {
    for (const auto& site : m_lstSites)
        if (site->GetDbId() == dbId) return site.get();
    return nullptr;
}

const CSearchSite* CSearchSiteList::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_lstSites[static_cast<std::size_t>(index)].get();
}

// The returned function lives in the site's plug-in and is valid only until the site is removed.
VeltParseDetailPatentFn CSearchSiteList::GetDetailParser(std::string_view dbId) const {
    const CSearchSite* site = FindSite(dbId);
    return site ? site->GetParseDetailPatent() : nullptr;
}

CSearchSite* CSearchSiteList::FindOrAddSite(const std::string& dbId) {
    if (CSearchSite* site = FindSiteForChange(dbId)) return site;
    // The new site has an empty DB_ID until one of its Set...Entry methods runs, so the caller
    // must call one at once; otherwise the next search for this DB_ID would add a second site. The
    // list holds pointers, so its growth does not move existing sites.
    m_lstSites.push_back(std::make_unique<CSearchSite>(m_pluginFolders));
    return m_lstSites.back().get();
}

// ---- the text format ------------------------------------------------------

std::string CSearchSiteList::UnescapeText(std::string_view input) {
    std::string text(input);
    std::size_t pos = 0;
    while ((pos = text.find('\\', pos)) != std::string::npos) {
        // The pair takes in the whole UTF-8 character after the backslash; cutting it after one
        // byte would leave broken text behind. A backslash at the very end stands alone, with
        // length 1.
        const std::size_t length = pos + 1 < text.size() ? 1 + CharLength(text, pos + 1) : 1;
        const std::string pair = text.substr(pos, length);
        std::string with;
        if (pair == "\\n")
            with = "\n";
        else if (pair == "\\r")
            with = "\r";
        else if (pair == "\\t")
            with = "\t";
        // No backslash stands before `pos` any more, so the pair cannot occur
        // there.
        velt::text::replaceAll(text, pair, with, pos);
        // Steps over an inserted control character, but stays in place after a removal, since the
        // text that moved up may start with another backslash. With "a\\qb\\nc" written with
        // single backslashes, the first pass removes the q pair at 1 and the second turns the n
        // pair at 2 into a line feed.
        pos += with.size();
    }
    return text;
}

std::vector<std::string> CSearchSiteList::Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    // "#a##b#" split at '#' starts at 1 and gives "a", "", "b" and "". A lone "#" gives one empty
    // piece.
    std::size_t begin = text.front() == separator ? 1 : 0;
    for (;;) {
        const std::size_t at = text.find(separator, begin);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(begin));
            return pieces;
        }
        pieces.emplace_back(text.substr(begin, at - begin));
        begin = at + 1;
    }
}

std::string CSearchSiteList::GetKeyValue(std::string_view entry, std::string_view key, char terminator) {
    std::string keyWithColon(key);
    keyWithColon += ':';
    // Folds a missing key into an empty value, so callers that require a key test for empty.
    return TermValue(entry, keyWithColon, terminator).value_or(std::string());
}

int CSearchSiteList::ReadCfgFile(const char* fileName) {
    // Cleared before anything can fail; otherwise an unreadable file would leave the previous
    // file's entries to be parsed in the wrong format.
    m_astrEntries.clear();
    std::optional<std::string> text;
    // Starts as the bare file name, so the notice still names the file when GetConfigFolder
    // throws.
    std::filesystem::path path = fileName;
    try {
        path = GetConfigFolder() / fileName;
        text = ReadConfigText(path);
    } catch (const std::exception&) {
        text.reset();  // no working folder or no converter: the file cannot be read
    }
    if (!text) {
        const std::string notice = FormatNotice(kCannotOpenFile, path.string());
        if (m_noticeHandler)
            m_noticeHandler(notice);
        else
            std::cerr << notice << '\n';
        return 0;
    }
    // Escapes are resolved before splitting, so a backslash cannot protect a "#", and an escaped
    // "\n" in search_url.cfg ends a value just like a real line end.
    m_astrEntries = Split(UnescapeText(*text), '#');
    return static_cast<int>(m_astrEntries.size());
}

// ---- search_url.cfg -------------------------------------------------------

void CSearchSiteList::ReadSearchUrlFile() {
    ReadCfgFile(kSearchUrlFile);
    for (const std::string& entry : m_astrEntries) ReadSearchUrlEntry(entry);
}

int CSearchSiteList::ReadSearchUrlEntry(std::string_view entry) {
    const std::optional<std::string> dbId = LineValue(entry, "DB_ID:");
    if (!dbId) return 0;
    SearchUrlValues values;
    values.m_strHomePageUrl = LineValue(entry, "HOME_PAGE_URL:").value_or(std::string());
    const std::optional<std::string> type = LineValue(entry, "SEARCH_TYPE:");
    const std::optional<std::string> urlTemplate = LineValue(entry, "URL_TEMPLATE:");
    // Entries are rejected before FindOrAddSite is reached, so a skipped entry neither creates a
    // site nor loads a plug-in.
    if (!type || !urlTemplate) return 0;
    values.m_strSearchType = *type;
    values.m_strUrlTemplate = *urlTemplate;
    const std::optional<std::string> numPerPage = LineValue(entry, "NUM_PER_PAGE:");
    // The default of 50 applies only when the key is missing, not when its value is empty.
    values.m_nNumPerPage = numPerPage ? parseLeadingInt(*numPerPage) : 50;
    values.m_strPatentNumPre = LineValue(entry, "PATENT_NUM_PRE:").value_or(std::string());
    values.m_strPatentNumPost = LineValue(entry, "PATENT_NUM_POST:").value_or(std::string());

    constexpr std::string_view kVarList = "VAR_LIST:";
    const std::size_t varList = entry.find(kVarList);
    if (varList == std::string_view::npos) return 0;
    // Searching only behind VAR_LIST: keeps "PAGE:" from matching inside an earlier
    // "NUM_PER_PAGE:". The list runs to the end of the entry and may span lines, because its
    // values end at ';' and not at a line end.
    const std::string_view rest = trimAsciiSpace(entry.substr(varList + kVarList.size()));
    // A key's position is its slot in m_astrVar, from 0 for PAGE to 11 for IPC; reordering the
    // keys would move the values to other slots.
    static constexpr const char* kSubKeys[VELT_SEARCH_VAR_COUNT] = {
        "PAGE:", "QUERY:", "TITLE:", "ABS:", "ASN:", "IVN:", "AGN:", "FRP:", "USRP:", "FD:", "CC:", "IPC:"};
    for (std::size_t slot = 0; slot < VELT_SEARCH_VAR_COUNT; ++slot) {
        const std::optional<std::string> value = TermValue(rest, kSubKeys[slot], ';');
        values.m_astrVar[slot] = value ? std::string(trimAsciiSpace(*value)) : std::string();
    }

    // An unknown search type still creates the site and tries its plug-in, but fills no rule slot.
    FindOrAddSite(*dbId)->SetSearchUrlEntry(*dbId, values);
    return 1;
}

// ---- patent_list.cfg ------------------------------------------------------

void CSearchSiteList::ReadPatentListFile() {
    ReadCfgFile(kPatentListFile);
    for (const std::string& entry : m_astrEntries) ReadPatentListEntry(entry);
}

int CSearchSiteList::ReadPatentListEntry(std::string_view entry) {
    const auto value = [&](std::string_view key) { return TermValue(entry, key, ';'); };
    const auto text = [&](std::string_view key) { return value(key).value_or(std::string()); };
    const auto number = [&](std::string_view key) { return parseLeadingInt(text(key)); };

    // Values are not trimmed here. "DB_ID: ab;" gives " ab", which FindSiteForChange treats as a
    // different site from "ab".
    const std::optional<std::string> dbId = value("DB_ID:");
    const std::optional<std::string> listType = value("LIST_TYPE:");
    const std::optional<std::string> removeTag = value("REMOVE_TAG:");
    // The three keys only have to be present; an empty REMOVE_TAG passes and counts as no.
    if (!dbId || !listType || !removeTag) return 0;

    PatentListValues values;
    values.m_strListType = *listType;
    values.m_bRemoveTag = velt::text::asciiUpper(*removeTag) == "YES" ? 1 : 0;
    values.m_strListPosPre = text("LIST_POS_PRE:");
    values.m_strListPosPost = text("LIST_POS_POST:");
    values.m_strListSep = text("LIST_SEP:");
    values.m_strFiledSep = text("FILED_SEP:");
    values.m_strTotalNumPre = text("TOTAL_NUM_PRE:");
    values.m_strTotalNumPost = text("TOTAL_NUM_POST:");
    values.m_nNumPerPage = number("NUM_PER_PAGE:");
    values.m_nMaxPage = number("MAX_PAGE:");
    values.m_strLinkPre = text("LINK_PRE:");
    values.m_strLinkPost = text("LINK_POST:");
    const std::string linkNumType = text("LINK_NUM_TYPE:");
    // The comparison is exact: "PN" gives 1, "SEQ" gives 2, and anything else, including a missing
    // key, gives 0.
    values.m_nLinkNumType = linkNumType == "PN" ? 1 : linkNumType == "SEQ" ? 2 : 0;
    values.m_strUrlPrefix = text("URL_PREFIX:");
    // A list inside a value: FIELDS ends at ';' and each position in it at '&'. In
    // "FIELDS:TITLE_POS:2&PN_POS:1&;" the last '&' is needed, since a position without its
    // terminator reads as empty.
    const std::string fields = text("FIELDS:");
    values.m_nTitlePos = parseLeadingInt(TermValue(fields, "TITLE_POS:", '&').value_or(std::string()));
    values.m_nPnPos = parseLeadingInt(TermValue(fields, "PN_POS:", '&').value_or(std::string()));

    FindOrAddSite(*dbId)->SetPatentListEntry(*dbId, values);
    return 1;
}

// ---- detail_patent.cfg ----------------------------------------------------

void CSearchSiteList::ReadDetailPatentFile() {
    ReadCfgFile(kDetailPatentFile);
    for (const std::string& entry : m_astrEntries) ReadDetailPatentEntry(entry);
}

int CSearchSiteList::ReadDetailPatentEntry(std::string_view entry) {
    const std::string dbId = GetKeyValue(entry, "DB_ID", '%');
    // Unlike in the other two files, an empty DB_ID is treated as a missing one.
    if (dbId.empty()) return 0;
    const std::string description = GetKeyValue(entry, "DESCRIPTION", '%');
    const std::string removeTag = GetKeyValue(entry, "REMOVE_TAG", '%');
    if (removeTag.empty()) return 0;
    const std::string patentType = GetKeyValue(entry, "PATENT_TYPE", '%');

    // Replaces the field rules of an earlier entry of the site.
    FindOrAddSite(dbId)->SetDetailPatentEntry(dbId, description, removeTag == "YES" ? 1 : 0, patentType);
    // The site's head is already stored at this point, so a SPECIAL entry counts as read but ends
    // up without field rules.
    if (patentType == "SPECIAL") return 1;

    const std::string rule = GetKeyValue(entry, "PATENT_RULE", '%');
    if (rule.empty()) return 1;
    const std::vector<std::string> pieces = Split(rule, '&');
    // The outer loop runs over the names, so rules are added in the order of m_astrFieldNames
    // whatever their order in the file. The first piece that contains a name supplies its rule,
    // and text before the name, such as a line break, is ignored.
    for (const std::string& name : m_astrFieldNames) {
        for (const std::string& piece : pieces) {
            const std::size_t at = piece.find(name);
            if (at == std::string::npos) continue;
            ParseFieldRule(dbId, name, std::string_view(piece).substr(at + name.size()));
            break;
        }
    }
    return 1;
}

void CSearchSiteList::ParseFieldRule(const std::string& dbId, std::string_view fieldName, std::string_view ruleText) {
    if (ruleText.empty()) return;
    CSearchSite* site = FindSiteForChange(dbId);
    if (!site) return;

    const std::vector<std::string> parts = Split(ruleText, '|');
    std::string delimiter;
    std::string itemsText;
    // One part means items only; two parts are a delimiter and the items; with more, the field
    // gets no rule. For ",|a$b^c$d" the delimiter is "," and the items are "a$b" and "c$d".
    if (parts.size() == 1) {
        itemsText = parts[0];
    } else if (parts.size() == 2) {
        delimiter = parts[0];
        itemsText = parts[1];
    } else {
        return;
    }
    const std::vector<std::string> items = Split(itemsText, '^');
    // Reached with nothing when the text after the delimiter is empty, as in "x|"; the field then
    // gets no rule at all.
    if (items.empty()) return;

    std::string name(fieldName);
    // The stored names end in "|" for matching only; the site's rules carry the bare name.
    if (!name.empty() && name.back() == '|') name.pop_back();
    // The kind follows from the number of items: 1 for a single item, 2 for several. The rule has
    // to exist before its items are added under the same name.
    site->AddFieldRule(name, items.size() == 1 ? 1 : 2, delimiter);
    for (const std::string& item : items) {
        std::vector<std::string> texts = Split(item, '$');
        // Brings each item to exactly four texts, so the indexing below is valid: "a$b" becomes
        // "a", "b" and two empty inner marks, and texts beyond the fourth are dropped.
        texts.resize(4);
        site->AddRuleItem(name, std::move(texts[0]), std::move(texts[1]), std::move(texts[2]), std::move(texts[3]));
    }
}

}  // namespace velt::agent
