// The evaluation window holding input not saved, and every way it is
// closed: its "닫기" (on either tab), its close box, and the program's end
// from outside (a termination signal, wired as the program wires it). Each
// asks before the input goes, in the words of the data manager's dialogs,
// and stays with it when its user stays; without such input nothing is
// asked. The program's end first keeps the input in a workbook of the
// working folder, which goes again once the program ends the ordinary way.

#include "platform/forms/Constants.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/xlsx/WorkbookReader.h"
#include "shared/KeptEdits.h"
#include "tests/support/PrivateMount.h"
#include "tests/value/ValueFixture.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

namespace valuetest {
namespace {

namespace fs = std::filesystem;
using velt::value::frmValueEvaluation;
using namespace velt::forms;

std::vector<fs::path> keptFiles() {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(velt::kept::keptFolder(), ignored))
        if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
    return files;
}

// The texts of a kept workbook's sheet "가치평가", row by row.
std::vector<std::vector<std::string>> keptEvaluation(const fs::path& file) {
    velt::xlsx::WorkbookReader reader;
    std::vector<std::vector<std::string>> rows;
    if (!reader.open(file.string())) return rows;
    reader.readSheet("가치평가", [&](const velt::xlsx::SheetRow& row) {
        std::vector<std::string> texts;
        for (int c = 0; c < 4; ++c) texts.emplace_back(row.text(c));
        rows.push_back(std::move(texts));
        return true;
    });
    return rows;
}

bool holdsRow(const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& wanted) {
    for (const auto& row : rows)
        if (std::equal(wanted.begin(), wanted.end(), row.begin())) return true;
    return false;
}

enum class End { CloseButton, ComparisonCloseButton, CloseBox, ProgramEnd };

const char* nameOf(End end) {
    switch (end) {
        case End::CloseButton:
            return "닫기";
        case End::ComparisonCloseButton:
            return "닫기 of the comparison tab";
        case End::CloseBox:
            return "the close box";
        case End::ProgramEnd:
            return "the program's end from outside";
    }
    return "";
}

class EvaluationClosingTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("반도체");
        addPatent(chip, "KR1999-0000001", "첫째");
    }

    // The window as the program shows it, the patent chosen.
    std::unique_ptr<frmValueEvaluation> showWindow() {
        auto w = loadWindow();
        w->Show(vbModeless);
        choose(*w, "반도체", "KR1999-0000001");
        return w;
    }

    void EndBy(End end, frmValueEvaluation& w) {
        switch (end) {
            case End::CloseButton:
                w.cmdClose_Click();
                return;
            case End::ComparisonCloseButton:
                w.TabStrip1->setSelectedItem(2);
                w.cmdCloseComp_Click();
                return;
            case End::CloseBox:
                w.close();
                return;
            case End::ProgramEnd:
                WireSignals(w);
                m_signalled = false;
                std::raise(SIGTERM);
                for (int i = 0; i < 100 && !m_signalled; ++i)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                ASSERT_TRUE(m_signalled);
                return;
        }
    }

    // As the program wires it: the signal carried into the event loop.
    void WireSignals(frmValueEvaluation& w) {
        m_window = &w;
        if (m_signalContext) return;
        m_signalContext = std::make_unique<QObject>();
        closeOnTerminationSignals(m_signalContext.get(), [this] {
            m_signalled = true;
            velt::value::EndValueProgramFromOutside(m_window);
        });
    }

    std::int32_t chip = 0;
    std::unique_ptr<QObject> m_signalContext;
    frmValueEvaluation* m_window = nullptr;
    bool m_signalled = false;
};

constexpr const char* kAsked = "저장하지 않은 가치평가 입력이 있습니다: 출원번호 KR1999-0000001의 ";
constexpr const char* kQuestion = ".\n저장하지 않고 닫으시겠습니까?";

TEST_F(EvaluationClosingTest, InputNotSavedIsAskedAboutHoweverTheWindowClosesAndKeptAtTheProgramsEnd) {
    struct Input {
        const char* name;
        std::function<void(frmValueEvaluation&)> enter;
        std::string named;                 // what the question names
        std::vector<std::string> keptRow;  // a row of the kept workbook
    };
    const Input inputs[] = {
        {"three grades",
         [](frmValueEvaluation& w) {
             for (int n : {1, 5, 18}) w.cbo[n][0]->setListIndex(3);
         },
         "평점 3개",
         {}},
        {"a weight and the evaluator",
         [](frmValueEvaluation& w) {
             w.txtW[2]->setText("2");
             w.txtEvaluator->setText("김평가");
         },
         "소분류 가중치 1개, 평가자",
         {"평가자", "김평가"}},
        {"a group weight, the note and the opinion",
         [](frmValueEvaluation& w) {
             w.txtLargeW[1]->setText("3");
             w.txtReview->setText("메모");
             w.txtResultReview->setText("출원 전략상 핵심 특허");
         },
         "대분류 가중치 1개, 평가주석, 평가의견",
         {"평가의견", "출원 전략상 핵심 특허"}},
    };
    for (const Input& input : inputs) {
        for (const End end : {End::CloseButton, End::ComparisonCloseButton, End::CloseBox, End::ProgramEnd}) {
            SCOPED_TRACE(std::string(input.name) + ", " + nameOf(end));
            auto w = showWindow();
            input.enter(*w);
            ASSERT_TRUE(w->hasUnsavedInput());
            prompts();

            // The user stays: the window, its input and the program stay. At
            // the program's end the input is in a kept workbook while the
            // question waits.
            std::vector<std::vector<std::string>> keptWhileAsked;
            m_script.whileBoxOpen([&](const velt::forms::testing::ShownMessage&) {
                for (const fs::path& file : keptFiles()) keptWhileAsked = keptEvaluation(file);
            });
            m_script.answer(vbNo);
            EndBy(end, *w);
            std::vector<std::string> shown = prompts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], kAsked + input.named + kQuestion);
            EXPECT_TRUE(w->Loaded());
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->hasUnsavedInput());
            if (end == End::ProgramEnd) {
                EXPECT_TRUE(holdsRow(keptWhileAsked, {"출원번호", "KR1999-0000001"}))
                    << "the input was not kept while the question waited";
                if (!input.keptRow.empty()) {
                    EXPECT_TRUE(holdsRow(keptWhileAsked, input.keptRow));
                }
                EXPECT_TRUE(
                    holdsRow(keptWhileAsked, {w->lbl[1]->Caption(), w->cbo[1][0]->Text(), w->txtVal[1]->Text()}));
            } else {
                EXPECT_TRUE(keptWhileAsked.empty()) << "a person is there to answer: nothing is kept";
            }

            // The user lets the input go: the window closes; the program's
            // ordinary end takes the kept workbook away.
            m_script.answer(vbYes);
            EndBy(end, *w);
            shown = prompts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], kAsked + input.named + kQuestion);
            EXPECT_FALSE(w->Loaded());
            m_script.whileBoxOpen({});
            velt::value::EndValueProgramOrdinarily();
            EXPECT_TRUE(keptFiles().empty());
            w.reset();
            EXPECT_TRUE(velt::kept::takeUntoldKept().empty());
        }
    }
}

// The program is ended twice from outside while the user stays with the
// input, and the disk is full at the second end: the input kept at the
// first stays in its workbook, and the question says that it could not be
// kept again and where the earlier input is. Before, the workbook of the
// first end was removed before the second was written, and nothing was
// kept.
TEST_F(EvaluationClosingTest, AtASecondEndThatCannotKeepTheInputTheFirstWorkbookStaysAndTheQuestionSaysSo) {
    auto w = showWindow();
    for (int n : {1, 5}) w->cbo[n][0]->setListIndex(3);
    velt::testsupport::PrivateMountHere disk(velt::kept::keptFolder(), 256 << 10);
    if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
    prompts();
    m_script.answer(vbNo);
    EndBy(End::ProgramEnd, *w);
    std::vector<std::string> shown = prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(kAsked) + "평점 2개" + kQuestion);
    const std::vector<fs::path> first = keptFiles();
    ASSERT_EQ(first.size(), 1u);

    ASSERT_TRUE(disk.fill());
    m_script.answer(vbNo);
    EndBy(End::ProgramEnd, *w);
    shown = prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(std::string(kAsked) + "평점 2개" + kQuestion +
                                 "\n\n프로그램을 끝내라는 요청에 저장하지 않은 내용을 파일로 보관하려 했으나\n보관하지 못했습니다.\n"
                                 "디스크 공간이 부족합니다.\n(",
                             0),
              0u)
        << shown[0];
    EXPECT_NE(shown[0].find("\n앞서 보관한 다음 파일은 남아 있으며, 그때까지의 내용만 들어 있습니다:\n" + first[0].string()),
              std::string::npos)
        << shown[0];
    EXPECT_EQ(keptFiles(), first) << "the first workbook went";
    EXPECT_TRUE(holdsRow(keptEvaluation(first[0]), {"출원번호", "KR1999-0000001"}));

    m_script.answer(vbYes);
    EndBy(End::CloseButton, *w);
    velt::value::EndValueProgramOrdinarily();
    EXPECT_TRUE(keptFiles().empty());
}

// A termination signal comes while a message box is up over the evaluation
// window: the box waits for its answer, and once it is answered the end
// goes on by itself and the window asks about its input. Before, the
// signal was forgotten with the box.
TEST_F(EvaluationClosingTest, ASignalUnderAMessageBoxEndsTheProgramOnceTheBoxIsAnswered) {
    auto w = showWindow();
    w->txtEvaluator->setText("김평가");
    WireSignals(*w);
    prompts();
    m_script.answer(vbNo);
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(velt::value::kValueCaption), QStringLiteral("저장하였습니다."),
                    QMessageBox::Ok, w.get());
    box.setWindowModality(Qt::ApplicationModal);
    bool signalled = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &box) return;
        if (!signalled) {
            signalled = true;
            m_signalled = false;
            std::raise(SIGTERM);
            return;
        }
        if (!m_signalled) return;
        // The signal was handled while the box was up; its user answers it.
        user.stop();
        box.accept();
    });
    user.start(20);
    QTimer::singleShot(10000, &box, [&] { box.reject(); });
    box.exec();
    EXPECT_TRUE(m_signalled) << "the signal came after the box";
    std::vector<std::string> shown;
    for (int i = 0; i < 100 && shown.empty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        shown = prompts();
    }
    ASSERT_EQ(shown.size(), 1u) << "the end did not go on after the box";
    EXPECT_EQ(shown[0], std::string(kAsked) + "평가자" + kQuestion);
    EXPECT_TRUE(w->Loaded());
    m_script.answer(vbYes);
    EndBy(End::ProgramEnd, *w);
    EXPECT_FALSE(w->Loaded());
    velt::value::EndValueProgramOrdinarily();
}

// Choosing another patent or subject, or restoring a saved evaluation,
// replaces what the window shows: input not saved is asked about first, in
// the same words with the question of what is about to happen. No keeps the
// input and the choice it was entered for; Yes goes on.
TEST_F(EvaluationClosingTest, InputNotSavedIsAskedAboutBeforeAnotherChoiceOrARestoreReplacesIt) {
    addPatent(chip, "KR1999-0000003", "셋째");
    addPatent(addSubject("배터리"), "KR2000-0000002", "둘째");
    const auto pick = [](velt::forms::ComboBox& list, const std::string& text) {
        for (int i = 0; i < list.ListCount(); ++i)
            if (list.List(i) == text) list.setListIndex(i);
    };
    struct Way {
        const char* name;
        std::function<void(frmValueEvaluation&)> replace;
        const char* question;
        // What the window shows after Yes: the subject, the patent, the
        // evaluator.
        std::array<std::string, 3> afterYes;
    };
    const Way ways[] = {
        {"another patent", [&](frmValueEvaluation& w) { pick(*w.cboApplNum, "KR1999-0000003"); },
         "저장하지 않고 다른 특허를 고르시겠습니까?", {"반도체", "KR1999-0000003", ""}},
        {"another subject", [&](frmValueEvaluation& w) { pick(*w.cboSubject, "배터리"); },
         "저장하지 않고 다른 주제를 고르시겠습니까?", {"배터리", "", ""}},
        {"a restore", [&](frmValueEvaluation& w) { w.RestoreData(chip, "반도체", "KR1999-0000001"); },
         "저장하지 않고 저장된 평가를 불러오시겠습니까?", {"반도체", "KR1999-0000001", "저장된 평가자"}},
    };
    for (const Way& way : ways) {
        for (const int answer : {vbNo, vbYes}) {
            SCOPED_TRACE(std::string(way.name) + (answer == vbYes ? ", yes" : ", no"));
            auto w = showWindow();
            // A saved evaluation, then input typed over it.
            grade(*w, kExampleScores, kExampleWeights);
            w->txtEvaluator->setText("저장된 평가자");
            w->cmdSave_Click();
            prompts();
            w->txtEvaluator->setText("김평가");
            ASSERT_TRUE(w->hasUnsavedInput());

            m_script.answer(answer);
            way.replace(*w);
            const std::vector<std::string> shown = prompts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], std::string(kAsked) + "평가자.\n" + way.question);
            if (answer == vbNo) {
                EXPECT_EQ(w->cboSubject->Text(), "반도체");
                EXPECT_EQ(w->cboApplNum->Text(), "KR1999-0000001");
                EXPECT_EQ(w->txtEvaluator->Text(), "김평가");
                EXPECT_TRUE(w->hasUnsavedInput());
                // The lists are as they were: the patent can still be saved.
                EXPECT_EQ(w->cboApplNum->ListCount(), 2);
            } else {
                EXPECT_EQ(w->cboSubject->Text(), way.afterYes[0]);
                EXPECT_EQ(w->cboApplNum->Text(), way.afterYes[1]);
                EXPECT_EQ(w->txtEvaluator->Text(), way.afterYes[2]);
                EXPECT_FALSE(w->hasUnsavedInput());
            }
            // Nothing more is asked once the window closes without input.
            w->ClearForm();
            w->cmdClose_Click();
            EXPECT_TRUE(prompts().empty());
        }
    }
}

// Without input not saved (none entered, or what was entered saved or
// restored) nothing is asked, whichever way the window closes.
TEST_F(EvaluationClosingTest, WithoutInputNotSavedNothingIsAsked) {
    enum class State { NothingEntered, Saved, Restored };
    for (const State state : {State::NothingEntered, State::Saved, State::Restored}) {
        for (const End end : {End::CloseButton, End::ComparisonCloseButton, End::CloseBox, End::ProgramEnd}) {
            SCOPED_TRACE(std::to_string(int(state)) + ", " + nameOf(end));
            auto w = showWindow();
            if (state != State::NothingEntered) {
                grade(*w, kExampleScores, kExampleWeights);
                w->txtEvaluator->setText("김평가");
                w->cmdSave_Click();
            }
            if (state == State::Restored) {
                w->ClearForm();
                w->RestoreData(chip, "반도체", "KR1999-0000001");
                EXPECT_EQ(w->txtEvaluator->Text(), "김평가");
            }
            EXPECT_FALSE(w->hasUnsavedInput());
            prompts();
            EndBy(end, *w);
            EXPECT_TRUE(prompts().empty());
            EXPECT_FALSE(w->Loaded());
            EXPECT_TRUE(keptFiles().empty());
        }
    }
}

}  // namespace
}  // namespace valuetest
