// Writing a whole file and the words of its failures: a Korean sentence, and
// the file with the system's own words on a line of their own.
#include "platform/base/FileWriting.h"

#include "tests/support/AnotherUsersLink.h"
#include "tests/support/AsAnotherUser.h"
#include "tests/support/PrivateMount.h"
#include "tests/support/SyncRecording.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

TEST(FileWriting, ReasonsAreKoreanSentencesWithTheFileAndNoEnglishWords) {
    const struct {
        int errnum;
        const char* shown;
    } cases[] = {
        {ENOSPC, "디스크 공간이 부족합니다.\n(/d/a.bmp)"},
        {EACCES, "파일이나 폴더에 쓸 권한이 없습니다.\n(/d/a.bmp)"},
        {EROFS, "읽기 전용 디스크에는 쓸 수 없습니다.\n(/d/a.bmp)"},
        {ENOENT, "파일이나 폴더가 없습니다.\n(/d/a.bmp)"},
        {EXDEV, "파일을 읽거나 쓰지 못했습니다.\n(/d/a.bmp)"},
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
    EXPECT_EQ(missing.reason(), "파일이나 폴더가 없습니다.\n(" + (dir.path / "없는 폴더" / "a.html").string() + ")");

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
    // A read-only file is replaced only where a write in place would go
    // through as well: for root (the tests' user in CI). Another user is
    // refused (AFileThisUserMayNotWriteIsRefused).
    const struct {
        const char* what;
        unsigned before;  // 0: no file there
    } targets[] = {{"a new file", 0}, {"a file of its owner's only", 0600}, {"a file others may read", 0644},
                   {"a read-only file, as root", 0444}};
    for (const auto& w : writers) {
        for (const auto& t : targets) {
            if (t.before == 0444 && ::geteuid() != 0) continue;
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
              "디스크 공간이 부족합니다.\n(" + file.string() + ")");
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
        if (full.reason() != "디스크 공간이 부족합니다.\n(" + file.string() + ")")
            return "full disk: " + full.reason();
        if (readAll(file) != "earlier") return "full disk: the earlier file changed";
        if (!strayFiles(dir.path, file).empty()) return "full disk left " + strayFiles(dir.path, file);
        if (!velt::testsupport::remountReadOnly(dir.path)) return "cannot remount read-only";
        const velt::FileFailure readOnly = velt::writeFileWhole(file, "later");
        if (readOnly.reason() != "읽기 전용 디스크에는 쓸 수 없습니다.\n(" + file.string() + ")")
            return "read-only disk: " + readOnly.reason();
        if (readAll(file) != "earlier") return "read-only disk: the earlier file changed";
        return "";
    });
    if (outcome.skipped) GTEST_SKIP() << "no private mount: " << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

// Every way of writing a file, writing "<p>page</p>" to the target (the
// copy and the second name from `source`, which holds that text).
struct EveryWriter {
    const char* how;
    std::function<velt::FileFailure(const fs::path& target, const fs::path& source)> write;
};

std::vector<EveryWriter> everyWriter() {
    return {
        {"writeFileWhole", [](const fs::path& t, const fs::path&) { return velt::writeFileWhole(t, "<p>page</p>"); }},
        {"copyFileWhole", [](const fs::path& t, const fs::path& s) { return velt::copyFileWhole(s, t); }},
        {"FileWriter in pieces",
         [](const fs::path& t, const fs::path&) {
             velt::FileWriter writer(t);
             writer.write("<p>pa");
             writer.write("ge</p>");
             return writer.commit();
         }},
        {"placeFileAs", [](const fs::path& t, const fs::path& s) { return velt::placeFileAs(s, t); }},
        {"placeFileAs, not forced to the disk",
         [](const fs::path& t, const fs::path& s) { return velt::placeFileAs(s, t, velt::FileSync::None); }},
    };
}

// A target that is a symbolic link (to a file in another folder, to a link,
// to a file not made yet): the link stays a link, unchanged, and the file
// it points to gets the new content and keeps its mode. Before, the link
// became a file of its own and the file it pointed to kept the old page.
TEST(FileWriting, ALinkStaysALinkAndTheFileItNamesGetsTheNewContent) {
    TempFolder dir;
    const fs::path source = dir.path / "source.html";
    std::ofstream(source) << "<p>page</p>";
    const fs::path links = dir.path / "links";
    const fs::path files = dir.path / "files";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> chain;  // link name, what it reads, from `links`
        fs::path file;                                          // the file at the end
        bool exists;
    } targets[] = {
        {"a link into another folder", {{"report.html", "../files/report.html"}}, files / "report.html", true},
        {"a link to a link", {{"report.html", "middle.html"}, {"middle.html", (files / "report.html").string()}},
         files / "report.html", true},
        {"a link to a file not made yet", {{"report.html", "../files/new.html"}}, files / "new.html", false},
    };
    for (const EveryWriter& w : everyWriter()) {
        for (const auto& t : targets) {
            SCOPED_TRACE(std::string(w.how) + ", " + t.what);
            fs::remove_all(links);
            fs::remove_all(files);
            fs::create_directories(links);
            fs::create_directories(files);
            for (const auto& [name, to] : t.chain) fs::create_symlink(to, links / name);
            if (t.exists) {
                std::ofstream(t.file) << "earlier";
                fs::permissions(t.file, fs::perms(0640));
            }
            const velt::FileFailure failure = w.write(links / "report.html", source);
            ASSERT_FALSE(failure) << failure.reason();
            for (const auto& [name, to] : t.chain) {
                EXPECT_TRUE(fs::is_symlink(links / name)) << name;
                EXPECT_EQ(fs::read_symlink(links / name), fs::path(to)) << name;
            }
            EXPECT_EQ(readAll(t.file), "<p>page</p>");
            if (t.exists) {
                EXPECT_EQ(modeOf(t.file), 0640u);
            }
            std::string left;
            for (const fs::path& folder : {links, files})
                for (const auto& entry : fs::directory_iterator(folder))
                    if (!fs::is_symlink(entry.path()) && entry.path() != t.file)
                        left += entry.path().filename().string() + " ";
            EXPECT_EQ(left, "");
        }
    }
    fs::remove_all(links);
    fs::create_directories(links);
    fs::create_symlink("ring-b", links / "ring-a");
    fs::create_symlink("ring-a", links / "ring-b");
    EXPECT_EQ(velt::writeFileWhole(links / "ring-a", "x").errnum, ELOOP);
    EXPECT_TRUE(fs::is_symlink(links / "ring-a"));
}

// The writers' attempts on files this user may not write: a read-only file
// of the user's own and, for a user other than the files' owner, a file
// others may only read. What went wrong, "" when every writer was refused
// with the reason a write in place meets and left the file and its owner
// as they were, and a new file of the folder could still be written.
std::string refusedEveryWrite(const fs::path& folder, const std::vector<fs::path>& files) {
    std::string wrong;
    const fs::path source = folder / "source.html";
    for (const EveryWriter& w : everyWriter()) {
        for (const fs::path& file : files) {
            struct stat before {};
            ::stat(file.c_str(), &before);
            const std::string earlier = readAll(file);
            const velt::FileFailure failure = w.write(file, source);
            const std::string what = std::string(w.how) + " on " + file.filename().string() + ": ";
            if (failure.errnum != EACCES)
                wrong += what + "errno " + std::to_string(failure.errnum) + "\n";
            else if (failure.reason() != "파일이나 폴더에 쓸 권한이 없습니다.\n(" + file.string() + ")")
                wrong += what + failure.reason() + "\n";
            struct stat after {};
            ::stat(file.c_str(), &after);
            if (readAll(file) != earlier || after.st_uid != before.st_uid || after.st_ino != before.st_ino ||
                (after.st_mode & 07777) != (before.st_mode & 07777))
                wrong += what + "the file was replaced\n";
        }
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".part-") != std::string::npos)
                wrong += std::string(w.how) + " left " + entry.path().filename().string() + "\n";
        if (velt::FileFailure made = w.write(folder / "new.html", source))
            wrong += std::string(w.how) + ": a new file of the folder: " + made.reason() + "\n";
        fs::remove(folder / "new.html");
    }
    return wrong;
}

// A file this user may not write, in a folder the user may write (a shared
// folder): every writer refuses it with the reason a write in place met
// ("파일이나 폴더에 쓸 권한이 없습니다."), and the file keeps its content, its
// mode and its owner. Before, it was replaced without a word and became
// the writer's. Tests run as root, whom no mode stops: a child process
// then does the writing as another user (nobody).
TEST(FileWriting, AFileThisUserMayNotWriteIsRefused) {
    TempFolder dir;
    fs::permissions(dir.path, fs::perms(0777));
    std::ofstream(dir.path / "source.html") << "<p>page</p>";
    fs::permissions(dir.path / "source.html", fs::perms(0644));
    const fs::path readOnly = dir.path / "report.html";
    const fs::path othersFile = dir.path / "registry.ini";
    std::ofstream(readOnly) << "earlier";
    std::ofstream(othersFile) << "earlier";
    fs::permissions(readOnly, fs::perms(0444));
    fs::permissions(othersFile, fs::perms(0644));
    if (::geteuid() != 0) {
        EXPECT_EQ(refusedEveryWrite(dir.path, {readOnly}), "");
        return;
    }
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string wrong = "cannot become another user";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)
            wrong = refusedEveryWrite(dir.path, {readOnly, othersFile});
        const ssize_t written = ::write(pipeEnds[1], wrong.data(), wrong.size());
        ::_exit(written == static_cast<ssize_t>(wrong.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(said, "");
    EXPECT_EQ(readAll(readOnly), "earlier");
    EXPECT_EQ(modeOf(readOnly), 0444u);
}

// The machine's mark in the name of this process's new files
// (<name>.part-<machine>-<pid>-<n>), as a writer made one in `folder`.
std::string machineMarkOfNewFiles(const fs::path& folder) {
    std::string part;
    velt::testing::onNewFileStep([&](velt::testing::NewFileStep step, const fs::path& made) {
        if (step == velt::testing::NewFileStep::Made) part = made.filename().string();
    });
    velt::FileWriter writer(folder / "mark.txt");
    writer.open();
    velt::testing::onNewFileStep({});
    const std::string prefix = "mark.txt.part-";
    const std::size_t dash = part.find('-', prefix.size());
    return part.rfind(prefix, 0) == 0 && dash != std::string::npos ? part.substr(prefix.size(), dash - prefix.size())
                                                                  : std::string();
}

// The new file of a writer that was killed before it committed stays
// beside the file under the writer's name (<name>.part-<machine>-<pid>-<n>):
// the next write in that folder removes it, and those of the writers that
// still run (another process's, this process's own) and files not named so
// stay. Before, a killed writer's file stayed for ever.
TEST(FileWriting, TheNewFileOfAKilledWriterGoesAtTheNextWrite) {
    TempFolder dir;
    const fs::path file = dir.path / "reservation.sav";
    std::ofstream(file) << "earlier";
    const std::string mark = machineMarkOfNewFiles(dir.path);
    ASSERT_EQ(mark.size(), 12u);
    // A writer killed half-way, in a process of its own.
    const auto writerProcess = [&](bool killed) {
        int ready[2];
        if (::pipe(ready) != 0) return pid_t(-1);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            velt::FileWriter writer(file);
            writer.write("half of the list");
            const char done = writer.failure() ? 'n' : 'y';
            if (::write(ready[1], &done, 1) != 1) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char done = 0;
        const bool wrote = ::read(ready[0], &done, 1) == 1 && done == 'y';
        ::close(ready[0]);
        if (killed) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        return wrote ? child : pid_t(-1);
    };
    // The running writer first: the killed one's new file would go at its
    // start already.
    const pid_t running = writerProcess(false);
    struct StopAtTheEnd {
        pid_t pid;
        ~StopAtTheEnd() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } stopRunning{running};
    const pid_t killed = writerProcess(true);
    ASSERT_GT(running, 0);
    ASSERT_GT(killed, 0);
    // A process that ended, a name this process uses, a name that is no
    // writer's.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string base = file.string() + ".part-" + mark + "-";
    for (const std::string& name : {base + std::to_string(ended) + "-7", base + std::to_string(::getpid()) + "-999",
                                    base + std::to_string(ended) + "-1.bak"})
        std::ofstream(name) << "x";
    const auto partsOf = [&](pid_t pid) {
        std::vector<std::string> names;
        const std::string prefix = "reservation.sav.part-" + mark + "-" + std::to_string(pid) + "-";
        for (const auto& entry : fs::directory_iterator(dir.path))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    };
    ASSERT_EQ(partsOf(killed).size(), 1u) << "the killed writer left no new file";
    ASSERT_EQ(partsOf(running).size(), 1u);

    EXPECT_FALSE(velt::writeFileWhole(file, "the whole list"));
    EXPECT_EQ(readAll(file), "the whole list");
    EXPECT_TRUE(partsOf(killed).empty()) << "the killed writer's new file stayed";
    EXPECT_EQ(partsOf(running).size(), 1u) << "a running writer's new file went";
    EXPECT_EQ(partsOf(ended),
              std::vector<std::string>{"reservation.sav.part-" + mark + "-" + std::to_string(ended) + "-1.bak"});
    EXPECT_EQ(partsOf(::getpid()).size(), 1u);
}

// A writer on another machine that shares the folder (a network folder)
// writes its new file there: its process id is that machine's, and whether
// a process of that id runs here says nothing about it. Stood in for by a
// writer in a process-id namespace of its own, whose id there no process
// of this machine has. Its new file stays while it runs. Before, the next
// writer here took it for a killed writer's file and removed it.
TEST(FileWriting, TheNewFileOfAWriterOnAnotherMachineStays) {
    TempFolder dir;
    const fs::path file = dir.path / "reservation.sav";
    std::ofstream(file) << "earlier";
    pid_t freeId = 0;
    for (pid_t p = 2; p < 2000 && freeId == 0; ++p)
        if (::kill(p, 0) != 0 && errno == ESRCH) freeId = p;
    if (freeId == 0) GTEST_SKIP() << "no small process id is free here";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t outer = ::fork();
    ASSERT_GE(outer, 0);
    if (outer == 0) {
        // The other machine: a namespace whose first process (1 there)
        // makes processes until one gets the free id, which writes.
        ::close(ready[0]);
        char said = 's';
        if (::unshare(CLONE_NEWPID) != 0) {
            [[maybe_unused]] ssize_t n = ::write(ready[1], &said, 1);
            ::_exit(0);
        }
        const pid_t first = ::fork();
        if (first != 0) {
            // Its id here, for the test to end the namespace with.
            const std::string id = std::to_string(first);
            [[maybe_unused]] ssize_t n = ::write(ready[1], id.c_str(), id.size());
            ::waitpid(first, nullptr, 0);
            ::_exit(0);
        }
        for (;;) {
            const pid_t next = ::fork();
            if (next < 0) ::_exit(1);
            if (next == 0) {
                if (::getpid() != freeId) ::_exit(0);
                velt::FileWriter writer(file);
                writer.write("half of the list");
                said = writer.failure() ? 'n' : 'y';
                [[maybe_unused]] ssize_t n = ::write(ready[1], &said, 1);
                ::pause();
                ::_exit(0);
            }
            if (next >= freeId) break;
            ::waitpid(next, nullptr, 0);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    std::string said;
    char buffer[64];
    for (ssize_t n; said.find_first_of("nsy") == std::string::npos && (n = ::read(ready[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(ready[0]);
    const std::size_t digits = said.find_first_of("0123456789");
    const pid_t first = digits == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(said.c_str() + digits));
    struct EndTheOtherMachine {
        pid_t first, outer;
        ~EndTheOtherMachine() {
            if (first > 0) ::kill(first, SIGKILL);
            ::waitpid(outer, nullptr, 0);
        }
    } end{first, outer};
    if (said.find('s') != std::string::npos) GTEST_SKIP() << "no process-id namespace of its own";
    ASSERT_NE(said.find('y'), std::string::npos) << "the other machine's writer did not write: " << said;
    const auto others = [&] {
        std::string names;
        for (const auto& entry : fs::directory_iterator(dir.path))
            if (entry.path().filename().string().find(".part-") != std::string::npos)
                names += entry.path().filename().string() + " ";
        return names;
    };
    const std::string before = others();
    ASSERT_NE(before.find("-" + std::to_string(freeId) + "-"), std::string::npos) << before;

    EXPECT_FALSE(velt::writeFileWhole(file, "the whole list"));
    EXPECT_EQ(readAll(file), "the whole list");
    EXPECT_EQ(others(), before) << "the other machine's writer lost its new file";
}

// Another user of a folder that others may write puts a link to one of the
// analyst's own files in the place of a writer's new file, when the new
// file is made (before a library writes it by its name) or when it is all
// written and not yet finished. The analyst's file keeps its content and
// its mode, the target never becomes a link to it, the write reports the
// failure, and the new file was never readable by others. Before, the
// finishing followed the link: the analyst's file got the target's mode
// and the target became a link to it, and the save said it went through.
TEST(FileWriting, ANewFileSwappedForALinkNeverReachesTheAnalystsFile) {
    TempFolder dir;
    const fs::path shared = dir.path / "shared";
    const fs::path own = dir.path / "own";
    fs::create_directories(shared);
    fs::create_directories(own);
    fs::permissions(shared, fs::perms(0777));
    fs::permissions(own, fs::perms(0700));
    const fs::path secret = own / "secret.txt";
    const fs::path source = own / "source.html";
    std::ofstream(source) << "<p>page</p>";
    const struct {
        const char* how;
        std::function<velt::FileFailure(const fs::path& target)> write;
    } writers[] = {
        {"writeFileWhole", [](const fs::path& t) { return velt::writeFileWhole(t, "<p>page</p>"); }},
        {"writeFileWhole for its owner",
         [](const fs::path& t) { return velt::writeFileWhole(t, "<p>page</p>", velt::FileAccess::OwnerOnly); }},
        {"copyFileWhole", [&](const fs::path& t) { return velt::copyFileWhole(source, t); }},
        {"FileWriter in pieces, finished before its commit",
         [](const fs::path& t) {
             velt::FileWriter writer(t);
             writer.write("<p>pa");
             writer.write("ge</p>");
             if (const velt::FileFailure failure = writer.finish()) return failure;
             return writer.commit();
         }},
        {"FileWriter as a new file only",
         [](const fs::path& t) {
             velt::FileWriter writer(t);
             writer.write("<p>page</p>");
             return writer.commitAsNewFile();
         }},
    };
    for (const auto& w : writers) {
        for (const velt::testing::NewFileStep at : {velt::testing::NewFileStep::Made, velt::testing::NewFileStep::Written}) {
            for (const bool earlier : {true, false}) {
                SCOPED_TRACE(std::string(w.how) + (at == velt::testing::NewFileStep::Made ? ", when made" : ", when written") +
                             (earlier ? ", over an earlier file" : ", a new file"));
                const fs::path target = shared / "report.html";
                fs::remove(target);
                if (earlier) {
                    std::ofstream(target) << "earlier";
                    fs::permissions(target, fs::perms(0644));
                }
                std::ofstream(secret, std::ios::trunc) << "the analyst's own";
                fs::permissions(secret, fs::perms(0600));
                unsigned whileWritten = 0;
                std::string swapped;
                velt::testing::onNewFileStep([&](velt::testing::NewFileStep step, const fs::path& part) {
                    if (step != at) return;
                    whileWritten = modeOf(part);
                    swapped = velt::testsupport::swapForLinkAsAnotherUser(part, secret);
                });
                const velt::FileFailure failure = w.write(target);
                velt::testing::onNewFileStep({});
                ASSERT_EQ(swapped, "");
                EXPECT_EQ(whileWritten & 077, 0u) << "others could read the new file while it was written";
                EXPECT_EQ(failure.errnum, EEXIST) << failure.reason();
                EXPECT_EQ(failure.path, target);
                EXPECT_EQ(readAll(secret), "the analyst's own");
                EXPECT_EQ(modeOf(secret), 0600u);
                EXPECT_FALSE(fs::is_symlink(target)) << "the target became a link";
                if (earlier) {
                    EXPECT_EQ(readAll(target), "earlier");
                    EXPECT_EQ(modeOf(target), 0644u);
                } else {
                    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
                }
                // The other user's link stays theirs; nothing of the writer's.
                for (const auto& entry : fs::directory_iterator(shared))
                    if (entry.path() != target) {
                        EXPECT_TRUE(fs::is_symlink(entry.path())) << entry.path();
                        fs::remove(entry.path());
                    }
            }
        }
    }
}

// A symbolic link at the target's own name (a page, a workbook, a picture)
// pointing at one of the analyst's private files (0600 in a 0700 folder).
// Another user's link in a folder that others may write is not followed:
// the file takes the link's place, new with the mode the umask gives, and
// the private file keeps its bytes and mode. The user's own link there,
// and another user's link in a folder only the user and the system may
// write, are followed as before. Before, every link was followed: the
// analyst's file got the page and the save said it went through.
TEST(FileWriting, AnotherUsersLinkAtTheTargetInASharedFolderIsReplacedNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's link needs a second user: the tests make it as nobody when run as root";
    TempFolder dir;
    const fs::path shared = dir.path / "shared";
    const fs::path closed = dir.path / "closed";
    const fs::path own = dir.path / "own";
    fs::create_directories(shared);
    fs::create_directories(closed);
    fs::create_directories(own);
    fs::permissions(shared, fs::perms(0777));
    if (const std::string why = velt::testsupport::folderOutOfAnotherUsersReach(shared.string()); !why.empty())
        GTEST_SKIP() << why;
    fs::permissions(closed, fs::perms(0755));
    fs::permissions(own, fs::perms(0700));
    const fs::path secret = own / "secret.txt";
    const fs::path source = own / "source.html";
    std::ofstream(source) << "<p>page</p>";
    const mode_t umask = ::umask(022);
    ::umask(umask);
    const unsigned fresh = 0666 & ~umask;
    const struct {
        const char* what;
        fs::path folder;
        bool othersLink;  // made by nobody, else by this user
        bool followed;
    } cases[] = {
        {"another user's link in a folder others may write", shared, true, false},
        {"the user's own link in a folder others may write", shared, false, true},
        {"another user's link in a folder only the user may write", closed, true, true},
    };
    for (const EveryWriter& w : everyWriter()) {
        for (const auto& c : cases) {
            for (const char* name : {"report.html", "export.xlsx", "chart.png"}) {
                SCOPED_TRACE(std::string(w.how) + ", " + c.what + ", " + name);
                const fs::path target = c.folder / name;
                fs::remove(target);
                std::ofstream(secret, std::ios::trunc) << "the analyst's own";
                fs::permissions(secret, fs::perms(0600));
                if (!c.othersLink) {
                    fs::create_symlink(secret, target);
                } else if (c.folder == shared) {
                    ASSERT_EQ(velt::testsupport::swapForLinkAsAnotherUser(target, secret), "");
                } else {
                    // Nobody may write that folder: the link is given to nobody.
                    fs::create_symlink(secret, target);
                    ASSERT_EQ(::lchown(target.c_str(), 65534, 65534), 0);
                }
                const velt::FileFailure failure = w.write(target, source);
                ASSERT_FALSE(failure) << failure.reason();
                if (c.followed) {
                    EXPECT_TRUE(fs::is_symlink(target));
                    EXPECT_EQ(readAll(secret), "<p>page</p>");
                    EXPECT_EQ(modeOf(secret), 0600u);
                } else {
                    EXPECT_FALSE(fs::is_symlink(target)) << "the link was followed";
                    EXPECT_EQ(readAll(target), "<p>page</p>");
                    EXPECT_EQ(modeOf(target), fresh);
                    EXPECT_EQ(readAll(secret), "the analyst's own");
                    EXPECT_EQ(modeOf(secret), 0600u);
                }
                EXPECT_EQ(strayFiles(c.folder, target), "");
                fs::remove(target);
            }
        }
    }
}

// The same in a folder with the sticky bit (a share of mode 1777), where
// the system lets nobody but its owner replace the link: the save is
// refused in Korean ("파일이나 폴더에 쓸 권한이 없습니다.") and the analyst's
// file keeps its bytes. Root passes every such rule, so the analyst here
// is nobody, and the link is a third user's.
TEST(FileWriting, AnotherUsersLinkInAStickyFolderRefusesTheSave) {
    if (!velt::testsupport::canActAsAnotherUser())
        GTEST_SKIP() << "the analyst and the link's owner need other users: the tests make them when run as root";
    TempFolder dir;
    const fs::path sticky = dir.path / "sticky";
    const fs::path own = dir.path / "own";
    fs::create_directories(sticky);
    fs::create_directories(own);
    fs::permissions(sticky, fs::perms(01777));
    fs::permissions(own, fs::perms(0700));
    if (const std::string why = velt::testsupport::folderOutOfAnotherUsersReach(sticky.string()); !why.empty())
        GTEST_SKIP() << why;
    const fs::path secret = own / "secret.txt";
    std::ofstream(secret) << "the analyst's own";
    fs::permissions(secret, fs::perms(0600));
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(secret.c_str(), 65534, 65534), 0);
    const fs::path target = sticky / "report.html";
    fs::create_symlink(secret, target);
    ASSERT_EQ(::lchown(target.c_str(), 65533, 65533), 0);
    const std::string said = velt::testsupport::asAnotherUser([&]() -> std::string {
        const velt::FileFailure failure = velt::writeFileWhole(target, "<p>page</p>");
        if (failure.errnum != EPERM) return "errno " + std::to_string(failure.errnum);
        return failure.reason() == "파일이나 폴더에 쓸 권한이 없습니다.\n(" + target.string() + ")"
                   ? ""
                   : failure.reason();
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(readAll(secret), "the analyst's own");
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(strayFiles(sticky, target), "");
}

}  // namespace
