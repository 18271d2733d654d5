// Every request that writes the analysis database, made the way the
// programs make it (the component classes, the tree and chart menus, the
// dialogs' buttons) on a file that can only be read here: each tells the
// user, or the program that asked, the one read-only message, and the file
// stays as it was.
#include "datamgr/codes/frmCodeMgmt.h"
#include "datamgr/core/global/Global.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/frmEdit.h"
#include "datamgr/navigator/frmNavigator.h"
#include "platform/com/BStr.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/forms/Form.h"
#include "tests/support/ComCalls.h"
#include "tests/support/DataManagerTest.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using velt::com::BStr;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How a request tells it: the message alone in the first box, before
// anything begins; in a box under what could not be done; in the message it returns
// to the program that called it, without a box (the agent's methods run on
// its worker threads); a chart the file does not hold for the subject, in
// a box that says it cannot be shown from a read-only file (and promises
// no chart that would not be shown).
enum class Told { Alone, Under, Returned, NotShown };

// What a request gave back to the program that made it, and what it did
// that it should not have.
struct Answer {
    std::string returned;  // the method's message, where the caller reads one
    std::string wrong;
};

class ReadOnlyWritesTest : public ts::DataManagerTest {
protected:
    static void SetUpTestSuite() { Velt2Mgr_Register(); }

    void SetUp() override {
        DataManagerTest::SetUp();
        root = addSubject("반도체", 1);
        subject = addSubject("메모리", root);
        other = addSubject("다른 주제", 1);
        for (const char* number : {"KR-1", "KR-2"}) {
            addPatent(subject, root, number, {{"title", std::string("제목 ") + number}});
            addPatent(root, root, number, {{"title", std::string("제목 ") + number}});
        }
        addPatent(other, other, "KR-9");
        db().execute("INSERT INTO CodeImportance (root_id, code, code_name) VALUES (?, 'A', '핵심')", {root});
        // A job with a hit the agent collected, waiting for its analysis.
        job = addJob(subject);
        std::array<BStr, 30> f;
        f[1] = BStr::fromUtf8("1020010001234");
        f[6] = BStr::fromUtf8("반도체 소자");
        BStr msg = BStr::allocLength(10000);
        std::int16_t status = 0;
        std::int32_t id = job;
        agent()->InsertSearchResult(msg, id, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11],
                                    f[12], f[13], f[14], f[15], f[16], f[17], f[18], f[19], f[20], f[21], f[22],
                                    f[23], f[24], f[25], f[26], f[27], f[28], f[29], &status);
        ASSERT_EQ(status, 1) << msg.toUtf8();
        resetModuleState();
    }

    void TearDown() override {
        velt::db::testing::setFolderWritable({});
        DataManagerTest::TearDown();
    }

    velt::com::ComPtr<_VeltTreeMgr> tree() {
        return ts::createObject<_VeltTreeMgr>(CLSID_VeltTreeMgr, IID__VeltTreeMgr);
    }
    velt::com::ComPtr<_VeltAgentMgr> agent() {
        return ts::createObject<_VeltAgentMgr>(CLSID_VeltAgentMgr, IID_VeltAgentMgr___v0);
    }
    velt::com::ComPtr<_VeltChartMgr> chart() {
        return ts::createObject<_VeltChartMgr>(CLSID_VeltChartMgr, IID__VeltChartMgr);
    }

    // A tree-menu request that must be refused: -1, no dialog shown.
    Answer refusedMenu(std::int16_t index, const std::string& msg1 = "") {
        const ts::TreeMenuResult r = ts::callTreeMenu(index, subject, msg1);
        Answer a{r.appMsg, {}};
        if (r.status != -1) a.wrong += "status " + std::to_string(r.status) + " ";
        if (index == 7 && r.subjectId != -1) a.wrong += "subject id " + std::to_string(r.subjectId) + " ";
        if (!m_script.modalShows().empty()) a.wrong += "a dialog was shown ";
        return a;
    }

    // A tree-menu dialog opened for reading, whose buttons the action
    // presses.
    template <class F>
    Answer inDialog(std::int16_t index, std::function<void(F&, std::string& wrong)> press) {
        // The action owns what it uses: one left queued by a dialog that did
        // not open must not reach into this call's frame.
        auto wrong = std::make_shared<std::string>();
        m_script.onModalShow([wrong, press](velt::forms::Form& form) {
            auto* dialog = dynamic_cast<F*>(&form);
            if (!dialog) {
                *wrong = "another dialog was shown ";
                return;
            }
            press(*dialog, *wrong);
            if (dialog->Loaded()) dialog->Unload();
        });
        const ts::TreeMenuResult r = ts::callTreeMenu(index, subject);
        if (m_script.modalShows().empty()) *wrong += "the dialog did not open ";
        return {r.appMsg, *wrong};
    }

    // A chart-menu request.
    Answer chartMenu(std::int16_t index, const char* chartId) {
        BStr msg = BStr::allocLength(10000);
        BStr id = BStr::fromUtf8(chartId);
        BStr m1 = BStr::fromUtf8("검토 의견"), r1 = BStr::allocLength(255), r2 = BStr::allocLength(255);
        std::int32_t s = subject;
        std::int16_t status = 0;
        chart()->VeltChartMgrMenu(msg, s, index, id, m1, r1, r2, &status);
        Answer a;
        if (status != -1) a.wrong = "status " + std::to_string(status);
        return a;
    }

    // A method the agent or the main program calls without a dialog: its
    // failure status and message.
    static Answer method(std::int16_t status, std::int16_t failureStatus, const BStr& msg) {
        Answer a{msg.toUtf8(), {}};
        if (status != failureStatus) a.wrong = "status " + std::to_string(status);
        return a;
    }

    std::int32_t root = 0, subject = 0, other = 0, job = 0;
    velt::com::ScopedCoInitialize m_com;
};

// The navigator's cell with the application number's title (column 17).
int rowOfNumber(const navigator::frmNavigator& f, const std::string& number) {
    for (int row = 1; row < f.msgGrid->Rows(); ++row)
        if (f.msgGrid->TextMatrix(row, 1) == number) return row;
    return -1;
}

// A subject added, renamed or deleted in the main program said nothing and
// answered -1 with "succeed" (adding, renaming); the agent's methods
// answered in English; a saved navigator, record editor or code table,
// a merge, a filter, a chart said it in several wordings or not at all.
// Tests run as root, whom no folder stops: the folder is refused through
// what decides it.
TEST_F(ReadOnlyWritesTest, EveryWriteSaysTheFileIsReadOnlyAndLeavesItAsItWas) {
    const std::string contentBefore = dumpDatabase();
    closeTestConnection();
    const std::string bytesBefore = fileBytes(dbPath());
    const std::filesystem::path folder = dbPath().parent_path();
    velt::db::testing::setFolderWritable([folder](const std::filesystem::path& f) { return f != folder; });

    using navigator::frmNavigator;
    using editor::frmEdit;
    using codes::frmCodeMgmt;
    const struct {
        const char* name;
        Told told;
        std::function<Answer()> request;
    } requests[] = {
        // The main program's subject tree (tree menu).
        {"주제 추가", Told::Alone, [&] { return refusedMenu(7, "새 주제"); }},
        {"주제 이름 바꾸기", Told::Alone, [&] { return refusedMenu(9, "새 이름"); }},
        {"주제 삭제", Told::Alone, [&] { return refusedMenu(8); }},
        {"주제 병합", Told::Alone, [&] { return refusedMenu(3); }},
        {"다른 파일의 주제 병합", Told::Alone, [&] { return refusedMenu(33); }},
        {"필터", Told::Alone, [&] { return refusedMenu(4); }},
        {"대표명", Told::Alone, [&] { return refusedMenu(6); }},
        {"엑셀 가져오기", Told::Alone, [&] { return refusedMenu(202); }},
        {"대행 작업", Told::Alone, [&] { return refusedMenu(301); }},
        {"중복 처리 방법", Told::Alone, [&] { return refusedMenu(501); }},
        {"네비게이터 저장", Told::Alone,
         [&] {
             return inDialog<frmNavigator>(1, [](frmNavigator& f, std::string& wrong) {
                 const int row = rowOfNumber(f, "KR-1");
                 if (row < 0) {
                     wrong = "KR-1 is not shown ";
                     return;
                 }
                 f.msgGrid->setRow(row);
                 f.msgGrid->setCol(17);
                 f.msgGrid->setRowSel(row);
                 f.msgGrid->setColSel(17);
                 f.txtContent_GotFocus();
                 f.txtContent->setText("새 제목");
                 if (f.editCount() != 1) wrong = "the edit did not reach the working copy ";
                 f.cmdApply_Click();
             });
         }},
        {"편집기 전체 저장", Told::Alone,
         [&] {
             return inDialog<frmEdit>(30, [](frmEdit& f, std::string&) {
                 f.Field_GotFocus("Other");
                 f.txtOther->setText("고친 초록");
                 f.Field_LostFocus("Other");
                 f.cmdSaveAll_Click();
             });
         }},
        {"편집기 자료 저장", Told::Under,
         [&] {
             return inDialog<frmEdit>(30, [](frmEdit& f, std::string&) {
                 f.Field_GotFocus("Other");
                 f.txtOther->setText("고친 초록");
                 f.Field_LostFocus("Other");
                 // Moving on asks whether to store the change; Yes.
                 f.hsbEdit->setValue(2);
                 f.hsbEdit_Change();
             });
         }},
        // A deletion is refused at once, not taken out of the view to be
        // refused only at the save.
        {"네비게이터 삭제", Told::Alone,
         [&] {
             return inDialog<frmNavigator>(1, [](frmNavigator& f, std::string& wrong) {
                 const int row = rowOfNumber(f, "KR-1");
                 if (row < 0) {
                     wrong = "KR-1 is not shown ";
                     return;
                 }
                 f.msgGrid->setRow(row);
                 f.msgGrid->setCol(1);
                 f.msgGrid->setRowSel(row);
                 f.msgGrid->setColSel(f.msgGrid->Cols() - 1);
                 f.cmdDelete_Click();
                 if (rowOfNumber(f, "KR-1") < 0) wrong += "KR-1 left the view ";
                 if (f.editCount() != 0) wrong += "a deletion was counted ";
             });
         }},
        {"편집기 삭제", Told::Alone,
         [&] {
             return inDialog<frmEdit>(30, [](frmEdit& f, std::string& wrong) {
                 const std::string shown = f.txtApplNum->Text();
                 const std::int32_t total = f.intTotalCount;
                 f.cmdDelete_Click();
                 if (f.txtApplNum->Text() != shown || f.intTotalCount != total) wrong += "the record left the list ";
             });
         }},
        {"편집기 추가", Told::Alone,
         [&] {
             return inDialog<frmEdit>(30, [](frmEdit& f, std::string& wrong) {
                 const std::string shown = f.txtApplNum->Text();
                 f.cmdNew_Click();
                 if (f.strEditMode != "Edit" || f.txtApplNum->Text() != shown) wrong += "the form was emptied ";
             });
         }},
        {"코드 저장", Told::Alone,
         [&] {
             return inDialog<frmCodeMgmt>(5, [](frmCodeMgmt& f, std::string&) {
                 f.LoadCodeTab(4);
                 f.txtImpCode->setText("B");
                 f.txtImpName->setText("중요");
                 f.cmdSave_Click();
             });
         }},
        {"코드 삭제", Told::Alone,
         [&] {
             return inDialog<frmCodeMgmt>(5, [](frmCodeMgmt& f, std::string&) {
                 f.LoadCodeTab(4);
                 f.lstImp->setSelected(0, true);
                 f.cmdDelete_Click();
             });
         }},
        {"코드 복사", Told::Alone, [&] { return inDialog<frmCodeMgmt>(5, [](frmCodeMgmt& f, std::string&) { f.cmdCodeCopy_Click(); }); }},
        // The chart menu: a chart's OK, the citation centre, the review
        // comment, the previous chart.
        {"차트 작성", Told::NotShown, [&] { return chartMenu(0, "CHT003"); }},
        {"인용 중심 바꾸기", Told::NotShown, [&] { return chartMenu(1, "CHT028"); }},
        {"검토 의견", Told::Alone, [&] { return chartMenu(2, "CHT003"); }},
        {"이전 차트", Told::NotShown, [&] { return chartMenu(3, "CHT003"); }},
        // The methods the agent and the main program call.
        {"InsertSubject", Told::Returned,
         [&] {
             BStr msg = BStr::allocLength(10000), name = BStr::fromUtf8("에이전트 주제");
             std::int32_t id = 0, parent = root;
             std::int16_t status = 0;
             tree()->InsertSubject(msg, id, name, parent, &status);
             return method(status, -1, msg);
         }},
        {"GetJobId", Told::Returned,
         [&] {
             BStr msg = BStr::allocLength(10000);
             std::int32_t id = 0, s = subject;
             std::int16_t status = 0;
             tree()->GetJobId(msg, id, s, &status);
             return method(status, 3, msg);
         }},
        {"UpdateJobDescription", Told::Returned,
         [&] {
             BStr msg = BStr::allocLength(10000), text = BStr::fromUtf8("작업 설명");
             std::int32_t id = job;
             std::int16_t status = 0;
             tree()->UpdateJobDescription(msg, id, text, &status);
             return method(status, 2, msg);
         }},
        {"CancelJob", Told::Returned,
         [&] {
             BStr msg = BStr::allocLength(10000), text = BStr::fromUtf8("취소");
             std::int32_t id = job;
             std::int16_t status = 0;
             tree()->CancelJob(msg, id, text, &status);
             return method(status, 2, msg);
         }},
        {"InsertSearchResult", Told::Returned,
         [&] {
             std::array<BStr, 30> f;
             f[1] = BStr::fromUtf8("1020010005678");
             BStr msg = BStr::allocLength(10000);
             std::int32_t id = job;
             std::int16_t status = 0;
             agent()->InsertSearchResult(msg, id, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10],
                                         f[11], f[12], f[13], f[14], f[15], f[16], f[17], f[18], f[19], f[20], f[21],
                                         f[22], f[23], f[24], f[25], f[26], f[27], f[28], f[29], &status);
             return method(status, 4, msg);
         }},
        {"AnalyseRawData", Told::Returned,
         [&] {
             BStr msg = BStr::allocLength(10000), reason = BStr::fromUtf8("");
             std::int32_t id = job, estimated = 1, collected = 1;
             std::int16_t status = 0;
             agent()->AnalyseRawData(msg, id, estimated, collected, reason, &status);
             return method(status, 2, msg);
         }},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.name);
        m_script.clearRecords();
        const Answer answer = r.request();
        EXPECT_EQ(answer.wrong, "");
        // What the user reads, or the program that asked.
        const std::vector<std::string> shown = messageTexts();
        std::string all = "returned: " + answer.returned;
        for (const std::string& text : shown) all += " | shown: " + text;
        switch (r.told) {
            case Told::Alone:
                EXPECT_TRUE(!shown.empty() && shown.front() == velt::db::kReadOnlyDatabaseText) << all;
                break;
            case Told::Under: {
                bool under = false;
                for (const std::string& text : shown)
                    under = under || (velt::db::saysReadOnlyDatabase(text) && text != velt::db::kReadOnlyDatabaseText);
                EXPECT_TRUE(under) << all;
                break;
            }
            case Told::Returned:
                EXPECT_TRUE(shown.empty() && velt::db::saysReadOnlyDatabase(answer.returned)) << all;
                break;
            case Told::NotShown:
                EXPECT_TRUE(shown.size() == 1 && shown.front().find("읽기 전용 파일에서 보여 드릴 수 없습니다.") !=
                                                     std::string::npos)
                    << all;
                break;
        }
        EXPECT_TRUE(m_script.handlerErrors().empty()) << m_script.handlerErrors().front();
        EXPECT_TRUE(fileBytes(dbPath()) == bytesBefore) << "the file changed";
    }
    resetModuleState();
    velt::db::testing::setFolderWritable({});
    EXPECT_EQ(dumpDatabase(), contentBefore);
}

}  // namespace
}  // namespace velt::mgr::test
