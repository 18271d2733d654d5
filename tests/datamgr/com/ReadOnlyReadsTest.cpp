// What a file that can only be read here holds, seen and taken out as the
// read-only sentence promises ("저장된 자료와 차트는 그대로 볼 수
// 있습니다"), by another user: the analysis database is copied into a
// folder of mode 0555 as a file of mode 0444, and a copy of this test
// program opens it as "nobody" (as the user running the tests where that
// is not root: the modes refuse the owner too). It asks for a stored chart
// and for charts the file does not hold, exports a subject to a workbook,
// opens the code tables and closes the record editor with an edit; the file
// keeps its bytes and no side file appears beside it.
#include "datamgr/codes/frmCodeMgmt.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/frmEdit.h"
#include "datamgr/exchange/ExchangeSheet.h"
#include "datamgr/exchange/frmExcelExport.h"
#include "platform/com/BStr.h"
#include "platform/db/DbError.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Form.h"
#include "platform/win/Shell.h"
#include "platform/xlsx/WorkbookReader.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/ComCalls.h"
#include "tests/support/DataManagerTest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using velt::com::BStr;
namespace fs = std::filesystem;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

constexpr const char* kSharedFile = "VELT_TEST_READ_ONLY_FILE";

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A text as the child's line carries it: a line break as the two characters \n.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

class ReadOnlyReadsTest : public ts::DataManagerTest {
protected:
    static void SetUpTestSuite() { Velt2Mgr_Register(); }

    void TearDown() override {
        // The folders go with the test's home: writable again first.
        std::error_code ignored;
        if (!m_share.empty()) fs::permissions(m_share, fs::perms(0755), ignored);
        DataManagerTest::TearDown();
    }

    // A chart request of the main program (the chart menu) for the
    // subject: "result=<n> msg1=<text>" and the boxes shown.
    static std::string chartMenu(std::int16_t index, std::int32_t subjectId, const std::string& chartId,
                                 const std::string& msg1 = {}) {
        auto chart = ts::createObject<_VeltChartMgr>(CLSID_VeltChartMgr, IID__VeltChartMgr);
        BStr msg = BStr::fromUtf8("");
        BStr id = BStr::fromUtf8(chartId);
        BStr m1 = BStr::fromUtf8(msg1), r1 = BStr::fromUtf8(""), r2 = BStr::fromUtf8("");
        std::int32_t s = subjectId;
        std::int16_t status = 0;
        chart->VeltChartMgrMenu(msg, s, index, id, m1, r1, r2, &status);
        return "result=" + std::to_string(status) + " comment=" + msg.toUtf8();
    }

    fs::path m_share;
};

// One line of the shown boxes, for the parent to read.
std::string boxesOf(const velt::forms::testing::Script& script) {
    std::string out;
    for (const auto& m : script.messages()) out += " | box: " + m.prompt;
    return out;
}

}  // namespace

// The other user's program, started by the test below. Commands:
//   chart <subject> <chart id>      the chart menu's request (index 0)
//   menu <index> <subject> <chart>  another index of the chart menu
//   export <subject>                Excel 보내기 with all patents, OK
//   codes <subject>                 코드관리 opened, read, a code saved, closed
//   edit <subject>                  개별편집 opened, a field changed, closed (Yes)
// Each answer is one line: what came back, then every box shown.
TEST_F(ReadOnlyReadsTest, ProgramOfAnotherUser) {
    const char* file = std::getenv(kSharedFile);
    if (!file || !ts::ParentLink::present()) GTEST_SKIP() << "run by the test below";
    closeTestConnection();
    ts::useAsDataSource(file);
    resetModuleState();
    velt::com::ScopedCoInitialize com;
    // The workbooks go into a folder of this user's, and the desktop is not
    // asked to open them.
    const fs::path temp = home().root() / "tmp";
    fs::create_directories(temp);
    ::setenv("TMPDIR", temp.c_str(), 1);
    std::vector<std::string> opened;
    velt::win::setLaunchHook([&](const velt::win::LaunchRequest& request) {
        opened.push_back(QUrl::fromEncoded(QByteArray::fromStdString(request.url)).toLocalFile().toStdString());
        return true;
    });

    ts::ParentLink parent;
    std::string line;
    while (parent.receive(line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        m_script.clearRecords();
        std::string answer;
        try {
            if (command == "chart" || command == "menu") {
                int index = 0, subject = 0;
                std::string chartId;
                if (command == "menu") words >> index;
                words >> subject >> chartId;
                answer = chartMenu(static_cast<std::int16_t>(index), subject, chartId);
            } else if (command == "export") {
                int subject = 0;
                words >> subject;
                m_script.onModalShow([](velt::forms::Form& form) {
                    auto& dialog = dynamic_cast<exchange::frmExcelExport&>(form);
                    dialog.optTotal->setValue(true);
                    dialog.cmdOk_Click();
                });
                opened.clear();
                const ts::TreeMenuResult r = ts::callTreeMenu(201, subject);
                answer = "result=" + std::to_string(r.status);
                // The workbook as a spreadsheet reads it: each patent's
                // number and title (after the column "No").
                int titleColumn = 0;
                for (std::size_t c = 0; c < exchange::kExchangeColumns.size(); ++c)
                    if (std::string_view(exchange::kExchangeColumns[c].column) == "title")
                        titleColumn = static_cast<int>(c) + 1;
                for (const std::string& path : opened) {
                    velt::xlsx::WorkbookReader reader;
                    answer += " workbook:";
                    if (!reader.open(path) || !reader.readSheet("Sheet1", [&](const velt::xlsx::SheetRow& row) {
                            if (row.row > 0) answer += " " + std::string(row.text(1)) + "=" + std::string(row.text(titleColumn));
                            return true;
                        }))
                        answer += " unreadable " + reader.error().message;
                }
            } else if (command == "codes") {
                int subject = 0;
                words >> subject;
                m_script.onModalShow([&answer](velt::forms::Form& form) {
                    auto& codes = dynamic_cast<codes::frmCodeMgmt&>(form);
                    answer += "caption=" + codes.Caption() + " tabs=";
                    for (int tab = 1; tab <= 5; ++tab) answer += codes.TabStrip1->Tabs(tab).Caption() + ",";
                    answer += " labels=" + codes.lblCountryCode->Caption() + "," + codes.lblImpName->Caption() +
                              " buttons=" + codes.cmdSave->Caption() + "," + codes.cmdClose->Caption() +
                              " countries=" + std::to_string(codes.lstCountry->ListCount()) + " first=" +
                              (codes.lstCountry->ListCount() > 0 ? codes.lstCountry->List(0) : std::string());
                    codes.LoadCodeTab(4);
                    answer += " grades=";
                    for (int i = 0; i < codes.lstImp->ListCount(); ++i) answer += codes.lstImp->List(i) + ",";
                    codes.txtImpCode->setText("B");
                    codes.txtImpName->setText("중요");
                    codes.cmdSave_Click();
                    // The entry typed stays in its fields (a close would ask
                    // about it): the listed one is taken again.
                    answer += " typed=" + codes.txtImpCode->Text() + "," + codes.txtImpName->Text();
                    codes.lstImp->setListIndex(0);
                    codes.lstImp_Click();
                    codes.cmdClose_Click();
                });
                ts::callTreeMenu(5, subject);
            } else if (command == "edit") {
                int subject = 0;
                words >> subject;
                m_script.onModalShow([&answer, this](velt::forms::Form& form) {
                    auto& editor = dynamic_cast<editor::frmEdit&>(form);
                    editor.Field_GotFocus("Other");
                    editor.txtOther->setText("고친 초록");
                    editor.Field_LostFocus("Other");
                    m_script.answers({velt::forms::vbYes});
                    editor.cmdCancelAll_Click();
                    answer += editor.Loaded() ? "stayed" : "closed";
                    if (editor.Loaded()) editor.Unload();
                });
                ts::callTreeMenu(30, subject);
            } else {
                answer = "unknown command " + command;
            }
        } catch (const std::exception& e) {
            answer += " error " + std::string(e.what());
        }
        for (const std::string& error : m_script.handlerErrors()) answer += " | handler error: " + error;
        parent.send(answer + boxesOf(m_script));
    }
    velt::win::setLaunchHook({});
    ::unsetenv("TMPDIR");
}

// Before: a chart stored in the file before it was shared gave only the
// read-only box, Excel 보내기 failed "Excel 파일을 쓸 수 없습니다.", 코드관리
// opened without captions or lists and said nothing, and the record
// editor's closing question offered "예: 전체 저장 후 닫기", which could only
// be refused.
TEST_F(ReadOnlyReadsTest, AnotherUserSeesTheStoredChartExportsReadsTheCodesAndIsAskedNothingThatCannotBeDone) {
    VELT_SKIP_IF_ROOT_WITHOUT_ANOTHER_USER();
    const std::int32_t root = addSubject("반도체", 1);
    const std::int32_t subject = addSubject("메모리", root);
    const std::int32_t other = addSubject("배터리", 1);
    for (const char* number : {"KR-1", "KR-2"}) {
        addPatent(subject, root, number, {{"title", std::string("제목 ") + number}});
        addPatent(root, root, number, {{"title", std::string("제목 ") + number}});
    }
    addPatent(other, other, "KR-9", {{"title", std::string("전극")}});
    // A new database comes with the list of countries.
    const std::int64_t countries = count("SELECT count(*) FROM Country");
    ASSERT_GT(countries, 0);
    const std::string firstCountry =
        rows("SELECT country_code || '(' || country_name || ')' FROM Country ORDER BY country_code LIMIT 1")[0][0].toString();
    db().execute("INSERT INTO CodeImportance (root_id, code, code_name) VALUES (?, 'A', '핵심')", {root});
    db().execute("UPDATE ArcSubjectTree SET cnt_total = 2, cnt_filtered = 2 WHERE subject_id = ?", {subject});
    // Charts made while the file could be written: the patent list for the
    // subject, the abstract map for another subject.
    {
        velt::com::ScopedCoInitialize com;
        ASSERT_EQ(chartMenu(0, subject, "CHT043").substr(0, 9), "result=1 ");
        ASSERT_EQ(chartMenu(2, subject, "CHT043", "검토 의견"), "result=-1 comment=");
        ASSERT_EQ(chartMenu(0, other, "CHT044").substr(0, 9), "result=1 ");
    }
    ASSERT_GT(count("SELECT count(*) FROM CHT043"), 0);
    resetModuleState();
    closeTestConnection();

    // The share: a folder of mode 0555 that other users can reach, the file
    // in it of mode 0444.
    const bool anotherUser = ts::anotherUserAvailable();
    fs::permissions(home().root(), fs::perms(0755));
    fs::permissions(home().home(), fs::perms(0755));
    m_share = home().root() / "share";
    fs::create_directory(m_share);
    const fs::path shared = m_share / "velt21.db";
    fs::copy_file(dbPath(), shared);
    fs::permissions(shared, fs::perms(0444));
    fs::permissions(m_share, fs::perms(0555));
    const std::string bytes = fileBytes(shared);

    ts::ChildTestProgram program("ReadOnlyReadsTest.ProgramOfAnotherUser", {std::string(kSharedFile) + "=" + shared.string()},
                                 anotherUser);
    const std::string notShown = "읽기 전용 파일에서 보여 드릴 수 없습니다.";
    const std::string storedShown = escaped(
        "이 데이터베이스 파일은 읽기 전용이라 차트를 새로 만들 수 없습니다.\n"
        "파일에 저장된 이 주제의 차트를 그대로 보여 드립니다.");

    // The stored chart: answered done, with its comment, after a box that
    // says it is the stored chart.
    EXPECT_EQ(program.ask("chart " + std::to_string(subject) + " CHT043"),
              "result=1 comment=검토 의견 | box: " + storedShown);
    // Charts the file does not hold for the subject: the honest box, and
    // nothing opens.
    for (const std::string& request :
         {"chart " + std::to_string(subject) + " CHT044", "chart " + std::to_string(subject) + " CHT003",
          "chart " + std::to_string(subject) + " CHT045", "menu 3 " + std::to_string(subject) + " CHT043",
          "menu 1 " + std::to_string(subject) + " CHT028"}) {
        SCOPED_TRACE(request);
        const std::string answer = program.ask(request);
        EXPECT_EQ(answer.substr(0, 10), "result=-1 ") << answer;
        EXPECT_NE(answer.find(notShown), std::string::npos) << answer;
        EXPECT_EQ(answer.find("저장된 자료와 차트는 그대로 볼 수 있습니다"), std::string::npos) << answer;
    }
    // A review comment is a write: refused with the sentence.
    EXPECT_EQ(program.ask("menu 2 " + std::to_string(subject) + " CHT043"),
              "result=-1 comment= | box: " + escaped(velt::db::kReadOnlyDatabaseText));

    // Excel 보내기: the workbook written, every patent in it, no box.
    EXPECT_EQ(program.ask("export " + std::to_string(subject)), "result=-1 workbook: KR-1=제목 KR-1 KR-2=제목 KR-2");

    // 코드관리: captions, tabs and lists whole; the save refused with the
    // read-only sentence alone.
    const std::string codes = program.ask("codes " + std::to_string(subject));
    EXPECT_EQ(codes,
              "caption=VELT 2.1 - 메모리 tabs=국가코드,기술분류,기술특성,중요도,기술구성요소, labels=국가코드,중요도 내용 "
              "buttons=저장,닫기 countries=" +
                  std::to_string(countries) + " first=" + firstCountry + " grades=A(핵심), typed=B,중요 | box: " +
                  escaped(velt::db::kReadOnlyDatabaseText));

    // The record editor's closing question offers closing without saving,
    // or staying; Yes closes it.
    const std::string edit = program.ask("edit " + std::to_string(subject));
    EXPECT_EQ(edit.substr(0, 6), "closed") << edit;
    EXPECT_NE(edit.find("읽기 전용이라 편집한 내용을 주제에 저장할 수 없습니다"), std::string::npos) << edit;
    EXPECT_EQ(edit.find("전체 저장 후 닫기"), std::string::npos) << edit;

    EXPECT_EQ(program.wait(), 0);
    EXPECT_TRUE(fileBytes(shared) == bytes) << "the file changed";
    EXPECT_EQ(filesIn(m_share), std::set<std::string>{"velt21.db"});
}

}  // namespace velt::mgr::test
