#pragma once
// Helpers of the main program's tests: the application object, a private
// working folder and runtime folder per test, a recorder of started programs,
// and a fixture database with every chart table.

#include "platform/win/Shell.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orbinal::test {

// The QApplication of the test process (offscreen), made once.
void EnsureQApplication();

// A fresh working folder ($VELT_HOME) and runtime folder ($VELT_RUNTIME_DIR,
// mode 0700) for one test; both removed afterwards.
class TempVeltHome {
public:
    TempVeltHome();
    ~TempVeltHome();
    TempVeltHome(const TempVeltHome&) = delete;
    TempVeltHome& operator=(const TempVeltHome&) = delete;
    const std::filesystem::path& path() const { return m_home; }
    std::filesystem::path file(const std::string& name) const { return m_home / name; }

private:
    std::filesystem::path m_root, m_home, m_runtime;
};

// Records what would be started or opened instead of doing it.
class LaunchRecorder {
public:
    explicit LaunchRecorder(bool answer = true);
    ~LaunchRecorder();
    std::vector<velt::win::LaunchRequest> requests;
    bool answer;

private:
    velt::win::LaunchHook m_previous;
};

// The whole content of a file ("" when it is missing).
std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& content);

// A database holding every chart table in its layout. Each table has two
// rows whose texts name the table ("CHT013 r1 c1" ...), so that a reader of
// the wrong table is seen.
void CreateChartFixture(const std::filesystem::path& file);

}  // namespace orbinal::test
