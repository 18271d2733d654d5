// Writing a whole file and the words of its failures: a Korean sentence, and
// the file with the system's own words on a line of their own.
#include "platform/base/FileWriting.h"

#include "tests/support/PrivateMount.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files other than the one named: what a failed write left behind.
std::string strayFiles(const fs::path& folder, const fs::path& kept) {
    std::string out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path() != kept) out += entry.path().filename().string() + " ";
    return out;
}

struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("velt_fw_" + std::to_string(::getpid()));
    TempFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(FileWriting, ReasonsAreKoreanSentencesWithTheFileAndTheSystemsWords) {
    const struct {
        int errnum;
        const char* shown;
    } cases[] = {
        {ENOSPC, "디스크 공간이 부족합니다.\n(/d/a.bmp: No space left on device)"},
        {EACCES, "파일이나 폴더에 쓸 권한이 없습니다.\n(/d/a.bmp: Permission denied)"},
        {EROFS, "읽기 전용 디스크에는 쓸 수 없습니다.\n(/d/a.bmp: Read-only file system)"},
        {ENOENT, "파일이나 폴더가 없습니다.\n(/d/a.bmp: No such file or directory)"},
        {EXDEV, "파일을 읽거나 쓰지 못했습니다.\n(/d/a.bmp: Invalid cross-device link)"},
    };
    for (const auto& c : cases) EXPECT_EQ(velt::fileErrorReason(c.errnum, "/d/a.bmp"), c.shown) << c.errnum;
}

TEST(FileWriting, WritesWholeAndReplacesAnEarlierFile) {
    TempFolder dir;
    const fs::path file = dir.path / "Veltpath.dat";
    EXPECT_FALSE(velt::writeFileWhole(file, "first"));
    EXPECT_FALSE(velt::writeFileWhole(file, "second, longer"));
    EXPECT_EQ(readAll(file), "second, longer");
    EXPECT_EQ(strayFiles(dir.path, file), "");

    const velt::FileFailure missing = velt::writeFileWhole(dir.path / "없는 폴더" / "a.html", "page");
    EXPECT_EQ(missing.errnum, ENOENT);
    EXPECT_EQ(missing.reason(), "파일이나 폴더가 없습니다.\n(" + (dir.path / "없는 폴더" / "a.html").string() +
                                    ": No such file or directory)");

    EXPECT_FALSE(velt::copyFileWhole(file, dir.path / "copy.dat"));
    EXPECT_EQ(readAll(dir.path / "copy.dat"), "second, longer");
    const velt::FileFailure unread = velt::copyFileWhole(dir.path / "none", dir.path / "copy.dat");
    EXPECT_EQ(unread.errnum, ENOENT);
    EXPECT_EQ(unread.path, dir.path / "none");
    EXPECT_EQ(readAll(dir.path / "copy.dat"), "second, longer");
}

// A full disk and a read-only one: the reason says which, the earlier file
// stays whole and nothing is left beside it.
TEST(FileWriting, AFullOrReadOnlyDiskKeepsTheEarlierFileAndSaysWhy) {
    TempFolder dir;
    const auto outcome = velt::testsupport::runOnPrivateMount(dir.path, 64 << 10, [&]() -> std::string {
        const fs::path file = dir.path / "dsn.dat";
        if (velt::writeFileWhole(file, "earlier")) return "the small file was not written";
        const velt::FileFailure full = velt::writeFileWhole(file, std::string(256 << 10, 'x'));
        if (full.errnum != ENOSPC) return "full disk: errno " + std::to_string(full.errnum);
        if (full.reason() != "디스크 공간이 부족합니다.\n(" + file.string() + ": No space left on device)")
            return "full disk: " + full.reason();
        if (readAll(file) != "earlier") return "full disk: the earlier file changed";
        if (!strayFiles(dir.path, file).empty()) return "full disk left " + strayFiles(dir.path, file);
        if (!velt::testsupport::remountReadOnly(dir.path)) return "cannot remount read-only";
        const velt::FileFailure readOnly = velt::writeFileWhole(file, "later");
        if (readOnly.reason() != "읽기 전용 디스크에는 쓸 수 없습니다.\n(" + file.string() + ": Read-only file system)")
            return "read-only disk: " + readOnly.reason();
        if (readAll(file) != "earlier") return "read-only disk: the earlier file changed";
        return "";
    });
    if (outcome.skipped) GTEST_SKIP() << "no private mount: " << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

}  // namespace
