/*
 * Drives the tree menu dispatcher, VeltTreeMgrMenus, with a command index and a subject id that
 * goes both in and out, and checks its result, its texts, the message boxes and the database rows.
 * Forms come from a registry filled with fakes that write to one shared log and hand their result
 * back through the global gintDialogResult. Indexes 7, 8 and 9 change the subject tree directly,
 * and 601 examines another database file. The last fixture points the data source "velt2" at an
 * old layout, where the dispatcher refuses everything but 601.
 */
#include "tests/datamgr/core/merge/MergeFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Constants.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velt::mgr;

namespace velt::mgr::test {
namespace {

// A dialog that writes down what the dispatcher did to it and, when shown,
// leaves its outcome as the form's buttons would.
class FakeDialog : public TreeMenuDialog {
public:
    FakeDialog(std::string name, std::vector<std::string>& log, std::optional<std::int16_t> outcome)
        : m_name(std::move(name)), m_log(log), m_outcome(outcome) {}
    void setSubjectId(std::int32_t id) override { m_log.push_back(m_name + " subject " + std::to_string(id)); }
    void setTabIndex(std::int16_t tab) override { m_log.push_back(m_name + " tab " + std::to_string(tab)); }
    void show(int modal) override {
        m_log.push_back(m_name + (modal == velt::forms::vbModal ? " modal" : " modeless"));
        // Without an outcome the global stays as it was, so a test can see whether the dispatcher
        // itself cleared an earlier value before showing the form.
        if (m_outcome) gintDialogResult = *m_outcome;
    }

private:
    std::string m_name;
    // Belongs to the fixture. Since all the fakes share it, entries of different forms stand in
    // one sequence, in call order.
    std::vector<std::string>& m_log;
    std::optional<std::int16_t> m_outcome;
};

// A form left out of this list would be answered with the "not available" message box instead of
// entries in the log.
const char* const kAllForms[] = {kFrmNavigator,   kFrmMerge, kFrmFiltering,    kFrmCodeMgmt, kFrmRep,
                                 kFrmTreeInfo,    kFrmEdit,  kFrmMergeMDBFile, kFrmTest,     kFrmExcelExport,
                                 kFrmExcelImport, kFrmZUNO,  kFrmOptions};

class TreeMenusTest : public MergeTest {
protected:
    void SetUp() override {
        MergeTest::SetUp();
        subject = addSubject("주제", 1);
    }

    // Call this at most once per test: the registry throws std::logic_error when a form name is
    // added a second time. The factories copy the name and the outcome because they may run after
    // this function has returned.
    void registerAll(std::optional<std::int16_t> outcome) {
        for (const char* form : kAllForms)
            registry.add(form, [this, form, outcome] { return std::make_unique<FakeDialog>(form, log, outcome); });
    }

    // subjectId is a reference because some commands write a new id back. The texts are rebuilt on
    // each call with appMsg set to "before", so a test can tell a call that finished ("succeed")
    // from one that was refused or threw.
    std::int16_t call(std::int16_t index, std::int32_t& subjectId, const std::string& msg1 = {},
                      const std::string& msg2 = {}, const std::string& ret1 = {}) {
        texts = tree::TreeMenuTexts{"before", msg1, msg2, ret1};
        return tree::VeltTreeMgrMenus(subjectId, index, texts, registry);
    }

    std::int32_t subject = 0;
    // Declared before log and therefore destroyed after it, so a form kept in the registry must
    // not write to the log from its destructor.
    TreeDialogRegistry registry;
    std::vector<std::string> log;
    tree::TreeMenuTexts texts;
};

struct DialogCase {
    const char* name;
    std::int16_t index;
    std::vector<std::string> calls;  // with "S" for the subject id
};

class TreeMenuDialogTest : public TreeMenusTest, public ::testing::WithParamInterface<DialogCase> {};

// Outcome 1 differs from the -1 that stands for nothing done, so the result must have come from
// the form. The exact log also proves that the properties are set before the form is shown.
TEST_P(TreeMenuDialogTest, SetsThePropertiesThenShowsTheFormAndReturnsItsOutcome) {
    const DialogCase& p = GetParam();
    registerAll(1);
    std::int32_t id = subject;

    EXPECT_EQ(call(p.index, id), 1);

    std::vector<std::string> expected;
    for (std::string line : p.calls) {
        // The id is known only after SetUp, long after the parameters were built, hence the
        // placeholder. Replacing at + 1 keeps the space: with subject 7, "frmRep subject S"
        // becomes "frmRep subject 7". The search is case-sensitive, so " subject" itself does not
        // match.
        if (const auto at = line.find(" S"); at != std::string::npos) line.replace(at + 1, 1, std::to_string(subject));
        expected.push_back(line);
    }
    EXPECT_EQ(log, expected);
    EXPECT_EQ(texts.appMsg, "succeed");
    EXPECT_EQ(id, subject);
    EXPECT_TRUE(m_script.messages().empty());
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Indexes, TreeMenuDialogTest,
    ::testing::Values(DialogCase{"Navigator", 1, {"frmNavigator subject S", "frmNavigator modal"}},
                      DialogCase{"SubjectMerge", 3, {"frmMerge subject S", "frmMerge modal"}},
                      DialogCase{"Filter", 4, {"frmFiltering subject S", "frmFiltering modal"}},
                      DialogCase{"CodeTables", 5, {"frmCodeMgmt subject S", "frmCodeMgmt tab 1", "frmCodeMgmt modal"}},
                      DialogCase{"RepresentativeNames", 6, {"frmRep subject S", "frmRep tab 1", "frmRep modal"}},
                      DialogCase{"SubjectInformation", 10, {"frmTreeInfo subject S", "frmTreeInfo modal"}},
                      DialogCase{"RecordEditor", 30, {"frmEdit subject S", "frmEdit modal"}},
                      DialogCase{"FileMerge", 33, {"frmMergeMDBFile subject S", "frmMergeMDBFile modal"}},
                      DialogCase{"TestDialogTakesNothingAndRunsModeless", 100, {"frmTest modeless"}},
                      DialogCase{"ExcelExport", 201, {"frmExcelExport subject S", "frmExcelExport modal"}},
                      DialogCase{"ExcelImport", 202, {"frmExcelImport subject S", "frmExcelImport modal"}},
                      DialogCase{"AgencyJob", 301, {"frmZUNO subject S", "frmZUNO modal"}},
                      DialogCase{"DuplicatePolicy", 501, {"frmOptions subject S", "frmOptions modal"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeMenusTest, DialogThatLeavesNoOutcomeGivesNothingDone) {
    registerAll(std::nullopt);
    // If the dispatcher did not reset the global before showing the form, this 1 would come back
    // as the result.
    gintDialogResult = 1;  // left by an earlier command
    std::int32_t id = subject;
    EXPECT_EQ(call(5, id), -1);
    EXPECT_EQ(texts.appMsg, "succeed");
}

// Nothing is registered here. appMsg still becomes "succeed", so that text says only that the call
// ran to its end, not that the command did something.
TEST_F(TreeMenusTest, DialogThatIsNotBuiltAnswersNothingDoneWithAMessage) {
    std::int32_t id = subject;
    EXPECT_EQ(call(30, id), -1);
    EXPECT_EQ(texts.appMsg, "succeed");
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, tree::dialogNotAvailableText("frmEdit"));
    EXPECT_EQ(shown[0].title, "VELT 2.1");
}

TEST_F(TreeMenusTest, FormIsMadeOnceAndKeptBetweenCalls) {
    int made = 0;
    registry.add(kFrmNavigator, [&] {
        ++made;
        return std::make_unique<FakeDialog>(kFrmNavigator, log, 1);
    });
    std::int32_t id = subject;
    call(1, id);
    call(1, id);
    EXPECT_EQ(made, 1);
    EXPECT_THROW(registry.add(kFrmNavigator, [&] { return std::make_unique<FakeDialog>("x", log, 1); }),
                 std::logic_error);
}

// A form that fails while it is shown: the error ends the call (the COM
// method fails) and the caller's text is not set to "succeed".
class FailingDialog : public TreeMenuDialog {
public:
    // setTabIndex is left to the base class.
    void setSubjectId(std::int32_t) override {}
    void show(int) override { throw std::runtime_error("form failed"); }
};

TEST_F(TreeMenusTest, ErrorOfAFormEndsTheCallWithTheTextUntouched) {
    registry.add(kFrmFiltering, [] { return std::make_unique<FailingDialog>(); });
    std::int32_t id = subject;
    EXPECT_THROW(call(4, id), std::runtime_error);
    EXPECT_EQ(texts.appMsg, "before");
    EXPECT_EQ(id, subject);
}

// All forms are registered, so an index that wrongly opened one would show up in the log.
TEST_F(TreeMenusTest, UnknownIndexesDoNothing) {
    registerAll(1);
    for (std::int16_t index : {0, 2, 11, 12, 31, 600, -1}) {
        std::int32_t id = subject;
        EXPECT_EQ(call(index, id), -1) << index;
        EXPECT_EQ(texts.appMsg, "succeed") << index;
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(TreeMenusTest, CreatesASubjectWithCommentAndOwner) {
    std::int32_t parent = subject;
    // The id goes in as the parent and comes back as the new subject's id, which is why the parent
    // column is compared with subject below. The three texts are name, comment and owner; the
    // quotes in the name must reach the table unchanged.
    EXPECT_EQ(call(7, parent, "새 주제 'A'", "설명", "홍길동"), 1);
    EXPECT_GT(parent, subject);
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {parent}).toString(),
              "새 주제 'A'");
    EXPECT_EQ(value("SELECT comment FROM ArcSubjectTree WHERE subject_id = ?", {parent}).toString(), "설명");
    EXPECT_EQ(value("SELECT owner FROM ArcSubjectTree WHERE subject_id = ?", {parent}).toString(), "홍길동");
    EXPECT_EQ(count("SELECT parent FROM ArcSubjectTree WHERE subject_id = ?", {parent}), subject);
}

// SetUp has already added a subject of this name. The count of 1 shows that no second row was
// written.
TEST_F(TreeMenusTest, CreatingWithANameInUseGivesMinusOneAsResultAndId) {
    std::int32_t parent = subject;
    EXPECT_EQ(call(7, parent, "주제"), -1);
    EXPECT_EQ(parent, -1);
    EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree WHERE subject_name = '주제'"), 1);
}

TEST_F(TreeMenusTest, DeletesAndRenamesASubject) {
    const std::int32_t other = addSubject("other", 1);
    std::int32_t id = other;
    // The outer blanks of the name are trimmed while the inner one stays. The rename must come
    // first, as the deletion below removes the row.
    EXPECT_EQ(call(9, id, " 바뀐 이름 "), 1);
    EXPECT_EQ(value("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {other}).toString(), "바뀐 이름");
    EXPECT_EQ(call(8, id), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {other}), 0);
}

// Database files of the three layouts.
std::filesystem::path layoutFile(const velt::testsupport::TestHome& folder, const std::string& version) {
    const std::filesystem::path file = folder.file("layout" + version + ".db");
    if (version == "V21") {
        velt::mgr::CreateAnalysisDatabase(file);
        return file;
    }
    velt::db::Connection conn(file);
    conn.execute(version == "V10" ? "CREATE TABLE TBJUJE (id INTEGER)"
                                  : "CREATE TABLE SubjectAppl (subject_id INTEGER)");
    return file;
}

TEST_F(TreeMenusTest, TellsTheVersionOfAnotherFile) {
    for (const auto& [version, outcome] : {std::pair<std::string, int>{"V21", 1}, {"V20", -1}, {"V10", -1}}) {
        const std::filesystem::path file = layoutFile(home(), version);
        std::int32_t id = subject;
        // "old" is there to be overwritten, so finding the version in retMsg1 proves it was
        // written. An older layout gives -1 but still counts as a finished call.
        EXPECT_EQ(call(601, id, file.string(), {}, "old"), outcome) << version;
        EXPECT_EQ(texts.retMsg1, version);
        EXPECT_EQ(texts.appMsg, "succeed");
    }
}

class OldLayoutTest : public TreeMenusTest {
protected:
    void SetUp() override {
        TreeMenusTest::SetUp();
        const std::filesystem::path old = layoutFile(home(), "V20");
        {
            velt::db::Connection conn(old);
            // With this table the file has a subject tree like the current layout, yet it must
            // still be taken for an old one.
            conn.execute("CREATE TABLE ArcSubjectTree (subject_id INTEGER, subject_name TEXT, parent INTEGER)");
        }
        // From here on the dispatcher meets the old file under this name. The block above has
        // already closed its own connection to it.
        velt::db::registerDataSource("velt2", old);
        registerAll(1);
    }
};

// The layout check comes before the index is looked at: even 2 and 999, which the dispatcher would
// otherwise ignore silently, bring up the message. Unlike other -1 answers, a refusal leaves
// appMsg untouched.
TEST_F(OldLayoutTest, RefusesEveryIndexButTheVersionTest) {
    for (std::int16_t index : {1, 2, 5, 7, 8, 9, 100, 202, 999}) {
        // Drops the box of the previous index, so that the size of 1 below counts this call alone.
        m_script.clearRecords();
        std::int32_t id = subject;
        EXPECT_EQ(call(index, id, "name"), -1) << index;
        EXPECT_EQ(texts.appMsg, "before") << index;
        EXPECT_EQ(id, subject);
        const auto shown = m_script.messages();
        ASSERT_EQ(shown.size(), 1u) << index;
        EXPECT_EQ(shown[0].prompt,
                  "이전 버전의 MDB를 사용하고 있습니다.\t\r"
                  "최신 버전의 MDB 파일(예를 들어 Velt21.mdb)을 선택하신 후,\t\r"
                  "주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요");
        EXPECT_EQ(shown[0].icon(), velt::forms::vbCritical);
        EXPECT_EQ(shown[0].title, "VELT 2.1");
    }
    EXPECT_TRUE(log.empty());

    m_script.clearRecords();
    const std::filesystem::path current = layoutFile(home(), "V21");
    std::int32_t id = subject;
    // 601 judges the file named in the first text, not the registered one, so it answers V21
    // although "velt2" is old.
    EXPECT_EQ(call(601, id, current.string()), 1);
    EXPECT_EQ(texts.retMsg1, "V21");
    EXPECT_TRUE(m_script.messages().empty());
}

}  // namespace
}  // namespace velt::mgr::test
