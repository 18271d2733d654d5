// The evaluation window when the main program opens another database file:
// a copy of its file (다른 이름으로 저장) takes it over with what it shows,
// another file (DB 열기) starts it over there after asking about input not
// saved, and a window left on its file says so where that matters. Also the
// window as a program of its own, driven by the main program's test
// (tests/main/FileSwitchTest.cpp).
#include "platform/db/Compaction.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Constants.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/grid/FlexGrid.h"
#include "shared/RequestFile.h"
#include "shared/WindowMessages.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/value/MainReceiver.h"
#include "tests/value/ValueFixture.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sstream>

namespace valuetest {
namespace {

using namespace velt::forms;
namespace fs = std::filesystem;

// What the main program does after its switch: the window's class gets the
// note, and the window follows once the note is taken.
void tellSwitch(velt::value::frmValueEvaluation& w, unsigned kind, const fs::path& left, const fs::path& now) {
    const int before = w.switchNotesTaken();
    const velt::win::HWND window = velt::win::FindWindow(velt::valueWindowClass(1));
    ASSERT_TRUE(window) << "the window listens";
    ASSERT_TRUE(velt::win::PostMessage(
        window, velt::WM_VELT_VALUE_DATABASE_SWITCHED,
        static_cast<velt::win::WPARAM>(velt::withDatabaseFileTag(kind, velt::databaseFileTag(now))),
        static_cast<velt::win::LPARAM>(velt::databaseFileTag(left))));
    QElapsedTimer waited;
    waited.start();
    while (w.switchNotesTaken() == before && waited.elapsed() < 10000) QCoreApplication::processEvents();
    ASSERT_GT(w.switchNotesTaken(), before) << "the note was taken";
}

class FileSwitchTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("이차전지");
        addPatent(chip, "KR2001-0000001", std::string("전극"));
        m_other = m_home.file("other.db");
        {
            velt::testsupport::newAnalysisDatabase(m_other);  // registers it: the program's file comes back below
            velt::db::Connection other(m_other);
            velt::testsupport::addSubject(other, "차전", 1);
        }
        velt::testsupport::useAsDataSource(dbPath());
    }
    // Rows of the saved evaluation of a subject's patent in a file.
    static std::int64_t evaluations(const fs::path& file, std::int32_t subject, const std::string& number) {
        velt::db::Connection db(file);
        return db.scalar("SELECT count(*) FROM ValueHistory WHERE subject_id = ? AND appl_num = ?", {subject, number})
            .toInt64();
    }
    std::vector<std::string> subjectsListed(velt::value::frmValueEvaluation& w) {
        std::vector<std::string> out;
        for (int i = 0; i < w.cboSubject->ListCount(); ++i) out.push_back(w.cboSubject->List(i));
        return out;
    }
    std::int32_t chip = 0;
    fs::path m_other;
};

TEST_F(FileSwitchTest, TheWindowFollowsTheMainProgramsSwitchAsItsFileWants) {
    struct Case {
        const char* name;
        bool copy;        // the main program saved the program's file under another name
        bool typed;       // the window holds input not saved
        int answer;       // to the question about it
        bool openable;    // the new file is an analysis database
        bool follows;     // the program is on the new file afterwards
        bool inputStays;  // what was typed is still on screen
        const char* box;  // the start of the one box shown, or "" for none
    };
    const Case cases[] = {
        {"a copy takes over the input", true, true, vbNo, true, true, true, ""},
        {"another file, nothing typed", false, false, vbNo, true, true, false, ""},
        {"another file, typed, kept", false, true, vbNo, true, false, true, "저장하지 않은 가치평가 입력이 있습니다"},
        {"another file, typed, dropped", false, true, vbYes, true, true, false,
         "저장하지 않은 가치평가 입력이 있습니다"},
        {"another file that is no database", false, false, vbNo, false, false, false,
         "메인 프로그램이 연 데이터베이스 파일로 옮기지 못하여"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velt::value::CloseValueDatabase();
        velt::testsupport::useAsDataSource(dbPath());
        auto w = loadWindow();
        const fs::path own = velt::value::valueDatabaseFile();
        ASSERT_EQ(own, dbPath());
        choose(*w, "이차전지", "KR2001-0000001");
        if (c.typed) grade(*w, kExampleScores);
        const std::string typed = w->txtVal[1]->Text();

        fs::path next = m_home.file("next" + std::to_string(++n) + ".db");
        if (c.copy)
            velt::db::copyDatabaseTo(dbPath(), next);
        else if (c.openable)
            next = m_other;
        else
            velt::testsupport::makeNonDatabaseFile(next);
        velt::db::registerDataSource("velt2", next);
        m_script.clearRecords();
        if (c.typed && !c.copy) m_script.answer(c.answer);
        tellSwitch(*w, c.copy ? velt::kSwitchedToACopy : velt::kSwitchedToAnotherFile, own, next);
        EXPECT_EQ(m_script.pendingAnswers(), 0u);

        const std::vector<std::string> shown = prompts();
        if (c.box[0]) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].rfind(c.box, 0), 0u) << shown[0];
            // Both files named.
            EXPECT_NE(shown[0].find(own.string()), std::string::npos) << shown[0];
            EXPECT_NE(shown[0].find(next.string()), std::string::npos) << shown[0];
        } else {
            EXPECT_TRUE(shown.empty()) << shown[0];
        }
        EXPECT_EQ(velt::value::valueDatabaseFile(), c.follows ? next : own);
        // The data manager in this program (the record editor) reads the
        // program's file, whatever the main program registered.
        EXPECT_EQ(velt::db::findDataSource("velt2"), c.follows ? next : own);
        EXPECT_EQ(w->txtVal[1]->Text(), c.inputStays ? typed : "");
        if (c.follows && !c.copy) {
            EXPECT_EQ(subjectsListed(*w), std::vector<std::string>{"차전"});
            EXPECT_EQ(w->lngCurrentSubjectId, 0);
            EXPECT_EQ(w->cboApplNum->ListCount(), 0);
        } else {
            EXPECT_EQ(w->lngCurrentSubjectId, chip);
        }
        // A copy's input is saved into the copy, under the subject shown.
        if (c.copy) {
            m_script.clearRecords();
            w->cmdSave_Click();
            EXPECT_EQ(prompts(), std::vector<std::string>{"가치 평가 결과를 저장하였습니다."});
            EXPECT_EQ(evaluations(next, chip, "KR2001-0000001"), 1);
            EXPECT_EQ(evaluations(dbPath(), chip, "KR2001-0000001"), 0);
        }
        w.reset();
    }
}

// A window that stayed on its file: its evaluation goes into that file and
// the box says where; a chart or an analysis is not asked of a main program
// that shows another file, nothing is written, and the box names both
// files. A main program that switched after the window looked refuses
// alike.
TEST_F(FileSwitchTest, AWindowLeftOnItsFileSavesThereAndAsksNoChartOfTheMainProgramsFile) {
    MainReceiver main;
    auto w = loadWindow();
    choose(*w, "이차전지", "KR2001-0000001");
    grade(*w, kExampleScores);
    velt::db::registerDataSource("velt2", m_other);
    m_script.answer(vbNo);
    tellSwitch(*w, velt::kSwitchedToAnotherFile, dbPath(), m_other);
    ASSERT_EQ(velt::value::valueDatabaseFile(), dbPath());
    m_script.clearRecords();

    w->cmdSave_Click();
    std::vector<std::string> shown = prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "가치 평가 결과를 저장하였습니다.\n메인 프로그램에는 다른 파일이 열려 있어, 이 창의 파일에 "
                        "저장했습니다.\n이 창의 파일: " +
                            dbPath().string() + "\n메인 프로그램의 파일: " + m_other.string());
    EXPECT_EQ(evaluations(dbPath(), chip, "KR2001-0000001"), 1);
    EXPECT_EQ(evaluations(m_other, chip, "KR2001-0000001"), 0);

    const std::string chartBefore = db().scalar("SELECT count(*) FROM CHT100").toString();
    const std::string refused = "\n이 창의 파일: " + dbPath().string() + "\n메인 프로그램의 파일: " + m_other.string();
    w->cmdChart_Click();
    w->cmdLink_Click(4, 1);
    w->TabStrip1->setSelectedItem(2);
    w->msgComp->setRow(1);
    w->msgComp->setCol(0);
    w->msgComp_Click();
    w->cmdChartComp_Click();
    shown = prompts();
    ASSERT_EQ(shown.size(), 3u);
    for (const std::string& box : shown) EXPECT_NE(box.find(refused), std::string::npos) << box;
    EXPECT_EQ(shown[0].rfind("가치 차트를 보여 드리지 못했습니다.", 0), 0u);
    EXPECT_EQ(shown[1].rfind("분석을 보여 드리지 못했습니다.", 0), 0u);
    EXPECT_EQ(shown[2].rfind("가치 차트를 보여 드리지 못했습니다.", 0), 0u);
    EXPECT_TRUE(main.received.empty());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM CHT100").toString(), chartBefore) << "no chart written";

    // The main program's registration names the window's file again, but
    // the main program itself has another open: it refuses, and says so.
    velt::testsupport::useAsDataSource(dbPath());
    main.answer = [](const ReceivedMessage&) { return velt::kRequestOfAnotherFile; };
    w->TabStrip1->setSelectedItem(1);
    w->cmdLink_Click(4, 1);
    shown = prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("분석을 보여 드리지 못했습니다.", 0), 0u) << shown[0];
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0].fileTag(), fileTag());
}

// The other side of tests/main/FileSwitchTest.cpp: the value program in a
// process of its own (run by that test, as its user), its boxes answered by
// the script. One line per command, the answer the boxes shown since:
//   file                        the program's database file
//   await <n>                   waits until n notes of the main program were taken
//   type <subject> <number>     chooses them and grades every criterion 3 (not saved)
//   answer yes|no               the next question's answer
//   save | chart                저장 | 차트보기
constexpr const char* kDrivenVariable = "VELT_TEST_VALUE_PROGRAM_DRIVEN";

TEST(ValueProgramDriven, ByTheMainProgramsTest) {
    if (!std::getenv(kDrivenVariable) || !velt::testsupport::ParentLink::present())
        GTEST_SKIP() << "run by the main program's test";
    velt::value::initialiseValueProgram();
    velt::forms::testing::Script script;
    auto w = std::make_unique<velt::value::frmValueEvaluation>();
    w->Load();
    velt::testsupport::ParentLink parent;
    std::string pending, line;
    const auto boxes = [&] {
        std::string out;
        for (const auto& m : script.messages()) out += " | box: " + m.prompt;
        script.clearRecords();
        return out;
    };
    for (;;) {
        // The window's messages come while the program waits for a line.
        QCoreApplication::processEvents();
        bool timedOut = false;
        if (!velt::testsupport::childprogram::readLine(velt::testsupport::kChildCommandFd, pending, line, 20,
                                                       &timedOut)) {
            if (timedOut) continue;
            break;
        }
        std::istringstream words(line);
        std::string command, a, b;
        words >> command >> a >> b;
        std::string answer;
        if (command == "file") {
            answer = velt::value::valueDatabaseFile().string();
        } else if (command == "await") {
            QElapsedTimer waited;
            waited.start();
            while (w->switchNotesTaken() < std::stoi(a) && waited.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            answer =
                "notes=" + std::to_string(w->switchNotesTaken()) + " file=" + velt::value::valueDatabaseFile().string();
        } else if (command == "type") {
            for (int i = 0; i < w->cboSubject->ListCount(); ++i)
                if (w->cboSubject->List(i) == a) w->cboSubject->setListIndex(i);
            for (int i = 0; i < w->cboApplNum->ListCount(); ++i)
                if (w->cboApplNum->List(i) == b) w->cboApplNum->setListIndex(i);
            for (int n = 1; n <= 18; ++n) w->cbo[n][0]->setListIndex(2);
            answer = "chosen=" + w->cboSubject->Text() + "/" + w->cboApplNum->Text();
        } else if (command == "answer") {
            script.answer(a == "yes" ? vbYes : vbNo);
            answer = "ok";
        } else if (command == "save") {
            w->cmdSave_Click();
            answer = "saved";
        } else if (command == "chart") {
            w->cmdChart_Click();
            answer = "charted";
        } else {
            answer = "unknown command " + command;
        }
        parent.send(answer + boxes());
    }
    w.reset();
    velt::value::CloseValueDatabase();
}

}  // namespace
}  // namespace valuetest
