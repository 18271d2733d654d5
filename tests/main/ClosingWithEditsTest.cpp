// The data manager's dialogs that hold edits not saved (the record editor,
// the navigator, the code tables, the representative names), open over the
// main program, and every way they are closed: the main window's close box,
// their own close box, and the program's end from outside (a termination
// signal). Each asks before the edits go and stays with them when its user
// stays; without edits nothing is asked and the close box sets nothing. The
// program's end first keeps the edits in a workbook of the working folder,
// which goes again once the questions were answered and the program ended;
// a workbook left by a program that ended before anyone answered is told at
// the next start.

#include "datamgr/codes/frmCodeMgmt.h"
#include "datamgr/codes/frmRep.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/frmEdit.h"
#include "datamgr/navigator/frmNavigator.h"
#include "platform/db/Connection.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/xlsx/WorkbookReader.h"
#include "shared/KeptEdits.h"
#include "support/FrameFixture.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/DataManagerTest.h"
#include "tests/support/PrivateMount.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace velt::forms;

// One kept workbook's first sheet, its rows' texts.
std::vector<std::vector<std::string>> keptRows(const fs::path& file) {
    velt::xlsx::WorkbookReader reader;
    std::vector<std::vector<std::string>> rows;
    if (!reader.open(file.string()) || reader.sheetNames().empty()) return rows;
    reader.readSheet(reader.sheetNames().front(), [&](const velt::xlsx::SheetRow& row) {
        std::vector<std::string> texts;
        for (int c = 0; c < 30; ++c) texts.emplace_back(row.text(c));
        rows.push_back(std::move(texts));
        return true;
    });
    return rows;
}

bool holds(const std::vector<std::vector<std::string>>& rows, const std::string& text) {
    for (const auto& row : rows)
        for (const std::string& cell : row)
            if (cell == text) return true;
    return false;
}

std::vector<fs::path> keptFiles() {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(velt::kept::keptFolder(), ignored))
        if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
    return files;
}

// A dialog of the table: how it is opened, what an edit of it is, the
// answers of its question that stay and that drop the edit.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<Form>(std::int32_t subject)> open;
    std::function<void(Form&)> edit;       // leaves the text `typed` in the dialog
    std::function<bool(Form&)> holdsEdit;  // the edit is still in the dialog
    const char* question;                  // the start of its question
    int stay, drop;
};

constexpr const char* kTyped = "닫기 전에 고친 제목";

template <class F>
F& as(Form& form) {
    return dynamic_cast<F&>(form);
}

std::vector<DialogCase> dialogs() {
    using velt::mgr::codes::frmCodeMgmt;
    using velt::mgr::codes::frmRep;
    using velt::mgr::editor::frmEdit;
    using velt::mgr::navigator::frmNavigator;
    return {
        {"the record editor",
         [](std::int32_t s) {
             auto f = std::make_unique<frmEdit>();
             f->lngSubjectId = s;
             return std::unique_ptr<Form>(std::move(f));
         },
         [](Form& f) {
             auto& e = as<frmEdit>(f);
             e.Field_GotFocus("Title");
             e.txtTitle->setText(kTyped);
             e.Field_LostFocus("Title");
         },
         [](Form& f) { return as<frmEdit>(f).txtTitle->Text() == kTyped; },
         "전체 저장을 하지 않아 주제에 반영되지 않은 편집이 있습니다:", vbCancel, vbNo},
        {"the navigator",
         [](std::int32_t s) {
             auto f = std::make_unique<frmNavigator>();
             f->lngSubjectId = s;
             return std::unique_ptr<Form>(std::move(f));
         },
         [](Form& f) {
             // An edit in place, typed and left with Enter.
             auto& n = as<frmNavigator>(f);
             n.msgGrid->setRow(1);
             n.msgGrid->setCol(17);
             n.msgGrid_DblClick();
             n.txtCell_GotFocus();
             n.txtCell->setText(kTyped);
             int key = vbKeyReturn;
             n.txtCell_KeyDown(key, 0);
         },
         [](Form& f) { return as<frmNavigator>(f).editCount() == 1; }, "수정후 저장되지 않은 데이터가 있습니다.", vbNo,
         vbYes},
        {"the code tables",
         [](std::int32_t s) {
             auto f = std::make_unique<frmCodeMgmt>();
             f->lngSubjectId = s;
             return std::unique_ptr<Form>(std::move(f));
         },
         [](Form& f) {
             auto& c = as<frmCodeMgmt>(f);
             c.txtCountryCode->setText("ZZ");
             c.txtCountryName->setText(kTyped);
         },
         [](Form& f) { return as<frmCodeMgmt>(f).txtCountryName->Text() == kTyped; }, "코드관리의 \"", vbNo, vbYes},
        {"the representative names",
         [](std::int32_t s) {
             auto f = std::make_unique<frmRep>();
             f->lngSubjectId = s;
             return std::unique_ptr<Form>(std::move(f));
         },
         [](Form& f) {
             auto& r = as<frmRep>(f);
             r.txtInput->setText(kTyped);
             r.lstLeftVisible->setListIndex(0);
             r.lstLeftVisible_DblClick();
         },
         [](Form& f) { return as<frmRep>(f).txtInput->Text() == kTyped; }, "저장하지 않은 대표명이 있습니다:", vbNo,
         vbYes},
    };
}

enum class End { MainCloseBox, DialogCloseBox, ProgramEnd };

const char* nameOf(End end) {
    switch (end) {
        case End::MainCloseBox:
            return "the main window's close box";
        case End::DialogCloseBox:
            return "the dialog's close box";
        case End::ProgramEnd:
            return "the program's end from outside";
    }
    return "";
}

class ClosingWithEditsTest : public orbinal::test::FrameFixture {
protected:
    // A subject of three patents with applicants, in the frame's database.
    std::int32_t AddSubject() {
        velt::db::Connection db(m_home.file("velt21.db"), velt::db::OpenMode::MustExist);
        const std::int32_t s = velt::testsupport::addSubject(db, "이차전지", 1);
        for (int i = 1; i <= 3; ++i)
            velt::testsupport::insertPatent(
                db, s, s, "KR-" + std::to_string(i),
                {{"title", "제목 " + std::to_string(i)}, {"assignees", i == 1 ? "하늬솔에너지" : "가람누리소재"}});
        return s;
    }
    // Shown as the tree menu shows it: modal over the frame.
    static void ShowModal(Form& form) {
        form.Show(vbModeless);
        form.setWindowModality(Qt::ApplicationModal);
        form.hide();
        form.show();
    }
    void EndBy(End end, Form& dialog) {
        switch (end) {
            case End::MainCloseBox:
                Frame().OnCloseBoxWhileBlocked();
                return;
            case End::DialogCloseBox:
                dialog.close();
                return;
            case End::ProgramEnd:
                WireSignals();
                m_signalled = false;
                std::raise(SIGTERM);
                for (int i = 0; i < 100 && !m_signalled; ++i)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                ASSERT_TRUE(m_signalled);
                return;
        }
    }
    // As the program wires it: the signal carried into the event loop, once
    // per frame.
    void WireSignals() {
        if (m_signalFrame) return;
        m_signalFrame = &Frame();
        closeOnTerminationSignals(&Frame(), [this] {
            m_signalled = true;
            Frame().OnTerminationSignal();
        });
    }
    QPointer<CMainFrame> m_signalFrame;
    bool m_signalled = false;
};

TEST_F(ClosingWithEditsTest, EveryDialogWithEditsAsksHoweverItIsClosedAndKeepsThemWhenItsUserStays) {
    for (const DialogCase& d : dialogs()) {
        for (const End end : {End::MainCloseBox, End::DialogCloseBox, End::ProgramEnd}) {
            SCOPED_TRACE(std::string(d.name) + ", " + nameOf(end));
            ASSERT_TRUE(Start());
            Frame().show();
            const std::int32_t s = AddSubject();
            std::unique_ptr<Form> dialog = d.open(s);
            ShowModal(*dialog);
            ASSERT_TRUE(dialog->Loaded());
            ASSERT_EQ(QApplication::activeModalWidget(), dialog.get());
            d.edit(*dialog);
            ASSERT_TRUE(d.holdsEdit(*dialog));
            m_script->clearRecords();

            // The user stays: the dialog, its edit and the program stay. At
            // the program's end the edit is in a kept workbook while the
            // question waits.
            std::vector<std::vector<std::string>> keptWhileAsked;
            m_script->whileBoxOpen([&](const velt::forms::testing::ShownMessage&) {
                for (const fs::path& file : keptFiles()) keptWhileAsked = keptRows(file);
            });
            m_script->answer(d.stay);
            EndBy(end, *dialog);
            auto shown = m_script->messages();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].prompt.rfind(d.question, 0), 0u) << shown[0].prompt;
            EXPECT_TRUE(dialog->Loaded());
            EXPECT_TRUE(d.holdsEdit(*dialog));
            EXPECT_TRUE(Frame().isVisible());
            if (end == End::ProgramEnd) {
                EXPECT_TRUE(holds(keptWhileAsked, kTyped)) << "the edit was not kept while the question waited";
            } else {
                EXPECT_TRUE(keptWhileAsked.empty()) << "a person is there to answer: nothing is kept";
            }

            // The user lets the edit go: the dialog closes, and with it the
            // program where the program was ended; a kept workbook goes too.
            m_script->clearRecords();
            m_script->answer(d.drop);
            EndBy(end, *dialog);
            shown = m_script->messages();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].prompt.rfind(d.question, 0), 0u) << shown[0].prompt;
            EXPECT_FALSE(dialog->Loaded());
            EXPECT_EQ(Frame().isVisible(), end == End::DialogCloseBox);
            EXPECT_TRUE(keptFiles().empty());
            m_script->whileBoxOpen({});
            dialog.reset();
            Close();
            EXPECT_TRUE(velt::kept::takeUntoldKept().empty());
        }
    }
}

// Without edits nothing is asked, the dialog closes whichever way it is
// closed, and its close box sets no outcome.
TEST_F(ClosingWithEditsTest, WithoutEditsNothingIsAskedAndTheCloseBoxSetsNothing) {
    for (const DialogCase& d : dialogs()) {
        for (const End end : {End::MainCloseBox, End::DialogCloseBox, End::ProgramEnd}) {
            SCOPED_TRACE(std::string(d.name) + ", " + nameOf(end));
            ASSERT_TRUE(Start());
            Frame().show();
            const std::int32_t s = AddSubject();
            std::unique_ptr<Form> dialog = d.open(s);
            ShowModal(*dialog);
            m_script->clearRecords();
            velt::mgr::gintDialogResult = 77;
            EndBy(end, *dialog);
            EXPECT_TRUE(m_script->messages().empty()) << m_script->messages()[0].prompt;
            EXPECT_FALSE(dialog->Loaded());
            if (end == End::DialogCloseBox) {
                EXPECT_EQ(velt::mgr::gintDialogResult, 77);
            }
            EXPECT_TRUE(keptFiles().empty());
            dialog.reset();
            Close();
        }
    }
}

// The program is ended while nothing can be kept (a full disk, a "Kept"
// folder on a read-only disk): every dialog's question says that its edits
// could not be kept, why, and that they go when the program is ended before
// the question is answered. Before, only the standard error said so.
TEST_F(ClosingWithEditsTest, AtAnEndWhereNothingCanBeKeptTheQuestionSaysSo) {
    for (const DialogCase& d : dialogs()) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (readOnly ? ", a read-only folder" : ", a full disk"));
            ASSERT_TRUE(Start());
            Frame().show();
            const std::int32_t s = AddSubject();
            velt::testsupport::PrivateMountHere disk(velt::kept::keptFolder(), 64 << 10);
            if (!disk.skipped().empty()) GTEST_SKIP() << disk.skipped();
            ASSERT_TRUE(readOnly ? disk.readOnly() : disk.fill());
            std::unique_ptr<Form> dialog = d.open(s);
            ShowModal(*dialog);
            d.edit(*dialog);
            m_script->clearRecords();
            m_script->answer(d.stay);
            EndBy(End::ProgramEnd, *dialog);
            const auto shown = m_script->messages();
            ASSERT_EQ(shown.size(), 1u);
            const std::string& prompt = shown[0].prompt;
            EXPECT_EQ(prompt.rfind(d.question, 0), 0u) << prompt;
            const std::string said = "\n\n프로그램을 끝내라는 요청에 저장하지 않은 내용을 파일로 보관하려 했으나\n보관하지 못했습니다.\n" +
                                     std::string(readOnly ? "읽기 전용 디스크에는 쓸 수 없습니다." : "디스크 공간이 부족합니다.");
            EXPECT_NE(prompt.find(said), std::string::npos) << prompt;
            EXPECT_NE(prompt.find("\n답하기 전에 프로그램이 끝나면 이 내용은 남지 않습니다."), std::string::npos) << prompt;
            EXPECT_TRUE(d.holdsEdit(*dialog));
            // Closed the ordinary way later, the question says nothing of it.
            m_script->clearRecords();
            m_script->answer(d.drop);
            EndBy(End::DialogCloseBox, *dialog);
            ASSERT_EQ(m_script->messages().size(), 1u);
            EXPECT_EQ(m_script->messages()[0].prompt.find("보관하지 못했습니다"), std::string::npos);
            dialog.reset();
            Close();
        }
    }
}

// A termination signal comes while a plain message box is up over the
// record editor ("1건의 데이터 항목을 수정하였습니다", after 수정): the box waits
// for its answer, and once it is answered the end goes on by itself: the
// editor asks about the edit not saved into the subject. Before, the signal
// was forgotten with the box; the program went on running and a second
// signal was needed.
TEST_F(ClosingWithEditsTest, ASignalUnderAMessageBoxEndsTheProgramOnceTheBoxIsAnswered) {
    ASSERT_TRUE(Start());
    Frame().show();
    const std::int32_t s = AddSubject();
    const std::vector<DialogCase> all = dialogs();
    const DialogCase& editor = all[0];
    std::unique_ptr<Form> dialog = editor.open(s);
    ShowModal(*dialog);
    editor.edit(*dialog);
    WireSignals();
    // The box is a real one: nobody scripted answers it.
    m_script.reset();
    std::string boxText;
    bool signalled = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (!signalled) {
            signalled = true;
            m_signalled = false;
            std::raise(SIGTERM);
            return;
        }
        if (!m_signalled) return;
        // The signal was handled while the box was up; its user answers it.
        boxText = box->text().toStdString();
        user.stop();
        m_script = std::make_unique<velt::forms::testing::Script>();
        m_script->answer(editor.stay);
        box->defaultButton()->click();
    });
    user.start(20);
    // A box nobody answered in time is closed, and the test fails below.
    QTimer::singleShot(10000, &user, [&] {
        user.stop();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    });
    as<velt::mgr::editor::frmEdit>(*dialog).cmdChange_Click();
    ASSERT_TRUE(m_script) << "the box was not answered";
    EXPECT_EQ(boxText, "1건의 데이터 항목을 수정하였습니다.");
    for (int i = 0; i < 100 && m_script->messages().empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const auto shown = m_script->messages();
    ASSERT_EQ(shown.size(), 1u) << "the end did not go on after the box";
    EXPECT_EQ(shown[0].prompt.rfind(editor.question, 0), 0u) << shown[0].prompt;
    EXPECT_NE(shown[0].prompt.find("수정 1건."), std::string::npos) << shown[0].prompt;
    // The user stayed: the editor and the program stay.
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_TRUE(Frame().isVisible());
    m_script->clearRecords();
    m_script->answer(editor.drop);
    EndBy(End::ProgramEnd, *dialog);
    EXPECT_FALSE(dialog->Loaded());
    dialog.reset();
    Close();
}

// A program that was ended before anyone answered (its end cannot be
// caught) left the kept workbook: the next start names it, once, with
// where its records go back in.
TEST_F(ClosingWithEditsTest, AWorkbookLeftByAnEndNobodyAnsweredIsToldAtTheNextStart) {
    ASSERT_TRUE(Start());
    const std::int32_t s = AddSubject();
    auto navigator = std::make_unique<velt::mgr::navigator::frmNavigator>();
    navigator->lngSubjectId = s;
    ShowModal(*navigator);
    dialogs()[1].edit(*navigator);
    // What the signal does first; then the process is gone (its files stay).
    std::string error;
    const std::optional<velt::kept::Edits> edits = navigator->editsToKeep();
    ASSERT_TRUE(edits.has_value());
    const fs::path file = velt::kept::keepEdits(*edits, &error);
    ASSERT_FALSE(file.empty()) << error;
    EXPECT_TRUE(holds(keptRows(file), kTyped));
    m_script->answer(vbYes);
    navigator->close();
    navigator.reset();
    Close();

    m_script->clearRecords();
    ASSERT_TRUE(Start());
    QCoreApplication::processEvents();
    const auto shown = m_script->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].prompt.find(file.string()), std::string::npos) << shown[0].prompt;
    EXPECT_NE(shown[0].prompt.find("Excel 불러오기"), std::string::npos) << shown[0].prompt;
    EXPECT_EQ(shown[0].title, "VELT 2") << "titled as the main window";
    EXPECT_TRUE(fs::exists(file)) << "the user's file stays";
    Close();
    m_script->clearRecords();
    ASSERT_TRUE(Start());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_script->messages().empty()) << "told once";
    Close();
}

// What the next start says of each kind of kept file. A kept evaluation
// was told how to import a "Sheet1" of patents, which brings nothing of it
// back: its input comes back only by typing it again, and the box says so.
TEST(KeptEditsText, EachKindIsToldWhatBringsItBack) {
    const std::string sheet1 = "Excel 불러오기";
    const std::string typedAgain = "가치평가 입력(\"가치평가\" 시트)은 불러올 수 없어,\n"
                                   "파일을 보며 가치평가 프로그램에 다시 입력해야 합니다.";
    const std::string tables = "코드와 대표명 입력은 그 이름의 시트에 있습니다.";
    const struct {
        const char* name;
        std::vector<fs::path> files;
        bool sheet1, typedAgain, tables;
    } cases[] = {
        {"an evaluation", {"/w/Kept/20260101-120000 가치평가 KR1999-0000001.xlsx"}, false, true, false},
        {"the record editor's records", {"/w/Kept/20260101-120000 개별편집 반도체.xlsx"}, true, false, false},
        {"the grid editor's records", {"/w/Kept/20260101-120000 일괄편집 반도체.xlsx"}, true, false, false},
        {"the code tables", {"/w/Kept/20260101-120000 코드관리 반도체.xlsx"}, false, false, true},
        {"all of them",
         {"/w/Kept/20260101-120000 대표명화 반도체.xlsx", "/w/Kept/20260101-120001 가치평가 KR-1.xlsx",
          "/w/Kept/20260101-120002 일괄편집 반도체 (2).xlsx"},
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = CMainFrame::KeptEditsText(c.files).toStdString();
        for (const fs::path& file : c.files) EXPECT_NE(text.find(file.string() + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.find(sheet1) != std::string::npos, c.sheet1) << text;
        EXPECT_EQ(text.find(typedAgain) != std::string::npos, c.typedAgain) << text;
        EXPECT_EQ(text.find(tables) != std::string::npos, c.tables) << text;
        EXPECT_EQ(text.rfind("필요 없으면 파일을 지우십시오."), text.size() - std::string("필요 없으면 파일을 지우십시오.").size());
    }
}

}  // namespace
