// Reading the three site configuration files: the text format (escapes,
// entries, keys, terminators), each file's keys, field rules, the order of
// the sites, CP949 files and missing files.

#include "agent/engine/CSearchSiteList.h"
#include "tests/agent/SiteFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velt::agent::CFieldRule;
using velt::agent::CSearchSite;
using velt::agent::CSearchSiteList;
using velt::agent::test::SiteFolder;
using Strings = std::vector<std::string>;

namespace {

// ---- the text format -------------------------------------------------------

TEST(SiteConfigText, Escapes) {
    struct Case {
        const char* name;
        std::string text;
        std::string result;
    };
    const Case cases[] = {
        {"line feed", "a\\nb", "a\nb"},
        {"carriage return and line feed", "x\\r\\ny", "x\r\ny"},
        {"tab", "\\t", "\t"},
        {"every occurrence", "a\\nb\\nc", "a\nb\nc"},
        {"other pairs disappear", "a\\qb\\%c", "abc"},
        {"a backslash takes the # with it", "x\\#y", "xy"},
        {"a backslash takes a Korean character with it", "가\\한나", "가나"},
        {"two backslashes disappear together", "\\\\n", "n"},
        {"a trailing backslash disappears", "x\\", "x"},
        // The pair "\a" is replaced everywhere, also where its backslash is
        // the second of two; the backslash left over ends the text.
        {"pairs are replaced in the whole text", "\\a\\\\a", ""},
        {"no backslash", "DB_ID:NOLK%", "DB_ID:NOLK%"},
    };
    for (const Case& c : cases) EXPECT_EQ(CSearchSiteList::UnescapeText(c.text), c.result) << c.name;
}

TEST(SiteConfigText, Split) {
    struct Case {
        const char* text;
        char separator;
        Strings pieces;
    };
    const Case cases[] = {
        {"", '#', {}},    {"a", '#', {"a"}},     {"#a#b#", '#', {"a", "b", ""}}, {"a##b", '#', {"a", "", "b"}},
        {"#", '#', {""}}, {"##", '#', {"", ""}}, {"$end$x", '$', {"end", "x"}},  {"a|b|c", '|', {"a", "b", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CSearchSiteList::Split(c.text, c.separator), c.pieces) << c.text;
}

TEST(SiteConfigText, KeyValues) {
    EXPECT_EQ(CSearchSiteList::GetKeyValue("DB_ID:NOLK%x", "DB_ID", '%'), "NOLK");
    EXPECT_EQ(CSearchSiteList::GetKeyValue("A:1%A:2%", "A", '%'), "1");
    EXPECT_EQ(CSearchSiteList::GetKeyValue("DB_ID:NOLK", "DB_ID", '%'), "");
    EXPECT_EQ(CSearchSiteList::GetKeyValue("DB_ID NOLK%", "DB_ID", '%'), "");
    EXPECT_EQ(CSearchSiteList::GetKeyValue("XDB_ID: x %", "DB_ID", '%'), " x ");
}

// ---- search_url.cfg --------------------------------------------------------

// One search_url.cfg entry, "#" in front.
std::string UrlEntry(const std::string& dbId, const std::string& type, const std::string& extra = "",
                     const std::string& varList = "QUERY:q;") {
    return "#DB_ID:" + dbId + "\r\nSEARCH_TYPE:" + type + "\r\nURL_TEMPLATE:http://" + dbId + ".test/" + type + "\r\n" +
           extra + "VAR_LIST:" + varList + "\r\n";
}

TEST(SearchUrlFile, ReadsEveryKeyOfAnEntry) {
    SiteFolder folder;
    const auto list = folder.LoadFiles(
        "#\r\n"
        "DB_ID: ALPHA \r\n"
        "HOME_PAGE_URL: http://alpha.test/ \r\n"
        "SEARCH_TYPE:QUICK\r\n"
        "URL_TEMPLATE: http://alpha.test/s?q=%%QUERY%%&p=%%PAGE%% \r\n"
        "NUM_PER_PAGE: 20 \r\n"
        "PATENT_NUM_PRE:pn=\r\n"
        "PATENT_NUM_POST: &x=1\r\n"
        "VAR_LIST: QUERY: q ;PAGE:p;TITLE:ti;ABS:ab;ASN:as;IVN:iv;AGN:ag;FRP:fr;USRP:us;FD:fd;CC:cc;IPC:ip;\r\n"
        "#\r\n",
        "", "");
    ASSERT_EQ(list->GetCount(), 1);
    const CSearchSite* site = list->GetAt(0);
    EXPECT_EQ(site->GetDbId(), "ALPHA");
    const auto& quick = site->GetRuleQuick().Values();
    EXPECT_EQ(quick.m_strHomePageUrl, "http://alpha.test/");
    EXPECT_EQ(quick.m_strSearchType, "QUICK");
    EXPECT_EQ(quick.m_strUrlTemplate, "http://alpha.test/s?q=%%QUERY%%&p=%%PAGE%%");
    EXPECT_EQ(quick.m_nNumPerPage, 20);
    EXPECT_EQ(quick.m_strPatentNumPre, "pn=");
    EXPECT_EQ(quick.m_strPatentNumPost, "&x=1");
    EXPECT_EQ(Strings(quick.m_astrVar.begin(), quick.m_astrVar.end()),
              (Strings{"p", "q", "ti", "ab", "as", "iv", "ag", "fr", "us", "fd", "cc", "ip"}));
    EXPECT_EQ(site->GetRuleAdvanced().Values().m_strSearchType, "");
    EXPECT_EQ(site->GetRuleNumber().Values().m_strSearchType, "");
    EXPECT_EQ(site->GetHomePageUrl(), "http://alpha.test/");
}

TEST(SearchUrlFile, EdgesOfValuesAndSubKeys) {
    SiteFolder folder;
    const auto list = folder.LoadFiles(
        // No NUM_PER_PAGE: 50. No HOME_PAGE_URL: empty.
        UrlEntry("A", "QUICK") +
            // QUERY ends with ";", PAGE ends the entry without one.
            UrlEntry("B", "QUICK", "NUM_PER_PAGE:abc\r\n", "QUERY:q;PAGE:2") +
            // A NUM_PER_PAGE after VAR_LIST is also found as the PAGE sub-key.
            "#DB_ID:C\r\nSEARCH_TYPE:QUICK\r\nURL_TEMPLATE:u\r\nVAR_LIST:QUERY:q;\r\nNUM_PER_PAGE:30;\r\n" +
            // Lines may end with a line feed alone.
            "#DB_ID:D\nSEARCH_TYPE:NUMBER\nURL_TEMPLATE:http://d.test/\nNUM_PER_PAGE: 7\nVAR_LIST:QUERY:n;\n" +
            // The last line of the file has no line end: its value is empty.
            "#DB_ID:E\r\nSEARCH_TYPE:QUICK\r\nURL_TEMPLATE:u\r\nVAR_LIST:QUERY:q;\r\nHOME_PAGE_URL:http://e.test/",
        "", "");
    ASSERT_EQ(list->GetCount(), 5);
    const auto& a = list->FindSite("A")->GetRuleQuick().Values();
    EXPECT_EQ(a.m_nNumPerPage, 50);
    EXPECT_EQ(a.m_strHomePageUrl, "");
    const auto& b = list->FindSite("B")->GetRuleQuick().Values();
    EXPECT_EQ(b.m_nNumPerPage, 0);
    EXPECT_EQ(b.m_astrVar[VELT_VAR_QUERY], "q");
    EXPECT_EQ(b.m_astrVar[VELT_VAR_PAGE], "");
    const auto& c = list->FindSite("C")->GetRuleQuick().Values();
    EXPECT_EQ(c.m_nNumPerPage, 30);
    EXPECT_EQ(c.m_astrVar[VELT_VAR_PAGE], "30");
    const auto& d = list->FindSite("D")->GetRuleNumber().Values();
    EXPECT_EQ(d.m_strSearchType, "NUMBER");
    EXPECT_EQ(d.m_strUrlTemplate, "http://d.test/");
    EXPECT_EQ(d.m_nNumPerPage, 7);
    EXPECT_EQ(list->FindSite("E")->GetRuleQuick().Values().m_strHomePageUrl, "");
}

TEST(SearchUrlFile, EntriesWithoutRequiredKeysAreSkipped) {
    SiteFolder folder;
    const auto list = folder.LoadFiles(
        "#SEARCH_TYPE:QUICK\r\nURL_TEMPLATE:u\r\nVAR_LIST:QUERY:q;\r\n"  // no DB_ID
        "#DB_ID:B\r\nURL_TEMPLATE:u\r\nVAR_LIST:QUERY:q;\r\n"            // no SEARCH_TYPE
        "#DB_ID:C\r\nSEARCH_TYPE:QUICK\r\nVAR_LIST:QUERY:q;\r\n"         // no URL_TEMPLATE
        "#DB_ID:D\r\nSEARCH_TYPE:QUICK\r\nURL_TEMPLATE:u\r\n"            // no VAR_LIST
        "#\r\n",
        "", "");
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(folder.Notices().empty());
}

TEST(SearchUrlFile, SlotsBySearchType) {
    SiteFolder folder;
    const auto list =
        folder.LoadFiles(UrlEntry("S", "SPECIAL", "HOME_PAGE_URL:http://special/\r\n", "QUERY:sq;PAGE:sp;IPC:si;") +
                             UrlEntry("S", "ADVANCED", "HOME_PAGE_URL:http://advanced/\r\n") +
                             UrlEntry("S", "QUICK", "", "QUERY:qq;") + UrlEntry("S", "quick") + UrlEntry("T", "FAST"),
                         "", "");
    ASSERT_EQ(list->GetCount(), 2);
    const CSearchSite* s = list->FindSite("S");
    // QUICK read after SPECIAL replaces every member of the slot.
    const auto& quick = s->GetRuleQuick().Values();
    EXPECT_EQ(quick.m_strSearchType, "QUICK");
    EXPECT_EQ(quick.m_strUrlTemplate, "http://S.test/QUICK");
    EXPECT_EQ(quick.m_strHomePageUrl, "");
    EXPECT_EQ(Strings(quick.m_astrVar.begin(), quick.m_astrVar.end()),
              (Strings{"", "qq", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(s->GetRuleAdvanced().Values().m_strSearchType, "ADVANCED");
    // An empty quick home page falls back to the advanced one.
    EXPECT_EQ(s->GetHomePageUrl(), "http://advanced/");
    // A site without a NUMBER entry has an empty number slot.
    EXPECT_EQ(s->GetRuleNumber().Values().m_strSearchType, "");
    // A type the reader does not know creates the site and fills no slot.
    const CSearchSite* t = list->FindSite("T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetRuleQuick().Values().m_strSearchType, "");
    EXPECT_EQ(t->GetRuleAdvanced().Values().m_strSearchType, "");
    EXPECT_EQ(t->GetHomePageUrl(), "");
}

// ---- patent_list.cfg -------------------------------------------------------

TEST(PatentListFile, ReadsEveryKeyOfAnEntry) {
    SiteFolder folder;
    const auto list = folder.LoadFiles(
        "",
        "#DB_ID:ALPHA;\r\nLIST_TYPE:TABLE;\r\nREMOVE_TAG:yes;\r\nLIST_POS_PRE:<ol>;\r\nLIST_POS_POST:</ol>;\r\n"
        "LIST_SEP:<li>;\r\nFILED_SEP:|;\r\nTOTAL_NUM_PRE:총 ;\r\nTOTAL_NUM_POST:건;\r\nNUM_PER_PAGE: 30;\r\n"
        "MAX_PAGE:10;\r\nLINK_PRE:<a href=\";\r\nLINK_POST:\">;\r\nLINK_NUM_TYPE:SEQ;\r\n"
        "URL_PREFIX:http://alpha.test;\r\nFIELDS:TITLE_POS:2&PN_POS:1&;\r\n#\r\n",
        "");
    ASSERT_EQ(list->GetCount(), 1);
    const auto& r = list->GetAt(0)->GetRuleList().Values();
    EXPECT_EQ(r.m_strListType, "TABLE");
    EXPECT_EQ(r.m_bRemoveTag, 1);
    EXPECT_EQ(r.m_strListPosPre, "<ol>");
    EXPECT_EQ(r.m_strListPosPost, "</ol>");
    EXPECT_EQ(r.m_strListSep, "<li>");
    EXPECT_EQ(r.m_strFiledSep, "|");
    EXPECT_EQ(r.m_strTotalNumPre, "총 ");
    EXPECT_EQ(r.m_strTotalNumPost, "건");
    EXPECT_EQ(r.m_nNumPerPage, 30);
    EXPECT_EQ(r.m_nMaxPage, 10);
    EXPECT_EQ(r.m_strLinkPre, "<a href=\"");
    EXPECT_EQ(r.m_strLinkPost, "\">");
    EXPECT_EQ(r.m_nLinkNumType, 2);
    EXPECT_EQ(r.m_strUrlPrefix, "http://alpha.test");
    EXPECT_EQ(r.m_nTitlePos, 2);
    EXPECT_EQ(r.m_nPnPos, 1);
}

TEST(PatentListFile, EdgesOfValues) {
    SiteFolder folder;
    const auto list =
        folder.LoadFiles("",
                         // Values stand as written: " YES" is not "YES", and blanks around a
                         // DB_ID make another site.
                         "#DB_ID: A;LIST_TYPE:T;REMOVE_TAG: YES;LINK_NUM_TYPE:pn;FIELDS:TITLE_POS:3&PN_POS:4;\r\n"
                         "#DB_ID:B;LIST_TYPE:T;REMOVE_TAG:no;LINK_NUM_TYPE:PN;\r\n"
                         // Missing LIST_TYPE or REMOVE_TAG: skipped.
                         "#DB_ID:C;REMOVE_TAG:YES;\r\n#DB_ID:D;LIST_TYPE:T;\r\n"
                         // A later entry replaces every member.
                         "#DB_ID:B;LIST_TYPE:U;REMOVE_TAG:YES;NUM_PER_PAGE:5;\r\n",
                         "");
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->FindSite("A"), nullptr);
    const auto& a = list->FindSite(" A")->GetRuleList().Values();
    EXPECT_EQ(a.m_bRemoveTag, 0);
    EXPECT_EQ(a.m_nLinkNumType, 0);
    // TITLE_POS is followed by "&", PN_POS is not.
    EXPECT_EQ(a.m_nTitlePos, 3);
    EXPECT_EQ(a.m_nPnPos, 0);
    EXPECT_EQ(a.m_nNumPerPage, 0);
    EXPECT_EQ(a.m_nMaxPage, 0);
    const auto& b = list->FindSite("B")->GetRuleList().Values();
    EXPECT_EQ(b.m_strListType, "U");
    EXPECT_EQ(b.m_bRemoveTag, 1);
    EXPECT_EQ(b.m_nLinkNumType, 0);
    EXPECT_EQ(b.m_nNumPerPage, 5);
}

// ---- detail_patent.cfg -----------------------------------------------------

// The field rule of `name`, as "kind [delimiter] item|item..." with each
// item's four texts in brackets; "none" when there is none.
std::string Describe(const CSearchSite& site, const char* name) {
    const CFieldRule* field = site.GetRuleDetail().FindField(name);
    if (!field) return "none";
    std::string text = std::to_string(field->GetRuleKind()) + " [" + field->GetDelimiter() + "]";
    for (int i = 0; i < field->GetItemCount(); ++i) {
        const auto& item = field->GetItem(i);
        text += " [" + item.GetStartMark() + "][" + item.GetEndMark() + "][" + item.GetInnerStart() + "][" +
                item.GetInnerEnd() + "]";
    }
    return text;
}

TEST(DetailPatentFile, FieldRules) {
    SiteFolder folder;
    const auto list = folder.LoadFiles("", "",
                                       "#DB_ID:NOLK%DESCRIPTION:상세 규칙%REMOVE_TAG:YES%PATENT_TYPE:%PATENT_RULE:"
                                       // Pieces in any order: the rules follow the table's order.
                                       "Abstract|<p>$</p>&"
                                       "Title|<a>$</a>^<b>$</b>$(^$<c>&"
                                       "Inventor|,|<i>$</i>$x$1$extra$more&"
                                       "Assignee|a|b|<x>$</x>&"
                                       "AppNum|&"
                                       "FI|<fi>$</fi>&"
                                       "IPC|\\r\\n<ipc>\\q$</ipc>\\t&"
                                       "Foo|<f>$</f>&"
                                       "TechCode|Family|<y>$</y>%\r\n#\r\n");
    ASSERT_EQ(list->GetCount(), 1);
    const CSearchSite& site = *list->GetAt(0);
    EXPECT_EQ(site.GetDescription(), "상세 규칙");
    EXPECT_EQ(site.GetRuleDetail().GetRemoveTag(), 1);
    EXPECT_EQ(site.GetRuleDetail().GetPatentType(), "");

    EXPECT_EQ(Describe(site, "Abstract"), "1 [] [<p>][</p>][][]");
    // Three items in order; an item starting with "$" loses its empty first
    // text.
    EXPECT_EQ(Describe(site, "Title"), "2 [] [<a>][</a>][][] [<b>][</b>][(][] [<c>][][][]");
    // Texts beyond the fourth are dropped.
    EXPECT_EQ(Describe(site, "Inventor"), "1 [,] [<i>][</i>][x][1]");
    // Three "|"-pieces, or an empty rule text: no rule.
    EXPECT_EQ(Describe(site, "Assignee"), "none");
    EXPECT_EQ(Describe(site, "AppNum"), "none");
    // FI is kept although no plug-in writes it.
    EXPECT_EQ(Describe(site, "FI"), "1 [] [<fi>][</fi>][][]");
    // Escapes become real characters; other pairs disappear.
    EXPECT_EQ(Describe(site, "IPC"), "1 [] [\r\n<ipc>][</ipc>\t][][]");
    EXPECT_EQ(Describe(site, "Foo"), "none");
    // One piece serves every name it contains: for TechCode the text after
    // "TechCode|" reads "Family" as its delimiter.
    EXPECT_EQ(Describe(site, "TechCode"), "1 [Family] [<y>][</y>][][]");
    EXPECT_EQ(Describe(site, "Family"), "1 [] [<y>][</y>][][]");

    Strings order;
    for (int i = 0; i < site.GetRuleDetail().GetFieldCount(); ++i)
        order.push_back(site.GetRuleDetail().GetField(i).GetName());
    EXPECT_EQ(order, (Strings{"Title", "Inventor", "IPC", "TechCode", "Family", "Abstract", "FI"}));
}

TEST(DetailPatentFile, EntryHeads) {
    SiteFolder folder;
    const auto list = folder.LoadFiles("", "",
                                       // SPECIAL keeps no field rules even when PATENT_RULE is written.
                                       "#DB_ID:S%REMOVE_TAG:YES%PATENT_TYPE:SPECIAL%PATENT_RULE:Title|<t>$</t>%"
                                       // Lower-case yes is not YES here.
                                       "#DB_ID:L%REMOVE_TAG:yes%PATENT_RULE:Title|<t>$</t>%"
                                       // An empty DB_ID or REMOVE_TAG skips the entry.
                                       "#DB_ID:%REMOVE_TAG:YES%#DB_ID:X%REMOVE_TAG:%#DB_ID:Y%"
                                       // Blanks around a DB_ID make another site.
                                       "#DB_ID: L%REMOVE_TAG:NO%"
                                       // A second entry of a site deletes the field rules of the first.
                                       "#DB_ID:L%DESCRIPTION:두번째%REMOVE_TAG:NO%PATENT_RULE:Abstract|<a>$</a>%\r\n");
    ASSERT_EQ(list->GetCount(), 3);
    const CSearchSite* s = list->FindSite("S");
    EXPECT_EQ(s->GetRuleDetail().GetPatentType(), "SPECIAL");
    EXPECT_EQ(s->GetRuleDetail().GetFieldCount(), 0);
    EXPECT_EQ(s->GetRuleDetail().GetRemoveTag(), 1);
    const CSearchSite* l = list->FindSite("L");
    EXPECT_EQ(l->GetRuleDetail().GetRemoveTag(), 0);
    EXPECT_EQ(l->GetDescription(), "두번째");
    EXPECT_EQ(Describe(*l, "Title"), "none");
    EXPECT_EQ(Describe(*l, "Abstract"), "1 [] [<a>][</a>][][]");
    EXPECT_NE(list->FindSite(" L"), nullptr);
    EXPECT_EQ(list->FindSite("X"), nullptr);
    EXPECT_EQ(list->FindSite("Y"), nullptr);
}

// ---- the three files together ---------------------------------------------

TEST(SiteList, SitesStandInTheOrderOfTheirFirstEntry) {
    SiteFolder folder;
    const auto list = folder.LoadFiles(UrlEntry("A", "QUICK") + UrlEntry("B", "QUICK"),
                                       "#DB_ID:C;LIST_TYPE:T;REMOVE_TAG:NO;\r\n#DB_ID:A;LIST_TYPE:T;REMOVE_TAG:NO;",
                                       "#DB_ID:D%REMOVE_TAG:NO%#DB_ID:B%REMOVE_TAG:NO%");
    Strings order;
    for (int i = 0; i < list->GetCount(); ++i) order.push_back(list->GetAt(i)->GetDbId());
    EXPECT_EQ(order, (Strings{"A", "B", "C", "D"}));
    EXPECT_EQ(list->GetAt(-1), nullptr);
    EXPECT_EQ(list->GetAt(4), nullptr);
    // FindSite compares exactly.
    EXPECT_EQ(list->FindSite("a"), nullptr);
    EXPECT_EQ(list->FindSite("A"), list->GetAt(0));
    // A site named only in detail_patent.cfg has empty search slots and list
    // rule.
    const CSearchSite* d = list->FindSite("D");
    EXPECT_EQ(d->GetRuleQuick().Values().m_strSearchType, "");
    EXPECT_EQ(d->GetRuleList().Values().m_nNumPerPage, 0);
    EXPECT_EQ(d->GetRuleList().Values().m_strListType, "");
}

TEST(SiteList, LoadingAgainStartsFromAnEmptyList) {
    SiteFolder folder;
    const auto list = folder.LoadFiles(UrlEntry("A", "QUICK"), "", "");
    ASSERT_EQ(list->GetCount(), 1);
    folder.Write("search_url.cfg", UrlEntry("B", "QUICK"));
    list->LoadAll();
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetAt(0)->GetDbId(), "B");
}

TEST(SiteList, FieldNamesInTableOrder) {
    const CSearchSiteList list;
    const auto& names = list.GetFieldNames();
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names[0], "AppNum|");
    EXPECT_EQ(names[5], "PatentClass|");
    EXPECT_EQ(names[21], "ClamimScope|");
    EXPECT_EQ(names[23], "FoReference|");
    EXPECT_EQ(names[24], "FI|");
}

TEST(SiteList, ReadsCp949FilesAndKeepsInvalidBytesVisible) {
    SiteFolder folder;
    folder.WriteCp949("detail_patent.cfg",
                      "#DB_ID:신특실%DESCRIPTION:한국 특허 상세%REMOVE_TAG:YES%"
                      "PATENT_RULE:Title|【발명의 명칭】$\\r\\n&Inventor|、|발명자:$\\n%#");
    // Not UTF-8 and not CP949 either: 0xFF is no character of either.
    folder.Write("search_url.cfg", UrlEntry("BAD", "QUICK", "HOME_PAGE_URL:http://x/\xFF\r\n"));
    folder.Write("patent_list.cfg", "");
    const auto list = folder.Load();
    const CSearchSite* site = list->FindSite("신특실");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetDescription(), "한국 특허 상세");
    EXPECT_EQ(Describe(*site, "Title"), "1 [] [【발명의 명칭】][\r\n][][]");
    EXPECT_EQ(Describe(*site, "Inventor"), "1 [、] [발명자:][\n][][]");
    const CSearchSite* bad = list->FindSite("BAD");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->GetHomePageUrl(), "http://x/\xEF\xBF\xBD");
}

TEST(SiteList, EachMissingFileIsReportedOnce) {
    SiteFolder folder;
    folder.Write("patent_list.cfg", "#DB_ID:A;LIST_TYPE:T;REMOVE_TAG:NO;");
    const auto list = folder.Load();
    EXPECT_EQ(list->GetCount(), 1);
    const std::string dir = folder.ConfigFolder().string();
    EXPECT_EQ(folder.Notices(), (Strings{"파일 \"" + dir + "/search_url.cfg\"를 열수 없습니다.",
                                         "파일 \"" + dir + "/detail_patent.cfg\"를 열수 없습니다."}));
}

// A search rule without PATENT_NUM_PRE makes every detail address of its
// result lists the first link as it stands: whoever writes the site files
// finds one line per such site in the agent's log, naming its search types.
TEST(SiteList, ASiteWhoseDetailAddressesHoldNoPatentNumberIsLoggedOnce) {
    SiteFolder folder;
    const std::string pre = "PATENT_NUM_PRE:pn=\r\nPATENT_NUM_POST:&\r\n";
    folder.Write("search_url.cfg", UrlEntry("GOOD", "QUICK", pre) + UrlEntry("GOOD", "NUMBER", pre) +
                                       UrlEntry("HALF", "QUICK", pre) + UrlEntry("HALF", "ADVANCED") +
                                       UrlEntry("NONE", "QUICK") + UrlEntry("NONE", "NUMBER") +
                                       UrlEntry("PAID", "SPECIAL"));
    folder.Write("patent_list.cfg", "#DB_ID:LIST;LIST_TYPE:T;REMOVE_TAG:NO;");
    folder.Write("detail_patent.cfg", "#DB_ID:SAVED%REMOVE_TAG:NO%");
    CSearchSiteList list;
    list.SetConfigFolder(folder.ConfigFolder());
    Strings log;
    list.SetLogHandler([&](const std::string& line) { log.push_back(line); });
    list.LoadAll();
    const auto line = [](const std::string& site, const std::string& types) {
        return "veltagent: site \"" + site + "\": PATENT_NUM_PRE is empty in search_url.cfg (" + types +
               "); its detail address holds no %%PatentNum%%, so a download fetches one page for every hit";
    };
    EXPECT_EQ(log, (Strings{line("HALF", "ADVANCED"), line("NONE", "QUICK, NUMBER"), line("PAID", "SPECIAL")}));
    // Loading again logs again (the list starts afresh).
    list.LoadAll();
    EXPECT_EQ(log.size(), 6u);
}

TEST(SiteList, ReadsTheWorkingFolderByDefault) {
    SiteFolder folder;  // points $VELT_HOME at its configuration folder
    folder.Write("search_url.cfg", UrlEntry("HOME", "QUICK"));
    folder.Write("patent_list.cfg", "");
    folder.Write("detail_patent.cfg", "");
    CSearchSiteList list;
    Strings notices;
    list.SetNoticeHandler([&](const std::string& text) { notices.push_back(text); });
    list.LoadAll();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->GetDbId(), "HOME");
    EXPECT_TRUE(notices.empty());
}

}  // namespace
