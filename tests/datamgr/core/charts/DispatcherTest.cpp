#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/charts/ChartConditionForm.h"
#include "datamgr/charts/frmChartTypeCondition.h"
#include "datamgr/com/FamilyLists.h"
#include "datamgr/core/charts/ChartDispatcher.h"
#include "datamgr/core/charts/ChartRegistry.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/forms/Form.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PrivateMount.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>

namespace velt::mgr::charts::test {
namespace {

using namespace velt::mgr::charts;

// A condition dialog as the chart builders write them, whose buttons the
// test presses through the script.
class TestDialog : public ChartConditionForm {
public:
    std::string strChartType() const override { return m_mapType; }
    std::int16_t intNumOfCell() const override { return m_cells; }

    void choose(const std::string& mapType, std::int16_t cells) {
        m_mapType = mapType;
        m_cells = cells;
    }
    void ok() { finishWithChart(); }
    void closeButton() {
        velt::mgr::gintChartResult = -1;
        Unload();
    }

    static inline std::vector<std::pair<std::int32_t, std::string>> shown;

protected:
    void Form_Load() override {
        setCaption("test dialog " + strChartId);
        shown.emplace_back(lngSubjectId, strChartId);
    }

private:
    std::string m_mapType = "A";
    std::int16_t m_cells = 0;
};

// What the main program gets back from one request.
struct Reply {
    std::int16_t result = 0;
    std::string appMsg;
    std::string msg1;
    std::string retMsg1;
    std::string retMsg2;
};

class DispatcherTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        TestDialog::shown.clear();
        s = addSubject("반도체");
        for (const char* id :
             {"CHT013", "CHT017", "CHT018", "CHT019", "CHT020", "CHT028", "CHT033", "CHT034", "CHT035"})
            registry.addDialog(id, [] { return std::make_unique<TestDialog>(); });
        registry.addBuilder("CHT029", [this](std::int32_t subject) {
            builderCalls.push_back(subject);
            return builderResult;
        });
        registry.setMapTypeQuestion(AskMapType);
        registry.setCitationBuilder(
            [this](std::int32_t subject, const std::string& chartId, std::string& appl, std::string& reg) {
                citationCalls.push_back({std::to_string(subject), chartId, appl, reg});
                if (reg.empty()) reg = "UnKnown";
                return builderResult;
            });
        db().execute("INSERT INTO FilterItemInfo (subject_id, where_readable) VALUES (?, '국가 = KR')", {s});
        for (const char* sum :
             {"CHT013Sum", "CHT017Sum", "CHT018Sum", "CHT019Sum", "CHT020Sum", "CHT022Sum", "CHT028Sum",
              "CHT029Sum"})
            db().execute(std::string("INSERT INTO ") + sum +
                             " (subject_id, sel_conditions, comments) VALUES (?, 'A|B', 'look|here')",
                         {s});
        for (const char* sum : {"CHT033Sum", "CHT034Sum", "CHT035Sum"})
            db().execute(
                std::string("INSERT INTO ") + sum + " (subject_id, sel_conditions, cell_num) VALUES (?, 'T1', 4)", {s});
    }

    // The next modal dialog: press OK (with map type and cell count), Close,
    // or the window's close box.
    enum class Press { Ok, Close, CloseBox };
    void nextDialog(Press press, const std::string& mapType = "A", std::int16_t cells = 0) {
        m_script.onModalShow([press, mapType, cells](velt::forms::Form& form) {
            auto& dialog = dynamic_cast<TestDialog&>(form);
            dialog.choose(mapType, cells);
            if (press == Press::Ok)
                dialog.ok();
            else if (press == Press::Close)
                dialog.closeButton();
            else
                dialog.close();
        });
    }

    Reply call(std::int16_t menuIndex, const std::string& chartId, const std::string& msg1 = "msg1",
               const std::string& retMsg1 = "ret1") {
        ChartMenuTexts texts{"app", chartId, msg1, retMsg1, "ret2"};
        Reply reply;
        reply.result = VeltChartMgrMenu(registry, s, menuIndex, texts);
        EXPECT_EQ(texts.chartId, chartId);
        reply.appMsg = texts.appMsg;
        reply.msg1 = texts.msg1;
        reply.retMsg1 = texts.retMsg1;
        reply.retMsg2 = texts.retMsg2;
        return reply;
    }

    ChartRegistry registry;
    std::int32_t s = 0;
    std::int16_t builderResult = 1;
    std::vector<std::int32_t> builderCalls;
    std::vector<std::vector<std::string>> citationCalls;
};

void expectReply(const Reply& actual, const Reply& expected) {
    EXPECT_EQ(actual.result, expected.result);
    EXPECT_EQ(actual.appMsg, expected.appMsg);
    EXPECT_EQ(actual.msg1, expected.msg1);
    EXPECT_EQ(actual.retMsg1, expected.retMsg1);
    EXPECT_EQ(actual.retMsg2, expected.retMsg2);
}

TEST_F(DispatcherTest, DialogDoneReturnsCommentFilterAndConditions) {
    nextDialog(Press::Ok);
    expectReply(call(0, "CHT013"), {1, "look,here", "msg1", "국가 = KR", "A,B"});
    EXPECT_EQ(TestDialog::shown, (std::vector<std::pair<std::int32_t, std::string>>{{s, "CHT013"}}));
}

TEST_F(DispatcherTest, DialogClosedReturnsOnlyTheComment) {
    nextDialog(Press::Close);
    expectReply(call(0, "CHT013"), {-1, "look,here", "msg1", "ret1", "ret2"});
    nextDialog(Press::CloseBox);
    expectReply(call(0, "CHT013"), {-1, "look,here", "msg1", "ret1", "ret2"});
}

// A subject that another program deleted: its dialog opened titled
// "VELT 2.1 - " with only "[0]UnKnown" and refused only at OK. Every request
// that would make its chart is refused at the opening, saying why; no dialog
// or builder runs. The value chart, which makes nothing here, still answers.
TEST_F(DispatcherTest, ASubjectDeletedElsewhereIsRefusedAtTheOpening) {
    {
        velt::db::Connection other(dbPath());
        other.execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {s});
    }
    const struct {
        std::int16_t menu;
        const char* chartId;
    } requests[] = {{0, "CHT013"}, {0, "CHT029"}, {1, "CHT028"}};
    for (const auto& r : requests) {
        SCOPED_TRACE(r.chartId);
        m_script.clearRecords();
        EXPECT_EQ(call(r.menu, r.chartId).result, -1);
        EXPECT_EQ(messageTexts(),
                  std::vector<std::string>{"다른 곳에서 이 주제를 삭제했습니다. 삭제된 주제의 차트는 만들지 않습니다."});
        EXPECT_EQ(m_script.messages().at(0).icon(), velt::forms::vbExclamation);
    }
    EXPECT_TRUE(TestDialog::shown.empty());
    EXPECT_TRUE(m_script.modalShows().empty());
    EXPECT_TRUE(builderCalls.empty());
    EXPECT_TRUE(citationCalls.empty());
    m_script.clearRecords();
    EXPECT_EQ(call(0, "CHT100").result, 1);
    EXPECT_TRUE(messageTexts().empty());
}

// An earlier request that built the chart does not make a later closed
// dialog count as done.
TEST_F(DispatcherTest, OutcomeIsResetForEveryRequest) {
    nextDialog(Press::Ok);
    ASSERT_EQ(call(0, "CHT013").result, 1);
    nextDialog(Press::CloseBox);
    EXPECT_EQ(call(0, "CHT013").result, -1);
}

struct MapTypeCase {
    const char* name;
    const char* chartId;
    bool ok;
    const char* mapType;
};

void PrintTo(const MapTypeCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryMapDialogTest : public DispatcherTest, public ::testing::WithParamInterface<MapTypeCase> {};

TEST_P(EntryMapDialogTest, MapTypeComesBackAlsoAfterClose) {
    const MapTypeCase& c = GetParam();
    nextDialog(c.ok ? Press::Ok : Press::Close, c.mapType);
    const Reply reply = call(0, c.chartId);
    EXPECT_EQ(reply.result, c.ok ? 1 : -1);
    EXPECT_EQ(reply.msg1, c.mapType);
    EXPECT_EQ(reply.appMsg, "look,here");
    EXPECT_EQ(reply.retMsg2, c.ok ? "A,B" : "ret2");
}

INSTANTIATE_TEST_SUITE_P(Answers, EntryMapDialogTest,
                         ::testing::Values(MapTypeCase{"NationOkA", "CHT017", true, "A"},
                                           MapTypeCase{"InventorOkB", "CHT018", true, "B"},
                                           MapTypeCase{"ApplicantCloseB", "CHT019", false, "B"},
                                           MapTypeCase{"TechnologyCloseA", "CHT020", false, "A"}),
                         [](const ::testing::TestParamInfo<MapTypeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DispatcherTest, CellCountComesBackWhenBuilt) {
    for (const char* id : {"CHT033", "CHT034", "CHT035"}) {
        nextDialog(Press::Ok, "A", 3);
        expectReply(call(0, id), {1, "", "3", "국가 = KR", "T1"});
        nextDialog(Press::Close, "A", 5);
        expectReply(call(0, id), {-1, "", "msg1", "ret1", "ret2"});
    }
}

// Without a registry of its own the call goes to the library's list, which
// opens the chart's dialog.
TEST_F(DispatcherTest, LibraryRegistryAnswersThroughItsList) {
    velt::mgr::installFamilyLists();
    m_script.onModalShow([](velt::forms::Form& form) { form.close(); });
    ChartMenuTexts texts;
    texts.chartId = "CHT022";
    EXPECT_EQ(VeltChartMgrMenu(s, 0, texts), -1);
    EXPECT_EQ(texts.appMsg, "look,here");
    EXPECT_EQ(m_script.modalShows(), (std::vector<std::string>{"VELT 2.1 - 반도체"}));
    EXPECT_TRUE(messageTexts().empty());
}

// A chart of the catalogue whose dialog is not in the registry makes the
// request say what is missing, and nothing opens.
TEST_F(DispatcherTest, ChartWithoutItsDialogSaysWhatIsMissing) {
    ChartMenuTexts texts{"app", "CHT022", "msg1", "ret1", "ret2"};
    EXPECT_EQ(VeltChartMgrMenu(registry, s, 0, texts), -1);
    EXPECT_EQ(texts.appMsg, "look,here");
    EXPECT_EQ(texts.retMsg2, "ret2");
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_NE(messageTexts()[0].find("frmChart022Condition"), std::string::npos);
    EXPECT_TRUE(m_script.modalShows().empty());
}

// A file that cannot be written: on read-only media, made by a build whose
// triggers of the working tables were others (no table can count as
// current there, so every dialog would have to rebuild, which the file
// forbids), or in a folder the user may not write (where the log's files
// cannot be made: the file could not be opened at all, and every request,
// the value chart's too, then took it for a file of an older layout). No
// chart could be stored anyway. Every chart request that would write says
// at once, in Korean, that the chart cannot be shown from a read-only file
// (the file holds none of the subject's), or refuses the comment with the
// read-only sentence, and opens nothing; the value chart, which writes
// nothing here, still answers.
TEST_F(DispatcherTest, OnAReadOnlyFileEveryChartRequestSaysWhyAndOpensNothing) {
    const auto media = home().file("media");
    std::filesystem::create_directory(media);
    const auto file = media / "velt21.db";
    // The file, its subject, and the triggers of an older build.
    const auto make = [&]() -> std::int32_t {
        velt::testsupport::newAnalysisDatabase(file);
        std::int32_t subject = 0;
        {
            velt::db::Connection conn(file);
            subject = velt::testsupport::addSubject(conn, "읽기 전용", 1);
            conn.execute(
                "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, filter_flag) VALUES (?1, ?1, 'K1', "
                "'A|B', 1)",
                {subject});
        }
        resetModuleState();
        OpenDatabase();
        BuildApplAssignee(subject, 0);
        BuildSubjectAppl(subject, 0);
        // The triggers of an older build: one update trigger for every table.
        sharedConn().execute("DROP TRIGGER WorkTableState_ApplMain_update_ApplAssignee");
        sharedConn().execute(
            "CREATE TRIGGER WorkTableState_ApplMain_update AFTER UPDATE ON ApplMain BEGIN "
            "DELETE FROM WorkTableState WHERE subject_id IN (OLD.subject_id, NEW.subject_id); END");
        resetModuleState();
        return subject;
    };
    // The requests on the file opened as the data source; what went wrong.
    const auto requestsOn = [&](std::int32_t subject) -> std::string {
        m_script.clearRecords();
        // Without its box: one that cannot open would ask again and again.
        if (const std::optional<std::string> error = ConnectDatabase()) return "not opened: " + *error;
        if (!gConn || !gConn->isOpen()) return "not opened";
        velt::mgr::installFamilyLists();
        std::string failures;
        const struct {
            std::int16_t menu;
            const char* chartId;
        } requests[] = {{0, "CHT003"}, {0, "CHT029"}, {1, "CHT028"}, {2, "CHT003"}, {3, "CHT003"}};
        const auto messagesSince = [&](std::size_t before) {
            const std::vector<std::string> all = messageTexts();
            return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        };
        if (!messageTexts().empty()) failures += "opening said: " + messageTexts()[0] + "\n";
        for (const auto& r : requests) {
            const std::size_t before = messageTexts().size();
            ChartMenuTexts texts{"app", r.chartId, "K1", "", ""};
            const std::int16_t result = VeltChartMgrMenu(subject, r.menu, texts);
            const std::vector<std::string> said = messagesSince(before);
            const std::string request = std::string(r.chartId) + " menu " + std::to_string(r.menu);
            if (result != -1) failures += request + ": result " + std::to_string(result) + "\n";
            // A comment is a write refused; a chart the file does not hold
            // for the subject cannot be shown, and no box promises it.
            const bool told = said.size() == 1 &&
                              (r.menu == 2 ? said[0] == velt::db::kReadOnlyDatabaseText
                                           : said[0].find("읽기 전용 파일에서 보여 드릴 수 없습니다.") !=
                                                     std::string::npos &&
                                                 said[0].find("그대로 볼 수 있습니다") == std::string::npos);
            if (!told)
                failures += request + ": said " + std::to_string(said.size()) + " messages: " +
                            (said.empty() ? std::string() : said[0]) + "\n";
        }
        if (!m_script.modalShows().empty()) failures += "a dialog was opened\n";
        const std::size_t before = messageTexts().size();
        ChartMenuTexts value{"app", "CHT100", "", "", ""};
        if (VeltChartMgrMenu(subject, 0, value) != 1) failures += "the value chart did not answer\n";
        if (!messagesSince(before).empty()) failures += "the value chart said something\n";
        for (const char* side : {"-wal", "-shm"})
            if (std::filesystem::exists(file.string() + side)) failures += std::string("its ") + side + " was made\n";
        return failures;
    };
    {
        SCOPED_TRACE("read-only media");
        const auto outcome = velt::testsupport::runOnPrivateMount(media, 16 << 20, [&]() -> std::string {
            const std::int32_t subject = make();
            if (!velt::testsupport::remountReadOnly(media)) return "cannot remount read-only";
            return requestsOn(subject);
        });
        if (outcome.skipped)
            std::cerr << "skipped on read-only media: " << outcome.message << "\n";
        else
            EXPECT_EQ(outcome.message, "");
        resetModuleState();
    }
    {
        SCOPED_TRACE("a folder the user may not write");
        std::filesystem::remove_all(media);
        std::filesystem::create_directory(media);
        const std::int32_t subject = make();
        velt::db::testing::setFolderWritable([&](const std::filesystem::path& folder) { return folder != media; });
        EXPECT_EQ(requestsOn(subject), "");
        resetModuleState();
        velt::db::testing::setFolderWritable({});
    }
}

// The data source's file lies in a folder the user may not write, beside a
// log that still holds commits but without the log's index (a folder copied
// without its -shm): nothing this user does in the program can read that
// log. The connection box with Retry could never succeed, and every request
// after it said the file was of an older layout. Every request of the menus
// now says in Korean what is the matter and what to do, with OK only.
TEST_F(DispatcherTest, AFileWhoseLogCannotBeReadHereIsToldSoAtEveryRequest) {
    const std::filesystem::path share = home().file("share");
    std::filesystem::create_directory(share);
    const std::filesystem::path file = share / "velt21.db";
    {
        velt::db::Connection owner(dbPath(), velt::db::OpenMode::MustExist);
        owner.execute("UPDATE ArcSubjectTree SET subject_name = 'in the log' WHERE subject_id = ?", {s});
        velt::testsupport::copyFileBytes(dbPath(), file);
        std::filesystem::copy_file(velt::db::databaseSideFile(dbPath(), "-wal"),
                                   velt::db::databaseSideFile(file, "-wal"));
    }
    ASSERT_GT(std::filesystem::file_size(velt::db::databaseSideFile(file, "-wal")), 0u);
    resetModuleState();
    velt::testsupport::useAsDataSource(file);
    velt::db::testing::setFolderWritable([&](const std::filesystem::path& folder) { return folder != share; });
    // A box that offers Retry is cancelled (its default would retry forever).
    m_script.whileBoxOpen([this](const velt::forms::testing::ShownMessage& box) {
        if (box.buttonSet() == velt::forms::vbRetryCancel) m_script.answer(velt::forms::vbCancel);
    });
    m_script.clearRecords();
    std::vector<std::int16_t> results;
    for (int i = 0; i < 2; ++i) results.push_back(call(0, "CHT013").result);
    velt::mgr::TreeDialogRegistry dialogs;
    velt::mgr::tree::TreeMenuTexts texts{"before", "name", "", ""};
    std::int32_t id = s;
    results.push_back(velt::mgr::tree::VeltTreeMgrMenus(id, 1, texts, dialogs));
    velt::db::testing::setFolderWritable({});
    m_script.whileBoxOpen({});
    EXPECT_EQ(results, (std::vector<std::int16_t>{-1, -1, -1}));
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& box : shown) {
        EXPECT_NE(box.prompt.find("velt21.db-wal"), std::string::npos) << box.prompt;
        EXPECT_NE(box.prompt.find("velt21.db-shm"), std::string::npos) << box.prompt;
        EXPECT_NE(box.prompt.find("쓸 수 있는 폴더에 복사"), std::string::npos) << box.prompt;
        EXPECT_EQ(box.buttonSet(), velt::forms::vbOKOnly);
        EXPECT_EQ(box.icon(), velt::forms::vbCritical);
        EXPECT_EQ(box.title, "연결 실패");
    }
    EXPECT_TRUE(TestDialog::shown.empty());
    EXPECT_FALSE(std::filesystem::exists(velt::db::databaseSideFile(file, "-shm")));
}

TEST_F(DispatcherTest, BuilderResultIsTheOutcome) {
    expectReply(call(0, "CHT029"), {1, "look,here", "msg1", "국가 = KR", "A,B"});
    builderResult = -1;
    expectReply(call(0, "CHT029"), {-1, "look,here", "msg1", "ret1", "ret2"});
    EXPECT_EQ(builderCalls, (std::vector<std::int32_t>{s, s}));
    EXPECT_TRUE(TestDialog::shown.empty());
}

TEST_F(DispatcherTest, ValueChartIsAnsweredAtOnce) {
    expectReply(call(0, "CHT100"), {1, "app", "msg1", "", ""});
    EXPECT_TRUE(TestDialog::shown.empty());
    EXPECT_TRUE(m_script.messages().empty());
}

struct UnknownIdCase {
    const char* name;
    const char* chartId;
    const char* appMsg;
};

void PrintTo(const UnknownIdCase& c, std::ostream* os) {
    *os << c.name;
}

class UnknownChartTest : public DispatcherTest, public ::testing::WithParamInterface<UnknownIdCase> {};

// Ids nothing answers return -1 with GetChartComment's reply; a lower-case
// id opens no dialog, though the database finds its comment.
TEST_P(UnknownChartTest, NothingIsDone) {
    const UnknownIdCase& c = GetParam();
    expectReply(call(0, c.chartId), {-1, c.appMsg, "msg1", "ret1", "ret2"});
    EXPECT_TRUE(TestDialog::shown.empty());
    EXPECT_TRUE(m_script.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Ids, UnknownChartTest,
                         ::testing::Values(UnknownIdCase{"CHT038", "CHT038", ""}, UnknownIdCase{"CHT041", "CHT041", ""},
                                           UnknownIdCase{"Text", "hello", ""},
                                           UnknownIdCase{"Empty", "", "챠트이름이 없습니다"},
                                           UnknownIdCase{"LowerCase", "cht013", "look,here"}),
                         [](const ::testing::TestParamInfo<UnknownIdCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DispatcherTest, ChartWithoutItsDialogOrBuilderTellsWhatIsMissing) {
    ChartRegistry empty;
    ChartMenuTexts request;
    request.chartId = "CHT021";
    EXPECT_EQ(VeltChartMgrMenu(empty, s, 0, request), -1);
    request.chartId = "CHT036";
    EXPECT_EQ(VeltChartMgrMenu(empty, s, 0, request), -1);
    const std::vector<std::string> texts = messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("frmChart021Condition"), std::string::npos);
    EXPECT_NE(texts[1].find("MakeChart036"), std::string::npos);
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
}

TEST_F(DispatcherTest, CitationChartAroundAnotherPatent) {
    expectReply(call(1, "CHT028", "KR100(R100)", "ret1"), {1, "look,here", "KR100", "국가 = KR", "A,B"});
    builderResult = -1;
    expectReply(call(1, "CHT028", "KR200", "given"), {-1, "app", "KR200", "given", "ret2"});
    expectReply(call(1, "CHT028", "", ""), {-1, "app", "", "UnKnown", "ret2"});
    expectReply(call(1, "CHT028", "KR3)x(", "kept"), {-1, "app", "KR3)x(", "kept", "ret2"});
    EXPECT_EQ(citationCalls, (std::vector<std::vector<std::string>>{{std::to_string(s), "CHT028", "KR100", "R100"},
                                                                    {std::to_string(s), "CHT028", "KR200", "given"},
                                                                    {std::to_string(s), "CHT028", "", ""},
                                                                    {std::to_string(s), "CHT028", "KR3)x(", "kept"}}));
}

struct CitationTextCase {
    const char* name;
    const char* msg1;       // as the citation view sends it
    std::int16_t built;     // what the builder answers
    const char* givenAppl;  // what the builder receives
    const char* givenReg;
    Reply reply;
};

void PrintTo(const CitationTextCase& c, std::ostream* os) {
    *os << c.name;
}

class CitationTextTest : public DispatcherTest, public ::testing::WithParamInterface<CitationTextCase> {};

// The patent's text is split at its first "(" and first ")" only when it
// has both; the two numbers stay in lpszMsg1 and lpszRetMsg1 when nothing is
// built, and the texts of the chart replace the second number when it is.
TEST_P(CitationTextTest, SplitsTheNumbersOnlyWithBothParentheses) {
    const CitationTextCase& c = GetParam();
    builderResult = c.built;
    expectReply(call(1, "CHT028", c.msg1, "given"), c.reply);
    EXPECT_EQ(citationCalls,
              (std::vector<std::vector<std::string>>{{std::to_string(s), "CHT028", c.givenAppl, c.givenReg}}));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CitationTextTest,
    ::testing::Values(
        CitationTextCase{"BothBuilt", "KR1(R1)", 1, "KR1", "R1", {1, "look,here", "KR1", "국가 = KR", "A,B"}},
        CitationTextCase{"BothNotBuilt", "KR1(R1)", -1, "KR1", "R1", {-1, "app", "KR1", "R1", "ret2"}},
        CitationTextCase{"EmptySecondNumber", "KR1()", -1, "KR1", "", {-1, "app", "KR1", "UnKnown", "ret2"}},
        CitationTextCase{"OpeningOnly", "KR1(R1", -1, "KR1(R1", "given", {-1, "app", "KR1(R1", "given", "ret2"}},
        CitationTextCase{"ClosingOnly", "KR1R1)", -1, "KR1R1)", "given", {-1, "app", "KR1R1)", "given", "ret2"}},
        CitationTextCase{"Empty", "", -1, "", "given", {-1, "app", "", "given", "ret2"}}),
    [](const ::testing::TestParamInfo<CitationTextCase>& info) { return std::string(info.param.name); });

TEST_F(DispatcherTest, CitationRequestForAnotherChartDoesNothing) {
    expectReply(call(1, "CHT013", "KR100(R100)"), {-1, "app", "KR100(R100)", "ret1", "ret2"});
    EXPECT_TRUE(citationCalls.empty());
}

TEST_F(DispatcherTest, SavingACommentReturnsNothingDone) {
    expectReply(call(2, "CHT013", "new|comment"), {-1, "app", "new|comment", "ret1", "ret2"});
    EXPECT_EQ(value("SELECT comments FROM CHT013Sum"), Variant("new|comment"));
}

TEST_F(DispatcherTest, PreviousChartIsSwappedIn) {
    db().execute("INSERT INTO CHT013Old (subject_id, row, col, val) VALUES (?, 0, 1, 'prev')", {s});
    db().execute("UPDATE CHT013Sum SET sel_conditions_old = 'X|Y'");
    expectReply(call(3, "CHT013"), {1, "look,here", "msg1", "국가 = KR", "X,Y"});
    expectReply(call(3, "CHT029"), {-1, "app", "msg1", "ret1", "ret2"});
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"이전 차트 데이터가 없습니다"}));
}

TEST_F(DispatcherTest, PreviousCellMatrixGivesItsCellCountEvenWithoutPreviousRows) {
    expectReply(call(3, "CHT033"), {-1, "app", "4", "ret1", "ret2"});
    db().execute("INSERT INTO CHT033Old (subject_id, row, col, val) VALUES (?, 0, 1, 'prev')", {s});
    db().execute("UPDATE CHT033Sum SET cell_num_old = 2");
    expectReply(call(3, "CHT033"), {1, "", "2", "국가 = KR", "없음"});
}

TEST_F(DispatcherTest, PreviousEntryMapGivesTheMapTypeAnswered) {
    db().execute("INSERT INTO CHT017BOld (subject_id, item, yearb) VALUES (?, 'KR', '1999')", {s});
    m_script.onModalShow([](velt::forms::Form& form) {
        auto& question = dynamic_cast<frmChartTypeCondition&>(form);
        question.optEntryPeriod->setValue(true);
        question.cmdOk_Click();
    });
    expectReply(call(3, "CHT017"), {1, "look,here", "B", "국가 = KR", "없음"});
    EXPECT_EQ(rows("SELECT * FROM CHT017B"), (Rows{{"KR", "1999"}}));

    m_script.onModalShow([](velt::forms::Form& form) { dynamic_cast<frmChartTypeCondition&>(form).cmdClose_Click(); });
    expectReply(call(3, "CHT017"), {-1, "app", "A", "ret1", "ret2"});
}

TEST_F(DispatcherTest, OtherMenuIndexesDoNothing) {
    for (std::int16_t menu : {-1, 4, 100}) expectReply(call(menu, "CHT013"), {-1, "app", "msg1", "ret1", "ret2"});
    EXPECT_TRUE(TestDialog::shown.empty());
}

// A database of the older layout is refused for every menu index with the
// three-line message, and no parameter changes.
TEST_F(DispatcherTest, OlderDatabaseIsRefused) {
    velt::mgr::gblnCurrentDb = 0;
    for (std::int16_t menu : {0, 1, 2, 3}) {
        nextDialog(Press::Ok);
        expectReply(call(menu, menu == 1 ? "CHT028" : "CHT013", "KR1(R1)"), {-1, "app", "KR1(R1)", "ret1", "ret2"});
    }
    ASSERT_EQ(m_script.messages().size(), 4u);
    EXPECT_EQ(m_script.messages()[0].prompt,
              "이전 버전의 MDB를 사용하고 있습니다.\t\r최신 버전의 MDB 파일(예를 들어 Velt21.mdb)을 선택하신 후,\t\r"
              "주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요");
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbCritical);
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
    EXPECT_TRUE(TestDialog::shown.empty());
    EXPECT_TRUE(citationCalls.empty());
    EXPECT_EQ(value("SELECT comments FROM CHT013Sum"), Variant("look|here"));
}

// Every chart id of menu index 0, written out as the dispatcher's table
// gives it: a condition dialog of the same number, or a dialog-less builder.
// Each is answered by its own dialog or builder, for the subject asked for,
// and nothing else runs.
TEST_F(DispatcherTest, EveryChartIdIsAnsweredByItsDialogOrBuilder) {
    const std::set<int> builders{29, 36, 37, 39, 40, 43, 44};
    ChartRegistry full;
    std::vector<std::pair<std::int32_t, std::string>> built;
    for (int n = 1; n <= 46; ++n) {
        if (n == 38 || n == 41) continue;
        char id[8];
        std::snprintf(id, sizeof id, "CHT%03d", n);
        const std::string chartId = id;
        if (builders.count(n))
            full.addBuilder(chartId, [&built, chartId](std::int32_t subject) -> std::int16_t {
                built.emplace_back(subject, chartId);
                return 1;
            });
        else
            full.addDialog(chartId, [] { return std::make_unique<TestDialog>(); });
    }
    for (int n = 1; n <= 46; ++n) {
        if (n == 38 || n == 41) continue;
        char id[8];
        std::snprintf(id, sizeof id, "CHT%03d", n);
        TestDialog::shown.clear();
        built.clear();
        if (!builders.count(n)) nextDialog(Press::Ok, "B", 2);
        ChartMenuTexts texts{"app", id, "msg1", "", ""};
        EXPECT_EQ(VeltChartMgrMenu(full, s, 0, texts), 1) << id;
        const std::vector<std::pair<std::int32_t, std::string>> expected{{s, id}};
        EXPECT_EQ(builders.count(n) ? built : TestDialog::shown, expected) << id;
        EXPECT_TRUE(builders.count(n) ? TestDialog::shown.empty() : built.empty()) << id;
        EXPECT_EQ(texts.retMsg1, "국가 = KR") << id;
        const char* msg1 = "msg1";
        if (n >= 17 && n <= 20)
            msg1 = "B";
        else if (n >= 33 && n <= 35)
            msg1 = "2";
        EXPECT_EQ(texts.msg1, msg1) << id;
    }
    EXPECT_TRUE(messageTexts().empty());
}

TEST(ChartRegistryTest, AcceptsOnlyWhatTheCatalogueSays) {
    ChartRegistry registry;
    auto dialog = [] { return std::unique_ptr<ChartConditionDialog>(); };
    auto builder = [](std::int32_t) -> std::int16_t { return 1; };
    EXPECT_NO_THROW(registry.addDialog("CHT013", dialog));
    EXPECT_THROW(registry.addDialog("CHT013", dialog), std::invalid_argument);
    EXPECT_THROW(registry.addDialog("CHT029", dialog), std::invalid_argument);
    EXPECT_THROW(registry.addDialog("CHT038", dialog), std::invalid_argument);
    EXPECT_THROW(registry.addDialog("cht014", dialog), std::invalid_argument);
    EXPECT_THROW(registry.addBuilder("CHT013", builder), std::invalid_argument);
    EXPECT_THROW(registry.addBuilder("CHT100", builder), std::invalid_argument);
    EXPECT_NO_THROW(registry.addBuilder("CHT029", builder));
    EXPECT_NE(registry.dialog("CHT013"), nullptr);
    EXPECT_EQ(registry.dialog("CHT014"), nullptr);
    EXPECT_EQ(registry.builder("CHT036"), nullptr);
    EXPECT_EQ(registry.citationBuilder(), nullptr);
    registry.clear();
    EXPECT_EQ(registry.dialog("CHT013"), nullptr);
}

}  // namespace
}  // namespace velt::mgr::charts::test
