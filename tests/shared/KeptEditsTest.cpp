// The workbooks kept when a program is ended from outside: only the user may
// read them and their folder; every one of them is named once at the next
// start, whichever program kept it, however many kept at once and whatever
// failed after it was written; a window kept again keeps its earlier
// workbook until the new one is whole, and its question says when its edits
// could not be kept.

#include "shared/KeptEdits.h"

#include "platform/base/FileWriting.h"
#include "platform/base/WorkingFolder.h"
#include "platform/xlsx/WorkbookReader.h"
#include "tests/support/AsAnotherUser.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/PrivateMount.h"
#include "tests/support/TestHome.h"

#include <QDateTime>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velt::testsupport::ChildTestProgram;
using velt::testsupport::ParentLink;

velt::kept::Edits editsTitled(const std::string& title) {
    return {title, {{"Sheet1", {"출원번호", "제목"}, {{"KR-1", "닫기 전에 고친 제목"}}}}};
}

// The first sheet's first row of a kept workbook.
std::vector<std::string> firstRow(const fs::path& file) {
    velt::xlsx::WorkbookReader reader;
    std::vector<std::string> texts;
    if (!reader.open(file.string()) || reader.sheetNames().empty()) return texts;
    reader.readSheet(reader.sheetNames().front(), [&](const velt::xlsx::SheetRow& row) {
        for (int c = 0; c < 2; ++c) texts.emplace_back(row.text(c));
        return false;
    });
    return texts;
}

std::vector<fs::path> keptWorkbooks() {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(velt::kept::keptFolder(), ignored))
        if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A window of the program that holds edits (or none).
class HoldingWindow : public QWidget, public velt::kept::Holder {
public:
    std::optional<velt::kept::Edits> edits;
    std::optional<velt::kept::Edits> editsToKeep() override { return edits; }
};

class KeptEditsTest : public ::testing::Test {
protected:
    void TearDown() override { velt::kept::forgetKeptThisRun(); }
    velt::testsupport::TestHome m_home;
};

// The kept workbooks are an analyst's unsaved records, codes and
// evaluations: only the user may read them, and the folder they lie in
// (also one an earlier version made open to all). Before, they were 0644
// in a folder of 0755.
TEST_F(KeptEditsTest, OnlyTheUserMayReadTheWorkbooksAndTheirFolder) {
    for (const bool earlierFolder : {false, true}) {
        SCOPED_TRACE(earlierFolder ? "a folder an earlier version made" : "a new folder");
        fs::remove_all(velt::kept::keptFolder());
        if (earlierFolder) {
            fs::create_directories(velt::kept::keptFolder());
            fs::permissions(velt::kept::keptFolder(), fs::perms(0755));
        }
        std::string error;
        const fs::path file = velt::kept::keepEdits(editsTitled("일괄편집 이차전지"), &error);
        ASSERT_FALSE(file.empty()) << error;
        EXPECT_EQ(modeOf(velt::kept::keptFolder()), 0700u);
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_EQ(firstRow(file), (std::vector<std::string>{"출원번호", "제목"}));
    }
}

// The other program of the test below: keeps the edits titled as the
// parent says ("keep <title>"), in the working folder it shares with the
// parent, and answers with the workbook.
TEST(KeptEditsOtherProgram, KeepsWhenTold) {
    if (!ParentLink::present()) GTEST_SKIP() << "run as another program by KeptEditsTest";
    ParentLink link;
    link.send("ready");
    for (std::string line; link.receive(line);) {
        // "die <title>": ended (SIGKILL) midway through the keep, once the
        // workbook's new file is written and before it takes its name.
        if (line.rfind("die ", 0) == 0) {
            velt::testing::onNewFileStep([](velt::testing::NewFileStep step, const fs::path&) {
                if (step == velt::testing::NewFileStep::Written) ::raise(SIGKILL);
            });
            line = "keep " + line.substr(4);
        }
        std::string error;
        const fs::path file = velt::kept::keepEdits(editsTitled(line.substr(5)), &error);
        link.send(file.empty() ? "failed: " + error : file.string());
    }
}

// Programs ended together (a logout ends the main program and the value
// program, or several main programs on one working folder) keep their
// edits at the same moment, each in a process of its own, with titles of
// their own or one title in the same second. Every workbook is whole under
// a name of its own, and the next start names every one of them, once.
// Before, one program's note of what it kept overwrote another's (1 of 2
// named, 1 of 6), and programs of one title wrote one name.
TEST_F(KeptEditsTest, EveryWorkbookOfProgramsKeepingAtOnceIsNamedOnce) {
    for (const int programs : {2, 6}) {
        for (const bool oneTitle : {false, true}) {
            SCOPED_TRACE(std::to_string(programs) + (oneTitle ? " programs, one title" : " programs"));
            fs::remove_all(velt::kept::keptFolder());
            std::vector<std::unique_ptr<ChildTestProgram>> others;
            for (int i = 0; i < programs; ++i) {
                others.push_back(std::make_unique<ChildTestProgram>("KeptEditsOtherProgram.KeepsWhenTold",
                                                                    std::vector<std::string>{}, false));
                ASSERT_EQ(others.back()->receive(), "ready");
            }
            for (int i = 0; i < programs; ++i)
                ASSERT_TRUE(others[size_t(i)]->send("keep " + std::string(oneTitle ? "일괄편집 이차전지"
                                                                                    : "일괄편집 주제" + std::to_string(i))));
            std::set<fs::path> kept;
            for (auto& other : others) {
                const std::string answer = other->receive();
                EXPECT_EQ(answer.rfind('/', 0), 0u) << answer;
                kept.insert(answer);
            }
            for (auto& other : others) EXPECT_EQ(other->wait(), 0);
            EXPECT_EQ(kept.size(), size_t(programs)) << "two programs wrote one workbook";
            const std::vector<fs::path> present = keptWorkbooks();
            EXPECT_EQ(std::set<fs::path>(present.begin(), present.end()), kept);
            for (const fs::path& file : present)
                EXPECT_EQ(firstRow(file), (std::vector<std::string>{"출원번호", "제목"})) << file;

            const std::vector<fs::path> told = velt::kept::takeUntoldKept();
            EXPECT_EQ(std::set<fs::path>(told.begin(), told.end()), kept);
            EXPECT_EQ(told.size(), kept.size()) << "every workbook named once";
            EXPECT_TRUE(velt::kept::takeUntoldKept().empty()) << "named again";
        }
    }
}

// A keep on a disk where the workbook is the last thing that fits: nothing
// can be written after it (before, the note of what was kept was written
// after it, and with 8 KB free the workbook was kept and never named), and
// the workbook is still named at the next start; once the disk has room
// again, it is named once more, then never again.
TEST_F(KeptEditsTest, AWorkbookNothingCouldBeWrittenAfterIsNamedAtTheNextStart) {
    velt::testsupport::PrivateMountHere disk(velt::kept::keptFolder(), 1 << 20);
    if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
    const velt::kept::Edits edits = editsTitled("코드관리 이차전지");
    // The workbook's size, from one kept before (a little more: its time
    // of writing may compress to another byte or two).
    std::string error;
    const fs::path trial = velt::kept::keepEdits(edits, &error);
    ASSERT_FALSE(trial.empty()) << error;
    const std::size_t size = fs::file_size(trial) + 128;
    fs::remove(trial);
    ASSERT_TRUE(disk.leave(size));
    const fs::path file = velt::kept::keepEdits(edits, &error);
    ASSERT_FALSE(file.empty()) << error;
    EXPECT_EQ(velt::kept::takeUntoldKept(), std::vector<fs::path>{file});
    disk.empty();
    EXPECT_EQ(velt::kept::takeUntoldKept(), std::vector<fs::path>{file}) << "named where nothing could be noted";
    EXPECT_TRUE(velt::kept::takeUntoldKept().empty());
    EXPECT_TRUE(fs::exists(file)) << "the user's file stays";
}

// A window kept again (a second signal, the end going on after a message
// box) keeps its earlier workbook until the new one is whole: on a full
// disk the earlier one stays, and the window's question says that its
// edits could not be kept and where the earlier ones are. A window that
// holds no edits any more loses its workbook. Before, the earlier workbook
// was removed first and nothing was kept.
TEST_F(KeptEditsTest, AWindowKeptAgainKeepsItsEarlierWorkbookUntilTheNewOneIsWhole) {
    velt::testsupport::PrivateMountHere disk(velt::kept::keptFolder(), 256 << 10);
    if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
    HoldingWindow window;
    window.edits = editsTitled("가치평가 KR1999-0000001");
    const std::vector<fs::path> first = velt::kept::keepPendingEdits();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(velt::kept::notKeptNote(window), "") << "no end from outside";

    ASSERT_TRUE(disk.fill());
    {
        velt::kept::EndFromOutside ending;
        EXPECT_EQ(keptWorkbooks(), first) << "the earlier workbook went";
        const std::string note = velt::kept::notKeptNote(window);
        EXPECT_EQ(note.rfind("\n\n프로그램을 끝내라는 요청에 저장하지 않은 내용을 파일로 보관하려 했으나\n보관하지 못했습니다.\n"
                             "디스크 공간이 부족합니다.\n(",
                             0),
                  0u)
            << note;
        EXPECT_NE(note.find("\n앞서 보관한 다음 파일은 남아 있으며, 그때까지의 내용만 들어 있습니다:\n" + first[0].string()),
                  std::string::npos)
            << note;
    }
    EXPECT_EQ(velt::kept::notKeptNote(window), "") << "the end's questions were asked";

    disk.empty();
    const std::vector<fs::path> second = velt::kept::keepPendingEdits();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(keptWorkbooks(), second) << "the earlier workbook stayed beside the new one";

    window.edits.reset();
    EXPECT_TRUE(velt::kept::keepPendingEdits().empty());
    EXPECT_TRUE(keptWorkbooks().empty()) << "the edits were saved since";
}

// Nothing can be kept (a full disk, a read-only "Kept"): the question of
// the window says so, with the reason, and that the edits go when the
// program is ended before it is answered.
TEST_F(KeptEditsTest, AKeepThatCannotBeWrittenIsToldInTheQuestion) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a read-only folder" : "a full disk");
        velt::testsupport::PrivateMountHere disk(velt::kept::keptFolder(), 64 << 10);
        if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
        ASSERT_TRUE(readOnly ? disk.readOnly() : disk.fill());
        HoldingWindow window;
        window.edits = editsTitled("대표명화 이차전지");
        velt::kept::EndFromOutside ending;
        EXPECT_TRUE(keptWorkbooks().empty());
        const std::string note = velt::kept::notKeptNote(window);
        const std::string reason = readOnly ? "읽기 전용 디스크에는 쓸 수 없습니다." : "디스크 공간이 부족합니다.";
        EXPECT_EQ(note.rfind("\n\n프로그램을 끝내라는 요청에 저장하지 않은 내용을 파일로 보관하려 했으나\n보관하지 못했습니다.\n" +
                                 reason + "\n(",
                             0),
                  0u)
            << note;
        EXPECT_NE(note.find("\n답하기 전에 프로그램이 끝나면 이 내용은 남지 않습니다."), std::string::npos) << note;
        // Korean but for the path in parentheses: the system's English
        // words ("No space left on device") followed the path before.
        std::istringstream lines(note);
        for (std::string line; std::getline(lines, line);) {
            if (line.size() >= 2 && line.front() == '(' && line.back() == ')') {
                EXPECT_EQ(line.find(": "), std::string::npos) << "words after the path: " << line;
                continue;
            }
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            })) << line;
        }
    }
}


// The environment variable `name` set to `value` while the object lives.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentSetting() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

std::string ownerOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? std::to_string(st.st_uid) : "none";
}

// A working folder that others may write (a share of mode 0777), where
// another user (nobody) made "Kept" first, or moved the user's own away and
// made a new one; either way with a list of names it says were named
// (those a keep of the next seconds takes) and a workbook of its own. The
// edits are kept in the user's private folder instead, the question says
// where, nothing of the user's goes into the other user's folder, and the
// next start names the workbook kept, and not the one planted. Before, the
// workbook went into the other user's folder, which could read and remove
// it, and the planted list kept the next start from naming it.
TEST_F(KeptEditsTest, AKeptFolderAnotherUserMadeOrReplacedGetsNothingAndEveryWorkbookIsNamed) {
    if (!velt::testsupport::canActAsAnotherUser())
        GTEST_SKIP() << "another user's folder needs root, who acts as nobody";
    const fs::path top = fs::temp_directory_path() / ("velt_kept_" + std::to_string(::getpid()));
    fs::remove_all(top);
    const fs::path share = top / "share";
    const fs::path data = top / "data";
    fs::create_directories(share);
    fs::create_directories(data);
    fs::permissions(top, fs::perms(0755));
    fs::permissions(data, fs::perms(0700));
    fs::permissions(share, fs::perms(0777));
    if (const std::string why = velt::testsupport::folderOutOfAnotherUsersReach(share.string()); !why.empty()) {
        fs::remove_all(top);
        GTEST_SKIP() << why;
    }
    const EnvironmentSetting home("VELT_HOME", share.string());
    const EnvironmentSetting dataHome("XDG_DATA_HOME", data.string());
    const fs::path kept = share / "Kept";
    const std::string title = "일괄편집 이차전지";
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "the user's Kept replaced" : "Kept made first by another user");
        fs::remove_all(kept);
        fs::remove_all(kept.string() + ".moved");
        fs::remove_all(data / "velt");
        fs::permissions(share, fs::perms(0755));
        if (replaced) {
            // The user's own, while the folder was the user's alone.
            const fs::path earlier = velt::kept::keepEdits(editsTitled("코드관리 이차전지"));
            ASSERT_EQ(earlier.parent_path(), kept);
            EXPECT_EQ(velt::kept::takeUntoldKept(), std::vector<fs::path>{earlier});
        }
        fs::permissions(share, fs::perms(0777));
        const QDateTime now = QDateTime::currentDateTime();
        const std::string said = velt::testsupport::asAnotherUser([&]() -> std::string {
            if (replaced && ::rename(kept.c_str(), (kept.string() + ".moved").c_str()) != 0) return "cannot move Kept";
            if (::mkdir(kept.c_str(), 0777) != 0 || ::chmod(kept.c_str(), 0777) != 0) return "cannot make Kept";
            std::ofstream told(kept / "told.txt");
            for (int second = -2; second < 60; ++second)
                told << now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString() << " " << title
                     << ".xlsx\n";
            std::ofstream(kept / "20000101-000000 심은 파일.xlsx") << "planted";
            return told ? "" : "cannot write the list";
        });
        ASSERT_EQ(said, "");

        HoldingWindow window;
        window.edits = editsTitled(title);
        fs::path file;
        {
            velt::kept::EndFromOutside ending;
            for (const auto& entry : fs::recursive_directory_iterator(data))
                if (entry.path().extension() == ".xlsx") file = entry.path();
            ASSERT_FALSE(file.empty()) << "nothing kept in the private folder";
            EXPECT_EQ(velt::kept::notKeptNote(window), "\n\n보관 폴더(" + kept.string() +
                                                           ")는 다른 사용자가 만들었거나 바꿀 수 있어,\n저장하지 않은 내용을 "
                                                           "다음 파일에 보관했습니다:\n" +
                                                           file.string());
        }
        EXPECT_EQ(file.parent_path(), data / "velt" / "Kept");
        EXPECT_EQ(modeOf(file.parent_path()), 0700u);
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_EQ(firstRow(file), (std::vector<std::string>{"출원번호", "제목"}));
        std::string inTheirs;
        for (const auto& entry : fs::directory_iterator(kept))
            if (ownerOf(entry.path()) != "65534") inTheirs += entry.path().filename().string() + " ";
        EXPECT_EQ(inTheirs, "") << "the user's files went into the other user's folder";
        EXPECT_EQ(velt::kept::takeUntoldKept(), std::vector<fs::path>{file});
        EXPECT_TRUE(velt::kept::takeUntoldKept().empty()) << "named again";
        velt::kept::forgetKeptThisRun();
    }
    fs::remove_all(top);
}

// A workbook kept in the user's own Kept while the working folder was the
// user's alone is still named after the folder has become one others may
// write: the user was told it is kept there. Only new keeps move to the
// private folder.
TEST_F(KeptEditsTest, AWorkbookKeptBeforeTheFolderWasSharedIsStillNamed) {
    const fs::path top = fs::temp_directory_path() / ("velt_kept_shared_" + std::to_string(::getpid()));
    fs::remove_all(top);
    const fs::path share = top / "share";
    const fs::path data = top / "data";
    fs::create_directories(share);
    fs::create_directories(data);
    fs::permissions(share, fs::perms(0755));
    fs::permissions(data, fs::perms(0700));
    const EnvironmentSetting home("VELT_HOME", share.string());
    const EnvironmentSetting dataHome("XDG_DATA_HOME", data.string());
    const fs::path earlier = velt::kept::keepEdits(editsTitled("코드관리 반도체"));
    ASSERT_EQ(earlier.parent_path(), share / "Kept");
    fs::permissions(share, fs::perms(0777));
    EXPECT_EQ(velt::kept::takeUntoldKept(), std::vector<fs::path>{earlier});
    EXPECT_TRUE(velt::kept::takeUntoldKept().empty()) << "named again";
    EXPECT_EQ(modeOf(share / "Kept" / "told.txt"), 0600u);
    velt::kept::forgetKeptThisRun();
    fs::remove_all(top);
}

// The list of the workbooks named is rewritten on a full disk: it keeps
// what it held, so the next start names only the workbooks it did not
// name before. Before, the list was emptied first and then written short,
// and every workbook whose name was lost was named again.
TEST_F(KeptEditsTest, TheListOfWorkbooksNamedOutlivesAFullDisk) {
    velt::testsupport::PrivateMountHere disk(velt::kept::keptFolder(), 256 << 10);
    if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
    const fs::path folder = velt::kept::keptFolder();
    // Names enough for a list a little short of a page of the disk: the
    // list of the next start needs a second one.
    std::vector<fs::path> earlier;
    std::size_t listBytes = 0;
    for (int n = 0; listBytes < 4000; ++n) {
        const fs::path file = folder / ("20260101-1200" + std::to_string(10 + n) + " 일괄편집 이차전지.xlsx");
        // Empty: only the names count, and the disk's room is the list's.
        std::ofstream{file};
        earlier.push_back(file);
        listBytes += file.filename().string().size() + 1;
    }
    ASSERT_LT(listBytes, 4096u);
    EXPECT_EQ(velt::kept::takeUntoldKept().size(), earlier.size());
    // Workbooks kept since, named first in the list.
    const std::vector<fs::path> since = {folder / "19990101-000001 코드관리.xlsx", folder / "19990101-000002 코드관리.xlsx",
                                         folder / "19990101-000003 코드관리.xlsx"};
    for (const fs::path& file : since) std::ofstream{file};
    ASSERT_TRUE(disk.fill());
    std::vector<fs::path> named = velt::kept::takeUntoldKept();
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, since);
    disk.empty();
    named = velt::kept::takeUntoldKept();
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, since) << "the earlier workbooks were named again";
    EXPECT_TRUE(velt::kept::takeUntoldKept().empty());
}

// A keep ended (SIGKILL) while its workbook was written leaves the new file
// under the writer's name (<name>.part-…) in "Kept"; the next start removes
// it, since its process is gone, and names nothing for it. Before, it
// stayed until some later keep happened to write in that folder.
TEST_F(KeptEditsTest, TheNewFileOfAKeepEndedMidwayGoesAtTheNextStart) {
    ChildTestProgram other("KeptEditsOtherProgram.KeepsWhenTold", {}, false);
    ASSERT_EQ(other.receive(), "ready");
    ASSERT_TRUE(other.send("die 일괄편집 이차전지"));
    other.wait();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(velt::kept::keptFolder()))
        left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find(".xlsx.part-"), std::string::npos) << left[0];
    EXPECT_TRUE(velt::kept::takeUntoldKept().empty());
    left.clear();
    for (const auto& entry : fs::directory_iterator(velt::kept::keptFolder()))
        if (entry.path().filename() != "told.txt") left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "the killed keep's new file stayed";
}

}  // namespace
