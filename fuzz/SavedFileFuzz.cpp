// The import of files saved from other patent services: the first byte
// chooses the service's form, the rest is the file. The file is decoded by
// the form's code page, checked, cut into records and each record parsed by
// the plug-in (libNOLK.so installed under every form's name) with a rule
// for the number and the title. Job 0 stores nothing: the data manager is
// never reached. Message boxes answer themselves.

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "fuzz/FuzzSupport.h"
#include "platform/forms/Testing.h"
#include "platform/text/Convert.h"

#include <iterator>

namespace {

constexpr const char* kForms[] = {"WIPS", "KISTI", "PELDOM", "신특실", "ZUNO", "PATOLIS", "JPO_TEXT", "OTHER"};

velt::agent::CSearchEngine& engine() {
    static velt::agent::CSearchEngine* made = [] {
        namespace fs = std::filesystem;
        const fs::path plugins = velt::fuzz::home() / "plugins";
        fs::create_directories(plugins);
        std::string rules = "#\n";
        const auto add = [&](const std::string& site, const std::string& fields) {
            rules += "DB_ID:" + site + "%DESCRIPTION:" + site + "%REMOVE_TAG:NO%PATENT_RULE:" + fields + "%\n#\n";
            fs::copy_file(NOLK_PLUGIN, plugins / ("lib" + site + ".so"), fs::copy_options::overwrite_existing);
        };
        const std::string common = "AppNum|[출원번호]$[/]&Title|[명칭]$[/]&Abstract|[요약]$[/]";
        for (const char* site : {"WIPS_EPA", "WIPS_KOR", "WIPS_US", "WIPS_PAJ", "WIPS_JPN", "KISTI", "PELDOM",
                                 "신특실", "OTHER"})
            add(site, common);
        add("ZUNO", "AppNum|<출원번호>$</출원번호>&Title|<명칭>$</명칭>");
        for (const char* site : {"PATOLIS", "JPO_TEXT"}) add(site, "AppNum|[AN]$[/]&Title|[TI]$[/]");
        velt::fuzz::writeFile("detail_patent.cfg", velt::text::fromUtf8(rules, velt::text::Encoding::Cp949));
        velt::fuzz::writeFile("search_url.cfg", "");
        velt::fuzz::writeFile("patent_list.cfg", "");
        auto* list = new velt::agent::CSearchSiteList;
        list->SetConfigFolder(velt::fuzz::home());
        list->SetPluginFolders({plugins});
        list->SetNoticeHandler([](const std::string&) {});
        list->LoadAll();
        velt::agent::SetAgentSiteList(list);
        auto* e = new velt::agent::CSearchEngine;
        e->CreateFetchWindows();
        return e;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static velt::forms::testing::Script script;
    if (size < 1) return 0;
    const std::string site = kForms[data[0] % std::size(kForms)];
    const auto path = velt::fuzz::writeFile("10-2001-0001234.txt", velt::fuzz::bytesOf(data + 1, size - 1));
    engine().ImportFile(0, site, path.string(), false);
    script.clearRecords();
    return 0;
}
