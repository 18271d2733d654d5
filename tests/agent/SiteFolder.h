#pragma once
// A private working folder for site configuration tests: the configuration
// files a test writes, a plug-in folder holding copies of the test plug-ins
// under the names a test chooses, and site lists loaded from there with
// their notices collected.

#include "agent/engine/CSearchSiteList.h"
#include "platform/text/Convert.h"
#include "tests/support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velt::agent::test {

class SiteFolder {
public:
    SiteFolder() { std::filesystem::create_directories(PluginFolder()); }

    std::filesystem::path ConfigFolder() const { return m_home.home(); }
    std::filesystem::path PluginFolder() const { return m_home.root() / "plugins"; }

    // Writes a configuration file byte for byte.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(ConfigFolder() / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + name);
    }
    // Writes a configuration file in CP949 from UTF-8 text.
    void WriteCp949(const std::string& name, const std::string& utf8) const {
        Write(name, velt::text::fromUtf8(utf8, velt::text::Encoding::Cp949));
    }

    // Copies a built plug-in into the plug-in folder as lib<fileId>.so.
    void AddPlugin(const std::string& fileId, const std::string& builtPlugin) const {
        std::filesystem::copy_file(builtPlugin, PluginFolder() / ("lib" + fileId + ".so"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // A site list that reads this folder; its notices go to Notices(), its
    // log lines to Log().
    std::unique_ptr<CSearchSiteList> Load() {
        auto list = std::make_unique<CSearchSiteList>();
        list->SetConfigFolder(ConfigFolder());
        list->SetPluginFolders({PluginFolder()});
        list->SetNoticeHandler([this](const std::string& text) { m_notices.push_back(text); });
        list->SetLogHandler([this](const std::string& line) { m_log.push_back(line); });
        list->LoadAll();
        return list;
    }
    const std::vector<std::string>& Notices() const { return m_notices; }
    const std::vector<std::string>& Log() const { return m_log; }

    // Writes the three files (each "#" + text) and loads them.
    std::unique_ptr<CSearchSiteList> LoadFiles(const std::string& searchUrl, const std::string& patentList,
                                               const std::string& detailPatent) {
        Write("search_url.cfg", searchUrl);
        Write("patent_list.cfg", patentList);
        Write("detail_patent.cfg", detailPatent);
        return Load();
    }

private:
    velt::testsupport::TestHome m_home;
    std::vector<std::string> m_notices;
    std::vector<std::string> m_log;
};

}  // namespace velt::agent::test
