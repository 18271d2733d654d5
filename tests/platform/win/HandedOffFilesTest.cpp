// Files handed to another program go when the program ends, unless the user
// made them their own in that program.
#include "platform/win/HandedOffFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(HandedOffFiles, UnchangedOnesGoChangedAndHeldOnesStay) {
    const fs::path base = fs::temp_directory_path() / ("velt_win_handed_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    const fs::path untouched = base / "VELT_aaaaaa.xlsx";
    const fs::path savedOver = base / "VELT_bbbbbb.xlsx";
    const fs::path held = base / "VELT_cccccc.xlsx";
    const fs::path gone = base / "VELT_dddddd.xlsx";
    const fs::path other = base / "other.xlsx";
    for (const fs::path& file : {untouched, savedOver, held, gone, other}) write(file, "workbook");
    for (const fs::path& file : {untouched, savedOver, held, gone}) velt::win::registerHandedOffFile(file.string());

    // The spreadsheet program saved one over, holds another open, and the
    // user removed a third.
    write(savedOver, "workbook, changed");
    write(base / ".~lock.VELT_cccccc.xlsx#", "lock");
    fs::remove(gone);

    EXPECT_EQ(velt::win::removeHandedOffFiles(), 1);
    EXPECT_FALSE(fs::exists(untouched));
    EXPECT_TRUE(fs::exists(savedOver));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(other)) << "never handed off";
    // They are forgotten: a second end removes nothing more.
    fs::remove(base / ".~lock.VELT_cccccc.xlsx#");
    EXPECT_EQ(velt::win::removeHandedOffFiles(), 0);
    EXPECT_TRUE(fs::exists(held));
    fs::remove_all(base);
}

}  // namespace
