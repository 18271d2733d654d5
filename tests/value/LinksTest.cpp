// The related-analysis buttons.
#include "platform/forms/Constants.h"
#include "tests/value/MainReceiver.h"
#include "tests/value/ValueFixture.h"
#include "value/engine/AnalysisLinks.h"
#include "value/engine/MainProgramLink.h"

#include <QThread>

#include <future>
#include <map>

namespace valuetest {
namespace {

using namespace velt::forms;
using velt::value::analysisLinks;

// Checks what the related-analysis buttons, and the request functions behind them, ask of the main
// program. The fixture stores one subject with one patent. The window tests click a button and
// then read two records: the messages a MainReceiver in the same process wrote down, and the boxes
// the script caught. A main program exists for a test only while its receiver does, so the moment
// a receiver is created is part of the case. The MainProgramLink tests need no window and call the
// requests directly.
class LinksTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("반도체");
        addPatent(chip, "KR1999-0000001");
    }
    std::int32_t chip = 0;
};

TEST_F(LinksTest, EachChartButtonAsksForItsAnalysisForTheSubject) {
    MainReceiver main;
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    int charts = 0;
    for (const auto& link : analysisLinks()) {
        // Chart number 0 marks a record button (특허서지사항), which has no analysis index to compare.
        if (link.chartNumber == 0) continue;
        // Emptied before each click, so that the count of one below belongs to this button alone.
        main.received.clear();
        w->cmdLink_Click(link.criterion, link.position);
        ASSERT_EQ(main.received.size(), 1u) << link.caption;
        EXPECT_EQ(main.received[0].msg, velt::WM_VELT_MAIN_SHOW_ANALYSIS);
        // The message carries the analysis number less one: analysis 44 travels as 43.
        EXPECT_EQ(main.received[0].wParam, static_cast<velt::win::WPARAM>(link.chartNumber - 1)) << link.caption;
        EXPECT_EQ(main.received[0].subject(), chip);
        EXPECT_EQ(main.received[0].fileTag(), fileTag());
        ++charts;
    }
    // The 46 table entries less the 6 record buttons. Without this count a table of zeros would
    // pass the loop.
    EXPECT_EQ(charts, 40);
    EXPECT_TRUE(prompts().empty());
}

TEST_F(LinksTest, TheButtonsOfOneChartSendTheSameIndex) {
    MainReceiver main;
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    // Analysis 44 (요지맵) from six buttons, 36 from the two spellings.
    for (auto [c, k] : std::initializer_list<std::pair<int, int>>{{1, 2}, {2, 2}, {3, 2}, {4, 3}, {5, 1}, {16, 2}})
        w->cmdLink_Click(c, k);
    // Criterion 9 button 3 and criterion 13 button 1 both ask for analysis 36, so both must send
    // 35.
    w->cmdLink_Click(9, 3);
    w->cmdLink_Click(13, 1);
    ASSERT_EQ(main.received.size(), 8u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(main.received[i].wParam, 43u);
    EXPECT_EQ(main.received[6].wParam, 35u);
    EXPECT_EQ(main.received[7].wParam, 35u);
}

TEST_F(LinksTest, TheTableOfButtons) {
    std::map<int, int> perCriterion;
    int records = 0;
    for (const auto& link : analysisLinks()) {
        ++perCriterion[link.criterion];
        if (link.chartNumber == 0) {
            ++records;
            EXPECT_STREQ(link.caption, "특허서지사항");
        } else {
            EXPECT_GE(link.chartNumber, 1);
            // The highest analysis number, which happens to equal the size of the table checked
            // below.
            EXPECT_LE(link.chartNumber, 46);
        }
    }
    EXPECT_EQ(analysisLinks().size(), 46u);
    EXPECT_EQ(records, 6);
    for (int c : {1, 2, 3, 11, 12, 13, 14, 16}) EXPECT_EQ(perCriterion[c], 2) << c;
    // Together the two lists cover all 18 criteria: 8 with two buttons and 10 with three, 16 + 30
    // = 46.
    for (int c : {4, 5, 6, 7, 8, 9, 10, 15, 17, 18}) EXPECT_EQ(perCriterion[c], 3) << c;
}

TEST_F(LinksTest, NoSubjectOrNoPatentIsNamedForEveryButton) {
    MainReceiver main;
    auto w = loadWindow();
    // The subject is checked before the patent, and the record buttons go through the same checks
    // as the charts.
    for (const auto& link : analysisLinks()) {
        m_script.clearRecords();
        w->cmdLink_Click(link.criterion, link.position);
        const auto shown = m_script.messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt, "평가하고자 하는 특허/실용이 속해 있는 주제를 선택하십시요");
        EXPECT_EQ(shown[0].title, "가치평가");
        EXPECT_EQ(shown[0].icon(), vbInformation);
    }
    // With a subject but no patent chosen, a click passes the first check and stops at the second.
    w->cboSubject->setListIndex(0);
    for (const auto& link : analysisLinks()) {
        m_script.clearRecords();
        w->cmdLink_Click(link.criterion, link.position);
        EXPECT_EQ(prompts(), (std::vector<std::string>{"평가하고자 하는 특허/실용을 선택하십시요"}));
    }
    EXPECT_TRUE(main.received.empty());
}

TEST_F(LinksTest, TypedTextsWithoutAChosenSubjectDoNothing) {
    MainReceiver main;
    auto w = loadWindow();
    // Setting the text picks no list entry. The boxes are not blank, so neither request to choose
    // appears, yet there is no chosen subject to send.
    w->cboSubject->setText("반도체");
    w->cboApplNum->setText("KR1999-0000001");
    w->cmdLink_Click(12, 1);
    w->cmdLink_Click(1, 1);
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(main.received.empty());
}

TEST_F(LinksTest, WithoutTheMainProgramTheMessageShowsAndNothingIsSent) {
    // No receiver is created here, so no window of the main program's class is found.
    auto w = loadWindow();
    choose(*w, "반도체", "KR1999-0000001");
    w->cmdLink_Click(4, 1);
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "메인 프로그램을 실행시켜 주십시요");
    EXPECT_EQ(shown[0].title, "가치평가");
    EXPECT_EQ(shown[0].icon(), vbInformation);
    EXPECT_EQ(shown[0].buttonSet(), vbOKOnly);
}

TEST(MainProgramLink, AnswersAfterTheWaitCountAsDelivered) {
    velt::testsupport::TestHome home;
    // Must run before the receiver exists; the same call after it is delivered.
    EXPECT_EQ(velt::value::requestMainAnalysis(44, 7, 0x1234), velt::value::AnalysisRequest::NoMainProgram);
    MainReceiver main;
    EXPECT_EQ(velt::value::requestMainAnalysis(44, 7, 0x1234), velt::value::AnalysisRequest::Delivered);
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0].wParam, 43u);
    EXPECT_EQ(main.received[0].subject(), 7);
    EXPECT_EQ(main.received[0].fileTag(), 0x1234u);
    EXPECT_EQ(velt::value::requestMainAnalysis(velt::value::kValueChartRequest, 0, 0x1234),
              velt::value::AnalysisRequest::Delivered);
    EXPECT_EQ(main.received[1].wParam, 100u);
    // A main program on another file did nothing.
    main.answer = [](const ReceivedMessage&) { return velt::kRequestOfAnotherFile; };
    EXPECT_EQ(velt::value::requestMainAnalysis(44, 7, 0x1234), velt::value::AnalysisRequest::OtherFile);
    // The first evaluation is refused, so the second one and the chart request are not sent. That
    // makes 4 messages: two delivered, one refused analysis, one refused evaluation.
    EXPECT_EQ(velt::value::requestSavedValueChart({5, 6}, 7, 0x1234), velt::value::AnalysisRequest::OtherFile);
    EXPECT_EQ(main.received.size(), 4u) << "nothing after the evaluation refused";
}

// A main program still busy with the request when the wait runs out has it:
// the value program does not tell the user to start one.
TEST(MainProgramLink, AMainProgramBusyPastTheWaitCountsAsDelivered) {
    velt::testsupport::TestHome home;
    std::promise<void> release;
    // Shared, because a plain future cannot be copied along with the handler that captures it.
    std::shared_future<void> released = release.get_future().share();
    QThread thread;
    QObject context;
    // Calls invoked on this object run in the worker thread. The handler can then block there
    // while the wait runs out here.
    context.moveToThread(&thread);
    thread.start();
    std::unique_ptr<velt::win::WindowClassRegistration> registration;
    // The blocking connection returns only after the registration is set, so it can be read below.
    // It would deadlock if the object still belonged to the calling thread.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            registration = velt::win::registerWindowClass(
                velt::kMainWindowClass, [released](velt::win::UINT, velt::win::WPARAM, velt::win::LPARAM) {
                    released.wait();
                    return velt::win::LRESULT{0};
                });
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(registration);
    EXPECT_EQ(velt::value::requestMainAnalysis(44, 7, 0, std::chrono::milliseconds(50)),
              velt::value::AnalysisRequest::Delivered);
    // Must come before the next call: the worker is still held in the handler and could not run
    // the unregistration.
    release.set_value();
    // Unregisters in the thread that registered, while its event loop still runs to take the call.
    QMetaObject::invokeMethod(
        &context, [&] { registration.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

}  // namespace
}  // namespace valuetest
