// The subject tree's commands through the real data manager: the dialog each
// command opens (stand-in dialogs record the subject they were given), the
// reload and root selection afterwards, adding, deleting and renaming a
// subject, and the requests to the search agent.
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/TreeMenuDialog.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectDlg.h"
#include "main/shell/CSubjectInfoDlg.h"
#include "main/shell/CSubjectView.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/forms/Constants.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "support/FrameFixture.h"
#include "tests/support/ChildTestProgram.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace orbinal::test {
namespace {

// What the stand-in dialogs saw, and the outcome they leave.
struct DialogLog {
    std::vector<std::pair<std::string, std::int32_t>> opened;  // form, subject
    std::int16_t outcome = 1;
};

class RecordingDialog : public velt::mgr::TreeMenuDialog {
public:
    RecordingDialog(std::string form, DialogLog& log) : m_form(std::move(form)), m_log(log) {}
    void setSubjectId(std::int32_t id) override { m_subject = id; }
    void show(int) override {
        m_log.opened.emplace_back(m_form, m_subject);
        velt::mgr::gintDialogResult = m_log.outcome;
    }

private:
    std::string m_form;
    DialogLog& m_log;
    std::int32_t m_subject = -999;
};

class SubjectCommandsTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(Start());
        {
            velt::db::Connection db(m_home.file("velt21.db"));
            db.execute(
                "INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status, cnt_total, cnt_filtered, "
                "owner, comment) VALUES (5, '반도체', 1, 0, 40, 12, '김', '메모'), (9, '메모리', 5, 0, 7, 7, NULL, "
                "NULL)");
        }
        // Stand-ins for every dialog of the tree menu.
        m_saved = std::move(velt::mgr::treeMenuDialogs());
        velt::mgr::treeMenuDialogs() = velt::mgr::TreeDialogRegistry{};
        for (const char* form :
             {velt::mgr::kFrmNavigator, velt::mgr::kFrmMerge, velt::mgr::kFrmFiltering, velt::mgr::kFrmCodeMgmt,
              velt::mgr::kFrmRep, velt::mgr::kFrmTreeInfo, velt::mgr::kFrmEdit, velt::mgr::kFrmMergeMDBFile,
              velt::mgr::kFrmExcelExport, velt::mgr::kFrmExcelImport, velt::mgr::kFrmZUNO, velt::mgr::kFrmOptions})
            velt::mgr::treeMenuDialogs().add(form, [this, name = std::string(form)] {
                return std::make_unique<RecordingDialog>(name, m_log);
            });
        Frame().show();
        View().resize(300, 400);
        View().Reload();
        Select(9);
        Frame().m_nSubjectId = 5;  // the frame's subject differs from the row's: which one goes is seen
    }
    void TearDown() override {
        velt::mgr::treeMenuDialogs() = std::move(m_saved);
        FrameFixture::TearDown();
    }
    CSubjectView& View() { return *Frame().m_wndLeftPane->GetView<CSubjectView>(); }
    QTreeWidgetItem* ItemOf(int subjectId) { return View().ItemOfRow(View().FindRowBySubjectId(subjectId)); }
    void Select(int subjectId) {
        View().expandAll();
        View().setCurrentItem(ItemOf(subjectId));
    }
    std::string Names() {
        velt::db::Connection db(m_home.file("velt21.db"));
        return db.scalar("SELECT group_concat(subject_name, ',') FROM (SELECT subject_name FROM ArcSubjectTree "
                         "WHERE subject_id <> 1 ORDER BY subject_id)")
            .toString();
    }
    // Runs the command's dialogs with the given texts (one entry per showing;
    // an empty optional cancels).
    void AnswerDialogs(std::vector<std::optional<std::array<QString, 3>>> answers) {
        auto queue = std::make_shared<decltype(answers)>(std::move(answers));
        View().m_execDialog = [queue, this](QDialog& dialog) {
            m_dialogTexts.push_back({});
            QLineEdit* edits[3] = {dialog.findChild<QLineEdit*>(QStringLiteral("edit1025")),
                                   dialog.findChild<QLineEdit*>(QStringLiteral("edit1026")),
                                   dialog.findChild<QLineEdit*>(QStringLiteral("edit1027"))};
            if (auto* info = qobject_cast<CSubjectInfoDlg*>(&dialog)) info->OnInitDialog();
            for (QLineEdit* e : edits) m_dialogTexts.back() << (e ? e->text() : QStringLiteral("?"));
            if (queue->empty() || !queue->front()) {
                if (!queue->empty()) queue->erase(queue->begin());
                return int(QDialog::Rejected);
            }
            const std::array<QString, 3> texts = *queue->front();
            queue->erase(queue->begin());
            for (int i = 0; i < 3; ++i) edits[i]->setText(texts[size_t(i)]);
            if (auto* add = qobject_cast<CSubjectDlg*>(&dialog)) add->OnOK();
            if (auto* info = qobject_cast<CSubjectInfoDlg*>(&dialog)) info->OnOK();
            return int(QDialog::Accepted);
        };
    }

    velt::mgr::TreeDialogRegistry m_saved;
    DialogLog m_log;
    std::vector<QStringList> m_dialogTexts;
};

struct CommandCase {
    int id;
    const char* form;      // "" when no dialog opens
    std::int32_t subject;  // the subject the dialog is given: 9 the row, 5 the frame
    bool reloads;
    bool rootSelected;
};

TEST_F(SubjectCommandsTest, EachCommandOpensItsDialogForItsSubjectAndReloadsAsItSays) {
    const CommandCase cases[] = {
        {CSubjectView::ID_BATCH_EDIT, velt::mgr::kFrmNavigator, 9, true, false},
        {CSubjectView::ID_RECORD_EDIT, velt::mgr::kFrmEdit, 9, true, false},
        {CSubjectView::ID_FILTERING, velt::mgr::kFrmFiltering, 9, true, true},
        {CSubjectView::ID_MERGE_SUBJECT, velt::mgr::kFrmMerge, 9, true, true},
        {CSubjectView::ID_MERGE_FILE, velt::mgr::kFrmMergeMDBFile, 9, true, true},
        {CSubjectView::ID_MERGE_FILE2, velt::mgr::kFrmMergeMDBFile, 9, true, true},
        {CSubjectView::ID_CODES, velt::mgr::kFrmCodeMgmt, 9, false, false},
        {CSubjectView::ID_REP_NAMES, velt::mgr::kFrmRep, 9, true, false},
        {CSubjectView::ID_EXCEL_IMPORT, velt::mgr::kFrmExcelImport, 9, true, false},
        {CSubjectView::ID_EXCEL_EXPORT, velt::mgr::kFrmExcelExport, 9, false, false},
        {CSubjectView::ID_OPTIONS, velt::mgr::kFrmOptions, 9, false, false},
        {CSubjectView::ID_SUBJECT_INFO, velt::mgr::kFrmTreeInfo, 5, false, false},
        {CSubjectView::ID_ZUNO_JOB, velt::mgr::kFrmZUNO, 5, false, false},
        {CSubjectView::ID_DM_HELP, "", 0, false, false},
    };
    for (const CommandCase& c : cases) {
        for (std::int16_t outcome : {std::int16_t(1), std::int16_t(-1)}) {
            SCOPED_TRACE(testing::Message() << "command " << c.id << " outcome " << outcome);
            Select(9);
            Frame().m_nSubjectId = 5;
            m_log = {};
            m_log.outcome = outcome;
            // A reload rebuilds every item: the mark goes with the old one.
            ItemOf(9)->setData(0, Qt::UserRole, 42);
            View().RunTreeMenu(c.id);
            if (*c.form) {
                ASSERT_EQ(m_log.opened.size(), 1u);
                EXPECT_EQ(m_log.opened[0].first, c.form);
                EXPECT_EQ(m_log.opened[0].second, c.subject);
            } else {
                EXPECT_TRUE(m_log.opened.empty());
            }
            const bool reloaded = !ItemOf(9)->data(0, Qt::UserRole).isValid();
            EXPECT_EQ(reloaded, c.reloads && outcome > 0);
            EXPECT_EQ(View().currentItem() == View().m_hRoot, c.rootSelected && outcome > 0);
            EXPECT_FALSE(Frame().m_bBusy);
        }
    }
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(SubjectCommandsTest, NoSelectedRowNoCall) {
    View().setCurrentItem(nullptr);
    ASSERT_EQ(View().m_nSelRow, -1);
    View().RunTreeMenu(CSubjectView::ID_BATCH_EDIT);
    View().OnDeleteSubject();
    View().OnAddSubject();
    EXPECT_TRUE(m_log.opened.empty());
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(SubjectCommandsTest, AddAsksAgainForAnEmptyNameAndShowsTheNewSubjectUnderItsParent) {
    Select(5);
    AnswerDialogs({std::array<QString, 3>{QString(), QStringLiteral("설명"), QStringLiteral("저자")},
                   std::array<QString, 3>{QStringLiteral("O'Neil (칩)"), QStringLiteral("설명"), QStringLiteral("저자")}});
    View().OnAddSubject();
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt, "주제 이름은 꼭 입력하여야 합니다.\n 다시 시도하십시오.");
    EXPECT_EQ(m_script->messages()[0].title, "Velt 2.1");
    ASSERT_EQ(m_dialogTexts.size(), 2u);
    EXPECT_EQ(m_dialogTexts[1], (QStringList{QString(), QStringLiteral("설명"), QStringLiteral("저자")}))
        << "the dialog comes back with what was typed";
    EXPECT_EQ(Names(), "반도체,메모리,O'Neil (칩)");
    QTreeWidgetItem* parent = ItemOf(5);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->childCount(), 2);
    EXPECT_EQ(parent->child(1)->text(0), QStringLiteral("O'Neil (칩)(0/0)"));
    EXPECT_TRUE(parent->isExpanded()) << "the parent is revealed";
    velt::db::Connection db(m_home.file("velt21.db"));
    EXPECT_EQ(db.scalar("SELECT owner || '|' || comment FROM ArcSubjectTree WHERE subject_name = 'O''Neil (칩)'")
                  .toString(),
              "저자|설명");
}

TEST_F(SubjectCommandsTest, AddCancelledAfterTheMessageCallsNothing) {
    AnswerDialogs({std::array<QString, 3>{}, std::nullopt});
    View().OnAddSubject();
    EXPECT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(Names(), "반도체,메모리");
}

TEST_F(SubjectCommandsTest, DeleteAsksAndAnsweredYesRemovesTheSubjectAndSelectsTheRoot) {
    m_script->answers({velt::forms::vbNo, velt::forms::vbYes});
    View().OnDeleteSubject();
    EXPECT_EQ(Names(), "반도체,메모리") << "No keeps it";
    View().OnDeleteSubject();
    ASSERT_EQ(m_script->messages().size(), 2u);
    EXPECT_EQ(m_script->messages()[1].prompt, "선택하신 주제를\n삭제하시겠습니까?");
    EXPECT_EQ(m_script->messages()[1].title, "VELT 2.1");
    EXPECT_EQ(Names(), "반도체");
    EXPECT_EQ(ItemOf(5)->childCount(), 0);
    EXPECT_TRUE(ItemOf(5)->isExpanded()) << "the former parent is revealed";
    EXPECT_EQ(View().currentItem(), View().m_hRoot);
}

// A subject whose hits the agent still downloads, or keeps waiting to be
// stored, is deleted only after a question that names those jobs and says
// their hits will not be stored: here a job of the subject under the one
// chosen.
TEST_F(SubjectCommandsTest, DeletingASubjectWithAJobUnderWayNamesTheJobInTheQuestion) {
    std::int64_t running = 0, kept = 0;
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("INSERT INTO ArcJobLog (subject_id, job_type) VALUES (9, 'Agent')");
        running = db.lastInsertId();
        db.execute("INSERT INTO ArcJobLog (subject_id, job_type) VALUES (9, 'Agent')");
        kept = db.lastInsertId();
        db.execute("INSERT INTO ArcJobLog (subject_id, job_type) VALUES (5, 'Agent')");
        const std::int64_t elsewhere = db.lastInsertId();
        for (const std::int64_t job : {running, running, kept, elsewhere})
            db.execute("INSERT INTO AgtSearchResult (job_id, appl_num) VALUES (?, 'KR1')", {job});
        db.execute("INSERT INTO AgtPendingAnalysis (job_id, running) VALUES (?, 1), (?, NULL), (?, 1)",
                   {running, kept, elsewhere});
    }
    m_script->answers({velt::forms::vbNo, velt::forms::vbNo});
    Select(5);
    View().OnDeleteSubject();
    Select(9);
    View().OnDeleteSubject();
    ASSERT_EQ(m_script->messages().size(), 2u);
    const auto jobLine = [](std::int64_t job, const char* state, int hits) {
        return "작업 " + std::to_string(job) + " (" + state + "): " + std::to_string(hits) + "건";
    };
    EXPECT_EQ(m_script->messages()[1].prompt,
              "이 주제에는 에이전트가 받고 있거나 아직 저장하지 못한 특허가 있습니다.\n" + jobLine(running, "받는 중", 2) +
                  "\n" + jobLine(kept, "저장 대기", 1) +
                  "\n주제를 삭제하면 이 특허는 저장되지 않습니다.\n\n선택하신 주제를\n삭제하시겠습니까?");
    EXPECT_NE(m_script->messages()[0].prompt.find(jobLine(running, "받는 중", 2)), std::string::npos)
        << "a job of a subject under the one chosen is named";
    EXPECT_EQ(Names(), "반도체,메모리") << "No keeps it";
}

TEST_F(SubjectCommandsTest, RenameBindsTheTextsAndStoresEmptyOwnerAndCommentAsNull) {
    Select(5);
    AnswerDialogs({std::array<QString, 3>{QString(), QString(), QString()},
                   std::array<QString, 3>{QStringLiteral("x', owner = 'hacked"), QString(), QString()}});
    View().OnChangeSubject();
    ASSERT_EQ(m_dialogTexts.size(), 2u);
    EXPECT_EQ(m_dialogTexts[0], (QStringList{QStringLiteral("반도체"), QStringLiteral("메모"), QStringLiteral("김")}))
        << "the stored name, comment and owner";
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2.1");
    velt::db::Connection db(m_home.file("velt21.db"));
    EXPECT_EQ(db.scalar("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = 5").toString(),
              "x', owner = 'hacked");
    EXPECT_TRUE(db.scalar("SELECT owner FROM ArcSubjectTree WHERE subject_id = 5").isNull());
    EXPECT_TRUE(db.scalar("SELECT comment FROM ArcSubjectTree WHERE subject_id = 5").isNull());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ArcSubjectTree WHERE owner = 'hacked'").toInt32(), 0);
    EXPECT_EQ(ItemOf(5)->text(0), QStringLiteral("x', owner = 'hacked(12/40)"));
}

TEST_F(SubjectCommandsTest, RenameCancelledChangesNothing) {
    AnswerDialogs({std::nullopt});
    ItemOf(9)->setData(0, Qt::UserRole, 42);
    View().OnChangeSubject();
    EXPECT_EQ(Names(), "반도체,메모리");
    EXPECT_TRUE(ItemOf(9)->data(0, Qt::UserRole).isValid()) << "no reload";
}

// The agent's stand-in, started by the test or by the request itself.
class AgentRequestTest : public SubjectCommandsTest {
protected:
    void StartFakeAgent(QProcess& agent) {
        agent.setProgram(QStringLiteral(VELT_BINARY_DIR "/tests/main/orbinal_fake_agent"));
        agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        agent.start();
        ASSERT_TRUE(agent.waitForStarted());
        ASSERT_TRUE(agent.waitForReadyRead(30000));
        ASSERT_EQ(agent.readLine().trimmed(), "ready");
    }
    std::string Received(QProcess& agent) {
        agent.waitForFinished(30000);
        return agent.readAll().trimmed().toStdString();
    }
    std::int32_t LastJobId() {
        velt::db::Connection db(m_home.file("velt21.db"));
        return db.scalar("SELECT ifnull(max(job_id), 0) FROM ArcJobLog").toInt32();
    }
};

// A database file that can only be read here (a share, another user's
// folder): adding a subject answered nothing, renaming one said "Query
// Error.", a search said "Error Get Job Id". Each command now says that the
// file is read-only, in the data manager's words, and the file stays as it
// was. Adding and renaming a subject let a name be typed first, and
// deleting one asked "삭제하시겠습니까?" before the refusal: each now says it
// first, and asks nothing. Tests run as root, whom no folder stops: the
// folder is refused through what decides it.
TEST_F(AgentRequestTest, OnAReadOnlyFileEveryCommandThatWritesSaysSo) {
    const std::filesystem::path file = m_home.file("velt21.db");
    const auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The tree's own connection, the last one open, goes with the file's
    // side files and comes back read-only.
    velt::mgr::resetModuleState();
    const std::filesystem::path folder = file.parent_path();
    velt::db::testing::setFolderWritable([folder](const std::filesystem::path& f) { return f != folder; });
    View().ReopenTreeSet();
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    const std::string before = bytes();
    const std::array<QString, 3> typed{QStringLiteral("새 주제"), QStringLiteral("설명"), QStringLiteral("저자")};
    const struct {
        const char* name;
        bool askedFirst;  // the refusal alone, before any dialog or question
        std::function<void()> command;
    } commands[] = {
        {"주제 추가", true,
         [&] {
             Select(5);
             AnswerDialogs({typed});
             View().OnAddSubject();
         }},
        {"주제 정보 바꾸기", true,
         [&] {
             Select(5);
             AnswerDialogs({typed});
             View().OnChangeSubject();
         }},
        {"주제 삭제", true,
         [&] {
             m_script->answers({velt::forms::vbYes});
             View().OnDeleteSubject();
         }},
        {"검색 요청", false, [&] { View().RequestAgent(CSubjectView::ID_FREE_SITE); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        m_script->clearRecords();
        m_dialogTexts.clear();
        c.command();
        std::string said;
        bool told = false;
        for (const auto& m : m_script->messages()) {
            said += m.prompt + " | ";
            if (m.prompt != velt::db::kReadOnlyDatabaseText) continue;
            told = true;
            EXPECT_EQ(m.icon(), velt::forms::vbInformation) << "the icon of every other read-only box";
        }
        EXPECT_TRUE(told) << said;
        if (c.askedFirst) {
            EXPECT_EQ(m_script->messages().size(), 1u) << said;
            EXPECT_TRUE(m_dialogTexts.empty()) << "a dialog was shown for a name that cannot be stored";
        }
        EXPECT_TRUE(bytes() == before) << "the file changed";
    }
    velt::mgr::resetModuleState();
    velt::db::testing::setFolderWritable({});
    View().ReopenTreeSet();
    EXPECT_EQ(Names(), "반도체,메모리");
}

// The same commands in the program of another user, who opens with DB 열기
// a database file that a share gives as mode 0444 in a folder of mode 0555
// (as the user running the tests where that is not root: the modes refuse
// the owner too). The copy of this test program below is that user's
// program. Commands, one answer line each (what the command saw, the
// dialogs shown, then every box):
//   open      DB 열기 with the shared file
//   add       주제추가 on 반도체 (a name typed if a dialog comes)
//   rename    주제변경 of 반도체 (the same)
//   delete    주제삭제 of 반도체 (Yes to any question)
constexpr const char* kSharedFile = "VELT_TEST_READ_ONLY_FILE";

TEST_F(SubjectCommandsTest, ProgramOfAnotherUser) {
    const char* file = std::getenv(kSharedFile);
    if (!file || !velt::testsupport::ParentLink::present()) GTEST_SKIP() << "run by the test below";
    const std::array<QString, 3> typed{QStringLiteral("새 주제"), QStringLiteral("설명"), QStringLiteral("저자")};
    // The subjects the tree shows, as the tree names them.
    const auto Shown = [this] {
        std::string shown = "shown=";
        for (const int subject : {5, 9}) {
            QTreeWidgetItem* item = View().FindRowBySubjectId(subject) > 0 ? ItemOf(subject) : nullptr;
            shown += (item ? item->text(0).toStdString() : std::string("none")) + ",";
        }
        return shown;
    };
    velt::testsupport::ParentLink parent;
    std::string line;
    while (parent.receive(line)) {
        m_script->clearRecords();
        m_dialogTexts.clear();
        std::string answer;
        if (line == "open") {
            m_script->chooseFile(file);
            Frame().OnOpenDatabase();
            View().Reload();
            answer = Shown();
        } else if (line == "add" || line == "rename" || line == "delete") {
            Select(5);
            AnswerDialogs({typed});
            m_script->answers({velt::forms::vbYes});
            if (line == "add") View().OnAddSubject();
            if (line == "rename") View().OnChangeSubject();
            if (line == "delete") View().OnDeleteSubject();
            answer = Shown();
        } else {
            answer = "unknown command " + line;
        }
        answer += " dialogs=" + std::to_string(m_dialogTexts.size());
        for (const auto& m : m_script->messages()) answer += " | box: " + m.prompt;
        parent.send(answer);
    }
}

// Before: adding and renaming a subject let a name be typed before the
// refusal, and deleting one asked "삭제하시겠습니까?" first.
TEST_F(SubjectCommandsTest, AnotherUserOnASharedReadOnlyFileIsToldBeforeTypingOrAnsweringAnything) {
    VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER();
    namespace fs = std::filesystem;
    // The set-up put 반도체 and 메모리 in the file; the shared one is told
    // apart from the other user's own file by a name. Every connection goes,
    // and with the last its side files.
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("UPDATE ArcSubjectTree SET subject_name = '공유 메모리' WHERE subject_id = 9");
    }
    Close();
    velt::mgr::resetModuleState();
    const fs::path file = m_home.file("velt21.db");
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    // The share: a folder of mode 0555 that other users can reach, the file
    // in it of mode 0444.
    fs::permissions(m_home.path().parent_path(), fs::perms(0755));
    fs::permissions(m_home.path(), fs::perms(0755));
    const fs::path share = m_home.path().parent_path() / "share";
    fs::create_directory(share);
    const fs::path shared = share / "velt21.db";
    fs::copy_file(file, shared);
    fs::permissions(shared, fs::perms(0444));
    fs::permissions(share, fs::perms(0555));
    const auto bytes = [&] {
        std::ifstream in(shared, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    std::string refused = " dialogs=0 | box: ";
    for (const char c : std::string_view(velt::db::kReadOnlyDatabaseText)) refused += c == '\n' ? std::string("\\n") : std::string(1, c);
    {
        velt::testsupport::ChildTestProgram program("SubjectCommandsTest.ProgramOfAnotherUser",
                                                    {std::string(kSharedFile) + "=" + shared.string()},
                                                    velt::testsupport::anotherUserAvailable());
        const std::string opened = program.ask("open");
        EXPECT_EQ(opened.substr(0, opened.find(" dialogs=")), "shown=반도체(12/40),공유 메모리(7/7),") << opened;
        EXPECT_EQ(opened.find("읽기 전용"), std::string::npos) << "opening is a read: " << opened;
        for (const char* command : {"add", "rename", "delete"}) {
            SCOPED_TRACE(command);
            EXPECT_EQ(program.ask(command), "shown=반도체(12/40),공유 메모리(7/7)," + refused);
        }
        EXPECT_EQ(program.wait(), 0);
    }
    EXPECT_TRUE(bytes() == before) << "the file changed";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(share)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"velt21.db"});
    // The folder goes with the test's home: writable again first.
    fs::permissions(share, fs::perms(0755));
}

TEST_F(AgentRequestTest, ARunningAgentGetsTheNewJobAndTheFramesSubject) {
    QProcess agent;
    StartFakeAgent(agent);
    const size_t launchesBefore = m_launches->requests.size();
    View().RequestAgent(CSubjectView::ID_FILE_IMPORT);
    const std::int32_t job = LastJobId();
    ASSERT_GT(job, 0);
    EXPECT_EQ(Received(agent), "2144 " + std::to_string(job) + " 5");
    EXPECT_EQ(m_launches->requests.size(), launchesBefore) << "no second agent";
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(AgentRequestTest, AMissingAgentIsStartedAndLookedForAgain) {
    QProcess agent;
    m_launches.reset();
    velt::win::LaunchHook previous = velt::win::setLaunchHook([&](const velt::win::LaunchRequest& r) {
        if (r.program.find("veltagent") == std::string::npos) return false;
        agent.setProgram(QStringLiteral(VELT_BINARY_DIR "/tests/main/orbinal_fake_agent"));
        agent.start();
        return agent.waitForStarted();
    });
    View().RequestAgent(CSubjectView::ID_FREE_SITE);
    velt::win::setLaunchHook(previous);
    ASSERT_EQ(agent.state(), QProcess::Running) << "the request started the agent";
    agent.waitForFinished(30000);
    const QList<QByteArray> lines = agent.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].toStdString(), "2124 " + std::to_string(LastJobId()) + " 5");
    EXPECT_TRUE(m_script->messages().empty());
}

TEST_F(AgentRequestTest, AnAgentThatNeverAppearsIsToldAndNothingIsSent) {
    const size_t launchesBefore = m_launches->requests.size();
    CSubjectView::s_agentStartWait = std::chrono::milliseconds(0);
    View().RequestAgent(CSubjectView::ID_PAID_SITE);
    CSubjectView::s_agentStartWait = std::chrono::milliseconds(10000);
    ASSERT_EQ(m_launches->requests.size(), launchesBefore + 1);
    EXPECT_NE(m_launches->requests.back().program.find("veltagent"), std::string::npos);
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_NE(m_script->messages()[0].prompt.find("Agent"), std::string::npos);
}

// An agent still ending (compacting after the main program's end) keeps the
// new one from starting; a request meanwhile waits for it to go and then for
// the new agent, instead of saying at once that no agent could be started.
TEST_F(AgentRequestTest, ARequestWaitsForAnEndingAgentToGo) {
    std::string error;
    auto ending = velt::win::registerWindowClass(
        velt::kEndingAgentWindowClass, [](velt::win::UINT, velt::win::WPARAM, velt::win::LPARAM) {
            return velt::win::LRESULT(0);
        }, &error);
    ASSERT_TRUE(ending) << error;
    QProcess agent;
    m_launches.reset();
    velt::win::LaunchHook previous = velt::win::setLaunchHook([&](const velt::win::LaunchRequest& r) {
        if (r.program.find("veltagent") == std::string::npos) return false;
        // The new agent starts once the ending one has gone.
        QTimer::singleShot(1500, [&] {
            ending.reset();
            StartFakeAgent(agent);
        });
        return true;
    });
    CSubjectView::s_agentStartWait = std::chrono::milliseconds(0);
    View().RequestAgent(CSubjectView::ID_FREE_SITE);
    CSubjectView::s_agentStartWait = std::chrono::milliseconds(10000);
    velt::win::setLaunchHook(previous);
    EXPECT_TRUE(m_script->messages().empty()) << m_script->messages()[0].prompt;
    ASSERT_EQ(agent.state(), QProcess::Running) << "the new agent was started";
    EXPECT_EQ(Received(agent), "2124 " + std::to_string(LastJobId()) + " 5");
}

TEST_F(AgentRequestTest, NoJobIdNoRequest) {
    QProcess agent;
    StartFakeAgent(agent);
    {
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("DROP TABLE ArcJobLog");
    }
    View().RequestAgent(CSubjectView::ID_FREE_SITE);
    ASSERT_FALSE(m_script->messages().empty());
    EXPECT_EQ(m_script->messages().back().prompt, "Error Get Job Id");
    // Nothing reached the agent: it is still waiting.
    EXPECT_EQ(agent.state(), QProcess::Running);
    agent.kill();
    agent.waitForFinished();
    EXPECT_TRUE(agent.readAll().isEmpty());
}

}  // namespace
}  // namespace orbinal::test
