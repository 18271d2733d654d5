// The import of a workbook into a subject: the round trip from the export,
// a workbook changed and saved by a spreadsheet program, the reading rules
// of the sheet (a table of cases), the messages of bad input with nothing
// staged, the dialog's file choice and policy, and the merge that follows.
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/WriterWait.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "tests/support/WriteLockHolder.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "datamgr/exchange/ExcelHandler.h"
#include "datamgr/exchange/ExchangeDialogList.h"
#include "datamgr/exchange/frmExcelImport.h"
#include "platform/forms/Constants.h"
#include "platform/xlsx/WorkbookWriter.h"
#include "tests/datamgr/exchange/ExchangeFixture.h"
#include "tests/platform/xlsx/XlsxReadBack.h"
#include "platform/win/FileFolders.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace velt::mgr::exchange::test {
namespace {

namespace fs = std::filesystem;
using velt::db::Variant;
using velt::mgr::exchange::frmExcelImport;

// Wraps literal text as a string Variant, so that expected rows compare as text: T("2021") and
// T("36945") stand for stored strings, not numbers. The pointer must not be null, since it goes
// straight into std::string.
Variant T(const char* text) {
    return Variant(std::string(text));
}

// A zip file of the given entries, deflated.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // APPEND_STATUS_CREATE starts a new archive and replaces a file already at the path;
    // rewriteZip relies on that. The function returns void because the ASSERT_ macros leave it
    // with a bare return.
    zipFile out = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(out, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(out, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(out, bytes.data(), unsigned(bytes.size())), ZIP_OK);
        // Each entry has to be closed before the next one is opened; closing writes out the end of
        // its compressed data and settles its checksum and sizes.
        ASSERT_EQ(zipCloseFileInZip(out), ZIP_OK);
    }
    // Closing writes the central directory at the end of the archive. Until then a reader has no
    // list of entries to go by.
    ASSERT_EQ(zipClose(out, nullptr), ZIP_OK);
}

// Rewrites a zip file entry by entry; `change` gets each entry's name and
// bytes and gives the bytes to keep.
void rewriteZip(const std::string& path, const std::function<std::string(const std::string&, std::string)>& change) {
    // The entries are gathered in memory first, because source and result are the same path and
    // opening it for writing empties it.
    std::vector<std::pair<std::string, std::string>> entries;
    unzFile in = unzOpen(path.c_str());
    ASSERT_NE(in, nullptr);
    // Ends on any code but UNZ_OK, which includes the normal end-of-list code after the last
    // entry.
    for (int rc = unzGoToFirstFile(in); rc == UNZ_OK; rc = unzGoToNextFile(in)) {
        // minizip adds the terminating zero only when the name is shorter than the buffer, so
        // entry names must stay under 512 bytes. The parts of a workbook have short names.
        char name[512];
        unz_file_info info;
        ASSERT_EQ(unzGetCurrentFileInfo(in, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        ASSERT_EQ(unzOpenCurrentFile(in), UNZ_OK);
        std::string data;
        char buf[8192];
        // Bytes read in one pass: positive for data, 0 at the end of the entry, negative on an
        // error. An entry longer than 8192 bytes takes several passes, appended one after the
        // other.
        int n;
        while ((n = unzReadCurrentFile(in, buf, sizeof buf)) > 0) data.append(buf, std::size_t(n));
        unzCloseCurrentFile(in);
        // `change` sees each entry, including those it has no interest in, and must hand their
        // bytes back; an empty result would leave the entry empty. The entries keep their order.
        entries.emplace_back(name, change(name, std::move(data)));
    }
    // The input is closed before writeZip truncates and refills the same file.
    unzClose(in);
    writeZip(path, entries);
}

// A sheet part with the given content of <sheetData>.
std::string sheetXml(const std::string& rows) {
    // The rows go in exactly as given, without escaping or checking, so a test can also pass
    // broken XML or a row number out of range.
    return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// Builds a cell that carries its text itself, so a replaced sheet part needs no entry in a shared
// string table. The text is not escaped: "&" and "<" have to come as entities.
// xml:space="preserve" keeps blanks at either end.
std::string inlineCell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

// Binary mode writes the bytes unchanged. The stream is a temporary, so the file is flushed and
// closed when the statement ends and can be read right after the call.
void writeText(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets up a subject tree to export from and a separate empty subject to import into. The database
// also starts with a foreign row in the working copy ApplMainTemp, so a test can compare
// workingCopy() before and after a failed import and see whether anything was staged or removed.
class ExcelImportTest : public ExchangeTest {
protected:
    // The base class goes first: the subjects and the SQL below need the database it provides.
    void SetUp() override {
        ExchangeTest::SetUp();
        source = addSubject("반도체");
        sourceChild = addSubject("메모리", source);
        target = addSubject("수집");
        // Under NEW a value in the sheet wins over the stored one; the policy test further down
        // shows the three codes side by side.
        db().execute("UPDATE Options SET opt_value = 'NEW' WHERE name = 'merge_type'");
        // Rows of an earlier staging that a failed import must leave alone.
        db().execute("INSERT INTO ApplMainTemp(appl_num, title) VALUES('EARLIER-1', '앞선 작업')");
    }

    // Imports a workbook of the given cells into the target; the outcome.
    std::int16_t importCells(const Cells& cells, const std::string& name = "cells.xlsx") {
        // A second call with the same name writes to the same file, so a loop over cases can reuse
        // "cells.xlsx". The tests expect 1 when rows were merged and -1 when the import failed.
        const std::string path = workFile(name);
        writeWorkbook(path, cells);
        return importWorkbook(target, path);
    }

    // A staged column of the target's patents, by application number.
    Rows column(const std::string& name) {
        // Reads the merged patents in ApplMain, not the working copy. The column name is spliced
        // into the SQL, so it must be a plain column name from the test itself; the subject is
        // bound as a parameter.
        return rows("SELECT appl_num, " + name + " FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {target});
    }

    // The texts of the boxes in the order they were shown. Assertions stream prompts()[0] or
    // front() as their explanation; googletest evaluates that part on failure alone, so with no
    // message the empty vector is not indexed.
    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const auto& m : m_script.messages()) out.push_back(m.prompt);
        return out;
    }

    // The ids are 0 until SetUp has run. The patents to export go under sourceChild; source serves
    // as its parent.
    std::int32_t source = 0;
    std::int32_t sourceChild = 0;
    // Has no patents at the start, so rows found here come from the import or from the test's own
    // addPatentInTree.
    std::int32_t target = 0;
};

// ---------------------------------------------------------------- round trip

TEST_F(ExcelImportTest, ExportReadBackReproducesThePatents) {
    // Six codes that the sheet shows as names and one, 99, that it shows as stored. The import has
    // to turn the names back into codes and leave 99 alone.
    const char* kinds[] = {"11", "12", "21", "22", "31", "32", "99"};
    int i = 0;
    for (const char* kind : kinds) {
        // The counter is one digit here, so six zeros and the digit make seven places:
        // "KR2001-0000001" to "KR2001-0000007".
        const std::string number = "KR2001-000000" + std::to_string(++i);
        addPatentInTree(sourceChild, number, fullPatent(number, kind));
    }
    // The export puts a blank before a leading "=" or "-", and the import trims it off again: "=x"
    // travels as " =x" and arrives as "=x". A leading "+" travels without a blank.
    addPatentInTree(sourceChild, "US1999-0000010",
                    with(with(with(fullPatent("US1999-0000010"), "title", T("=x")), "abstract", T("-1")), "claim_scope",
                         T("+cmd|' /C calc'!A0")));
    // No kind means no cell in the sheet, and it must come back as NULL rather than as an empty
    // text.
    addPatentInTree(sourceChild, "JP1999-0000011", {{"title", T("종류 없음")}});
    // Seven kinds, the one with the odd texts and the one without a kind make 9. The counts must
    // be stored, because the export dialog refuses when the stored count is 0.
    storeCounts(sourceChild, 9, 9);
    const auto exported = exportSubject(sourceChild);
    ASSERT_TRUE(exported);

    EXPECT_EQ(importWorkbook(target, *exported), 1);
    EXPECT_TRUE(m_script.messages().empty()) << prompts()[0];

    // One list serves both queries, so the two results have the same columns in the same order and
    // can be compared whole.
    const std::string fields =
        "appl_num, appl_date, reg_num, reg_date, patent_class, public_num, public_date, anno_num, anno_date, "
        "priority_nums, priority_dates, assignees, assignees_country, inventors, ipc, uscodes, title, abstract, "
        "claim_scope, keyword, review_comment, citations, families, code_importance, code_tech, code_value, "
        "drawing_file";
    const Rows before =
        rows("SELECT " + fields + " FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {sourceChild});
    const Rows after = rows("SELECT " + fields + " FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {target});
    // Without this, two empty results would also count as equal.
    ASSERT_EQ(before.size(), 9u);
    EXPECT_EQ(after, before) << velt::testsupport::describe(after);

    // The countries come from the numbers; what the sheet does not carry is
    // empty.
    EXPECT_EQ(rows("SELECT appl_country, public_country, anno_country, reg_country FROM ApplMain "
                   "WHERE subject_id = ? AND appl_num = 'KR2001-0000001'",
                   {target}),
              (Rows{{T("KR"), T("KR"), T("JP"), T("US")}}));
    // valid_thru is NULL because the exported sheet has no column for it; the import does read one
    // when a sheet has the caption, as the caption test below shows.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND (inventors_country IS NOT NULL OR fis "
                    "IS NOT NULL OR valid_thru IS NOT NULL OR site_from IS NOT NULL)",
                    {target}),
              0);
    // Checked against literals as well, since the comparison above would also hold if the same
    // wrong text stood in both subjects.
    EXPECT_EQ(rows("SELECT title, abstract, claim_scope FROM ApplMain WHERE subject_id = ? AND appl_num = "
                   "'US1999-0000010'",
                   {target}),
              (Rows{{T("=x"), T("-1"), T("+cmd|' /C calc'!A0")}}));

    // The job is logged under the path of the workbook, with nine rows read and nine inserted.
    EXPECT_EQ(
        rows("SELECT job_type, job_desc, collected_qty, inserted_qty FROM ArcJobLog WHERE subject_id = ?", {target}),
        (Rows{{T("Merge"), Variant(*exported), Variant(9), Variant(9)}}));
    // The test stored counts for the source alone, so this 9 was set by the import.
    EXPECT_EQ(value("SELECT cnt_total FROM ArcSubjectTree WHERE subject_id = ?", {target}), Variant(9));
}

TEST_F(ExcelImportTest, AChangeMadeInASpreadsheetProgramArrives) {
    if (!haveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed (scripts/deps.sh installs it)";
    addPatentInTree(sourceChild, "KR2001-0000001", fullPatent("KR2001-0000001"));
    addPatentInTree(sourceChild, "KR2001-0000002", fullPatent("KR2001-0000002"));
    storeCounts(sourceChild, 2, 2);
    const auto exported = exportSubject(sourceChild);
    ASSERT_TRUE(exported);

    // The user types a new title over the second patent's, then the
    // spreadsheet program saves the workbook (as .xlsx, and as .xls).
    const std::string edited = workFile("edited.xlsx");
    // The edit is made on a copy; the exported workbook stays as it was written.
    fs::copy_file(*exported, edited);
    rewriteZip(edited, [](const std::string& name, std::string data) {
        if (name == "xl/worksheets/sheet1.xml") {
            // The title is searched in the sheet part because the exported texts stand there. The
            // replacement runs up to the closing tag, so the rest of the old title goes too. If
            // the title is missing, `at` is npos, the second search gives npos as well, and the
            // check below fails.
            const std::size_t at = data.find("반도체 소자 002");
            const std::size_t end = data.find("</t>", at);
            // EXPECT rather than ASSERT, whose bare return does not fit a lambda that returns a
            // string. Because the test then goes on, the condition below is needed: replace()
            // throws when its position is past the end.
            EXPECT_NE(end, std::string::npos);
            if (end != std::string::npos) data.replace(at, end - at, "고친 제목 &lt;2&gt;");
        }
        return data;
    });
    for (const char* saved : {"saved.xlsx", "saved.xls"}) {
        SCOPED_TRACE(saved);
        const std::string path = workFile(saved);
        ASSERT_TRUE(ssconvert(edited, path));
        // Emptied on each turn, so that the rows checked for saved.xls cannot be left over from
        // saved.xlsx.
        db().execute("DELETE FROM ApplMain WHERE subject_id = ?", {target});
        EXPECT_EQ(importWorkbook(target, path), 1);
        EXPECT_EQ(column("title"), (Rows{{T("KR2001-0000001"), T("반도체 소자 001 O'Brien")},
                                         {T("KR2001-0000002"), T("고친 제목 <2>")}}));
        // The sheet shows the kind by its name, "등록특허"; it is stored as code 21 again.
        EXPECT_EQ(column("patent_class"), (Rows{{T("KR2001-0000001"), T("21")}, {T("KR2001-0000002"), T("21")}}));
    }
}

// ------------------------------------------------------------ reading rules

TEST_F(ExcelImportTest, ColumnsAreFoundByTheirCaptions) {
    // A case gives the sheet row by row, captions first, and the patents it must leave in the
    // target. N is NULL, which is what an empty cell or an unread column ends up as.
    struct Case {
        const char* name;
        Cells cells;
        Rows expected;  // appl_num, title, abstract, valid_thru of the target, by number
    };
    // The caption row is read from the left up to the first empty cell: with "출원번호", "제목", "",
    // "초록" the fourth column is ignored and the abstract stays NULL. Below it, rows count up to
    // the first empty application number, so KR4 after the unnumbered row does not arrive. The
    // expected rows stand in order of number, as the query returns them.
    const Case cases[] = {
        {"moved and missing columns",
         {{"초록", "No", "출원번호", "제목"}, {"요약 1", "7", "KR1", "제목 1"}, {"", "8", "KR2", "제목 2"}},
         {{T("KR1"), T("제목 1"), T("요약 1"), N}, {T("KR2"), T("제목 2"), N, N}}},
        {"a caption with a trailing blank is not one",
         {{"출원번호", "제목 ", "초록"}, {"KR1", "무시", "요약"}},
         {{T("KR1"), N, T("요약"), N}}},
        {"an empty caption hides the columns to its right",
         {{"출원번호", "제목", "", "초록"}, {"KR1", "제목", "빈 칸 아래", "요약"}},
         {{T("KR1"), T("제목"), N, N}}},
        {"the rows end at the first empty number",
         {{"출원번호", "제목"}, {"KR1", "하나"}, {"KR2", "둘"}, {"", "번호 없음"}, {"KR4", "넷"}},
         {{T("KR1"), T("하나"), N, N}, {T("KR2"), T("둘"), N, N}}},
        {"a wholly empty row ends them too",
         {{"출원번호", "제목"}, {"KR1", "하나"}, {}, {"KR3", "셋"}},
         {{T("KR1"), T("하나"), N, N}}},
        {"the rightmost of two equal captions",
         {{"제목", "출원번호", "제목"}, {"왼쪽", "KR1", "오른쪽"}},
         {{T("KR1"), T("오른쪽"), N, N}}},
        {"the expiry year and an unknown caption",
         {{"출원번호", "예상권리만료년도", "메모", "US class"}, {"KR1", "2021", "무시", "무시"}},
         {{T("KR1"), N, N, T("2021")}}},
        {"values are trimmed, blank ones are NULL, quotes stay",
         {{"출원번호", "제목", "초록"}, {"  KR1 ", "  O'Brien's \"cell\"  ", "   "}},
         {{T("KR1"), T("O'Brien's \"cell\""), N, N}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Patents and messages of the previous case go first; a leftover KR1 would otherwise be
        // merged with the new one instead of being inserted.
        db().execute("DELETE FROM ApplMain WHERE subject_id = ?", {target});
        m_script.clearRecords();
        EXPECT_EQ(importCells(c.cells), 1);
        EXPECT_TRUE(m_script.messages().empty());
        EXPECT_EQ(rows("SELECT appl_num, title, abstract, valid_thru FROM ApplMain WHERE subject_id = ? ORDER BY "
                       "appl_num",
                       {target}),
                  c.expected);
    }
}

TEST_F(ExcelImportTest, CountriesKindsAndIpcCodes) {
    // The country is the first two characters of a number, taken before trimming: "KR2001-0000001"
    // gives KR and the single "K" gives K. In " JP2003-1" the blank uses up one of the two places,
    // so J is left. Kinds are trimmed before the lookup, so " 공고실용 " becomes 32; codes and unknown
    // names are stored as they are.
    EXPECT_EQ(importCells({{"출원번호", "공개번호", "공고번호", "등록번호", "특허종류", "IPC 코드"},
                           {"KR2001-0000001", "K", " JP2003-1", "US10-1", "등록특허", "C12N-15/00|H01L|G06F 17/30"},
                           {"KR2001-0000002", "", "", "", "11", "H01L"},
                           {"KR2001-0000003", "", "", "", " 공고실용 ", ""},
                           {"KR2001-0000004", "", "", "", "기타", ""}}),
              1);
    // Each IPC code is brought to one form, with a hyphen and a main group of three digits:
    // "C12N-15/00" becomes "C12N-015/00" and "G06F 17/30" becomes "G06F-017/30". "H01L" has no
    // group and is dropped, and where it is the sole code the field is NULL.
    EXPECT_EQ(rows("SELECT appl_country, public_country, anno_country, reg_country, patent_class, ipc FROM ApplMain "
                   "WHERE subject_id = ? ORDER BY appl_num",
                   {target}),
              (Rows{{T("KR"), T("K"), T("J"), T("US"), T("21"), T("C12N-015/00|G06F-017/30")},
                    {T("KR"), N, N, N, T("11"), N},
                    {T("KR"), N, N, N, T("32"), N},
                    {T("KR"), N, N, N, T("기타"), N}}));
}

TEST_F(ExcelImportTest, TwoNumberColumnsCountByTheLeftAndStoreTheRight) {
    // The left column decides how many rows there are; the right one, as
    // the later of two equal captions, gives the numbers. A blank right
    // number makes a row without a number, which the merge drops.
    EXPECT_EQ(
        importCells({{"출원번호", "제목", "출원번호"}, {"L1", "하나", "KR1"}, {"L2", "둘", ""}, {"", "셋", "KR3"}}), 1);
    // The third row is not read at all: its left number is empty, so KR3 does not arrive although
    // the right column holds it.
    EXPECT_EQ(column("title"), (Rows{{T("KR1"), T("하나")}}));
    // Two rows were collected, and the one with the blank right number counts as invalid.
    EXPECT_EQ(rows("SELECT collected_qty, invalid_qty FROM ArcJobLog WHERE subject_id = ?", {target}),
              (Rows{{Variant(2), Variant(1)}}));
}

TEST_F(ExcelImportTest, TheUpperOfTwoEqualNumbersIsKeptAndReported) {
    EXPECT_EQ(importCells({{"출원번호", "제목"}, {"KR1", "위"}, {"KR1", "아래"}}), 1);
    EXPECT_EQ(column("title"), (Rows{{T("KR1"), T("위")}}));
    // The report is committed for the main program to read.
    EXPECT_EQ(count("SELECT count(*) FROM MessageTable WHERE message LIKE '%KR1%'"), 1);
}

TEST_F(ExcelImportTest, FormulasArriveAsTheirCachedTexts) {
    const std::string path = workFile("formulas.xlsx");
    // Written for the parts around the sheet; the sheet itself is replaced below, because the test
    // needs cells with formulas.
    writeWorkbook(path, {{"출원번호"}});
    rewriteZip(path, [](const std::string& name, std::string data) {
        // The other entries of the package pass through unchanged.
        if (name != "xl/worksheets/sheet1.xml") return data;
        return sheetXml("<row r=\"1\">" + inlineCell("A1", "출원번호") + inlineCell("B1", "제목") +
                        inlineCell("C1", "출원일자") + "</row><row r=\"2\">" + inlineCell("A2", "KR1") +
                        R"(<c r="B2" t="str"><f>"반도"&amp;"체"</f><v>반도체</v></c>)" +
                        R"(<c r="C2"><f>DATE(2001,2,23)</f><v>36945</v></c></row>)");
    });
    // Each formula cell is read by its <v>, not computed. C2 has no date style, so its serial
    // number arrives as plain digits: 36945 is 23 February 2001 in the 1900 date system.
    EXPECT_EQ(importWorkbook(target, path), 1);
    EXPECT_EQ(rows("SELECT title, appl_date FROM ApplMain WHERE subject_id = ?", {target}),
              (Rows{{T("반도체"), T("36945")}}));
}

TEST_F(ExcelImportTest, TheSameSheetSavedAsXlsxAndXlsReadsAlike) {
    if (!haveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed (scripts/deps.sh installs it)";
    const std::string original = workFile("original.xlsx");
    // The last caption has a trailing blank, so its column is not the abstract and "무시" must not
    // arrive. The sheet has the KR patent first, while the query sorts the JP one before it.
    writeWorkbook(original, {{"No", "제목", "출원번호", "등록번호", "특허종류", "초록 "},
                             {"1", "따옴표 O'Brien", "KR2001-0000001", "KR10-1", "공개실용", "무시"},
                             {"2", "=1+1 아님", "JP2001-0000002", "", "31", ""}});
    std::vector<Rows> results;
    for (const char* saved : {"saved.xlsx", "saved.xls"}) {
        SCOPED_TRACE(saved);
        const std::string path = workFile(saved);
        ASSERT_TRUE(ssconvert(original, path));
        db().execute("DELETE FROM ApplMain WHERE subject_id = ?", {target});
        EXPECT_EQ(importWorkbook(target, path), 1);
        results.push_back(
            rows("SELECT appl_num, title, reg_num, reg_country, patent_class, abstract FROM ApplMain "
                 "WHERE subject_id = ? ORDER BY appl_num",
                 {target}));
    }
    // The registration country follows from "KR10-1", "공개실용" becomes 12, and 31 is already a code.
    // "=1+1 아님" stays a text through both formats.
    const Rows expected = {{T("JP2001-0000002"), T("=1+1 아님"), N, N, T("31"), N},
                           {T("KR2001-0000001"), T("따옴표 O'Brien"), T("KR10-1"), T("KR"), T("12"), N}};
    // Both entries exist here: a failed conversion ends the test inside the loop, and otherwise
    // each turn adds one result.
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);
}

TEST_F(ExcelImportTest, MoreThan32767RowsAreRead) {
    const std::string path = workFile("many.xlsx");
    {
        velt::xlsx::WriterOptions options;
        options.streamRows = true;
        velt::xlsx::WorkbookWriter writer(path, options);
        const auto sheet = writer.addSheet("Sheet1");
        ASSERT_TRUE(writer.writeString(sheet, 0, 0, "출원번호"));
        // 33,000 rows go past 32,767, the largest value of a signed 16-bit integer, so a row
        // counter of that size would not reach the end. Row 0 holds the caption, which makes the
        // patents rows 1 to 33,000.
        for (int r = 1; r <= 33000; ++r) ASSERT_TRUE(writer.writeString(sheet, r, 0, "KR" + std::to_string(r)));
        // The workbook has to be finished before the import opens it, so the close is checked and
        // the writer's scope ends here.
        ASSERT_TRUE(writer.close());
    }
    EXPECT_EQ(importWorkbook(target, path), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {target}), 33000);
}

// A legacy workbook saved by gnumeric whose texts mix scripts and carry
// formatting runs (RSTRING records), a heading among them: every column
// arrives, "IPC 코드" included.
TEST_F(ExcelImportTest, ALegacyWorkbookOfAnotherProgramArrivesWhole) {
    const fs::path data = fs::path(VELT_TEST_DATA_DIR) / "xlsx";
    EXPECT_EQ(importWorkbook(target, (data / "mixed_scripts_gnumeric.xls").string()), 1);
    ASSERT_TRUE(m_script.messages().empty()) << prompts()[0];
    const Rows stored = rows(
        "SELECT appl_num, appl_date, assignees, inventors, ipc, title, keyword FROM ApplMain WHERE subject_id = ? "
        "ORDER BY appl_num",
        {target});
    ASSERT_EQ(stored.size(), 8u);
    // The first two patents by number are compared in full; the other six are checked below for
    // having an IPC code.
    const Rows expected = {
        {T("10-2001-0001234"), T("2001-03-05"), T("삼성전자|O'Neil Corp."), T("김철수|이영희"), T("H01L-021/00"),
         T("반도체 소자 Semiconductor device"), T("반도체|소자")},
        {T("10-2006-0000001"), T("2006-02-28"), T("한국전자통신연구원 ETRI"), T("이순신|강감찬"), T("H04L-012/28"),
         T("네트워크 «장치» — 😀 없이"), T("네트워크")},
    };
    EXPECT_EQ(stored[0], expected[0]);
    EXPECT_EQ(stored[1], expected[1]);
    // Index 4 is the ipc column of the query above.
    for (const auto& row : stored) EXPECT_FALSE(row[4].isNull()) << "IPC of " << row[0].toString();
    const Rows longAbstract =
        rows("SELECT length(abstract) FROM ApplMain WHERE subject_id = ? AND appl_num = 'EP1234567'", {target});
    // length() counts characters, not bytes, so the limit below is not reached merely because a
    // Korean character takes three bytes in UTF-8.
    ASSERT_EQ(longAbstract.size(), 1u);
    EXPECT_GT(longAbstract[0][0].toInt32(), 8000);
}

// Another program holding the write lock for longer than the connection's
// busy timeout: the import waits it out, showing that it waits, and arrives
// whole.
TEST_F(ExcelImportTest, ImportWaitsOutAnotherProgramsWriter) {
    using namespace std::chrono_literals;
    const std::string path = workFile("waiting.xlsx");
    // Written before the lock is taken, so that the import itself is what has to wait.
    writeWorkbook(path, {{"출원번호", "제목"}, {"KR-W1", "기다린 가져오기"}, {"KR-W2", "둘째"}});
    velt::mgr::EnsureDatabase();
    // The lock is held for 1200 ms against a busy timeout of 150 ms, so the database gives up with
    // "busy" while the other writer is still there, and the import must try again by itself.
    velt::mgr::sharedConn().conn().setBusyTimeout(150ms);
    {
        // Takes the lock before the import starts; the inner scope ends the holder before the
        // results are checked.
        velt::testsupport::WriteLockHolder other(dbPath(), 1200ms);
        EXPECT_EQ(importWorkbook(target, path), 1);
        // At least one retry is asked for, not an exact number, which would depend on the timing
        // of the machine.
        EXPECT_GE(other.retries(), 1);
        for (const std::string& text : other.progressTexts()) EXPECT_EQ(text, velt::mgr::kWaitingForWriterText);
    }
    EXPECT_TRUE(prompts().empty()) << prompts().front();
    EXPECT_EQ(column("title"), (Rows{{"KR-W1", "기다린 가져오기"}, {"KR-W2", "둘째"}}));
}

// ------------------------------------------------------------ bad input

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
TEST_F(ExcelImportTest, BadInputIsReportedAndNothingIsStaged) {
    // The sentence that opens the box for a file that could not be read. A case adds as much of
    // the reason as it fixes, since prompts are compared by their beginning.
    const std::string kOpening = "선택한 파일을 불러올 수 없습니다.\n";
    // A workbook without the sheet the exchange reads says so in Korean too.
    const std::string kSheet = kOpening +
                               "통합 문서에 \"Sheet1\" 시트가 없습니다. 불러올 자료는 \"Sheet1\" 시트에서만 "
                               "읽습니다.";
    // `make` is a function so that each file is created on its own turn of the loop. An empty path
    // means that the file could not be made here, and the case is skipped.
    struct Case {
        const char* name;
        std::function<std::string()> make;  // the file's path
        std::string prompt;                 // the start of the message
        int icon;
    };
    // The returned lambda runs after this call has ended, so it copies the parameters instead of
    // referring to them. `file` and `sheet` are string literals and outlive it.
    auto cells = [this](const char* file, Cells c, const char* sheet = "Sheet1") {
        return [=, this] {
            const std::string path = workFile(file);
            writeWorkbook(path, c, sheet);
            return path;
        };
    };
    // Replaces the sheet part of an otherwise sound workbook, so the refusal must come from the
    // sheet and not from the package around it.
    auto sheetPart = [this](const char* file, std::string part) {
        return [=, this] {
            const std::string path = workFile(file);
            writeWorkbook(path, {{"출원번호"}, {"KR1"}});
            rewriteZip(path, [&](const std::string& name, std::string data) {
                return name == "xl/worksheets/sheet1.xml" ? part : data;
            });
            return path;
        };
    };
    // Files that cannot be read as a workbook with a "Sheet1" give a critical box that starts with
    // kOpening. Sheets that can be read but lack the number caption or any rows give an
    // information box with its own text. The tall sheet uses row 1048577, one more than the
    // 1,048,576 rows that .xlsx allows.
    const Case cases[] = {
        {"a missing file", [this] { return workFile("missing.xlsx"); }, kOpening + "파일을 열 수 없습니다.",
         velt::forms::vbCritical},
        {"a text file",
         [this] {
             writeText(workFile("list.csv"), "출원번호,제목\nKR1,x\n");
             return workFile("list.csv");
         },
         kOpening + "이 형식의 파일은 읽을 수 없습니다.", velt::forms::vbCritical},
        {"not a workbook",
         [this] {
             // The name says .xlsx, but the content starts with the eight bytes of the PNG
             // signature. The opening sentence alone is compared here.
             writeText(workFile("picture.xlsx"), std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x'));
             return workFile("picture.xlsx");
         },
         kOpening, velt::forms::vbCritical},
        {"a workbook cut short",
         [this] {
             const std::string path = workFile("cut.xlsx");
             writeWorkbook(path, {{"출원번호"}, {"KR1"}});
             // A zip file keeps its directory at the end, so half of the file has no list of
             // entries left.
             fs::resize_file(path, fs::file_size(path) / 2);
             return path;
         },
         // The reader's reason is Korean too.
         kOpening + "파일이 손상되었습니다.\n\"cut.xlsx\" 파일을 통합 문서로 읽을 수 없습니다. 압축 파일이 손상되었거나 "
                    "잘려 있습니다.",
         velt::forms::vbCritical},
        {"a damaged legacy workbook",
         [] {
             return (fs::path(VELT_TEST_DATA_DIR) / "xlsx" / "damaged" / "labelsst_index_beyond.xls").string();
         },
         // The reader's reason names the file, the sheet and the cell.
         kOpening +
             "파일이 손상되었습니다.\n\"labelsst_index_beyond.xls\" 파일의 시트 \"Sheet1\"의 B2 셀을 읽을 수 "
             "없습니다.",
         velt::forms::vbCritical},
        {"malformed XML", sheetPart("malformed.xlsx", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x")),
         kOpening + "파일이 손상되었습니다.", velt::forms::vbCritical},
        {"a row beyond the format's limit",
         sheetPart("tall.xlsx", sheetXml("<row r=\"1\">" + inlineCell("A1", "출원번호") + "</row><row r=\"1048577\">" +
                                         inlineCell("A1048577", "KR1") + "</row>")),
         kOpening + "시트의 행이 파일 형식의 한도를 넘습니다.", velt::forms::vbCritical},
        {"a binary workbook",
         [this] {
             // The package names xl/workbook.bin as its main part. The 64 zero bytes are no valid
             // content, yet the answer must be that the format is not supported, not that the file
             // is damaged.
             const std::string path = workFile("binary.xlsb");
             writeZip(
                 path,
                 {{"_rels/.rels",
                   R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.bin"/></Relationships>)"},
                  {"xl/workbook.bin", std::string(64, '\0')}});
             return path;
         },
         kOpening + "이 형식의 파일은 읽을 수 없습니다.", velt::forms::vbCritical},
        {"an OpenDocument spreadsheet",
         [this] {
             const std::string source = workFile("for-ods.xlsx");
             writeWorkbook(source, {{"출원번호"}, {"KR1"}});
             const std::string path = workFile("sheet.ods");
             // Without ssconvert the path is empty, and the loop passes over this case.
             return ssconvert(source, path) ? path : std::string();
         },
         kOpening + "이 형식의 파일은 읽을 수 없습니다.", velt::forms::vbCritical},
        {"no sheet Sheet1", cells("data.xlsx", {{"출원번호"}, {"KR1"}}, "Data"), kSheet, velt::forms::vbCritical},
        {"no caption 출원번호", cells("nonumber.xlsx", {{"제목", "초록"}, {"x", "y"}}),
         "출원번호칼럼을 찾을 수 없습니다.", velt::forms::vbInformation},
        {"출원번호 right of an empty caption", cells("hidden.xlsx", {{"제목", "", "출원번호"}, {"x", "", "KR1"}}),
         "출원번호칼럼을 찾을 수 없습니다.", velt::forms::vbInformation},
        {"an empty caption row", cells("nocaptions.xlsx", {{}, {"출원번호"}, {"KR1"}}),
         "출원번호칼럼을 찾을 수 없습니다.", velt::forms::vbInformation},
        {"only the caption row", cells("empty.xlsx", {{"출원번호", "제목"}}), "import할 데이터가 없습니다.",
         velt::forms::vbInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set back on each turn, so that MRG at the end of the loop was stored by this case and
        // not by an earlier one.
        db().execute("UPDATE Options SET opt_value = 'CUR' WHERE name = 'merge_type'");
        const std::string path = c.make();
        if (path.empty()) continue;  // no spreadsheet program here to make the file
        // Taken after the file is made and before the dialog runs. It includes the EARLIER-1 row,
        // which must still be there afterwards.
        const std::string before = workingCopy();
        m_script.clearRecords();
        frmExcelImport form;
        form.lngSubjectId = target;
        // Set by hand, so that a result left by an earlier import cannot pass for this one's.
        velt::mgr::gintDialogResult = -1;
        // Show() returns here with the form still loaded, and the lines below play the user's
        // part: name the file, pick the policy, press OK.
        form.Show(velt::forms::vbModal);
        form.txtFileName->setText(path);
        form.optCon3->setValue(true);
        form.cmdOk_Click();
        EXPECT_EQ(velt::mgr::gintDialogResult, -1);
        // A refused file closes the dialog; pressing OK without a file, tested below, leaves it
        // open.
        EXPECT_FALSE(form.Loaded());
        ASSERT_EQ(m_script.messages().size(), 1u);
        const auto box = m_script.messages()[0];
        // rfind with position 0 finds the text at the very beginning or not at all, so this
        // compares the start of the prompt.
        EXPECT_EQ(box.prompt.rfind(c.prompt, 0), 0u) << box.prompt;
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.title, "VELT 2.1");
        EXPECT_EQ(workingCopy(), before);
        EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {target}), 0);
        EXPECT_EQ(count("SELECT count(*) FROM ArcJobLog WHERE subject_id = ?", {target}), 0);
        // The policy was stored before the workbook was read.
        EXPECT_EQ(value("SELECT opt_value FROM Options WHERE name = 'merge_type'"), T("MRG"));
    }
}
VELT_GCC12_FALSE_ALARMS_END

TEST_F(ExcelImportTest, AFailingRowStagesNothing) {
    addPatentInTree(target, "KR0", {{"title", T("그대로")}});
    const std::string before = workingCopy();
    // RAISE(ABORT) undoes the failing insert alone and leaves the transaction open, so the rows
    // staged before it disappear only if the import rolls back.
    db().execute(
        "CREATE TRIGGER no_room BEFORE INSERT ON ApplMainTemp WHEN NEW.appl_num = 'KR3' BEGIN SELECT RAISE(ABORT, "
        "'database or disk is full'); END");
    // KR1 and KR2 are staged before KR3 fails, so there is something to undo, and KR0 comes after
    // the failure.
    EXPECT_EQ(importCells({{"출원번호", "제목"}, {"KR1", "a"}, {"KR2", "b"}, {"KR3", "c"}, {"KR0", "바뀜"}}), -1);
    ASSERT_EQ(m_script.messages().size(), 1u);
    // An error raised by a trigger is a constraint error to SQLite, whatever its text says. The
    // Korean sentence therefore speaks of the database's conditions, and the raised text follows
    // in brackets.
    EXPECT_EQ(m_script.messages()[0].prompt,
              "엑셀 파일의 데이터를 가져오지 못했습니다. 아무것도 바뀌지 않았습니다.\n데이터가 데이터베이스의 조건에 "
              "맞지 않아 쓰지 못했습니다.\n(database or disk is full)");
    EXPECT_EQ(workingCopy(), before);
    EXPECT_EQ(column("title"), (Rows{{T("KR0"), T("그대로")}}));
}

TEST_F(ExcelImportTest, AFailingMergeLeavesEverythingAsItWas) {
    addPatentInTree(target, "KR0", {{"title", T("그대로")}});
    const std::string before = workingCopy();
    // The trigger sits on ApplMain, so staging goes through and the failure comes during the
    // merge. Here the staged rows have to be undone as well.
    db().execute(
        "CREATE TRIGGER no_store BEFORE INSERT ON ApplMain WHEN NEW.appl_num = 'KR2' BEGIN SELECT RAISE(ABORT, "
        "'constraint failed'); END");
    // KR0 is already stored and would get the new title, while KR2 is a new patent and sets off
    // the trigger. The stored title must survive although KR0 itself could have been merged.
    EXPECT_EQ(importCells({{"출원번호", "제목"}, {"KR0", "바뀜"}, {"KR2", "b"}}), -1);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(m_script.messages()[0].prompt.find("constraint failed"), std::string::npos);
    EXPECT_EQ(workingCopy(), before);
    EXPECT_EQ(column("title"), (Rows{{T("KR0"), T("그대로")}}));
    EXPECT_EQ(count("SELECT count(*) FROM ArcJobLog WHERE subject_id = ?", {target}), 0);
}

// ------------------------------------------------------------ the dialog

TEST_F(ExcelImportTest, DialogCaptionsAndTheFileChoice) {
    const std::string book = workFile("book.xlsx");
    writeWorkbook(book, {{"출원번호"}, {"KR1"}});
    frmExcelImport form;
    form.lngSubjectId = target;
    form.Show(velt::forms::vbModal);
    EXPECT_EQ(form.Caption(), "VELT 2.1 - 수집");
    EXPECT_EQ(form.TabStrip1->Tabs(1).Caption(), "엑셀 불러오기");
    EXPECT_EQ(form.optCon2->Caption(), "엑셀 데이터 중심");
    // isVisibleTo() asks whether the button would show if the form did, so the answer does not
    // depend on the form being on screen.
    EXPECT_FALSE(form.cmdHelp->isVisibleTo(&form));
    EXPECT_EQ(form.txtFileName->Text(), "");

    // Queues one answer for each of the three clicks below: a file that exists, one that does not,
    // and a cancelled dialog.
    m_script.chooseFile(book).chooseFile(workFile("gone.xlsx")).cancelFileDialog();
    form.cmdFileSelect_Click();
    EXPECT_EQ(form.txtFileName->Text(), book);
    // The missing file brings a message and leaves the earlier choice in the box.
    form.cmdFileSelect_Click();
    EXPECT_EQ(form.txtFileName->Text(), book);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, "선택된 파일이 존재하지 않습니다. 파일을 선택하여 주십시요");
    EXPECT_EQ(m_script.messages()[0].icon(), velt::forms::vbInformation);
    // Cancelling also leaves the earlier choice.
    form.cmdFileSelect_Click();
    EXPECT_EQ(form.txtFileName->Text(), book);

    const auto dialogs = m_script.fileDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_NE(dialogs[0].filter.find("*.xlsx"), std::string::npos);
    EXPECT_NE(dialogs[0].filter.find("*.xls"), std::string::npos);
    EXPECT_EQ(dialogs[0].initDir, velt::win::documentsFolder()) << "the first workbook: the documents folder";
    // The second dialog opens in the folder of the workbook chosen in the first.
    EXPECT_EQ(dialogs[1].initDir, fs::path(book).parent_path().string());

    // The next import starts where the user last went for a workbook.
    frmExcelImport again;
    again.lngSubjectId = target;
    again.Show(velt::forms::vbModal);
    m_script.cancelFileDialog();
    again.cmdFileSelect_Click();
    ASSERT_EQ(m_script.fileDialogs().size(), 4u);
    EXPECT_EQ(m_script.fileDialogs()[3].initDir, fs::path(book).parent_path().string());
}

TEST_F(ExcelImportTest, OkWithoutAFileStoresNothing) {
    db().execute("UPDATE Options SET opt_value = 'CUR' WHERE name = 'merge_type'");
    frmExcelImport form;
    form.lngSubjectId = target;
    form.Show(velt::forms::vbModal);
    // Picks a policy other than the stored CUR; if the refused OK stored it, the check below would
    // find MRG.
    form.optCon3->setValue(true);
    form.cmdOk_Click();
    // With no file named the dialog stays open, so the user can still choose one.
    EXPECT_TRUE(form.Loaded());
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, "파일을 선택하십시요");
    // Compares the whole button value, not the button set alone, so the box has no icon either.
    EXPECT_EQ(m_script.messages()[0].buttons, velt::forms::vbOKOnly);
    EXPECT_EQ(value("SELECT opt_value FROM Options WHERE name = 'merge_type'"), T("CUR"));
    // Closing counts as not done, -1, and does not store the chosen policy.
    form.cmdClose_Click();
    EXPECT_EQ(velt::mgr::gintDialogResult, -1);
    EXPECT_EQ(value("SELECT opt_value FROM Options WHERE name = 'merge_type'"), T("CUR"));
}

TEST_F(ExcelImportTest, TheChosenPolicyIsStoredAndApplied) {
    // The stored patent has a title and no abstract, the sheet has both. CUR keeps the stored
    // patent as it is, NEW takes both texts from the sheet, and MRG keeps the stored title and
    // fills in the empty abstract.
    struct Case {
        int option;
        const char* code;
        Rows expected;  // title, abstract of KR1
    } cases[] = {
        {1, "CUR", {{T("저장된 제목"), N}}},
        {2, "NEW", {{T("엑셀 제목"), T("엑셀 초록")}}},
        {3, "MRG", {{T("저장된 제목"), T("엑셀 초록")}}},
    };
    const std::string path = workFile("policy.xlsx");
    writeWorkbook(path, {{"출원번호", "제목", "초록"}, {"KR1", "엑셀 제목", "엑셀 초록"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each policy starts from the same stored patent; otherwise the abstract brought in by NEW
        // would already be there for MRG.
        db().execute("DELETE FROM ApplMain WHERE subject_id = ?", {target});
        addPatentInTree(target, "KR1", {{"title", T("저장된 제목")}});
        EXPECT_EQ(importWorkbook(target, path, c.option), 1);
        EXPECT_EQ(value("SELECT opt_value FROM Options WHERE name = 'merge_type'"), T(c.code));
        EXPECT_EQ(rows("SELECT title, abstract FROM ApplMain WHERE subject_id = ?", {target}), c.expected);
    }
}

// The menu's result and its message text: "succeed" where the workbook was
// read (merged, or nothing to merge), and where the file was refused what
// was wrong with it in Korean, as its box said, never "succeed" beside -1.
TEST_F(ExcelImportTest, DispatcherAnswersDoneOnlyWhenRowsWereMerged) {
    velt::mgr::TreeDialogRegistry registry;
    velt::mgr::exchange::registerExchangeDialogs(registry);
    const std::string rowsBook = workFile("rows.xlsx");
    const std::string emptyBook = workFile("empty.xlsx");
    const std::string cutLegacy =
        (fs::path(VELT_TEST_DATA_DIR) / "xlsx" / "damaged" / "sst_length_beyond.xls").string();
    writeWorkbook(rowsBook, {{"출원번호"}, {"KR1"}});
    writeWorkbook(emptyBook, {{"출원번호"}});
    // The middle case is the one to watch: a workbook with captions and no rows answers -1, since
    // nothing was merged, but its message is still "succeed".
    const struct {
        std::string path;
        int expected;
        std::string message;  // the start of the menu's message text
    } cases[] = {
        {rowsBook, 1, "succeed"},
        {emptyBook, -1, "succeed"},
        {cutLegacy, -1,
         "선택한 파일을 불러올 수 없습니다.\n파일이 손상되었습니다.\n\"sst_length_beyond.xls\" 파일의 시트 "
         "\"Sheet1\"의 A1 셀을 읽을 수 없습니다. 공유 문자열 0번이 잘려 있습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        m_script.clearRecords();
        // The menu creates and shows the dialog itself, so the test cannot reach the form
        // afterwards; the hook fills it in while it is being shown. The path is copied into the
        // hook, and the cast to a reference throws if another kind of form appears.
        m_script.onModalShow([path = c.path](velt::forms::Form& shown) {
            auto& form = dynamic_cast<frmExcelImport&>(shown);
            form.txtFileName->setText(path);
            form.cmdOk_Click();
        });
        // A fresh copy for each case, so that the call works on its own variable and not on the
        // fixture's target.
        std::int32_t id = target;
        velt::mgr::tree::TreeMenuTexts texts;
        // Command 202 opens the import dialog; its answer is the menu's result.
        EXPECT_EQ(velt::mgr::tree::VeltTreeMgrMenus(id, 202, texts, registry), c.expected);
        EXPECT_EQ(texts.appMsg.rfind(c.message, 0), 0u) << texts.appMsg;
        // For a refused file the menu's text must equal the whole prompt of the box, not just its
        // beginning.
        if (c.message != "succeed") {
            ASSERT_EQ(m_script.messages().size(), 1u);
            EXPECT_EQ(m_script.messages()[0].prompt, texts.appMsg);
        }
    }
    registry.clearInstances();
}

}  // namespace
}  // namespace velt::mgr::exchange::test
