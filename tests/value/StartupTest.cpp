// Start-up of the evaluation window, its connection and its working tables.
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Constants.h"
#include "platform/forms/FormsError.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Screen.h"
#include "tests/value/ValueFixture.h"
#include "value/engine/AnalysisLinks.h"
#include "value/engine/ValueDatabase.h"
#include "value/ui/ValueGlobal.h"

#include <cmath>

namespace valuetest {
namespace {

using namespace velt::forms;
using velt::forms::testing::ShownMessage;
using velt::value::frmValueEvaluation;

using StartupTest = ValueTest;

// The subjects are added out of order to show the sorting. After loading, id 0 and an empty patent
// number stand for nothing chosen.
TEST_F(StartupTest, WindowOpensWithSubjectsGradesAndDefaultWeights) {
    addSubject("배터리");
    addSubject("반도체");
    addSubject("DRAM");
    auto w = loadWindow();

    EXPECT_EQ(w->Caption(), "기술평가");
    EXPECT_EQ(w->Width(), 14800);
    EXPECT_EQ(w->Height(), 11200);
    EXPECT_EQ(w->intCurrentTab, 1);
    EXPECT_EQ(w->intFirstShow, 0);
    EXPECT_EQ(w->lngCurrentSubjectId, 0);
    EXPECT_TRUE(w->strApplNum.empty());
    // Subjects in name order, the root of all subjects not among them.
    ASSERT_EQ(w->cboSubject->ListCount(), 3);
    EXPECT_EQ(w->cboSubject->List(0), "DRAM");
    EXPECT_EQ(w->cboSubject->List(1), "반도체");
    EXPECT_EQ(w->cboSubject->List(2), "배터리");
    EXPECT_EQ(w->cboApplNum->ListCount(), 0);
    for (int n = 1; n <= 18; ++n) {
        // Each criterion has two parallel lists: cbo[n][0] shows the grade texts, and the hidden
        // cbo[n][1] holds the scores at the same positions. Both must be filled in the same order,
        // or a grade would get another one's score.
        EXPECT_FALSE(w->cbo[n][1]->Visible()) << n;
        EXPECT_TRUE(w->cbo[n][0]->Visible()) << n;
        EXPECT_EQ(w->cbo[n][0]->ListCount(), 5) << n;
        EXPECT_EQ(w->cbo[n][0]->List(0), "매우 미흡");
        EXPECT_EQ(w->cbo[n][1]->List(0), "1");
        EXPECT_EQ(w->cbo[n][0]->List(4), "매우 우수");
        EXPECT_EQ(w->cbo[n][1]->List(4), "5");
        EXPECT_EQ(w->txtW[n]->Text(), "1");
        EXPECT_EQ(w->txtVal[n]->Text(), "");
    }
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(w->txtLargeW[k]->Text(), "1");
    EXPECT_EQ(w->lbl[15]->Caption(), "독점적 귄리 예상 기간");
    EXPECT_EQ(w->lblLarge[3]->Caption(), "기술의 우위성");
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(velt::value::glngEvalWindow, w.get());
}

// analysisLinks is the table the buttons are checked against; a link without a button, or a button
// with another caption, fails here.
TEST_F(StartupTest, EveryRelatedAnalysisButtonHasItsCaption) {
    auto w = loadWindow();
    int buttons = 0;
    for (const auto& link : velt::value::analysisLinks()) {
        ASSERT_NE(w->cmd[link.criterion][link.position], nullptr);
        EXPECT_EQ(w->cmd[link.criterion][link.position]->Caption(), link.caption);
        ++buttons;
    }
    // Eight of the 18 criteria have two buttons and the other ten have three: 8 * 2 + 10 * 3 = 46.
    EXPECT_EQ(buttons, 46);
    EXPECT_EQ(w->cmd[9][3]->Caption(), "기술발전-신장률");
    EXPECT_EQ(w->cmd[13][1]->Caption(), "기술발전-신장율");
    EXPECT_EQ(w->cmd[4][1]->Caption(), "Patent Family Map");
    EXPECT_EQ(w->cmd[1][3], nullptr);  // criteria 1, 2, 3, 11-14 and 16 have two buttons
    EXPECT_EQ(w->cmd[11][3], nullptr);
    EXPECT_NE(w->cmd[10][3], nullptr);
}

TEST_F(StartupTest, EmptyGradeTablesReceiveTheDefaultGradesOnce) {
    emptyGradeTables();
    auto first = loadWindow();
    // 18 criteria with five grades each make 90 rows.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ValueItem").toInt64(), 90);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ValueLargeItem").toInt64(), 5);
    EXPECT_EQ(db().scalar("SELECT item_name FROM ValueItem WHERE item_id = 8 AND value_int = 3"),
              velt::db::Variant("개발자의 기술 신뢰도"));
    EXPECT_EQ(db().scalar("SELECT value_text FROM ValueItem WHERE item_id = 8 AND value_int = 3"),
              velt::db::Variant("보통"));
    EXPECT_EQ(db().scalar("SELECT item_name FROM ValueLargeItem WHERE item_id = 4"), velt::db::Variant("기술의 수명"));
    // Closing makes the second window open the database anew and meet the grade tables again. 90
    // rows after that, not 180, show that filled tables are left alone.
    velt::value::CloseValueDatabase();
    auto second = loadWindow();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ValueItem").toInt64(), 90);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ValueLargeItem").toInt64(), 5);
}

TEST_F(StartupTest, GradesOfTheDatabaseAreNeverReplaced) {
    emptyGradeTables();
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', '독점 특허', 5)");
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', '일반', 2)");
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', NULL, 2)");
    // Criterion 19 is out of range and 2.5 is no whole number, so neither row may end up in a
    // list. In particular 2.5 must not be cut to 2, whose list has to stay empty.
    db().execute("INSERT INTO ValueItem VALUES (19, '없음', '무시', 1)");
    db().execute("INSERT INTO ValueItem VALUES (2.5, '없음', '무시', 1)");
    auto w = loadWindow();
    // Just the five rows inserted above: a table with rows gets no defaults, not even for the
    // criteria that have no grade of their own.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ValueItem").toInt64(), 5);
    // Ascending score; equal scores in the order stored; Null lists empty.
    ASSERT_EQ(w->cbo[1][0]->ListCount(), 3);
    EXPECT_EQ(w->cbo[1][0]->List(0), "일반");
    EXPECT_EQ(w->cbo[1][0]->List(1), "");
    EXPECT_EQ(w->cbo[1][0]->List(2), "독점 특허");
    EXPECT_EQ(w->cbo[1][1]->List(2), "5");
    for (int n = 2; n <= 18; ++n) EXPECT_EQ(w->cbo[n][0]->ListCount(), 0) << n;
    // The group table was empty and got its groups.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ValueLargeItem").toInt64(), 5);
}

TEST_F(StartupTest, ADatabaseWithoutGradeTablesSaysSoAndGoesOn) {
    // Dropped, not emptied: an empty table would be filled with the defaults, while a missing one
    // is an error to report.
    db().execute("DROP TABLE ValueItem");
    addSubject("반도체");
    auto w = loadWindow();
    const auto shown = prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("평가 내용 목록을 읽지 못했습니다"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("ValueItem"), std::string::npos) << shown[0];
    // The failure stays limited to the grades; the subjects are listed all the same.
    EXPECT_EQ(w->cboSubject->ListCount(), 1);
    EXPECT_EQ(w->cbo[1][0]->ListCount(), 0);
}

// Cancel leads to a second message, the notice that the program ends. Load then reports the
// failure by an exception, and no connection may be left in gConn.
TEST_F(StartupTest, NoDatabaseAsksRetryAndEndsAfterCancel) {
    velt::db::registerDataSource("velt2", m_home.file("missing.db"));
    m_script.answer(vbCancel);
    // Built here and not by loadWindow, so that the exception of Load can be checked around that
    // one call.
    frmValueEvaluation w;
    EXPECT_THROW(w.Load(), FormsError);
    EXPECT_FALSE(w.Loaded());
    const auto messages = m_script.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].prompt, "MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!");
    EXPECT_EQ(messages[0].title, "연결 실패");
    EXPECT_EQ(messages[0].buttons, vbCritical + vbRetryCancel);
    EXPECT_EQ(messages[1].title, "가치평가");
    EXPECT_NE(messages[1].prompt.find("마칩니다"), std::string::npos);
    EXPECT_EQ(velt::value::gConn, nullptr);
}

TEST_F(StartupTest, RetryAfterTheDataSourceWasRepairedStartsNormally) {
    addSubject("반도체");
    velt::db::registerDataSource("velt2", m_home.file("missing.db"));
    // While the box is open the user puts the data source right.
    const std::filesystem::path good = dbPath();
    // Runs while the box is up, before Retry takes effect. The retry can succeed only if the new
    // attempt looks the data source up again instead of keeping the old path.
    m_script.whileBoxOpen([good](const ShownMessage&) { velt::db::registerDataSource("velt2", good); });
    m_script.answer(vbRetry);
    auto w = loadWindow();
    EXPECT_TRUE(w->Loaded());
    EXPECT_EQ(prompts(), (std::vector<std::string>{"MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!"}));
    EXPECT_EQ(w->cboSubject->ListCount(), 1);
    EXPECT_EQ(w->cbo[1][0]->ListCount(), 5);
}

TEST_F(StartupTest, RetryTriesTheWholeOpeningAgain) {
    // A file that is a database but no analysis database: every attempt
    // fails the same way until the user gives up.
    velt::db::Connection(m_home.file("other.db")).execute("CREATE TABLE x (a INTEGER)");
    // The file opens as a database but holds nothing except the table x, so being able to open it
    // must not count as success.
    velt::db::registerDataSource("velt2", m_home.file("other.db"));
    // One answer for each box: two retries and the cancel make the three equal prompts.
    m_script.answers({vbRetry, vbRetry, vbCancel});
    EXPECT_FALSE(velt::value::OpenValueDatabase());
    EXPECT_EQ(prompts(), (std::vector<std::string>(3, "MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!")));
    EXPECT_EQ(velt::value::gConn, nullptr);
    // Once the data source names the analysis database again, it opens.
    velt::db::registerDataSource("velt2", dbPath());
    EXPECT_TRUE(velt::value::OpenValueDatabase());
    EXPECT_TRUE(prompts().empty());
}

}  // namespace
}  // namespace valuetest

namespace valuetest {
namespace {

// The bar starts at 100 and each step adds 100, up to 900. The first of the ten steps below gives
// 200, the eighth 900, and the last two change nothing.
TEST_F(StartupTest, TheProgressBarStepsToNineHundredAndStaysThere) {
    auto w = loadWindow();
    w->Show(vbModeless);
    // Without a bar nothing happens.
    velt::value::StepValueProgress();
    velt::value::CloseValueProgress();
    // An empty optional means that there is no bar, which differs from a bar with some position.
    EXPECT_FALSE(velt::value::valueProgressPosition());

    velt::value::ShowValueProgress(w.get());
    ASSERT_EQ(velt::value::valueProgressPosition(), 100);
    QWidget* bar = velt::value::valueProgressBar();
    EXPECT_EQ(bar->parentWidget(), w.get());
    EXPECT_EQ(bar->size(), QSize(400, 30));
    const QRect outer = w->frameGeometry();
    // Centred in the window's outer rectangle, halves to the even pixel.
    EXPECT_EQ(bar->x(), static_cast<int>(std::nearbyint((outer.width() - 400) / 2.0)));
    EXPECT_EQ(bar->y(), static_cast<int>(std::nearbyint((outer.height() - 30) / 2.0)));
    int positions[10];
    for (int& p : positions) {
        velt::value::StepValueProgress();
        p = *velt::value::valueProgressPosition();
    }
    EXPECT_EQ(positions[0], 200);
    EXPECT_EQ(positions[7], 900);
    EXPECT_EQ(positions[9], 900);
    // A second bar is not made: the first stays where it is.
    velt::value::ShowValueProgress(w.get());
    EXPECT_EQ(velt::value::valueProgressBar(), bar);
    // A fresh bar would be back at 100.
    EXPECT_EQ(velt::value::valueProgressPosition(), 900);
    velt::value::CloseValueProgress();
    EXPECT_FALSE(velt::value::valueProgressPosition());
    EXPECT_EQ(velt::value::valueProgressBar(), nullptr);
    // The close itself has to delete the bar. If it were just hidden or left for the event loop to
    // delete, the window would still list it as a child.
    EXPECT_EQ(w->findChildren<velt::forms::ProgressBar*>().size(), 0);
}

// The hourglass is set by hand first, so that the default pointer afterwards can come only from
// EndValueBusy.
TEST_F(StartupTest, EndValueBusyGivesTheDefaultPointerBack) {
    Screen.setMousePointer(vbHourglass);
    velt::value::EndValueBusy();
    EXPECT_EQ(Screen.MousePointer(), vbDefault);
}

}  // namespace
}  // namespace valuetest
