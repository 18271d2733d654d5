// The export of a subject to the exchange sheet: the sheet as the workbook
// reader and a spreadsheet program (gnumeric) read it back, the dialog's
// counts and refusal, and failures that leave no half-written workbook.
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "datamgr/exchange/ExcelHandler.h"
#include "datamgr/exchange/ExchangeDialogList.h"
#include "datamgr/exchange/ExchangeSheet.h"
#include "datamgr/exchange/frmExcelExport.h"
#include "platform/base/FileWriting.h"
#include "platform/forms/Constants.h"
#include "platform/win/Shell.h"
#include "platform/xlsx/WorkbookReader.h"
#include "tests/datamgr/exchange/ExchangeFixture.h"
#include "tests/platform/xlsx/XlsxReadBack.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

namespace velt::mgr::exchange::test {
namespace {

namespace fs = std::filesystem;
using velt::db::Variant;
using velt::mgr::exchange::frmExcelExport;

// Every non-empty cell of a sheet, by 0-based row and column.
using Grid = std::map<int, std::map<int, std::string>>;

Grid readGrid(const std::string& path, std::string* error = nullptr) {
    Grid grid;
    velt::xlsx::WorkbookReader reader;
    if (!reader.open(path) || !reader.readSheet("Sheet1", [&](const velt::xlsx::SheetRow& row) {
            for (const auto& cell : row.cells) grid[row.row][cell.column] = cell.text;
            return true;
        })) {
        if (error) *error = reader.error().message;
    }
    return grid;
}

class ExcelExportTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        root = addSubject("반도체");
        memory = addSubject("메모리", root);
    }
    std::int32_t root = 0;
    std::int32_t memory = 0;
};

TEST_F(ExcelExportTest, SheetHasTheExchangeLayout) {
    // Stored out of order: the sheet follows the application numbers.
    addPatentInTree(memory, "KR2001-0000002", fullPatent("KR2001-0000002", "12"));
    addPatentInTree(memory, "KR1999-0000001", fullPatent("KR1999-0000001", "21"));
    Fields odd = fullPatent("US2000-0000003", "99");
    odd = with(odd, "title", Variant(std::string("=HYPERLINK(\"x\")")));
    odd = with(odd, "abstract", Variant(std::string("-12")));
    odd = with(odd, "claim_scope", Variant(std::string("+cmd|' /C calc'!A0")));
    odd = with(odd, "keyword", Variant(std::string(" leading blank")));
    odd = with(odd, "review_comment", Variant(std::string("@SUM(1)")));
    addPatentInTree(memory, "US2000-0000003", odd);
    addPatentInTree(memory, "JP2002-0000004", {{"patent_class", N}, {"title", Variant(std::string("제목만"))}});
    storeCounts(memory, 4, 4);

    const auto opened = exportSubject(memory);
    ASSERT_TRUE(opened) << velt::testsupport::describe({});
    EXPECT_TRUE(m_script.messages().empty());
    // A folder of the program's own in the temporary folder keeps the
    // patents private; the workbook has the mode the umask gives, so that a
    // copy the user puts in a share is as readable as the user's other
    // files (before, it lay 0600 in the temporary folder itself).
    const fs::path folder = fs::path(*opened).parent_path();
    EXPECT_EQ(folder.parent_path(), tempFolder());
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    const mode_t umask = ::umask(022);
    ::umask(umask);
    ASSERT_EQ(::stat(opened->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~umask);

    std::string error;
    const Grid grid = readGrid(*opened, &error);
    ASSERT_TRUE(error.empty()) << error;
    const auto captions = sheetCaptions();
    for (std::size_t c = 0; c < captions.size(); ++c) EXPECT_EQ(grid.at(0).at(int(c)), captions[c]) << c;
    EXPECT_EQ(grid.at(0).size(), 28u);
    EXPECT_EQ(captions[1], "출원번호");
    EXPECT_EQ(captions[13], "출원인국적");

    ASSERT_EQ(grid.size(), 5u);
    const std::vector<std::string> order = {"JP2002-0000004", "KR1999-0000001", "KR2001-0000002", "US2000-0000003"};
    const auto columns = sheetColumns();
    auto col = [&](const char* name) {
        return int(std::find(columns.begin(), columns.end(), name) - columns.begin()) + 1;
    };
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(grid.at(n).at(0), std::to_string(n));
        EXPECT_EQ(grid.at(n).at(col("appl_num")), order[std::size_t(n - 1)]);
    }
    // Kind codes as names; an unknown code as stored; no kind, no cell.
    EXPECT_EQ(grid.at(1).count(col("patent_class")), 0u);
    EXPECT_EQ(grid.at(2).at(col("patent_class")), "등록특허");
    EXPECT_EQ(grid.at(3).at(col("patent_class")), "공개실용");
    EXPECT_EQ(grid.at(4).at(col("patent_class")), "99");
    // A leading "-" or "=" gets one blank; "+", "@" and a blank do not.
    EXPECT_EQ(grid.at(4).at(col("title")), " =HYPERLINK(\"x\")");
    EXPECT_EQ(grid.at(4).at(col("abstract")), " -12");
    EXPECT_EQ(grid.at(4).at(col("claim_scope")), "+cmd|' /C calc'!A0");
    EXPECT_EQ(grid.at(4).at(col("keyword")), " leading blank");
    EXPECT_EQ(grid.at(4).at(col("review_comment")), "@SUM(1)");
    // Stored texts as they are: lists, dates, quotes, line breaks, Korean.
    const Row stored = rows(
        "SELECT title, assignees, abstract, priority_nums, appl_date, drawing_file FROM ApplMain "
        "WHERE subject_id = ? AND appl_num = 'KR1999-0000001'",
        {memory})[0];
    EXPECT_EQ(grid.at(2).at(col("title")), stored[0].toString());
    EXPECT_EQ(grid.at(2).at(col("assignees")), stored[1].toString());
    EXPECT_EQ(grid.at(2).at(col("abstract")), stored[2].toString());
    EXPECT_EQ(grid.at(2).at(col("priority_nums")), stored[3].toString());
    EXPECT_EQ(grid.at(2).at(col("appl_date")), stored[4].toString());
    EXPECT_EQ(grid.at(2).at(col("drawing_file")), stored[5].toString());

    // Widths, heights, the caption row's format and the note.
    const auto sheets = velt::test::readWorkbook(*opened, &error);
    ASSERT_EQ(sheets.size(), 1u) << error;
    const auto& sheet = sheets[0];
    EXPECT_EQ(sheet.name, "Sheet1");
    EXPECT_DOUBLE_EQ(velt::test::shownColumnWidth(sheet.columnWidths.at(0)), 5);
    for (std::size_t c = 0; c < velt::mgr::exchange::kExchangeColumns.size(); ++c)
        EXPECT_DOUBLE_EQ(velt::test::shownColumnWidth(sheet.columnWidths.at(int(c) + 1)),
                         velt::mgr::exchange::kExchangeColumns[c].width)
            << c;
    EXPECT_DOUBLE_EQ(velt::test::shownColumnWidth(sheet.columnWidths.at(27)), 10);  // AB
    EXPECT_EQ(sheet.rows.at(0).height.value_or(sheet.defaultRowHeight.value_or(0)), 15);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(sheet.rows.at(r).height, 13.5) << r;
    const auto styles = velt::test::readStyles(*opened);
    const auto& caption = styles.at(std::size_t(sheet.rows.at(0).style));
    EXPECT_EQ(caption.fontColor, "FFFF0000");
    EXPECT_EQ(caption.fillPattern, "solid");
    EXPECT_EQ(caption.fillColor, "FFC0C0C0");
    EXPECT_EQ(caption.horizontal, "center");
    for (const auto& [ref, cell] : sheet.cells) {
        EXPECT_TRUE(cell.isString) << ref;
        const bool captionRow = ref.back() == '1' && ref.size() <= 3;
        EXPECT_EQ(cell.style, captionRow ? sheet.rows.at(0).style : 0) << ref;
    }
    ASSERT_EQ(sheet.notes.size(), 1u);
    EXPECT_EQ(sheet.notes.at("A1"), velt::mgr::LoadResString(1294));
}

TEST_F(ExcelExportTest, SpreadsheetProgramReadsTheWorkbook) {
    if (!haveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed (scripts/deps.sh installs it)";
    addPatentInTree(memory, "KR1999-0000001", fullPatent("KR1999-0000001"));
    const Fields odd = with(fullPatent("KR1999-0000002"), "title", Variant(std::string("=1+1")));
    addPatentInTree(memory, "KR1999-0000002", odd);
    storeCounts(memory, 2, 2);
    const auto opened = exportSubject(memory);
    ASSERT_TRUE(opened);

    // gnumeric reads the workbook and writes it again in its own way: what
    // it kept is what it read.
    const std::string again = workFile("again.xlsx");
    ASSERT_TRUE(ssconvert(*opened, again));
    std::string error;
    const Grid ours = readGrid(*opened);
    const Grid theirs = readGrid(again, &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(theirs, ours);
    EXPECT_EQ(theirs.at(2).at(17), " =1+1") << "still a text, not a formula";
    const auto sheets = velt::test::readWorkbook(again, &error);
    ASSERT_EQ(sheets.size(), 1u) << error;
    EXPECT_EQ(sheets[0].name, "Sheet1");
    EXPECT_EQ(sheets[0].notes.at("A1"), velt::mgr::LoadResString(1294));
    EXPECT_NEAR(velt::test::shownColumnWidth(sheets[0].columnWidths.at(1)), 15, 0.5);
    EXPECT_NEAR(velt::test::shownColumnWidth(sheets[0].columnWidths.at(18)), 20, 0.5);
    EXPECT_EQ(sheets[0].rows.at(1).height, 13.5);
    const auto styles = velt::test::readStyles(again);
    const auto& b1 = styles.at(std::size_t(sheets[0].cells.at("B1").style));
    EXPECT_EQ(b1.fontColor, "FFFF0000");
    EXPECT_EQ(b1.fillPattern, "solid");
    EXPECT_EQ(b1.fillColor, "FFC0C0C0");
    EXPECT_EQ(b1.horizontal, "center");
}

TEST_F(ExcelExportTest, DialogShowsTheStoredCountsAndRefusesNone) {
    addPatentInTree(memory, "KR1999-0000001", {{"filter_flag", Variant(0)}});
    storeCounts(memory, 120, 0);
    frmExcelExport form;
    form.lngSubjectId = memory;
    form.Show(velt::forms::vbModal);
    EXPECT_EQ(form.Caption(), "VELT 2.1 - 메모리");
    EXPECT_EQ(form.optTotal->Caption(), "전체 데이터(120)");
    EXPECT_EQ(form.optFilter->Caption(), "필터링된 데이터만(0)");
    EXPECT_TRUE(form.optTotal->Value());
    EXPECT_FALSE(form.cmdHelp->isVisibleTo(&form));

    form.optFilter->setValue(true);
    form.cmdOk_Click();
    EXPECT_TRUE(form.Loaded());
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, "Export할 데이터가 없습니다.\n");
    EXPECT_EQ(m_script.messages()[0].title, "VELT 2.1");
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation);
    EXPECT_TRUE(m_opened.empty());

    // All: every patent of the subject, filtered or not (the counts are
    // only the dialog's guard).
    form.optTotal->setValue(true);
    form.cmdOk_Click();
    EXPECT_FALSE(form.Loaded());
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(readGrid(m_opened[0]).size(), 2u);
}

TEST_F(ExcelExportTest, NullCountsReadAsNone) {
    addPatentInTree(memory, "KR1999-0000001");
    storeCounts(memory, std::nullopt, std::nullopt);
    frmExcelExport form;
    form.lngSubjectId = memory;
    form.Show(velt::forms::vbModal);
    EXPECT_EQ(form.optTotal->Caption(), "전체 데이터(0)");
    form.cmdOk_Click();
    EXPECT_EQ(m_script.messages().size(), 1u);
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(ExcelExportTest, FilteredExportTakesOnlyPassingPatents) {
    addPatentInTree(memory, "KR1999-0000001", {{"filter_flag", Variant(1)}});
    addPatentInTree(memory, "KR1999-0000002", {{"filter_flag", Variant(0)}});
    addPatentInTree(memory, "KR1999-0000003", {{"filter_flag", Variant(1)}});
    storeCounts(memory, 3, 2);
    const auto opened = exportSubject(memory, true);
    ASSERT_TRUE(opened);
    const Grid grid = readGrid(*opened);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid.at(1).at(1), "KR1999-0000001");
    EXPECT_EQ(grid.at(2).at(1), "KR1999-0000003");
}

TEST_F(ExcelExportTest, StaleCountsGiveTheCaptionRowAlone) {
    storeCounts(memory, 5, 5);
    const auto opened = exportSubject(memory);
    ASSERT_TRUE(opened);
    const Grid grid = readGrid(*opened);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid.at(0).size(), 28u);
}

// The patents are staged in a working copy of the export's own: the file's
// ApplMainTemp, which the export used to refill (and which a file that can
// only be read refused), stays as another program left it.
TEST_F(ExcelExportTest, DispatcherAnswersNothingDoneAndTheFilesWorkingCopyStaysAsItWas) {
    addPatentInTree(memory, "KR1999-0000001", {{"patent_class", Variant(std::string("11"))}});
    addPatentInTree(memory, "KR1999-0000002", {{"patent_class", Variant(std::string("32"))}});
    storeCounts(memory, 2, 2);
    db().execute("INSERT INTO ApplMainTemp(appl_num, patent_class) VALUES('ANOTHER', '11')");
    const std::string before = workingCopy();
    velt::mgr::TreeDialogRegistry registry;
    velt::mgr::exchange::registerExchangeDialogs(registry);
    m_script.onModalShow([](velt::forms::Form& shown) { dynamic_cast<frmExcelExport&>(shown).cmdOk_Click(); });
    std::int32_t id = memory;
    velt::mgr::tree::TreeMenuTexts texts;
    EXPECT_EQ(velt::mgr::tree::VeltTreeMgrMenus(id, 201, texts, registry), -1);
    ASSERT_EQ(m_opened.size(), 1u);
    const Grid grid = readGrid(m_opened[0]);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(workingCopy(), before);
    // The subject itself keeps its codes.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE patent_class IN ('11','32')"), 4);
    registry.clearInstances();
}

TEST_F(ExcelExportTest, TextsLongerThanACellAreCutAndNamed) {
    std::string claims;
    while (claims.size() < 40000 * 3) claims += "청";  // 40,000 characters
    addPatentInTree(memory, "KR1999-0000001", {{"claim_scope", Variant(claims)}});
    storeCounts(memory, 1, 1);
    const auto opened = exportSubject(memory);
    ASSERT_TRUE(opened);
    const Grid grid = readGrid(*opened);
    EXPECT_EQ(grid.at(1).at(19), claims.substr(0, 32767 * 3));
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(m_script.messages()[0].prompt.find("KR1999-0000001 - 청구범위"), std::string::npos);
}

TEST_F(ExcelExportTest, NoFileInTheTemporaryFolderIsFailureA) {
    addPatentInTree(memory, "KR1999-0000001");
    storeCounts(memory, 1, 1);
    ::setenv("TMPDIR", (tempFolder() / "missing").c_str(), 1);
    EXPECT_FALSE(exportSubject(memory));
    ASSERT_EQ(m_script.messages().size(), 1u);
    const auto box = m_script.messages()[0];
    // What is wrong, in Korean: the folder named.
    EXPECT_EQ(box.prompt,
              "Excel로 내보낼 파일을 만들 수 없습니다.\n임시 폴더가 없습니다: " + (tempFolder() / "missing").string());
    EXPECT_EQ(box.icon(), velt::forms::vbCritical);
    EXPECT_EQ(box.title, "VELT 2.1");
    EXPECT_TRUE(filesInTempFolder().empty());
}

// A failure of the database after the workbook was begun leaves no
// workbook, and the box names the database, not the workbook ("Excel 파일을
// 쓸 수 없습니다." before, for a workbook that could have been written).
TEST_F(ExcelExportTest, AFailureAfterTheStartLeavesNoWorkbookAndSaysSo) {
    addPatentInTree(memory, "KR1999-0000001");
    storeCounts(memory, 1, 1);
    db().execute("INSERT INTO ApplMainTemp(appl_num) VALUES('EARLIER')");
    const std::string before = workingCopy();
    // The copy reads every column of the subject's patents.
    db().execute("ALTER TABLE ApplMain RENAME COLUMN patent_class TO patent_kind");
    EXPECT_FALSE(exportSubject(memory));
    ASSERT_EQ(m_script.messages().size(), 1u);
    // The database's words follow a Korean sentence of their kind.
    const std::string prompt = m_script.messages()[0].prompt;
    EXPECT_EQ(prompt.rfind("Excel로 내보낼 특허를 데이터베이스에서 읽지 못했습니다.\n", 0), 0u) << prompt;
    EXPECT_NE(prompt.find("patent_class"), std::string::npos) << prompt;
    EXPECT_TRUE(filesInTempFolder().empty());
    EXPECT_EQ(workingCopy(), before);
}

TEST_F(ExcelExportTest, AWorkbookThatCannotBeWrittenIsReported) {
    db().execute("INSERT INTO ApplMainTemp(appl_num, title) VALUES('KR1999-0000001', 'x')");
    velt::mgr::EnsureDatabase();
    const auto result = velt::mgr::exchange::WriteExchangeWorkbook(workFile("no/such/folder/x.xlsx"));
    EXPECT_EQ(result.failure, velt::mgr::exchange::ExcelExport::Failure::CannotWrite);
    EXPECT_FALSE(result.description.empty());
    EXPECT_TRUE(result.path.empty());
}

// Without a program for workbooks the box named only a temporary file,
// removed when the program ends: it now offers to keep the workbook under a
// name of the user's, as the main program's Excel로 저장 does (on a file
// that can only be read, the one way to take the patents out).
TEST_F(ExcelExportTest, NothingToOpenItWithOffersToKeepTheWorkbook) {
    addPatentInTree(memory, "KR1999-0000001");
    storeCounts(memory, 1, 1);
    m_openSucceeds = false;
    struct Case {
        const char* why;
        int answer;
        bool choose;  // a name is given in the save dialog
        bool copyFails = false;
    } cases[] = {
        {"the user keeps it", velt::forms::vbYes, true},
        {"the user cancels the dialog", velt::forms::vbYes, false},
        {"the user does not want it", velt::forms::vbNo, false},
        {"the copy fails", velt::forms::vbYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        m_opened.clear();
        const std::size_t boxesBefore = m_script.messages().size();
        const std::size_t dialogsBefore = m_script.fileDialogs().size();
        const fs::path kept = c.copyFails ? tempFolder() / "없는 폴더" / "내보낸 특허.xlsx" : tempFolder() / "내보낸 특허.xlsx";
        fs::remove(kept);
        m_script.answer(c.answer);
        if (c.choose)
            m_script.chooseFile(kept.string());
        else if (c.answer == velt::forms::vbYes)
            m_script.cancelFileDialog();
        exportSubject(memory);
        ASSERT_EQ(m_opened.size(), 1u);
        ASSERT_EQ(m_script.messages().size(), boxesBefore + (c.copyFails ? 2 : 1));
        if (c.copyFails) {
            // The reason and the file chosen, under the same title.
            const auto failed = m_script.messages().back();
            EXPECT_EQ(failed.prompt, "Excel 파일을 저장할 수 없습니다.\n" + velt::fileErrorReason(ENOENT, kept));
            EXPECT_EQ(failed.title, "VELT 2");
            EXPECT_TRUE(fs::exists(m_opened[0])) << "the temporary file stays";
            continue;
        }
        const auto box = m_script.messages().back();
        EXPECT_EQ(box.prompt, "Excel 파일을 열 수 없습니다.\n" + m_opened[0] + "\n\n이 파일을 다른 이름으로 저장하시겠습니까?");
        EXPECT_EQ(box.buttonSet(), velt::forms::vbYesNo);
        // The main window's title, as the main program's Excel로 저장 offers it.
        EXPECT_EQ(box.title, "VELT 2");
        ASSERT_EQ(m_script.fileDialogs().size(), dialogsBefore + (c.answer == velt::forms::vbYes ? 1u : 0u));
        if (c.choose) {
            EXPECT_TRUE(m_script.fileDialogs().back().save);
            std::string error;
            const Grid grid = readGrid(kept.string(), &error);
            EXPECT_EQ(grid.size(), 2u) << error << " (the heading and the one patent)";
            EXPECT_FALSE(fs::exists(m_opened[0])) << "the temporary file went once the copy was whole";
        } else {
            EXPECT_TRUE(fs::exists(m_opened[0])) << "it stays for the program's end";
            EXPECT_FALSE(fs::exists(kept));
        }
    }
}

// The desktop's opener starts and then finds no program for workbooks, as
// xdg-open does on a desktop without one (it said nothing then): the same
// offer comes once the opener has ended.
TEST_F(ExcelExportTest, AnOpenerThatFindsNoProgramLaterOffersToKeepTheWorkbook) {
    addPatentInTree(memory, "KR1999-0000001");
    storeCounts(memory, 1, 1);
    const fs::path bin = tempFolder() / "bin";
    fs::create_directories(bin);
    {
        std::ofstream opener(bin / "xdg-open");
        opener << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    const velt::win::LaunchHook hook = velt::win::setLaunchHook({});
    const fs::path kept = tempFolder() / "보관.xlsx";
    m_script.answer(velt::forms::vbYes);
    m_script.chooseFile(kept.string());
    exportSubject(memory);
    EXPECT_TRUE(m_script.messages().empty()) << "the offer comes when the opener has ended";
    const QDeadlineTimer deadline(20000);
    while (m_script.messages().empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    velt::win::setLaunchHook(hook);
    qputenv("PATH", path);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt.rfind("Excel 파일을 열 수 없습니다.\n", 0), 0u) << m_script.messages()[0].prompt;
    EXPECT_NE(m_script.messages()[0].prompt.find("이 파일을 다른 이름으로 저장하시겠습니까?"), std::string::npos);
    std::string error;
    EXPECT_EQ(readGrid(kept.string(), &error).size(), 2u) << error;
}

}  // namespace
}  // namespace velt::mgr::exchange::test
