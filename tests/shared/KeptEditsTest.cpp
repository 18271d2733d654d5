// The workbooks kept when a program is ended from outside: only the user may
// read them and their folder; every one of them is named once at the next
// start, whichever program kept it, however many kept at once and whatever
// failed after it was written; a window kept again keeps its earlier
// workbook until the new one is whole, and its question says when its edits
// could not be kept.

#include "shared/KeptEdits.h"

#include "platform/base/WorkingFolder.h"
#include "platform/xlsx/WorkbookReader.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/PrivateMount.h"
#include "tests/support/TestHome.h"

#include <QWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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

}  // namespace
