#include "ToolsFixture.h"

#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/ProgressBarControl.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "datamgr/tools/frmTest.h"
#include "platform/forms/Constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velt::mgr;
using velt::mgr::tools::frmTest;
using velt::mgr::tools::TestDialog;

namespace velt::mgr::tools::test {
namespace {

// A navigator that writes down what it was given.
class FakeNavigator : public TreeMenuDialog {
public:
    // The log is held by reference, so the vector has to outlive the calls made on this navigator;
    // the fixture's `log` member does.
    explicit FakeNavigator(std::vector<std::string>& log) : m_log(log) {}
    void setSubjectId(std::int32_t id) override { m_log.push_back("subject " + std::to_string(id)); }
    void show(int modal) override { m_log.push_back(modal == velt::forms::vbModal ? "modal" : "modeless"); }

private:
    std::vector<std::string>& m_log;
};

class TestDialogTest : public ToolsTest {
protected:
    // The form is given the address of the fixture's registry, so a dialog a test registers later
    // is still found by a click. Load() runs the form's start-up without showing it.
    std::unique_ptr<frmTest> openTest() {
        auto form = std::make_unique<frmTest>(&registry);
        form->Load();
        return form;
    }
    // Accepts digits alone: "12" passes, while "", "-1" and "1.5" fail.
    static bool isWholeNumber(const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }

    TreeDialogRegistry registry;
    std::vector<std::string> log;
};

TEST_F(TestDialogTest, TheTreeMenuShowsItModelessAndAnswersNothingDone) {
    registry.add(kFrmTest, [] { return std::make_unique<TestDialog>(); });
    std::int32_t id = subject;
    tree::TreeMenuTexts texts;
    EXPECT_EQ(tree::VeltTreeMgrMenus(id, 100, texts, registry), -1);
    // The cast gives null if the registry holds another type under this key, and the assertion
    // stops the test before a null dialog or form is used.
    auto* dialog = dynamic_cast<TestDialog*>(registry.instance(kFrmTest));
    ASSERT_TRUE(dialog && dialog->form());
    frmTest* form = dialog->form();
    EXPECT_TRUE(form->Loaded());
    EXPECT_EQ(form->Caption(), "테스트");
    EXPECT_EQ(form->Label1->Caption(), "작업일자");
    ASSERT_EQ(form->List1->ListCount(), 2);
    EXPECT_EQ(form->List1->List(1), "2222");
    // The shared bar stands over the dialog.
    EXPECT_NE(currentProgressBar(), nullptr);
    // A second call finds the same dialog.
    EXPECT_EQ(tree::VeltTreeMgrMenus(id, 100, texts, registry), -1);
    EXPECT_EQ(dialog->form(), form);
    // The form is read again after this click, so closing may unload it but must not destroy the
    // object.
    form->Command17_Click();
    EXPECT_FALSE(form->Loaded());
}

TEST_F(TestDialogTest, TheRecordCountEndsAfterItsRounds) {
    // Three rows go in, and the count read back in the last round has to be 3.
    for (int i = 0; i < 3; ++i) db().execute("INSERT INTO CHT001 DEFAULT VALUES");
    auto f = openTest();
    f->Command10_Click();
    EXPECT_EQ(f->roundsCounted, frmTest::kCountRounds);
    EXPECT_EQ(f->lastCount, 3);
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(TestDialogTest, SampleButtonsShowTheirResults) {
    auto f = openTest();
    f->Command2_Click();
    // Loading alone leaves 2 entries, as the first test checks, so this click has raised the count
    // by 2.
    EXPECT_EQ(f->List1->ListCount(), 4);
    f->Command22_Click();
    f->Command12_Click();
    f->Command3_Click();  // the subtree of a subject that does not exist
    // The whole list is compared, so an extra message from the missing subtree would fail here
    // too.
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"NULL", "Hergiswil, Switzerland::::CH"}));
}

TEST_F(TestDialogTest, TheAgencyJobButtonSendsItsSampleJob) {
    auto f = openTest();
    f->Command6_Click();  // no agent: the user is told
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"실행 중인 검색 에이전트가 없습니다."});
    startAgent();
    f->Command6_Click();
    // One entry after two clicks: the click made without an agent sent nothing that was delivered
    // later.
    EXPECT_EQ(jobsSent, std::vector<std::int64_t>{124});
    EXPECT_EQ(m_script.messages().size(), 1u);
}

TEST_F(TestDialogTest, TheNavigatorButtonOpensTheRegisteredNavigatorForSubjectZero) {
    auto f = openTest();
    f->Command18_Click();  // none registered
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], tree::dialogNotAvailableText(kFrmNavigator));

    registry.add(kFrmNavigator, [this] { return std::make_unique<FakeNavigator>(log); });
    f->Command18_Click();
    // The order matters: the navigator must know its subject before a modal show, which would
    // otherwise open without one.
    EXPECT_EQ(log, (std::vector<std::string>{"subject 0", "modal"}));
    ASSERT_EQ(messageTexts().size(), 2u);
    // The second message is a number whose value the test leaves open; it checks the digits and
    // prints the text on failure.
    EXPECT_TRUE(isWholeNumber(messageTexts()[1])) << messageTexts()[1];
}

TEST_F(TestDialogTest, ProgressButtonsUseOneSharedBar) {
    auto f = openTest();
    ProgressBarControl* shared = currentProgressBar();
    ASSERT_NE(shared, nullptr);
    f->Command24_Click();
    f->Command24_Click();
    EXPECT_EQ(currentProgressBar(), shared);  // reused, not made again

    f->Command13_Click();  // a new bar replaces it
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_TRUE(isWholeNumber(messageTexts()[0]));
    // The bar is fetched afresh from here on, because `shared` points to the one that was
    // replaced.
    EXPECT_EQ(currentProgressBar()->get_Value(), 20);

    f->Command21_Click();
    EXPECT_EQ(currentProgressBar()->get_Value(), 1000);
    // Hiding the bar does not give it up: it is still the current one and can be asked for its
    // value.
    EXPECT_EQ(currentProgressBar()->get_Visible(), 0);

    f->Command23_Click();
    ASSERT_NE(f->progressWindow(), nullptr);
    EXPECT_TRUE(f->progressWindow()->Loaded());
}

TEST_F(TestDialogTest, Renders) {
    auto f = openTest();
    const QImage picture = renderForm(*f, "frmTest");
    // The picture is 822 pixels wide: 12330 form units at 15 to the pixel.
    EXPECT_EQ(picture.width(), 12330 / 15);
    f->Unload();
}

}  // namespace
}  // namespace velt::mgr::tools::test
