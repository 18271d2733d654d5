#pragma once
// A fresh folder under the system's temporary folder, removed with its content
// when the test ends.
#include "tests/support/FileBytes.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace velt::db::test {

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velt_db_XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        m_path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // Names of the files in the folder.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path)) names.insert(e.path().filename().string());
        return names;
    }

    // Every file of the folder with its bytes (a folder as "<folder>"): what
    // must stay the same when a file is only looked at.
    std::map<std::string, std::string> snapshot() const;

private:
    std::filesystem::path m_path;
};

// Read through SQLite's own file layer: the test's connections may have the
// file open (FileBytes.h).
inline std::string readBytes(const std::filesystem::path& file) {
    return velt::testsupport::fileBytes(file);
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::map<std::string, std::string> TempFolder::snapshot() const {
    std::map<std::string, std::string> content;
    for (const auto& e : std::filesystem::directory_iterator(m_path))
        content[e.path().filename().string()] = e.is_directory() ? "<folder>" : readBytes(e.path());
    return content;
}

}  // namespace velt::db::test
