// Saving evaluations and putting them back.
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/forms/Constants.h"
#include "tests/value/ValueFixture.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/frmRestore.h"

namespace valuetest {
namespace {

using namespace velt::forms;
using velt::db::Variant;
using velt::value::frmRestore;
using velt::value::frmValueEvaluation;

// Fixture with two subjects that share the number KR1999-0000001, so a lookup by number alone
// would mix up their evaluations. The tests save through the window, then read the result tables
// directly or restore into a window.
class SaveRestoreTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        chip = addSubject("반도체");
        cell = addSubject("배터리");
        addPatent(chip, "KR1999-0000001", std::string("메모리 셀"));
        addPatent(chip, "KR2000-0000002", std::string("트랜지스터"));
        addPatent(cell, "KR1999-0000001", std::string("전극"));
    }
    // Gives a window with a chosen patent, the example grades and the example weights, but nothing
    // saved yet. A test that needs stored rows calls cmdSave_Click itself.
    std::unique_ptr<frmValueEvaluation> scored(const std::string& subject, const std::string& number) {
        auto w = loadWindow();
        choose(*w, subject, number);
        grade(*w, kExampleScores, kExampleWeights);
        return w;
    }
    // Opens the restore dialog and runs `action` on it while it is shown.
    void withRestoreDialog(frmValueEvaluation& w, std::function<void(frmRestore&)> action) {
        // The hook has to be set before the click, because the click is what shows the dialog. The
        // cast is unchecked, so the form shown must be a frmRestore.
        m_script.onModalShow([action](Form& f) { action(static_cast<frmRestore&>(f)); });
        w.cmdRestore_Click();
    }
    std::vector<std::string> restoreList(frmValueEvaluation& w) {
        std::vector<std::string> entries;
        // The entries are copied while the dialog is still loaded, and the action then closes it
        // with its own button, so nothing is restored.
        withRestoreDialog(w, [&](frmRestore& r) {
            for (int i = 0; i < r.lstData->ListCount(); ++i) entries.push_back(r.lstData->List(i));
            r.cmdClose_Click();
        });
        return entries;
    }
    std::int32_t chip = 0;
    std::int32_t cell = 0;
};

TEST_F(SaveRestoreTest, SavingTwiceLeavesOneEvaluationOfTheSecondSave) {
    auto w = scored("반도체", "KR1999-0000001");
    w->txtEvaluator->setText("김평가");
    w->cmdSave_Click();
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "가치 평가 결과를 저장하였습니다.");
    EXPECT_EQ(shown[0].title, "가치평가");
    EXPECT_EQ(shown[0].buttons, vbOKOnly);
    // The three counts are the evaluation's rows: 18 for the graded items, 5 for the large groups
    // and 1 for the history.
    EXPECT_EQ(savedRows(chip, "KR1999-0000001"), (std::array<std::int64_t, 3>{18, 5, 1}));

    // List positions start at 0 and the standard grades run from 1 to 5, so position 4 is grade 5.
    // The first save held 3 here.
    w->cbo[1][0]->setListIndex(4);  // 5
    w->txtW[2]->setText("0.5");
    w->txtEvaluator->setText("이평가");
    w->cmdSave_Click();
    // The counts must not grow: a second save of the same patent replaces the rows of the first.
    // Had it added rows, this would read 36, 10 and 2.
    EXPECT_EQ(savedRows(chip, "KR1999-0000001"), (std::array<std::int64_t, 3>{18, 5, 1}));
    // These queries name no subject or number. They work because this test saves a single
    // evaluation; a second one would make the row they read ambiguous.
    EXPECT_EQ(db().scalar("SELECT value_int FROM ValueResultSmall WHERE item_id = 1"), Variant(5.0));
    EXPECT_EQ(db().scalar("SELECT value_int_weight FROM ValueResultSmall WHERE item_id = 2"), Variant(0.5));
    EXPECT_EQ(db().scalar("SELECT value_int FROM ValueResultLarge WHERE item_id = 2"), Variant(1.62));
    EXPECT_EQ(db().scalar("SELECT evaluator FROM ValueHistory"), Variant("이평가"));
    EXPECT_EQ(db().scalar("SELECT total FROM ValueHistory"), Variant(std::stod(w->txtResult->Text())));
}

TEST_F(SaveRestoreTest, TextsAreStoredAsTypedEmptyAsNull) {
    auto w = scored("반도체", "KR1999-0000001");
    w->txtEvaluator->setText("");
    // Blanks are trimmed to an empty text, which is stored as '' and not as NULL. The evaluator
    // box above, with nothing in it at all, is stored as NULL.
    w->txtReview->setText("   ");
    // Quotes, a semicolon and SQL comment dashes must arrive in the column as plain text. The
    // blanks at both ends are the one thing the save takes off.
    w->txtResultReview->setText(" O'Neil's \"claim\"; DROP TABLE ValueHistory -- ");
    w->txtResult->setText("4.99");  // a total typed by hand is replaced
    w->cmdSave_Click();
    EXPECT_TRUE(db().scalar("SELECT evaluator FROM ValueHistory").isNull());
    EXPECT_EQ(db().scalar("SELECT comment FROM ValueHistory"), Variant(""));
    EXPECT_EQ(db().scalar("SELECT opinion FROM ValueHistory"),
              Variant("O'Neil's \"claim\"; DROP TABLE ValueHistory --"));
    // The save works out the total from the grades and weights again, so 2.87 goes both to the
    // table and back into the box in place of 4.99.
    EXPECT_EQ(db().scalar("SELECT total FROM ValueHistory"), Variant(2.87));
    EXPECT_EQ(w->txtResult->Text(), "2.87");
}

TEST_F(SaveRestoreTest, OneNumberUnderTwoSubjectsKeepsTwoEvaluations) {
    auto w = scored("반도체", "KR1999-0000001");
    w->cmdSave_Click();
    choose(*w, "배터리", "KR1999-0000001");
    // Grades of 5 throughout give a total of 5, easy to tell from the 2.87 saved for the same
    // number under the other subject.
    grade(*w, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    w->cmdSave_Click();
    EXPECT_EQ(savedRows(chip, "KR1999-0000001"), (std::array<std::int64_t, 3>{18, 5, 1}));
    EXPECT_EQ(savedRows(cell, "KR1999-0000001"), (std::array<std::int64_t, 3>{18, 5, 1}));
    EXPECT_EQ(db().scalar("SELECT total FROM ValueHistory WHERE subject_id = ?", {chip}), Variant(2.87));
    EXPECT_EQ(db().scalar("SELECT total FROM ValueHistory WHERE subject_id = ?", {cell}), Variant(5.0));
    // Each is listed only while its own subject fills the working tables.
    EXPECT_EQ(restoreList(*w), (std::vector<std::string>{"배터리(KR1999-0000001)"}));
    // Changing the subject is enough to change the list; no patent has to be chosen first.
    w->cboSubject->setListIndex(0);
    EXPECT_EQ(restoreList(*w), (std::vector<std::string>{"반도체(KR1999-0000001)"}));
}

// A database file that can only be read here (a share, another user's
// folder): Save said "가치 평가 결과를 저장하지 못했습니다." over the English
// words of the database. It now says what every program says of such a
// file, keeps the evaluation on screen and writes nothing. Tests run as
// root, whom no folder stops: the folder is refused through what decides
// it.
TEST_F(SaveRestoreTest, OnAFileThatCanOnlyBeReadSaveSaysSoAndWritesNothing) {
    // No connection of the test's keeps the file's side files, through
    // which it could be written.
    closeTestConnection();
    const std::filesystem::path folder = dbPath().parent_path();
    // The hook refuses just the database's own folder and lets others through. It is set before
    // the window loads, so the program already meets the refusal when it works with the file.
    velt::db::testing::setFolderWritable([folder](const std::filesystem::path& f) { return f != folder; });
    auto w = scored("반도체", "KR1999-0000001");
    w->txtEvaluator->setText("김평가");
    m_script.clearRecords();
    w->cmdSave_Click();
    // The program's connection from the refused period is closed first, and the hook is taken off
    // after that. The hook is not tied to this fixture, so it must be reset before the test ends;
    // the checks therefore come afterwards.
    velt::value::CloseValueDatabase();
    velt::db::testing::setFolderWritable({});
    EXPECT_EQ(prompts(), std::vector<std::string>{std::string(velt::db::kReadOnlyDatabaseText)});
    EXPECT_EQ(savedRows(chip, "KR1999-0000001"), (std::array<std::int64_t, 3>{0, 0, 0}));
    // The typed evaluator is still in its box, so the user loses no input through the refused
    // save.
    EXPECT_EQ(w->txtEvaluator->Text(), "김평가");
}

TEST_F(SaveRestoreTest, AFailureWhileSavingKeepsThePreviousEvaluation) {
    auto w = scored("반도체", "KR1999-0000001");
    w->txtEvaluator->setText("처음");
    w->cmdSave_Click();
    // The last statement of the next save fails.
    db().execute(
        "CREATE TRIGGER refuse AFTER INSERT ON ValueHistory WHEN NEW.evaluator = '두번째' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Position 0 is grade 1, unlike the saved 3, so item 1 shows whether any part of the failed
    // save stayed behind.
    w->cbo[1][0]->setListIndex(0);
    w->txtEvaluator->setText("두번째");
    m_script.clearRecords();
    w->cmdSave_Click();
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].prompt.find("저장하지 못했습니다"), std::string::npos);
    EXPECT_NE(shown[0].prompt.find("disk full"), std::string::npos);
    EXPECT_EQ(shown[0].icon(), vbCritical);
    // In SQLite, RAISE(ABORT) undoes just the failing statement. The item rows written earlier in
    // the same save return to their old values only if the whole save is rolled back, which the
    // 3.0 for item 1 shows.
    EXPECT_EQ(savedRows(chip, "KR1999-0000001"), (std::array<std::int64_t, 3>{18, 5, 1}));
    EXPECT_EQ(db().scalar("SELECT value_int FROM ValueResultSmall WHERE item_id = 1"), Variant(3.0));
    EXPECT_EQ(db().scalar("SELECT evaluator FROM ValueHistory"), Variant("처음"));
    // The window is still usable: the same save goes through once the
    // database takes it.
    db().execute("DROP TRIGGER refuse");
    // Nothing is typed again before this click: the window still holds the second evaluation from
    // the failed attempt.
    w->cmdSave_Click();
    EXPECT_EQ(db().scalar("SELECT evaluator FROM ValueHistory"), Variant("두번째"));
}

TEST_F(SaveRestoreTest, IncompleteInputOrATypedSubjectSavesNothing) {
    auto w = scored("반도체", "KR1999-0000001");
    w->txtLargeW[5]->setText("");
    w->cmdSave_Click();
    EXPECT_EQ(prompts(), (std::vector<std::string>{"대분류 가중치를 입력하여 주십시요"}));
    // The large weight is put back so that the next save gets past that check and stops at the
    // small weight.
    w->txtLargeW[5]->setText("1");
    // A decimal comma is not taken as a number; the message asks for forms such as 0.5.
    w->txtW[3]->setText("1,5");
    w->cmdSave_Click();
    // Exactly one message is expected here although an earlier save gave one too, because
    // prompts() hands over the messages gathered since its last call.
    EXPECT_EQ(prompts(), (std::vector<std::string>{"소분류 가중치를 숫자로 입력하여 주십시요 (예: 1, 0.5)"}));
    EXPECT_EQ(savedRows(chip, "KR1999-0000001"), (std::array<std::int64_t, 3>{0, 0, 0}));

    // Here the subject and number are typed into the combo boxes instead of picked from their
    // lists. The text matches a real subject, yet the save still counts it as not chosen.
    auto typed = loadWindow();
    typed->cboSubject->setText("반도체");
    typed->cboApplNum->setText("KR1999-0000001");
    grade(*typed, kExampleScores);
    m_script.clearRecords();
    typed->cmdSave_Click();
    EXPECT_EQ(prompts(), (std::vector<std::string>{"평가하고자 하는 특허/실용이 속해 있는 주제를 선택하십시요"}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ValueHistory"), Variant(0));
}

TEST_F(SaveRestoreTest, ARestoreShowsTheSavedEvaluationAsItWasSaved) {
    auto w = scored("반도체", "KR2000-0000002");
    w->txtEvaluator->setText("김평가");
    w->txtReview->setText("주석 '1'");
    w->txtResultReview->setText("의견");
    w->txtW[8]->setText("2.5");
    w->txtLargeW[3]->setText("0.5");
    w->cmdSave_Click();
    // Read after the save, which recalculates the total, so these are the texts the restored
    // window has to show.
    const std::string savedTotal = w->txtResult->Text();
    const std::string savedRatio = w->lblRatio->Caption();

    // A fresh window, another subject chosen: the list shows only that
    // subject's evaluations.
    auto other = loadWindow();
    other->cboSubject->setListIndex(1);
    EXPECT_TRUE(restoreList(*other).empty());
    other->cboSubject->setListIndex(0);
    // Position 0 is KR1999-0000001, while the saved evaluation belongs to KR2000-0000002. The
    // restore therefore has to switch the patent as well as fill in the grades.
    other->cboApplNum->setListIndex(0);
    grade(*other, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    m_script.clearRecords();
    // The grades typed are not saved: the restore asks, and goes on.
    m_script.answer(vbYes);
    withRestoreDialog(*other, [](frmRestore& r) {
        // A failed ASSERT in here leaves just this lambda, and the test goes on after the dialog.
        ASSERT_EQ(r.intCount, 1);
        EXPECT_EQ(r.Caption(), "기술평가");
        EXPECT_EQ(r.lstData->List(0), "반도체(KR2000-0000002)");
        r.lstData->setListIndex(0);
        r.cmdOk_Click();
        EXPECT_FALSE(r.Loaded());
    });
    const std::vector<std::string> asked = prompts();
    ASSERT_EQ(asked.size(), 1u);
    // rfind with position 0 tests for a beginning: the question must start by naming the patent
    // and its 18 unsaved grades, and the rest of its text is left open.
    EXPECT_EQ(asked[0].rfind("저장하지 않은 가치평가 입력이 있습니다: 출원번호 KR1999-0000001의 평점 18개", 0), 0u)
        << asked[0];
    EXPECT_EQ(other->lngCurrentSubjectId, chip);
    EXPECT_EQ(other->strApplNum, "KR2000-0000002");
    EXPECT_EQ(other->cboSubject->Text(), "반도체");
    EXPECT_EQ(other->cboApplNum->Text(), "KR2000-0000002");
    EXPECT_EQ(other->cboApplNum->ListCount(), 2);
    EXPECT_EQ(other->txtTitle->Text(), "트랜지스터");
    EXPECT_EQ(other->txtEvaluator->Text(), "김평가");
    EXPECT_EQ(other->txtReview->Text(), "주석 '1'");
    EXPECT_EQ(other->txtResultReview->Text(), "의견");
    EXPECT_EQ(other->txtResult->Text(), savedTotal);
    EXPECT_EQ(other->lblRatio->Caption(), savedRatio);
    // Boxes are numbered from 1, the score array and list positions from 0. Item 1 has score 3, so
    // its box shows "3" and its list stands at position 2.
    for (int n = 1; n <= 18; ++n) {
        EXPECT_EQ(other->txtVal[n]->Text(), std::to_string(kExampleScores[n - 1])) << n;
        EXPECT_EQ(other->cbo[n][0]->ListIndex(), kExampleScores[n - 1] - 1) << n;
    }
    EXPECT_EQ(other->txtW[8]->Text(), "2.5");
    EXPECT_EQ(other->txtW[1]->Text(), "1");
    EXPECT_EQ(other->txtLargeW[3]->Text(), "0.5");
    EXPECT_EQ(other->txtLargeV[1]->Text(), "3.5");
    EXPECT_EQ(other->txtLargeV[2]->Text(), w->txtLargeV[2]->Text());

    // Choosing the same patent again does not clear the restored form.
    other->cboApplNum->setListIndex(1);
    EXPECT_EQ(other->txtEvaluator->Text(), "김평가");
}

TEST_F(SaveRestoreTest, TheLastGradeOfTheSavedScoreIsSelected) {
    // The grades are replaced before the window is loaded, so that its lists are built from them.
    // Item 1 gets two grades with the same score, 3.
    emptyGradeTables();
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', '가', 3)");
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', '나', 3)");
    db().execute("INSERT INTO ValueItem VALUES (1, '형태', '다', 4)");
    for (int n = 2; n <= 18; ++n)
        for (int s = 1; s <= 5; ++s)
            db().execute("INSERT INTO ValueItem VALUES (?, 'x', ?, ?)", {n, "등급" + std::to_string(s), s});
    auto w = scored("반도체", "KR1999-0000001");
    w->cbo[1][0]->setListIndex(0);  // '가', score 3
    w->cmdSave_Click();
    // Moves the list off both grades of score 3, so the position found after the restore cannot be
    // a leftover.
    w->cbo[1][0]->setListIndex(2);  // '다', score 4
    m_script.answer(vbYes);  // let the grade not saved go
    w->RestoreData(chip, "반도체", "KR1999-0000001");
    EXPECT_EQ(w->txtVal[1]->Text(), "3");
    // The save keeps the score, not which grade gave it. Score 3 fits positions 0 and 1, and the
    // restore ends on the later one, although '가' at position 0 was chosen.
    EXPECT_EQ(w->cbo[1][0]->ListIndex(), 1);
    EXPECT_EQ(w->cbo[1][0]->Text(), "나");
}

TEST_F(SaveRestoreTest, MissingRowsLeaveWhatTheFormShowed) {
    auto w = scored("반도체", "KR1999-0000001");
    w->cmdSave_Click();
    db().execute("DELETE FROM ValueResultSmall WHERE item_id = 5");
    db().execute("UPDATE ValueResultSmall SET value_int = 2.5 WHERE item_id = 6");  // matches no grade
    db().execute("DELETE FROM ValueResultLarge WHERE item_id = 4");
    db().execute("DELETE FROM ValueHistory");

    auto other = scored("반도체", "KR2000-0000002");
    // Fives are unlike the saved values checked below, such as 3 for item 1, so each check tells a
    // restored value from one left on the form.
    grade(*other, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    other->txtEvaluator->setText("남은 평가자");
    // Fills the large values, the total and the ratio from the fives, giving the form something to
    // keep where rows are missing.
    other->cmdEvaluate_Click();
    m_script.clearRecords();
    m_script.answer(vbYes);  // let the input not saved go
    other->RestoreData(chip, "반도체", "KR1999-0000001");
    EXPECT_EQ(other->txtVal[5]->Text(), "5");
    EXPECT_EQ(other->cbo[5][0]->ListIndex(), 4);
    // The text box takes the stored 2.5 as it is, but no grade has that score, so the list stays
    // at position 4 from the fives.
    EXPECT_EQ(other->txtVal[6]->Text(), "2.5");
    EXPECT_EQ(other->cbo[6][0]->ListIndex(), 4);
    EXPECT_EQ(other->txtVal[1]->Text(), "3");
    EXPECT_EQ(other->txtLargeV[4]->Text(), "5");
    EXPECT_EQ(other->txtLargeV[1]->Text(), "3.5");
    // With no history row, the evaluator, total and ratio stay as they were: 5 out of 5 is 100%.
    EXPECT_EQ(other->txtEvaluator->Text(), "남은 평가자");
    EXPECT_EQ(other->txtResult->Text(), "5");
    EXPECT_EQ(other->lblRatio->Caption(), "(100%)");
    // The one message is the question about unsaved input; the missing rows are passed over
    // without a word.
    EXPECT_EQ(prompts().size(), 1u);
}

TEST_F(SaveRestoreTest, ASavedTotalShowsItsRatio) {
    // Only a history row exists, with the total in its last column. The restore has to manage
    // without any item or group rows.
    db().execute("INSERT INTO ValueHistory VALUES (?, 'KR1999-0000001', NULL, NULL, NULL, 3.25)", {chip});
    auto w = loadWindow();
    w->RestoreData(chip, "반도체", "KR1999-0000001");
    EXPECT_EQ(w->txtResult->Text(), "3.25");
    // The ratio is the total as a share of the top grade 5: 3.25 / 5 is 65%, and 4.17 / 5 below is
    // 83.4%, with a decimal shown just when there is one.
    EXPECT_EQ(w->lblRatio->Caption(), "(65%)");
    // A NULL evaluator comes back as an empty box, the reverse of how an empty box is saved.
    EXPECT_EQ(w->txtEvaluator->Text(), "");
    db().execute("UPDATE ValueHistory SET total = 4.17");
    w->RestoreData(chip, "반도체", "KR1999-0000001");
    EXPECT_EQ(w->lblRatio->Caption(), "(83.4%)");
}

TEST_F(SaveRestoreTest, NothingSelectedKeepsTheDialogOpen) {
    auto w = scored("반도체", "KR1999-0000001");
    w->cmdSave_Click();
    m_script.clearRecords();
    withRestoreDialog(*w, [](frmRestore& r) {
        // The list has an entry but none is selected. The OK button and a double click each give
        // the message and leave the dialog loaded, which makes two messages, so the action must
        // close it itself.
        r.cmdOk_Click();
        EXPECT_TRUE(r.Loaded());
        r.lstData_DblClick();
        EXPECT_TRUE(r.Loaded());
        r.cmdClose_Click();
    });
    const auto shown = m_script.messages();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& m : shown) {
        EXPECT_EQ(m.prompt, "선택된 데이터가 없습니다");
        EXPECT_EQ(m.title, "VeltValue");
        EXPECT_EQ(m.icon(), vbCritical);
    }
}

TEST_F(SaveRestoreTest, WithoutChosenSubjectTheListIsEmpty) {
    auto w = scored("반도체", "KR1999-0000001");
    w->cmdSave_Click();
    // The first window's choice of subject had filled the working tables. The database is closed
    // before the fresh window, which chooses no subject, so the saved evaluation exists but is not
    // listed.
    velt::value::CloseValueDatabase();
    auto fresh = loadWindow();
    EXPECT_TRUE(restoreList(*fresh).empty());
}

}  // namespace
}  // namespace valuetest
