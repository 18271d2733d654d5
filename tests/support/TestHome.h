#pragma once
// A private working folder for one test: $VELT_HOME (data sources, registry
// stand-in, databases) and $VELT_RUNTIME_DIR (window-message sockets, mode
// 0700) point into a fresh temporary folder while the object lives, and
// so does $XDG_DATA_HOME (the user's own data home). The
// previous values come back and the folder is removed when it goes.

#include <filesystem>
#include <optional>
#include <string>

namespace velt::testsupport {

class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    // $VELT_HOME.
    const std::filesystem::path& home() const { return m_home; }
    // $VELT_RUNTIME_DIR.
    const std::filesystem::path& runtime() const { return m_runtime; }
    // A path inside the working folder.
    std::filesystem::path file(const std::string& name) const { return m_home / name; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_home;
    std::filesystem::path m_runtime;
    std::optional<std::string> m_oldHome;
    std::optional<std::string> m_oldRuntime;
    std::optional<std::string> m_oldDataHome;
};

}  // namespace velt::testsupport
