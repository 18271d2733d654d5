/*
 * Checks how velt::workingFolder() picks its folder from environment variables, using temp paths
 * that carry the process id so parallel runs stay apart.
 */
#include "platform/base/WorkingFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(WorkingFolder, FollowsVeltHomeAndCreatesIt) {
    fs::path dir = fs::temp_directory_path() / ("velt_wf_" + std::to_string(::getpid())) / "nested";
    // Starts without the folder, so finding it afterwards shows that the call created it.
    fs::remove_all(dir.parent_path());
    ::setenv("VELT_HOME", dir.c_str(), 1);
    EXPECT_EQ(velt::workingFolder(), dir);
    EXPECT_TRUE(fs::is_directory(dir));
    fs::remove_all(dir.parent_path());
}

TEST(WorkingFolder, FallsBackToXdgDataHome) {
    fs::path xdg = fs::temp_directory_path() / ("velt_xdg_" + std::to_string(::getpid()));
    ::unsetenv("VELT_HOME");
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(velt::workingFolder(), xdg / "velt");
    fs::remove_all(xdg);
}
