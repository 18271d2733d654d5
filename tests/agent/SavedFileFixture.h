#pragma once
// Saved files of the other patent services for the import tests: fixture
// rules per form (the search test plug-in installed under each form's name),
// a subject and a job, helpers that write files in a form's code page.

#include "platform/db/Recordset.h"
#include "platform/text/Convert.h"
#include "tests/agent/DownloadFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velt::agent::test {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string Cp949(const std::string& utf8) {
    return velt::text::fromUtf8(utf8, velt::text::Encoding::Cp949);
}

// One record of the fixture forms: the number and the title between the
// markers the fixture rules cut.
inline std::string Record(const std::string& number, const std::string& title = "제목") {
    return "[출원번호]" + number + "[/]\r\n[명칭]" + title + "[/]\r\n";
}

// A record of the Japanese forms.
inline std::string JpRecord(const std::string& number, const std::string& title = "名称") {
    return "[AN]" + number + "[/]\r\n[TI]" + title + "[/]\r\n";
}

class SavedFileTest : public DownloadFixture {
protected:
    SavedFileTest() {
        std::string rules = "#\n";
        const auto add = [&](const std::string& site, const std::string& fields) {
            rules += "DB_ID:" + site + "%DESCRIPTION:" + site + "%REMOVE_TAG:NO%PATENT_RULE:" + fields + "%\n#\n";
            m_folder.AddPlugin(site, SAVED_PLUGIN);
        };
        const std::string common = "AppNum|[출원번호]$[/]&Title|[명칭]$[/]";
        // Each WIPS form also takes its own name from a record that has it,
        // so a test tells which form read the file.
        for (const char* wips : {"WIPS_EPA", "WIPS_KOR", "WIPS_US", "WIPS_PAJ", "WIPS_JPN"})
            add(wips, common + "&PatentClass|[" + wips + "]$[/]");
        for (const char* site : {"KISTI", "PELDOM", "신특실", "OTHER"}) add(site, common);
        // ZUNO's number comes from the tag the import puts before the text.
        add("ZUNO", "AppNum|<출원번호>$</출원번호>&Title|[명칭]$[/]");
        // The Japanese forms have markers of their own.
        for (const char* site : {"PATOLIS", "JPO_TEXT"}) add(site, "AppNum|[AN]$[/]&Title|[TI]$[/]");
        // A site that searches (its plug-in, libA.so, has ParsePatentList).
        rules += "DB_ID:A%DESCRIPTION:A%REMOVE_TAG:NO%PATENT_RULE:" + common + "%\n#\n";
        m_folder.WriteCp949("detail_patent.cfg", rules);
        m_folder.Write("search_url.cfg", "");
        m_folder.Write("patent_list.cfg",
                       "#\nDB_ID:A;LIST_TYPE:TABLE;REMOVE_TAG:NO;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;"
                       "LIST_POS_PRE:[목록];LIST_POS_POST:[끝];LIST_SEP:|;FILED_SEP:/;FIELDS:PN_POS:0&TITLE_POS:1&;"
                       "NUM_PER_PAGE:10;LINK_NUM_TYPE:PN;\n#\n");
        SetAgentSiteList(nullptr);
        m_list = m_folder.Load();
        SetAgentSiteList(m_list.get());
        m_job = NewJob();
    }

    std::string File(const std::string& name, const std::string& bytes) {
        const fs::path path = m_folder.ConfigFolder() / "saved" / name;
        WriteFile(path, bytes);
        return path.string();
    }
    int Import(const std::string& site, const std::string& path) { return m_engine.ImportFile(m_job, site, path); }
    Strings Column(const std::string& column) {
        Strings out;
        velt::db::Recordset rs(*m_db, "SELECT " + column + " FROM AgtSearchResult WHERE job_id = ? ORDER BY rowid",
                               {m_job});
        for (; !rs.eof(); rs.moveNext()) out.push_back(rs.field(0).isNull() ? std::string() : rs.field(0).toString());
        return out;
    }
    Strings Prompts() {
        Strings out;
        for (const auto& m : m_script.messages()) out.push_back(m.prompt);
        return out;
    }

    std::int32_t m_job = 0;
};

}  // namespace velt::agent::test
