// The site files that ship with the agent: installed into a new working
// folder, never over a file that is there, and what they configure.

#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/ShippedSiteFiles.h"
#include "tests/agent/SiteFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace velt::agent;
using velt::agent::test::SiteFolder;
using Strings = std::vector<std::string>;

namespace {

// Binary mode keeps line ends as they are, so comparisons are byte for byte. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShippedSiteFiles, AreTheFilesOfTheResourceFolder) {
    Strings names;
    for (const ShippedFile& file : ShippedSiteFiles()) {
        names.push_back(file.name);
        // Compares the built-in content with the resource folder, so a change to either one alone
        // fails here.
        EXPECT_EQ(std::string(file.content), ReadFile(std::filesystem::path(SHIPPED_RESOURCES_DIR) / file.name))
            << file.name;
    }
    // The order is part of the check, and the install results below list their names in the same
    // order.
    EXPECT_EQ(names, (Strings{"search_url.cfg", "patent_list.cfg", "detail_patent.cfg", "trans_tags.cfg"}));
}

TEST(ShippedSiteFiles, InstallWritesOnlyMissingFiles) {
    SiteFolder folder;
    folder.Write("search_url.cfg", "mine");
    const InstallResult result = InstallShippedSiteFiles(folder.ConfigFolder());
    // "search_url.cfg" already exists, so it counts neither as written nor as failed.
    EXPECT_EQ(result.written, (Strings{"patent_list.cfg", "detail_patent.cfg", "trans_tags.cfg"}));
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(ReadFile(folder.ConfigFolder() / "search_url.cfg"), "mine");
    EXPECT_EQ(ReadFile(folder.ConfigFolder() / "detail_patent.cfg"),
              ReadFile(std::filesystem::path(SHIPPED_RESOURCES_DIR) / "detail_patent.cfg"));
    // No temporary file is left behind.
    Strings files;
    // The .ini files in this folder are left out of the comparison.
    for (const auto& entry : std::filesystem::directory_iterator(folder.ConfigFolder()))
        if (entry.path().extension() != ".ini") files.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Strings{"detail_patent.cfg", "patent_list.cfg", "search_url.cfg", "trans_tags.cfg"}));

    // A second run finds all four files in place and writes nothing.
    EXPECT_TRUE(InstallShippedSiteFiles(folder.ConfigFolder()).written.empty());
}

TEST(ShippedSiteFiles, InstallReportsWhatItCouldNotWrite) {
    SiteFolder folder;
    // The installer does not create the folder; each file is tried and reported by name instead of
    // the first failure ending the run.
    const InstallResult result = InstallShippedSiteFiles(folder.ConfigFolder() / "no such folder");
    EXPECT_TRUE(result.written.empty());
    EXPECT_EQ(result.failed, (Strings{"search_url.cfg", "patent_list.cfg", "detail_patent.cfg", "trans_tags.cfg"}));
}

TEST(ShippedSiteFiles, ConfigureNolkAloneForDetailPages) {
    SiteFolder folder;
    InstallShippedSiteFiles(folder.ConfigFolder());
    const auto list = folder.Load();
    // A configuration file that cannot be opened would leave a notice, so this shows that the
    // three site files were found.
    EXPECT_TRUE(folder.Notices().empty());
    ASSERT_EQ(list->GetCount(), 1);
    const CSearchSite* nolk = list->GetAt(0);
    EXPECT_EQ(nolk->GetDbId(), "NOLK");
    EXPECT_EQ(nolk->GetDescription(), "NOLK 상세 페이지");
    EXPECT_EQ(nolk->GetRuleDetail().GetRemoveTag(), 1);
    // Empty search and list types mean that neither search_url.cfg nor patent_list.cfg fills a
    // rule for NOLK.
    EXPECT_EQ(nolk->GetRuleQuick().Values().m_strSearchType, "");
    EXPECT_EQ(nolk->GetRuleList().Values().m_strListType, "");
    // One fewer than the 16 texts the page test below expects, so at least one of those is filled
    // without a field rule of its own.
    EXPECT_EQ(nolk->GetRuleDetail().GetFieldCount(), 15);
    EXPECT_EQ(nolk->GetHomePageUrl(), "");
}

#ifdef NOLK_PLUGIN_DIR
TEST(ShippedSiteFiles, NolkCutsALabelledPageByTheShippedRules) {
    SiteFolder folder;
    InstallShippedSiteFiles(folder.ConfigFolder());
    // Built by hand instead of with folder.Load(), because the plug-in folder has to be set before
    // LoadAll() loads the plug-in.
    CSearchSiteList list;
    list.SetConfigFolder(folder.ConfigFolder());
    list.SetPluginFolders({NOLK_PLUGIN_DIR});
    list.LoadAll();
    const CSearchSite* nolk = list.FindSite("NOLK");
    ASSERT_NE(nolk, nullptr);
    // Loaded by name from the plug-in folder; with a detail entry only, NOLK
    // serves the import of saved files.
    EXPECT_TRUE(nolk->IsPluginLoaded());
    EXPECT_FALSE(nolk->IsUsable());
    const VeltParseDetailPatentFn parse = list.GetDetailParser("NOLK");
    ASSERT_NE(parse, nullptr);

    std::ifstream in(std::string(VELT_TEST_DATA_DIR) + "/plugin/labelled_detail.txt", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The plug-in gets a pointer into `page` itself; the copy shows afterwards that it did not
    // write there.
    const std::string before = page;
    // Zero-filled, so a field the plug-in leaves alone reads as an empty string. There are 27
    // buffers for the 24 field names of the test plug-in's table, and the last loop checks the
    // spare ones as well.
    std::vector<std::vector<char>> storage(27, std::vector<char>(10240, '\0'));
    // Has to come before the pointers are collected: assign() to a larger size moves the buffer,
    // and a pointer taken earlier would dangle.
    storage[VELT_FIELD_ClamimScope].assign(102400, '\0');
    std::vector<char*> fields;
    std::vector<std::int32_t> sizes;
    // Both arrays share the VELT_FIELD_ index, so each size belongs to the buffer at the same
    // place.
    for (auto& s : storage) {
        fields.push_back(s.data());
        sizes.push_back(static_cast<std::int32_t>(s.size()));
    }
    ASSERT_EQ(parse(nolk->GetRuleDetail().GetView(), page.data(), page.size(), fields.data(), sizes.data()), 1);
    EXPECT_EQ(page, before);

    // Several values share one text: "$" separates the two inventors, while in the IPC text "$"
    // splits a symbol into its parts and "$$" separates symbols, so "B62K$15/00$$B60B$1/00" holds
    // two.
    const std::map<int, std::string> expected = {
        {VELT_FIELD_AppNum, "KR2003-0045678"},
        {VELT_FIELD_AppDate, "2003-07-15"},
        {VELT_FIELD_PriorityNum, "JP2002-123456"},
        {VELT_FIELD_PriorityDate, "2002-07-10"},
        {VELT_FIELD_CountryCode, "KR"},
        {VELT_FIELD_PatentClass, "A"},
        {VELT_FIELD_Title, "접이식 자전거 바퀴"},
        {VELT_FIELD_Inventor, "홍길동$김영수"},
        {VELT_FIELD_Assignee, "다라마 주식회사"},
        {VELT_FIELD_IPC, "B62K$15/00$$B60B$1/00"},
        {VELT_FIELD_PublicNum, "KR2005-0001234"},
        {VELT_FIELD_PublicDate, "2005-01-03"},
        {VELT_FIELD_RegNum, "10-0654321"},
        {VELT_FIELD_RegDate, "2006-02-01"},
        {VELT_FIELD_Abstract, "접을 수 있는 바퀴를 가진 자전거."},
        {VELT_FIELD_ClamimScope, "1. 접이식 바퀴.\n2. 제1항에 있어서, 잠금 장치를 더 포함하는 바퀴."},
    };
    // Goes through all the buffers, not just the expected ones, so a text written to a wrong field
    // fails too.
    for (int i = 0; i < 27; ++i) {
        const auto it = expected.find(i);
        EXPECT_EQ(std::string(fields[static_cast<std::size_t>(i)]), it == expected.end() ? "" : it->second)
            << "field " << i;
    }
}
#endif

}  // namespace
