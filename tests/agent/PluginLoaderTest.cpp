// Sites and their plug-ins: which file loads for a DB_ID, which entry points
// each configuration file looks up, layout versions, and the records as a
// plug-in reads them.

#include "agent/engine/CSearchSite.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/PluginFiles.h"
#include "tests/agent/SiteFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace velt::agent;
using velt::agent::test::SiteFolder;

namespace {

std::string UrlEntry(const std::string& dbId) {
    return "#DB_ID:" + dbId + "\r\nHOME_PAGE_URL:http://" + dbId +
           ".test/\r\nSEARCH_TYPE:QUICK\r\nURL_TEMPLATE:u\r\nVAR_LIST:QUERY:q;\r\n";
}
// An entry of the list file keeps its fields on one line, each ended by a semicolon.
std::string ListEntry(const std::string& dbId) {
    return "#DB_ID:" + dbId + ";LIST_TYPE:T;REMOVE_TAG:NO;NUM_PER_PAGE:1;\r\n";
}
// An entry of the detail file parts its fields with % where the list file uses semicolons.
std::string DetailEntry(const std::string& dbId) {
    return "#DB_ID:" + dbId + "%REMOVE_TAG:NO%\r\n";
}

// Which of the five entry points a site has, as "GLKDB" with "-" for missing:
// GenerateSearchURL, ParsePatentList, ParsePatentLinks, ParseDetailPatent,
// GetBooleanField.
std::string Entries(const CSearchSite* site) {
    // A lookup that found nothing becomes a text that matches no expected pattern, so the
    // comparison fails with a readable message and no null pointer is followed.
    if (!site) return "no site";
    std::string e;
    // Each entry point has a fixed position, so a site with only the two search functions reads
    // "G---B".
    e += site->GetGenerateSearchURL() ? 'G' : '-';
    e += site->GetParsePatentList() ? 'L' : '-';
    e += site->GetParsePatentLinks() ? 'K' : '-';
    e += site->GetParseDetailPatent() ? 'D' : '-';
    e += site->GetGetBooleanField() ? 'B' : '-';
    return e;
}

TEST(PluginNames, OnlyPlainFileNamesNamePlugins) {
    struct Case {
        std::string dbId;
        bool plain;
    };
    // The last case gives its length because a literal read up to its NUL would be just "NO", a
    // plain name. With length 5 the NUL stays inside the id.
    const Case cases[] = {
        {"NOLK", true},
        {"신특실", true},
        {"KIPO-2", true},
        {"a.b", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"../NOLK", false},
        {"sub/NOLK", false},
        {"/tmp/NOLK", false},
        {"sub\\NOLK", false},
        {std::string("NO\0LK", 5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPluginName(c.dbId), c.plain) << c.dbId;
    EXPECT_EQ(PluginFileName("신특실"), "lib신특실.so");
}

TEST(PluginNames, DefaultFoldersAreTheProgramsFolderThenTheSiblingPluginFolder) {
    // On Linux this link leads to the running test binary. A program /x/bin/t would give the
    // folders /x/bin and /x/plugin, in that order.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(DefaultPluginFolders(), (std::vector<std::filesystem::path>{
                                          program.parent_path(), program.parent_path().parent_path() / "plugin"}));
}

TEST(PluginLoader, EachFileLooksUpItsOwnEntryPoints) {
    SiteFolder folder;
    // The same library stands behind all five ids, so any difference between their entry points
    // comes from the configuration files that name them.
    for (const char* id : {"FULL", "SEARCH", "LIST", "DETAIL", "신특실"}) folder.AddPlugin(id, ECHO_PLUGIN);
    folder.AddPlugin("NOBOOL", ECHO_PLUGIN_NOBOOL);
    folder.AddPlugin("OTHERLAYOUT", ECHO_PLUGIN_V2);
    folder.AddPlugin("NOLAYOUT", ECHO_PLUGIN_NOVERSION);
    // The arguments are the URL, list and detail texts, in that order. FULL stands in all three,
    // SEARCH, LIST and DETAIL in one each. NONE stands in all three too, but no plug-in was added
    // for it.
    const auto list = folder.LoadFiles(UrlEntry("FULL") + UrlEntry("SEARCH") + UrlEntry("NOBOOL") +
                                           UrlEntry("OTHERLAYOUT") + UrlEntry("NOLAYOUT") + UrlEntry("NONE"),
                                       ListEntry("FULL") + ListEntry("LIST") + ListEntry("NOBOOL") +
                                           ListEntry("OTHERLAYOUT") + ListEntry("NOLAYOUT") + ListEntry("NONE"),
                                       DetailEntry("FULL") + DetailEntry("DETAIL") + DetailEntry("NOBOOL") +
                                           DetailEntry("OTHERLAYOUT") + DetailEntry("NOLAYOUT") + DetailEntry("NONE") +
                                           DetailEntry("신특실"));

    struct Expect {
        const char* dbId;
        const char* entries;
        bool usable;
    };
    // In these rows a site is usable exactly where G, L, K and D are all there; B makes no
    // difference.
    const Expect expected[] = {
        {"FULL", "GLKDB", true},
        {"SEARCH", "G---B", false},
        {"LIST", "-LK--", false},
        // Detail entry only: offered for the import of saved files alone.
        {"DETAIL", "---D-", false},
        {"신특실", "---D-", false},
        // GetBooleanField is optional.
        {"NOBOOL", "GLKD-", true},
        // A plug-in of another layout loads but gives no entry points.
        {"OTHERLAYOUT", "-----", false},
        {"NOLAYOUT", "-----", false},
        {"NONE", "-----", false},
    };
    for (const Expect& e : expected) {
        const CSearchSite* site = list->FindSite(e.dbId);
        EXPECT_EQ(Entries(site), e.entries) << e.dbId;
        // A missing site has already failed the comparison above; the guard lets the loop go on to
        // the remaining ids.
        if (site) {
            EXPECT_EQ(site->IsUsable(), e.usable) << e.dbId;
        }
    }
    // "-----" alone cannot tell a refused layout from an absent file. These two are loaded and
    // still give nothing, while NONE below is not loaded at all.
    EXPECT_TRUE(list->FindSite("OTHERLAYOUT")->IsPluginLoaded());
    EXPECT_TRUE(list->FindSite("NOLAYOUT")->IsPluginLoaded());
    // A site without its plug-in keeps its rules and home page.
    const CSearchSite* none = list->FindSite("NONE");
    EXPECT_FALSE(none->IsPluginLoaded());
    EXPECT_EQ(none->GetHomePageUrl(), "http://NONE.test/");
    // The 1 is the NUM_PER_PAGE that ListEntry writes.
    EXPECT_EQ(none->GetRuleList().Values().m_nNumPerPage, 1);

    EXPECT_EQ(list->GetDetailParser("DETAIL"), list->FindSite("DETAIL")->GetParseDetailPatent());
    // The equality above would also hold for two null pointers, so the parser is checked to exist
    // as well.
    EXPECT_NE(list->GetDetailParser("DETAIL"), nullptr);
    // Null comes back for a site without a detail entry, for an id no file names, and for "full",
    // since ids are matched by case.
    EXPECT_EQ(list->GetDetailParser("SEARCH"), nullptr);
    EXPECT_EQ(list->GetDetailParser("MISSING"), nullptr);
    EXPECT_EQ(list->GetDetailParser("full"), nullptr);
}

TEST(PluginLoader, DbIdsThatAreNoPlainFileNameLoadNothing) {
    SiteFolder folder;
    // Every one of these names a file that exists, by a path or a trick.
    folder.AddPlugin("ECHO", ECHO_PLUGIN);
    folder.AddPlugin(".HIDDEN", ECHO_PLUGIN);
    folder.AddPlugin("", ECHO_PLUGIN);
    std::filesystem::create_directories(folder.PluginFolder() / "sub");
    std::filesystem::copy_file(ECHO_PLUGIN, folder.PluginFolder() / "sub" / "libECHO.so");
    // Climbs out of the plug-in folder and back in: with a folder named P this is "../P/ECHO",
    // which ends at the real library.
    const std::string escape = "../" + folder.PluginFolder().filename().string() + "/ECHO";
    // Six bytes: ECHO, the NUL and X. Without the length the string would end at "ECHO", the one
    // id here that does load.
    const std::string nul("ECHO\0X", 6);
    // (A backslash cannot reach a DB_ID: the escape step removes it.)
    const std::string ids[] = {"sub/ECHO", escape, ".HIDDEN", "..", nul, ""};

    // The ids go into both the detail and the URL text, so a plug-in loaded by mistake would show
    // as G, B or D.
    std::string detail;
    for (const std::string& id : ids) detail += DetailEntry(id);
    std::string urls;
    for (const std::string& id : ids) urls += UrlEntry(id);
    const auto list = folder.LoadFiles(urls, "", detail);
    for (const std::string& id : ids) {
        const CSearchSite* site = list->FindSite(id);
        // Refusing the name stops only the plug-in: the entry still makes a site that can be found
        // under the odd id.
        ASSERT_NE(site, nullptr) << id;
        EXPECT_FALSE(site->IsPluginLoaded()) << id;
        EXPECT_EQ(Entries(site), "-----") << id;
    }
    // The same file by its plain name loads.
    EXPECT_EQ(Entries(folder.LoadFiles(UrlEntry("ECHO"), "", "").get()->FindSite("ECHO")), "G---B");
}

TEST(PluginLoader, AFailedLoadIsTriedAgainAtTheNextEntry) {
    SiteFolder folder;
    CSearchSite site({folder.PluginFolder()});
    SearchUrlValues values;
    values.m_strSearchType = "QUICK";
    // No libLATE.so exists yet, so this entry is taken without a library and its two lookups find
    // nothing.
    site.SetSearchUrlEntry("LATE", values);
    EXPECT_FALSE(site.IsPluginLoaded());

    folder.AddPlugin("LATE", ECHO_PLUGIN);
    // The second entry for the same id tries the load again, now that the file is there.
    site.SetPatentListEntry("LATE", PatentListValues{});
    EXPECT_TRUE(site.IsPluginLoaded());
    // The list entry looks up its own entry points only.
    EXPECT_EQ(Entries(&site), "-LK--");
    // The detail entry adds D and leaves L and K as they were. G and B stay missing, because no
    // later entry repeats the lookups of the URL entry.
    site.SetDetailPatentEntry("LATE", "", 0, "");
    EXPECT_EQ(Entries(&site), "-LKD-");
}

TEST(PluginLoader, TheFirstFolderHoldingTheFileDecides) {
    SiteFolder folder;
    const std::filesystem::path first = folder.PluginFolder() / "first";
    const std::filesystem::path second = folder.PluginFolder() / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    std::filesystem::copy_file(ECHO_PLUGIN, second / "libONLYSECOND.so");
    std::filesystem::copy_file(ECHO_PLUGIN, second / "libBROKEN.so");
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the loader opens it.
    std::ofstream(first / "libBROKEN.so") << "not a library";

    CSearchSite onlySecond({first, second});
    // A folder without the file is passed over, and the search goes on to the second.
    onlySecond.SetDetailPatentEntry("ONLYSECOND", "", 0, "");
    EXPECT_EQ(Entries(&onlySecond), "---D-");

    CSearchSite broken({first, second});
    broken.SetDetailPatentEntry("BROKEN", "", 0, "");
    // The bad file in the first folder ends the search. Had the loader gone on to the good copy in
    // the second, the entries would read "---D-".
    EXPECT_FALSE(broken.IsPluginLoaded());
    EXPECT_EQ(Entries(&broken), "-----");
}

TEST(PluginLoader, DestroyingTheListUnloadsThePlugins) {
    SiteFolder folder;
    folder.AddPlugin("UNLOAD", ECHO_PLUGIN);
    const std::string path = (folder.PluginFolder() / "libUNLOAD.so").string();
    auto list = folder.LoadFiles("", "", DetailEntry("UNLOAD"));
    // Without this check a plug-in that never loaded would satisfy the last probe for the wrong
    // reason.
    ASSERT_TRUE(list->FindSite("UNLOAD")->IsPluginLoaded());
    // A probe that finds the library loaded takes a reference of its own.
    void* probe = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(probe, nullptr);
    // The probe's reference has to be given back, or it would keep the library loaded after the
    // list is gone and the second probe would find it.
    if (probe) ::dlclose(probe);
    list.reset();
    probe = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(probe, nullptr);
    if (probe) ::dlclose(probe);
}

// ---- the records as the plug-in reads them --------------------------------

class EchoedRecords : public ::testing::Test {
protected:
    void SetUp() override {
        folder.AddPlugin("ECHO", ECHO_PLUGIN);
        // One site named in all three files, with a distinct value in nearly every field, so that
        // a value landing in the wrong place of a record shows in the echo.
        list = folder.LoadFiles(
            "#DB_ID:ECHO\r\nHOME_PAGE_URL:http://echo.test/\r\nSEARCH_TYPE:QUICK\r\n"
            "URL_TEMPLATE:http://echo.test/?q=%%QUERY%%\r\nNUM_PER_PAGE:25\r\nPATENT_NUM_PRE:pn=\r\n"
            "PATENT_NUM_POST:&d=1\r\n"
            "VAR_LIST:PAGE:p;QUERY:q;TITLE:ti;ABS:ab;ASN:as;IVN:iv;AGN:ag;FRP:fr;USRP:us;FD:fd;CC:cc;IPC:ip;\r\n",
            "#DB_ID:ECHO;LIST_TYPE:TABLE;REMOVE_TAG:YES;LIST_POS_PRE:<ol>;LIST_POS_POST:</ol>;LIST_SEP:<li>;"
            "FILED_SEP:|;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;NUM_PER_PAGE:2;MAX_PAGE:9;LINK_PRE:href=;LINK_POST:>;"
            "LINK_NUM_TYPE:PN;URL_PREFIX:http://echo.test;FIELDS:TITLE_POS:2&PN_POS:1&;\r\n",
            "#DB_ID:ECHO%DESCRIPTION:에코%REMOVE_TAG:YES%"
            "PATENT_RULE:Title|<t>$</t>^<u>$</u>$x$1&Inventor|,|<i>$</i>%\r\n");
        site = list->FindSite("ECHO");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the site
        // without a check of their own.
        ASSERT_NE(site, nullptr);
        ASSERT_TRUE(site->IsUsable());
    }

    // What the plug-in should read from the list rule. Words have become numbers: REMOVE_TAG:YES
    // is 1 and LINK_NUM_TYPE:PN is 1, while TITLE_POS:2 and PN_POS:1 are split out of FIELDS.
    static constexpr const char* kListEcho =
        "pospre=<ol>\npospost=</ol>\nlistsep=<li>\nfiledsep=|\ntotalpre=총 \ntotalpost=건\nlisttype=TABLE\n"
        "removetag=1\npnpos=1\ntitlepos=2\nperpage=2\nmaxpage=9\n"
        "linkpre=href=\nlinkpost=>\nlinktype=1\nprefix=http://echo.test\n";

    // A page followed by bytes that are not part of it.
    const std::string buffer = "<html>목록 페이지</html>TAIL";
    // Takes off the four bytes of "TAIL". The length counts UTF-8 bytes, not characters, and
    // buffer must be declared first, since members are initialised in order of declaration.
    const std::size_t pageLength = buffer.size() - 4;

    // Members are destroyed in reverse order, so the list and the plug-ins it loaded go before the
    // folder.
    SiteFolder folder;
    std::unique_ptr<CSearchSiteList> list;
    const CSearchSite* site = nullptr;
};

TEST_F(EchoedRecords, GenerateSearchURL) {
    std::array<std::string, VELT_SEARCH_VAR_COUNT> values;
    std::array<const char*, VELT_SEARCH_VAR_COUNT> valuePointers{};
    // Each pointer is taken after its string has its final text; changing a string later could
    // leave its pointer dangling.
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = "값" + std::to_string(i);
        valuePointers[i] = values[i].c_str();
    }
    std::vector<char> url(10240, '\0');
    ASSERT_EQ(site->GetGenerateSearchURL()(site->GetRuleQuick().GetView(), valuePointers.data(), url.data(),
                                           static_cast<std::int32_t>(url.size())),
              1);
    // The names of VAR_LIST fill var0 to var11, from PAGE:p to IPC:ip. The %%QUERY%% mark reaches
    // the plug-in unreplaced, and perpage is the 25 of the URL entry, not the 2 of the list entry.
    std::string expected =
        "var0=p\nvar1=q\nvar2=ti\nvar3=ab\nvar4=as\nvar5=iv\nvar6=ag\nvar7=fr\nvar8=us\nvar9=fd\nvar10=cc\nvar11=ip\n"
        "template=http://echo.test/?q=%%QUERY%%\ntype=QUICK\npre=pn=\npost=&d=1\nperpage=25\n"
        "home=http://echo.test/\n";
    for (std::size_t i = 0; i < values.size(); ++i) expected += "value" + std::to_string(i) + "=" + values[i] + "\n";
    EXPECT_EQ(std::string(url.data()), expected);
}

TEST_F(EchoedRecords, ParsePatentListAndLinks) {
    // A copy to compare with after each call: a parser must leave the page as it was.
    const std::string before = buffer;
    // Two slots of 2000 bytes each for numbers and titles, as many as the list rule's
    // NUM_PER_PAGE.
    std::vector<char> number0(2000), number1(2000), title0(2000), title1(2000);
    std::array<char*, 2> numbers{number0.data(), number1.data()};
    std::array<char*, 2> titles{title0.data(), title1.data()};
    std::int32_t total = 0, count = 0;
    ASSERT_EQ(site->GetParsePatentList()(site->GetRuleList().GetView(), buffer.data(), pageLength, numbers.data(),
                                         titles.data(), 2000, 2000, &total, &count),
              1);
    EXPECT_EQ(std::string(number0.data()), kListEcho);
    // The echoed page ends before TAIL, so the plug-in kept to the length it was given.
    EXPECT_EQ(std::string(title0.data()), "<html>목록 페이지</html>");
    EXPECT_EQ(total, static_cast<std::int32_t>(pageLength));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buffer, before);

    std::vector<char> link0(2000), link1(2000);
    std::array<char*, 2> links{link0.data(), link1.data()};
    // Set back to 0 so that the 1 checked below can only come from the second call.
    count = 0;
    ASSERT_EQ(site->GetParsePatentLinks()(site->GetRuleList().GetView(), buffer.data(), pageLength, links.data(), 2000,
                                          &count),
              1);
    EXPECT_EQ(std::string(link0.data()), std::string(kListEcho) + "<html>목록 페이지</html>");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buffer, before);
}

TEST_F(EchoedRecords, ParseDetailPatentAndGetBooleanField) {
    const std::string before = buffer;
    std::vector<std::vector<char>> storage(27, std::vector<char>(10240, '\0'));
    // These pointers lead into storage, which must not grow or be reassigned while they are in
    // use.
    std::vector<char*> fields;
    std::vector<std::int32_t> sizes;
    for (auto& s : storage) {
        fields.push_back(s.data());
        sizes.push_back(static_cast<std::int32_t>(s.size()));
    }
    ASSERT_EQ(site->GetParseDetailPatent()(site->GetRuleDetail().GetView(), buffer.data(), pageLength, fields.data(),
                                           sizes.data()),
              1);
    // The rule is split at & into fields, at ^ into items and at $ into an item's parts.
    // "<u>$</u>$x$1" thus fills all four brackets, "<t>$</t>" only two. Title has no delimiter and
    // is kind 2; Inventor, with a comma, is kind 1.
    EXPECT_EQ(std::string(fields[0]),
              "removetag=1\ntype=\n"
              "field=Title kind=2 delimiter=[]\n item=[<t>][</t>][][]\n item=[<u>][</u>][x][1]\n"
              "field=Inventor kind=1 delimiter=[,]\n item=[<i>][</i>][][]\n");
    EXPECT_EQ(std::string(fields[1]), "<html>목록 페이지</html>");
    EXPECT_EQ(buffer, before);

    std::vector<std::vector<char>> nameStorage(VELT_BOOLEAN_FIELD_COUNT, std::vector<char>(100, '\0'));
    std::vector<char*> names;
    for (auto& s : nameStorage) names.push_back(s.data());
    // Here the result is the number of names written, not a success flag: 2, for the two fields of
    // PATENT_RULE.
    ASSERT_EQ(site->GetGetBooleanField()(site->GetRuleDetail().GetView(), names.data(), 100), 2);
    EXPECT_STREQ(names[0], "Title");
    EXPECT_STREQ(names[1], "Inventor");
}

}  // namespace
