// The windows that stay open while the main program opens another database
// file (DB 열기, 다른 이름으로 저장): the value program, a program of its own
// (tests/value/FileSwitchTest.cpp drives its window in a process of its own,
// as this test's user), the analysis windows of the file left behind (a
// chart's review note) and the citation relation (its re-centring). Every
// file numbers its subjects from 2: what any of them saves lands in the
// file and subject the user meant, or is refused in a box that names both
// files and writes nothing; the value chart shown is the one asked for.
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/ModuleState.h"
#include "main/shell/CChildFrame.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/views/CChartFormView.h"
#include "main/views/CChartFxView.h"
#include "main/views/CColorListBox.h"
#include "main/views/CRelationView.h"
#include "main/views/FormLayout.h"
#include "platform/chart/Chart.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"
#include "shared/RequestFile.h"
#include "support/FrameFixture.h"
#include "tests/support/ChildTestProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orbinal::test {
namespace {

namespace fs = std::filesystem;

constexpr int kChartIndex = 2;      // CHT003, 출원인분석(랭)
constexpr int kCitationIndex = 27;  // CHT028, the citation relation
constexpr const char* kPatent = "KR2001-0000001";

// Environment of the row run as another user (the parent sets it).
constexpr const char* kShareFile = "VELT_TEST_SWITCH_SHARE_FILE";
constexpr const char* kValueProgram = "VELT_TEST_SWITCH_VALUE_PROGRAM";
constexpr const char* kValueEnvironment = "VELT_TEST_SWITCH_VALUE_ENVIRONMENT";

// OpenSame: DB 열기 of A itself by another name of it (a link to its folder,
// "dir/../dir/A.db", a bind mount); OpenSameThenSaveAs: that, then 다른 이름으로
// 저장.
enum class Switch { Open, SaveAs, OpenSame, OpenSameThenSaveAs };

struct Row {
    const char* name;
    Switch how;
    bool typed;          // the value program holds evaluation input not saved at the switch
    const char* answer;  // to its question about that input ("" when none is asked)
    const char* expected;
};

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The rows of one file no case may touch: every row of another subject
// than 2 in the tables a case writes.
std::string OtherSubjectsRows(const fs::path& file) {
    if (!fs::exists(file)) return "(no file)";
    velt::db::Connection db(file, velt::db::OpenMode::ReadOnly);
    std::string out;
    for (const char* sql : {"SELECT subject_id, appl_num, evaluator, total FROM ValueHistory WHERE subject_id <> 2 "
                            "ORDER BY rowid",
                            "SELECT subject_id, comments FROM CHT003Sum WHERE subject_id <> 2 ORDER BY rowid"}) {
        for (velt::db::Recordset rs(db, sql); !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                out += (rs.field(i).isNull() ? std::string("NULL") : rs.field(i).toString()) + ",";
            out += ";";
        }
    }
    return out;
}

class FileSwitchTest : public FrameFixture {
protected:
    // The file A the program starts on (made here, or the share given), B
    // another file, C the name the copy is saved under.
    void MakeFiles(const fs::path& shared) {
        m_a = shared.empty() ? m_home.file("A.db") : shared;
        m_b = m_home.file("B.db");
        m_c = m_home.file("C.db");
        if (shared.empty()) FillFile(m_a, "이차전지", "A의 의견");
        FillFile(m_b, "차전", "B의 의견");
    }
    // Subject 2 with the patent and its chart CHT003 with a review note;
    // subject 3 with an evaluation and a note of its own.
    static void FillFile(const fs::path& file, const std::string& subject, const std::string& note) {
        velt::mgr::CreateAnalysisDatabase(file);
        velt::db::Connection db(file);
        db.execute(
            "INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (2, ?, 1, 2), "
            "(3, '다른 주제', 1, 2)",
            {subject});
        db.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, title, filter_flag, "
            "state) VALUES (2, 2, ?, 'KR', '2001-02-23', '전극', 1, 0), (3, 3, ?, 'KR', '2001-02-23', '다른', "
            "1, 0)",
            {std::string(kPatent), std::string(kPatent)});
        db.execute("INSERT INTO CHT003 (row, col, val) VALUES (0, 1, '건수'), (1, 0, '삼성'), (1, 1, '7')");
        velt::mgr::charts::setChartTableOwner(db, "CHT003", 2);
        db.execute(
            "INSERT INTO CHT003Sum (subject_id, sel_conditions, comments) VALUES (2, '삼성', ?), "
            "(3, '엘지', '다른 주제의 의견')",
            {note});
        db.execute("INSERT INTO CHT028 (row, col, val, state) VALUES (0, 3, ?, '1'), (0, 0, 'KR2001-0000009', '1')",
                   {std::string(kPatent)});
        db.execute("INSERT INTO ValueHistory (subject_id, appl_num, evaluator, total) VALUES (3, ?, '을', 4)",
                   {std::string(kPatent)});
    }
    std::string Label(const fs::path& file) const {
        if (velt::sameDatabaseFile(file, m_a)) return "A";
        if (velt::sameDatabaseFile(file, m_b)) return "B";
        if (velt::sameDatabaseFile(file, m_c)) return "C";
        return file.empty() ? "(none)" : file.string();
    }
    std::string Labels(std::string text) const {
        for (const auto& [file, label] : {std::pair{m_a, "<A>"}, {m_b, "<B>"}, {m_c, "<C>"}}) {
            for (std::size_t at; (at = text.find(file.string())) != std::string::npos;)
                text.replace(at, file.string().size(), label);
        }
        return text;
    }
    // Where the subject's evaluation and review note are now, file by file.
    std::string Evaluations() {
        std::string out;
        for (const fs::path& file : {m_a, m_b, m_c}) {
            if (!fs::exists(file)) continue;
            velt::db::Connection db(file, velt::db::OpenMode::ReadOnly);
            if (db.scalar("SELECT count(*) FROM ValueHistory WHERE subject_id = 2").toInt64() > 0)
                out += (out.empty() ? "" : ",") + Label(file) + ":2";
        }
        return out.empty() ? "none" : out;
    }
    std::string Notes() {
        std::string out;
        for (const fs::path& file : {m_a, m_b, m_c}) {
            if (!fs::exists(file)) continue;
            velt::db::Connection db(file, velt::db::OpenMode::ReadOnly);
            const velt::db::Variant note = db.scalar("SELECT comments FROM CHT003Sum WHERE subject_id = 2");
            if (!note.isNull() && !note.isEmpty() && note.toString() == "새 검토의견")
                out += (out.empty() ? "" : ",") + Label(file) + ":2";
        }
        return out.empty() ? "none" : out;
    }
    // Sends a line to the value program and, while it is answered, runs
    // this program's events: its requests come to the frame meanwhile.
    std::string Ask(velt::testsupport::ChildTestProgram& value, const std::string& line) {
        if (!value.send(line)) return "(not sent: " + value.said() + ")";
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const std::string answer = value.receive(std::chrono::milliseconds(20));
            if (answer.rfind("(no answer: none within", 0) != 0 || waited.elapsed() > 60000) {
                // A request's work queued by the frame runs now.
                for (int i = 0; i < 100 && Frame().PendingAfterMessage() > 0; ++i) QCoreApplication::processEvents();
                return Labels(answer);
            }
        }
    }
    std::string MainBoxes() {
        std::string out;
        for (const auto& m : m_script->messages()) out += " | " + Labels(m.prompt);
        m_script->clearRecords();
        return out;
    }
    QMdiSubWindow* OpenWindow(int index) {
        Frame().m_nOpeningSubjectId = 2;
        // The citation relation reads its table itself: no record set.
        QWidget* view =
            index == kCitationIndex || Frame().OpenChartRecordset(index) ? Frame().OpenAnalysisView(index) : nullptr;
        Frame().CloseChartRecordsets();
        Frame().m_nOpeningSubjectId.reset();
        return view ? qobject_cast<QMdiSubWindow*>(view->parentWidget()) : nullptr;
    }

    // One row: the program on A with a chart window and a citation window
    // of subject 2 and the value program open; the switch; then the value
    // program saves an evaluation and asks for its chart, the chart window
    // saves a review note and the citation window is re-centred. What
    // happened, file by file.
    std::string RunRow(const Row& row, const fs::path& valueProgram, const std::vector<std::string>& valueEnvironment) {
        std::ostringstream said;
        // A first start each time: the files a row before recorded are gone.
        for (const char* record : {"Veltpath.dat", "dsn.dat", "DBN.dat"}) fs::remove(m_home.file(record));
        if (!Start()) return "the program did not start";
        m_script->chooseFile(m_a.string());
        Frame().OnOpenDatabase();
        m_script->clearRecords();
        const std::string others = OtherSubjectsRows(m_b) + "|" + OtherSubjectsRows(m_a);
        QMdiSubWindow* chart = OpenWindow(kChartIndex);
        QMdiSubWindow* citation = OpenWindow(kCitationIndex);
        if (!chart || !citation) return "the windows did not open" + MainBoxes();
        auto* relation = qobject_cast<CRelationView*>(citation->widget());
        std::vector<std::string> recentred;
        relation->m_callChartMenu = [&](orbinal::ChartMenuCall&) {
            recentred.push_back(Label(velt::db::dataSourcePath("velt2")));
        };

        std::vector<std::string> environment = valueEnvironment;
        environment.push_back("VELT_TEST_VALUE_PROGRAM_DRIVEN=1");
        velt::testsupport::ChildTestProgram value(valueProgram, "ValueProgramDriven.ByTheMainProgramsTest", environment,
                                                  false);
        said << "value program on " << Ask(value, "file");
        if (row.typed) Ask(value, std::string("type 이차전지 ") + kPatent);
        if (row.answer[0]) Ask(value, std::string("answer ") + row.answer);

        if (row.how == Switch::Open) {
            m_script->chooseFile(m_b.string());
            Frame().OnOpenDatabase();
        } else if (row.how == Switch::SaveAs) {
            m_script->chooseFile(m_c.string());
            Frame().m_wndLeftPane->GetView<CSubjectView>()->OnSaveAs();
        } else {
            m_script->chooseFile(m_aOtherName.string());
            Frame().OnOpenDatabase();
            if (row.how == Switch::OpenSameThenSaveAs) {
                m_script->chooseFile(m_c.string());
                Frame().m_wndLeftPane->GetView<CSubjectView>()->OnSaveAs();
            }
        }
        m_script->clearRecords();
        // The same file again: no note comes, and a question it would bring
        // shows in the answers below.
        const std::string followed = Ask(value, row.how == Switch::OpenSame ? "await 0" : "await 1");
        const std::size_t file = followed.find("file=");
        const std::size_t boxes = followed.find(" | ");
        const std::string fileAfter =
            file == std::string::npos ? followed : followed.substr(file + 5, boxes - file - 5);
        said << "; after the switch on " << fileAfter;
        if (boxes != std::string::npos)
            said << (followed.find("<A>", boxes) != std::string::npos &&
                             followed.find("<B>", boxes) != std::string::npos
                         ? ", asked naming A and B"
                         : followed.substr(boxes));

        // The evaluation: the input still shown, or on the file followed
        // to, the patent of its subject 2.
        const bool startedOver = fileAfter == "<B>";
        if (startedOver) Ask(value, std::string("type 차전 ") + kPatent);
        const std::string saved = Ask(value, "save");
        said << "; evaluation in " << Evaluations();
        if (saved.find("이 창의 파일에 저장했습니다") != std::string::npos)
            said << " (box says where)";
        else if (const std::size_t box = saved.find(" | box: ");
                 box != std::string::npos && saved.substr(box) != " | box: 가치 평가 결과를 저장하였습니다.")
            said << " (" << saved.substr(box + 3, saved.find("\\n", box) - box - 3) << ")";

        const int windows = int(Frame().m_pMdiClient->subWindowList().size());
        const std::string charted = Ask(value, "chart");
        if (int(Frame().m_pMdiClient->subWindowList().size()) > windows) {
            QMdiSubWindow* shown = Frame().m_pMdiClient->subWindowList().back();
            auto* view = qobject_cast<orbinal::views::CChartFxView*>(shown->widget());
            const velt::chart::ChartState& state = view->m_pChart->state();
            said << "; chart of "
                 << (state.seriesLegends.empty() ? std::string("nothing") : state.seriesLegends[0].toStdString())
                 << " in " << Label(qobject_cast<CChildFrame*>(shown)->m_strDatabaseFile.toStdString());
        } else {
            said << "; no chart"
                 << (charted.find("<A>") != std::string::npos && charted.find("<B>") != std::string::npos
                         ? ", box names A and B"
                         : ": " + charted);
        }
        said << MainBoxes();

        auto* view = qobject_cast<orbinal::views::CChartFormView*>(chart->widget());
        view->Control<QPlainTextEdit>(orbinal::views::kIdReview)->setPlainText(QStringLiteral("새 검토의견"));
        view->OnSaveReview();
        const std::string refused = MainBoxes();
        said << "; note in " << Notes()
             << (refused.find("<A>") != std::string::npos &&
                         refused.find(row.how == Switch::Open ? "<B>" : "<C>") != std::string::npos
                     ? ", box names both"
                     : refused);

        relation->m_lstCiting->setCurrentRow(0);
        relation->OnDblclkCitingList();
        const std::string refusedCentre = MainBoxes();
        said << "; centre in " << (recentred.empty() ? std::string("none") : recentred[0])
             << (refusedCentre.find("<A>") != std::string::npos ? ", box names both" : refusedCentre);
        if (OtherSubjectsRows(m_b) + "|" + OtherSubjectsRows(m_a) != others ||
            (fs::exists(m_c) && OtherSubjectsRows(m_c) != OtherSubjectsRows(m_a)))
            said << "; OTHER SUBJECTS' ROWS CHANGED";
        value.wait();
        Close();
        velt::mgr::resetModuleState();
        return said.str();
    }

    fs::path m_a, m_b, m_c;
    fs::path m_aOtherName;  // A by another name, for the rows that open A again
};

// The value program opened on A, a chart window of A's subject 2 open; then
// DB 열기 of B, or 다른 이름으로 저장 to a copy C; then an evaluation saved
// and a chart asked for in the value program, a review note saved on the
// chart window, the citation window re-centred.
//
// Before: the value program stayed on A without a word (its evaluation in
// A) and the main program showed its own file's CHT100 for the request; the
// review note went into B's subject 2 and the re-centring made B's chart of
// subject 2; after 다른 이름으로 저장 everything but the main program's tree
// stayed on A.
const Row kRows[] = {
    {"DB 열기, nothing typed: the value program follows", Switch::Open, false, "",
     "value program on <A>; after the switch on <B>; evaluation in B:2; chart of KR2001-0000001 (차전) in B; note in "
     "none, box names both; centre in none, box names both"},
    {"DB 열기, input kept: the value program stays on its file", Switch::Open, true, "no",
     "value program on <A>; after the switch on <A>, asked naming A and B; evaluation in A:2 (box says where); no "
     "chart, box names A and B; note in none, box names both; centre in none, box names both"},
    {"DB 열기, input dropped: the value program follows", Switch::Open, true, "yes",
     "value program on <A>; after the switch on <B>, asked naming A and B; evaluation in B:2; chart of "
     "KR2001-0000001 (차전) in B; note in none, box names both; centre in none, box names both"},
    {"다른 이름으로 저장: everything goes over to the copy", Switch::SaveAs, true, "",
     "value program on <A>; after the switch on <C>; evaluation in C:2; chart of KR2001-0000001 (이차전지) in C; "
     "note in C:2; centre in C"},
};

// A by another name: a link to its folder, "dir/../dir/A.db". It is the same
// file: nothing is refused, nothing asked, and after 다른 이름으로 저장 the
// windows go over to the copy.
//
// Before, names were compared as written: the note and the re-centring were
// refused naming two names of A, the value program asked about another file
// and, told to stay, refused its chart; after 다른 이름으로 저장 the chart
// window stayed behind on A and refused its note in the copy.
const Row kSameFileRows[] = {
    {"DB 열기 of A by a link to its folder", Switch::OpenSame, true, "",
     "value program on <A>; after the switch on <A>; evaluation in A:2; chart of KR2001-0000001 (이차전지) in A; "
     "note in A:2; centre in A"},
    {"DB 열기 of A as dir/../dir/A.db", Switch::OpenSame, true, "",
     "value program on <A>; after the switch on <A>; evaluation in A:2; chart of KR2001-0000001 (이차전지) in A; "
     "note in A:2; centre in A"},
    {"DB 열기 of A by a link, then 다른 이름으로 저장", Switch::OpenSameThenSaveAs, true, "",
     "value program on <A>; after the switch on <C>; evaluation in C:2; chart of KR2001-0000001 (이차전지) in C; "
     "note in C:2; centre in C"},
};

TEST_F(FileSwitchTest, TheSameFileByAnotherNameIsTheSameFile) {
    const fs::path link = m_home.path().parent_path() / "link";
    fs::create_directory_symlink(m_home.path(), link);
    const fs::path otherNames[] = {link / "A.db",
                                   m_home.path() / ".." / m_home.path().filename() / "A.db", link / "A.db"};
    for (std::size_t i = 0; i < std::size(kSameFileRows); ++i) {
        SCOPED_TRACE(kSameFileRows[i].name);
        for (const fs::path& file : {m_home.file("A.db"), m_home.file("B.db"), m_home.file("C.db")}) {
            fs::remove(file);
            fs::remove(file.string() + "-wal");
            fs::remove(file.string() + "-shm");
        }
        MakeFiles({});
        m_aOtherName = otherNames[i];
        EXPECT_EQ(RunRow(kSameFileRows[i], VALUE_TEST_PROGRAM, {}), kSameFileRows[i].expected);
    }
    fs::remove(link);
}

// The same through a bind mount of A's folder: the mount is this thread's
// own (the value program started from it sees it too), and goes at the end.
TEST_F(FileSwitchTest, TheSameFileThroughABindMountIsTheSameFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a bind mount for a test";
    if (::unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "unshare(CLONE_NEWNS) failed";
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) GTEST_SKIP() << "cannot make mounts private";
    const fs::path mounted = m_home.path().parent_path() / "mounted";
    fs::create_directory(mounted);
    if (::mount(m_home.path().c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind a folder";
    MakeFiles({});
    m_aOtherName = mounted / "A.db";
    const Row row = {"DB 열기 of A through a bind mount", Switch::OpenSame, true, "", kSameFileRows[0].expected};
    EXPECT_EQ(RunRow(row, VALUE_TEST_PROGRAM, {}), row.expected);
    ::umount2(mounted.c_str(), MNT_DETACH);
}

TEST_F(FileSwitchTest, EverySaveLandsInTheFileAndSubjectMeant) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        for (const fs::path& file : {m_home.file("A.db"), m_home.file("B.db"), m_home.file("C.db")}) {
            fs::remove(file);
            fs::remove(file.string() + "-wal");
            fs::remove(file.string() + "-shm");
        }
        MakeFiles({});
        EXPECT_EQ(RunRow(row, VALUE_TEST_PROGRAM, {}), row.expected);
    }
}

// The same from a share that can only be read, as another user: the
// program starts on the shared file, the value program holds input it
// could not save there; 다른 이름으로 저장 makes a copy the user may write.
const Row kShareRow = {"다른 이름으로 저장 from a read-only share", Switch::SaveAs, true, "",
                       "value program on <A>; after the switch on <C>; evaluation in C:2; chart of KR2001-0000001 "
                       "(이차전지) in C; note in C:2; centre in C"};

TEST_F(FileSwitchTest, RowOfAnotherUser) {
    const char* shared = std::getenv(kShareFile);
    if (!shared || !velt::testsupport::ParentLink::present()) GTEST_SKIP() << "run by the test below";
    std::vector<std::string> environment;
    std::istringstream lines(std::getenv(kValueEnvironment) ? std::getenv(kValueEnvironment) : "");
    for (std::string e; std::getline(lines, e);)
        if (!e.empty()) environment.push_back(e);
    MakeFiles(shared);
    velt::testsupport::ParentLink parent;
    std::string line;
    while (parent.receive(line)) parent.send(RunRow(kShareRow, std::getenv(kValueProgram), environment));
}

TEST_F(FileSwitchTest, FromAReadOnlyShareAsAnotherUserTheCopyGetsEverySave) {
    const velt::testsupport::ProgramsForAnotherUser& programs =
        velt::testsupport::programsForAnotherUser({VALUE_TEST_PROGRAM});
    VELT_SKIP_WITHOUT_ANOTHER_USER_FOR(programs);
    VELT_SKIP_WITHOUT_ANOTHER_USER();
    // The share: a folder of mode 0555 that other users can reach, the
    // file in it of mode 0444.
    fs::permissions(m_home.path().parent_path(), fs::perms(0755));
    fs::permissions(m_home.path(), fs::perms(0755));
    const fs::path share = m_home.path().parent_path() / "share";
    fs::create_directory(share);
    const fs::path shared = share / "A.db";
    FillFile(shared, "이차전지", "A의 의견");
    fs::permissions(shared, fs::perms(0444));
    fs::permissions(share, fs::perms(0555));
    const std::string before = Bytes(shared);
    std::string valueEnvironment;
    for (const std::string& e : programs.environment()) valueEnvironment += e + "\n";
    {
        velt::testsupport::ChildTestProgram program(
            "FileSwitchTest.RowOfAnotherUser",
            {std::string(kShareFile) + "=" + shared.string(),
             std::string(kValueProgram) + "=" + programs.at(VALUE_TEST_PROGRAM).string(),
             std::string(kValueEnvironment) + "=" + valueEnvironment},
            true);
        EXPECT_EQ(program.ask("row", std::chrono::seconds(120)), kShareRow.expected);
        EXPECT_EQ(program.wait(), 0);
    }
    EXPECT_TRUE(Bytes(shared) == before) << "the shared file changed";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(share)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"A.db"});
    fs::permissions(share, fs::perms(0755));
}

}  // namespace
}  // namespace orbinal::test
