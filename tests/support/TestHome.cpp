/*
 * Makes a fresh temporary folder and points three environment variables into it, keeping their old
 * values. The destructor puts those values back and then removes the folder with its contents. The
 * environment belongs to the whole process, so objects that overlap must go in the reverse order
 * of their making.
 */
#include "tests/support/TestHome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace velt::testsupport {

namespace {

// An unset variable gives nullopt, an empty one an empty string, so restoreEnv can tell them
// apart.
std::optional<std::string> getEnv(const char* name) {
    if (const char* v = std::getenv(name)) return std::string(v);
    return std::nullopt;
}

void restoreEnv(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

}  // namespace

TestHome::TestHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velt-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then names the new folder.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    m_root = pattern;
    m_home = m_root / "home";
    m_runtime = m_root / "run";
    std::filesystem::create_directories(m_home);
    std::filesystem::create_directories(m_runtime);
    ::chmod(m_runtime.c_str(), 0700);
    m_oldHome = getEnv("VELT_HOME");
    m_oldRuntime = getEnv("VELT_RUNTIME_DIR");
    ::setenv("VELT_HOME", m_home.c_str(), 1);
    ::setenv("VELT_RUNTIME_DIR", m_runtime.c_str(), 1);
    // The user's own data home (where kept workbooks go when the working
    // folder is not the user's alone) is the test's too.
    m_oldDataHome = getEnv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
}

TestHome::~TestHome() {
    restoreEnv("VELT_HOME", m_oldHome);
    restoreEnv("VELT_RUNTIME_DIR", m_oldRuntime);
    restoreEnv("XDG_DATA_HOME", m_oldDataHome);
    // With ec, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

}  // namespace velt::testsupport
