// Writing a whole file and the words of its failures: a Korean sentence, and
// the file with the system's own words on a line of their own.
#include "platform/base/FileWriting.h"

#include "tests/support/PrivateMount.h"
#include "tests/support/SyncRecording.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

unsigned modeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every way of putting a file in place: the content arrives whole, the new
// file is forced to the disk before it takes the name and the folder is
// synced after (so that the name outlives a power loss), a file it
// replaces keeps its mode (a file of the owner's only stays so), a file
// only its owner may read is so whatever was there, and nothing is left
// beside it.
TEST(FileWriting, EveryWriterSyncsTheFileThenTheFolderAndKeepsTheReplacedFilesMode) {
    TempFolder dir;
    const fs::path source = dir.path / "source.html";
    ASSERT_FALSE(velt::writeFileWhole(source, "<p>page</p>"));
    const mode_t umask = ::umask(022);
    ::umask(umask);
    const unsigned fresh = 0666 & ~umask;
    using Write = velt::FileFailure (*)(const fs::path& target);
    const struct {
        const char* how;
        Write write;
        velt::FileAccess access;
    } writers[] = {
        {"writeFileWhole", [](const fs::path& t) { return velt::writeFileWhole(t, "<p>page</p>"); },
         velt::FileAccess::AsBefore},
        {"writeFileWhole for its owner",
         [](const fs::path& t) { return velt::writeFileWhole(t, "<p>page</p>", velt::FileAccess::OwnerOnly); },
         velt::FileAccess::OwnerOnly},
        {"copyFileWhole",
         [](const fs::path& t) { return velt::copyFileWhole(t.parent_path() / "source.html", t); },
         velt::FileAccess::AsBefore},
        {"FileWriter in pieces",
         [](const fs::path& t) {
             velt::FileWriter writer(t);
             writer.write("<p>pa");
             writer.write("ge</p>");
             return writer.commit();
         },
         velt::FileAccess::AsBefore},
        {"placeFileAs", [](const fs::path& t) { return velt::placeFileAs(t.parent_path() / "source.html", t); },
         velt::FileAccess::AsBefore},
    };
    const struct {
        const char* what;
        unsigned before;  // 0: no file there
    } targets[] = {{"a new file", 0}, {"a file of its owner's only", 0600}, {"a file others may read", 0644},
                   {"a read-only file", 0444}};
    for (const auto& w : writers) {
        for (const auto& t : targets) {
            SCOPED_TRACE(std::string(w.how) + ", " + t.what);
            const fs::path target = dir.path / "report.html";
            fs::remove(target);
            if (t.before != 0) {
                std::ofstream(target) << "earlier";
                fs::permissions(target, fs::perms(t.before));
            }
            velt::testsupport::SyncRecording recording;
            const velt::FileFailure failure = w.write(target);
            const std::vector<velt::testsupport::RecordedSync> syncs = recording.recorded();
            ASSERT_FALSE(failure) << failure.reason();
            EXPECT_EQ(readAll(target), "<p>page</p>");
            const unsigned expected = w.access == velt::FileAccess::OwnerOnly ? 0600 : t.before != 0 ? t.before : fresh;
            EXPECT_EQ(modeOf(target), expected);
            EXPECT_EQ(strayFiles(dir.path, target), "source.html ");
            std::size_t folderSync = syncs.size();
            for (std::size_t i = 0; i < syncs.size(); ++i)
                if (syncs[i].folder && syncs[i].path == dir.path.string()) folderSync = i;
            ASSERT_LT(folderSync, syncs.size()) << "the folder was not synced";
            EXPECT_EQ(syncs[folderSync].names.count("report.html"), 1u)
                << "the folder was synced before the rename";
            // The content went to the disk before it took the name (a link
            // shares the content synced when the page was written).
            if (std::string(w.how) != "placeFileAs") {
                bool fileSynced = false;
                for (std::size_t i = 0; i < folderSync; ++i)
                    fileSynced = fileSynced || syncs[i].path.rfind((dir.path / "report.html.part-").string(), 0) == 0;
                EXPECT_TRUE(fileSynced) << "the new file was not synced before the rename";
            }
        }
    }
}

// A page placed under a second name shares the file where both names may
// have one mode, and is a copy of its own where the file it replaces keeps
// another mode; a later page placed there replaces it whole.
TEST(FileWriting, APlacedFileIsASecondNameWhereTheModesAgree) {
    TempFolder dir;
    const fs::path own = dir.path / "own.html";
    const fs::path report = dir.path / "report.html";
    ASSERT_FALSE(velt::writeFileWhole(own, "first"));
    ASSERT_FALSE(velt::placeFileAs(own, report));
    EXPECT_TRUE(fs::equivalent(own, report));
    ASSERT_FALSE(velt::writeFileWhole(own, "second"));  // a new file under the window's name
    EXPECT_EQ(readAll(report), "first");
    fs::permissions(report, fs::perms(0600));
    ASSERT_FALSE(velt::placeFileAs(own, report));
    EXPECT_FALSE(fs::equivalent(own, report));
    EXPECT_EQ(readAll(report), "second");
    EXPECT_EQ(modeOf(report), 0600u);
    const velt::FileFailure gone = velt::placeFileAs(dir.path / "none.html", report);
    EXPECT_EQ(gone.errnum, ENOENT);
    EXPECT_EQ(gone.path, dir.path / "none.html");
    EXPECT_EQ(readAll(report), "second");
}

// A writer that fails, or is dropped before it commits, leaves the earlier
// file as it was and nothing beside it; the failure names the file the user
// knows and sticks to every later step.
TEST(FileWriting, AWriterThatFailsOrIsDroppedLeavesTheEarlierFile) {
    TempFolder dir;
    const fs::path file = dir.path / "DBN.dat";
    ASSERT_FALSE(velt::writeFileWhole(file, "earlier"));
    {
        velt::FileWriter writer(file);
        EXPECT_FALSE(writer.write("never committed"));
        EXPECT_FALSE(writer.finish());
        EXPECT_NE(strayFiles(dir.path, file), "");
    }
    EXPECT_EQ(readAll(file), "earlier");
    EXPECT_EQ(strayFiles(dir.path, file), "");

    velt::testing::refuseNewFilesFor(file, ENOSPC);
    velt::FileWriter writer(file);
    EXPECT_EQ(writer.write("later").errnum, ENOSPC);
    EXPECT_EQ(writer.commit().errnum, ENOSPC);
    EXPECT_EQ(writer.failure().path, file);
    EXPECT_EQ(velt::writeFileWhole(file, "later").reason(),
              "디스크 공간이 부족합니다.\n(" + file.string() + ": No space left on device)");
    velt::testing::refuseNewFilesFor(file, 0);
    EXPECT_EQ(readAll(file), "earlier");
    EXPECT_EQ(strayFiles(dir.path, file), "");
    EXPECT_FALSE(velt::writeFileWhole(file, "later"));
    EXPECT_EQ(readAll(file), "later");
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
