#include "fuzz/LegacyWorkbook.h"
#include "platform/xlsx/CellText.h"
#include "platform/xlsx/WorkbookReader.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>

namespace fs = std::filesystem;
using namespace velt::xlsx;

// What this program holds through operator new, and the most it held since
// the last reset: the memory a reader needs for a file, measured without a
// clock.
namespace {
std::atomic<std::size_t> gHeldBytes{0};
std::atomic<std::size_t> gPeakBytes{0};
std::atomic<std::size_t> gAllocatedBytes{0};  // every allocation, freed or not

void* counted(void* p) {
    if (!p) throw std::bad_alloc();
    gAllocatedBytes += malloc_usable_size(p);
    const std::size_t held = gHeldBytes += malloc_usable_size(p);
    for (std::size_t peak = gPeakBytes; held > peak && !gPeakBytes.compare_exchange_weak(peak, held);) {
    }
    return p;
}
void uncounted(void* p) noexcept {
    if (!p) return;
    gHeldBytes -= malloc_usable_size(p);
    std::free(p);
}

// Bytes held at the peak of f() beyond what was held when it started.
template <class F>
std::size_t peakBytesOf(F f) {
    const std::size_t before = gHeldBytes;
    gPeakBytes = before;
    f();
    return gPeakBytes - before;
}

// Bytes allocated by f() in all, however soon freed: the work of copying
// texts, counted without a clock.
template <class F>
std::size_t allocatedBytesOf(F f) {
    const std::size_t before = gAllocatedBytes;
    f();
    return gAllocatedBytes - before;
}
}  // namespace

void* operator new(std::size_t n) { return counted(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n) { return counted(std::malloc(n ? n : 1)); }
void* operator new(std::size_t n, std::align_val_t a) {
    return counted(std::aligned_alloc(std::size_t(a), (std::max<std::size_t>(n, 1) + std::size_t(a) - 1) / std::size_t(a) * std::size_t(a)));
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// The forms that return null instead of throwing (a stable sort's buffer
// comes through them) are replaced too: left to the address sanitizer's
// runtime, their blocks would come back through the free() below as a
// mismatch.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    void* p = std::malloc(n ? n : 1);
    return p ? counted(p) : nullptr;
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return operator new(n, a);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
    return operator new(n, a, t);
}
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { uncounted(p); }

namespace {

// ---------------------------------------------------------------- helpers

using Cells = std::map<std::string, std::string>;  // "B2" -> text

std::string cellName(int row, int col) {
    std::string letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

struct SheetRead {
    bool opened = false;
    bool ok = false;
    ReadError error;
    Cells cells;
    std::vector<int> rows;  // the row numbers handed over, in order
};

SheetRead readSheet(const std::string& path, const std::string& sheet = "Sheet1", ReadLimits limits = {}) {
    SheetRead out;
    WorkbookReader reader(limits);
    out.opened = reader.open(path);
    if (!out.opened) {
        out.error = reader.error();
        return out;
    }
    out.ok = reader.readSheet(sheet, [&](const SheetRow& row) {
        out.rows.push_back(row.row);
        int last = -1;
        for (const auto& c : row.cells) {
            EXPECT_GT(c.column, last) << "cells must come in ascending columns";
            EXPECT_FALSE(c.text.empty());
            last = c.column;
            out.cells[cellName(row.row, c.column)] = c.text;
        }
        return true;
    });
    out.error = reader.error();
    return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A zip of the given entries, deflated.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6,
                                        data.size() > 0xFFFFFFF0u),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), unsigned(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a one-sheet workbook around the given sheetData content.
struct HandMade {
    std::string rows;           // the content of <sheetData>
    std::string sharedStrings;  // the <si> elements, or empty for no part
    std::string numFmts;        // <numFmt> elements
    std::string cellXfs = R"(<xf numFmtId="0"/>)";
    std::string workbookPr;     // attributes of <workbookPr>
    std::string sheetName = "Sheet1";

    std::vector<std::pair<std::string, std::string>> parts() const {
        const std::string ns = std::string("xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"";
        std::vector<std::pair<std::string, std::string>> p;
        p.push_back({"[Content_Types].xml",
                     R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                     R"(<Default Extension="xml" ContentType="application/xml"/></Types>)"});
        p.push_back({"_rels/.rels", std::string(R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)") +
                                        R"(<Relationship Id="rId1" Type=")" + kRel +
                                        R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"});
        p.push_back({"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + "><workbookPr " + workbookPr +
                                            "/><sheets><sheet name=\"" + sheetName +
                                            "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
        std::string rels = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
        rels += std::string(R"(<Relationship Id="rId1" Type=")") + kRel + R"(/worksheet" Target="worksheets/sheet1.xml"/>)";
        rels += std::string(R"(<Relationship Id="rId2" Type=")") + kRel + R"(/styles" Target="/xl/styles.xml"/>)";
        if (!sharedStrings.empty())
            rels += std::string(R"(<Relationship Id="rId3" Type=")") + kRel + R"(/sharedStrings" Target="sharedStrings.xml"/>)";
        rels += "</Relationships>";
        p.push_back({"xl/_rels/workbook.xml.rels", rels});
        p.push_back({"xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet " + ns + "><numFmts>" + numFmts +
                                          "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>" +
                                          cellXfs + "</cellXfs></styleSheet>"});
        if (!sharedStrings.empty())
            p.push_back({"xl/sharedStrings.xml",
                         "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>"});
        p.push_back({"xl/worksheets/sheet1.xml",
                     "<?xml version=\"1.0\"?><worksheet " + ns + "><dimension ref=\"A1\"/><sheetData>" + rows +
                         "</sheetData></worksheet>"});
        return p;
    }
};

HandMade sheetOf(std::string rows, std::string sharedStrings = {}) {
    HandMade book;
    book.rows = std::move(rows);
    book.sharedStrings = std::move(sharedStrings);
    return book;
}

// A compound file whose root storage holds empty streams of the given names.
std::string compoundFile(const std::vector<std::u16string>& streams) {
    std::string f(512 * 3, '\0');
    auto put16 = [&](size_t at, uint16_t v) {
        f[at] = char(v & 0xFF);
        f[at + 1] = char(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i) f[i] = char(sig[i]);
    put16(0x18, 0x3E);
    put16(0x1A, 3);
    put16(0x1C, 0xFFFE);
    put16(0x1E, 9);
    put16(0x20, 6);
    put32(0x2C, 1);           // one FAT sector
    put32(0x30, 1);           // the directory in sector 1
    put32(0x38, 4096);
    put32(0x3C, 0xFFFFFFFE);  // no mini FAT
    put32(0x44, 0xFFFFFFFE);  // no DIFAT sectors
    for (int i = 0; i < 109; ++i) put32(0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
    const size_t fat = 512;   // sector 0
    for (int i = 0; i < 128; ++i) put32(fat + 4 * i, 0xFFFFFFFF);
    put32(fat, 0xFFFFFFFD);
    put32(fat + 4, 0xFFFFFFFE);
    const size_t dir = 1024;  // sector 1: four entries
    auto entry = [&](int index, const std::u16string& name, int type, uint32_t right, uint32_t child) {
        const size_t e = dir + 128 * size_t(index);
        for (size_t i = 0; i < name.size(); ++i) put16(e + 2 * i, name[i]);
        put16(e + 0x40, uint16_t(2 * (name.size() + 1)));
        f[e + 0x42] = char(type);
        put32(e + 0x44, 0xFFFFFFFF);
        put32(e + 0x48, right);
        put32(e + 0x4C, child);
        put32(e + 0x74, 0xFFFFFFFE);
    };
    entry(0, u"Root Entry", 5, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1);
    for (size_t i = 0; i < streams.size() && i < 3; ++i)
        entry(int(i + 1), streams[i], 2, i + 1 < streams.size() ? uint32_t(i + 2) : 0xFFFFFFFF, 0xFFFFFFFF);
    for (size_t i = streams.size() + 1; i < 4; ++i) entry(int(i), u"", 0, 0xFFFFFFFF, 0xFFFFFFFF);
    return f;
}

class WorkbookReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("velt_xlsx_read_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    std::string handMade(const HandMade& book, const std::string& name = "hand.xlsx") {
        const std::string p = path(name);
        writeZip(p, book.parts());
        return p;
    }

    // A workbook with every kind of value, written with libxlsxwriter.
    std::string typedWorkbook() {
        const std::string p = path("typed.xlsx");
        lxw_workbook* wb = workbook_new(p.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        workbook_add_worksheet(wb, "Other");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format_index(date, 14);
        lxw_format* dateTime = workbook_add_format(wb);
        format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
        lxw_format* time = workbook_add_format(wb);
        format_set_num_format(time, "hh:mm");
        lxw_format* money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00\"원\"");
        worksheet_write_string(ws, 0, 0, "출원번호", nullptr);
        worksheet_write_string(ws, 0, 1, "He said \"hi\" & 'bye'", nullptr);
        worksheet_write_string(ws, 0, 2, "=x", nullptr);
        worksheet_write_string(ws, 0, 3, "-1", nullptr);
        worksheet_write_string(ws, 0, 4, "+cmd", nullptr);
        worksheet_write_boolean(ws, 1, 0, 1, nullptr);
        worksheet_write_boolean(ws, 1, 1, 0, nullptr);
        worksheet_write_formula_num(ws, 1, 2, "=1+2", nullptr, 3);
        worksheet_write_formula_str(ws, 1, 3, "=\"가\"&\"나\"", nullptr, "가나");
        worksheet_write_number(ws, 2, 0, 45352, date);
        worksheet_write_number(ws, 2, 1, 45352.5, dateTime);
        worksheet_write_number(ws, 2, 2, 0.75, time);
        worksheet_write_number(ws, 2, 3, 45352, dateTime);
        worksheet_write_number(ws, 2, 4, 1234.5, money);
        worksheet_write_number(ws, 3, 0, 0.1, nullptr);
        worksheet_write_number(ws, 3, 1, -2.5, nullptr);
        worksheet_write_number(ws, 3, 2, 1e15, nullptr);
        worksheet_write_number(ws, 3, 3, 123456789012345678.0, nullptr);
        worksheet_write_number(ws, 3, 4, 20240301, nullptr);
        // Row 5 left out; row 6 has a cell far to the right only.
        worksheet_write_string(ws, 5, 27, "AB6", nullptr);
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return p;
    }

    static Cells typedCells() {
        return {
            {"A1", "출원번호"},   {"B1", "He said \"hi\" & 'bye'"}, {"C1", "=x"}, {"D1", "-1"}, {"E1", "+cmd"},
            {"A2", "TRUE"},       {"B2", "FALSE"},
            {"C2", "3"},          {"D2", "가나"},
            {"A3", "2024-03-01"}, {"B3", "2024-03-01 12:00:00"}, {"C3", "18:00:00"},
            {"D3", "2024-03-01"}, {"E3", "1234.5"},
            {"A4", "0.1"},        {"B4", "-2.5"},               {"C4", "1E+15"},
            {"D4", "1.23456789012346E+17"},                     {"E4", "20240301"},
            {"AB6", "AB6"},
        };
    }

    fs::path m_dir;
};

// ------------------------------------------------------------ cell texts

TEST(CellText, NumbersAsVbPrintsThem) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {3, "3"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456789.0, "1.23456789012346E+18"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {20240301, "20240301"},
        {1e300, "1E+300"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
}

TEST(CellText, DateSerials) {
    struct Case {
        double serial;
        bool date1904;
        const char* text;  // nullptr: no date
    } cases[] = {
        {1, false, "1900-01-01"},
        {59, false, "1900-02-28"},
        {60, false, "1900-02-29"},  // the day the 1900 system counts wrongly
        {61, false, "1900-03-01"},
        {45352, false, "2024-03-01"},
        {45352.5, false, "2024-03-01 12:00:00"},
        {45352.99999, false, "2024-03-01 23:59:59"},
        {45352.999999, false, "2024-03-02"},  // rounds to the next midnight
        {0.75, false, "18:00:00"},
        {0, false, "00:00:00"},
        {2958465, false, "9999-12-31"},
        {2958466, false, nullptr},
        {-1, false, nullptr},
        {0, true, "1904-01-01"},
        {1, true, "1904-01-02"},
        {43890, true, "2024-03-01"},
        {0.5, true, "1904-01-01 12:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.serial) + (c.date1904 ? " (1904)" : ""));
        const auto text = serialDateText(c.serial, c.date1904);
        if (!c.text) {
            EXPECT_FALSE(text.has_value());
        } else {
            EXPECT_EQ(text.value_or("(none)"), c.text);
        }
    }
}

TEST(CellText, DateFormatsAreRecognised) {
    struct Case {
        int id;
        const char* code;
        bool date;
    } cases[] = {
        {14, "", true},           {22, "", true},           {45, "", true},
        {31, "", true},           {0, "General", false},    {2, "0.00", false},
        {49, "@", false},         {164, "yyyy-mm-dd", true}, {164, "[$-412]yyyy\"년\" m\"월\" d\"일\"", true},
        {164, "hh:mm", true},     {164, "[h]:mm", true},    {164, "[hh]", true},
        {50, "0.00", false},      {14, "yyyy-mm-dd", true}, {27, "", true},
        {164, "#,##0\"원\"", false}, {164, "\"day\" 0", false}, {164, "[Red]#,##0.00", false},
        {164, "0.00E+00", false}, {164, "#,##0;[Red]-#,##0", false}, {164, "0;\"d\"", false},
        {164, "\\d0", false},     {164, "_m0", false},       {164, "d-mmm", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isDateFormat(c.id, c.code), c.date) << c.id << " " << c.code;
}

// ------------------------------------------------------ workbooks we write

TEST_F(WorkbookReaderTest, ReadsBackWhatTheWriterWrote) {
    const std::string p = path("written.xlsx");
    {
        WorkbookWriter w(p);
        auto first = w.addSheet("First");
        auto sheet1 = w.addSheet("Sheet1");
        w.writeString(first, 0, 0, "elsewhere");
        const char* texts[] = {"출원번호", "=x", "-1", "+cmd", "@SUM(A1)", "'quoted'", "  blanks  ", "line\r\nbreak"};
        for (int c = 0; c < 8; ++c) w.writeString(sheet1, 0, c, texts[c]);
        w.writeNumber(sheet1, 1, 0, 12.5);
        w.writeNumber(sheet1, 1, 1, 1020040012345.0);
        w.writeString(sheet1, 3, 2, "after a blank row");
        ASSERT_TRUE(w.close()) << w.lastError();
    }
    WorkbookReader reader;
    ASSERT_TRUE(reader.open(p)) << reader.error().message;
    EXPECT_EQ(reader.format(), WorkbookFormat::Xlsx);
    EXPECT_EQ(reader.sheetNames(), (std::vector<std::string>{"First", "Sheet1"}));
    EXPECT_FALSE(reader.uses1904Dates());

    // The texts are valid while the callback runs: the rows are kept as
    // copies.
    struct KeptRow {
        int row;
        std::map<int, std::string> texts;
        std::string text(int column) const {
            const auto it = texts.find(column);
            return it == texts.end() ? std::string() : it->second;
        }
    };
    std::vector<KeptRow> rows;
    ASSERT_TRUE(reader.readSheet("Sheet1", [&](const SheetRow& r) {
        KeptRow kept{r.row, {}};
        for (const SheetCell& c : r.cells) kept.texts[c.column] = std::string(c.text);
        EXPECT_EQ(kept.text(0), r.text(0));
        rows.push_back(std::move(kept));
        return true;
    })) << reader.error().message;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].row, 0);
    EXPECT_EQ(rows[0].text(0), "출원번호");
    EXPECT_EQ(rows[0].text(1), "=x");
    EXPECT_EQ(rows[0].text(2), "-1");
    EXPECT_EQ(rows[0].text(3), "+cmd");
    EXPECT_EQ(rows[0].text(4), "@SUM(A1)");
    EXPECT_EQ(rows[0].text(5), "'quoted'");
    EXPECT_EQ(rows[0].text(6), "  blanks  ");
    EXPECT_EQ(rows[0].text(7), "line\r\nbreak");
    EXPECT_EQ(rows[0].text(8), "");
    EXPECT_EQ(rows[1].text(0), "12.5");
    EXPECT_EQ(rows[1].text(1), "1020040012345");
    EXPECT_EQ(rows[2].row, 3) << "a missing row shows as a gap";
    EXPECT_EQ(rows[2].text(0), "");
    EXPECT_EQ(rows[2].text(2), "after a blank row");

    // Sheets are looked up as a spreadsheet program does, and may be read again.
    int seen = 0;
    EXPECT_TRUE(reader.readSheet("FIRST", [&](const SheetRow& r) {
        EXPECT_EQ(r.text(0), "elsewhere");
        ++seen;
        return true;
    }));
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(reader.readSheet("Sheet2", [](const SheetRow&) { return true; }));
    EXPECT_EQ(reader.error().kind, ReadErrorKind::SheetMissing);
    EXPECT_NE(reader.error().message.find("Sheet2"), std::string::npos);
}

TEST_F(WorkbookReaderTest, CallbackStopsTheSheet) {
    const std::string p = typedWorkbook();
    WorkbookReader reader;
    ASSERT_TRUE(reader.open(p));
    int calls = 0;
    EXPECT_TRUE(reader.readSheet("Sheet1", [&](const SheetRow&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(reader.error().kind, ReadErrorKind::None);
}

TEST_F(WorkbookReaderTest, EveryKindOfValueAsText) {
    const auto read = readSheet(typedWorkbook());
    ASSERT_TRUE(read.ok) << read.error.message;
    EXPECT_EQ(read.cells, typedCells());
    EXPECT_EQ(read.rows, (std::vector<int>{0, 1, 2, 3, 5}));
}

// The same workbook saved by a spreadsheet program as .xlsx and as .xls reads
// the same: the legacy format goes through the same cell-to-text rules.
TEST_F(WorkbookReaderTest, SpreadsheetProgramCopiesReadTheSame) {
    if (std::system("command -v ssconvert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gnumeric's ssconvert is not installed (scripts/deps.sh installs it)";
    const std::string source = typedWorkbook();
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const std::string copy = path(std::string("copy") + ext);
        const std::string cmd = "ssconvert '" + source + "' '" + copy + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        WorkbookReader reader;
        ASSERT_TRUE(reader.open(copy)) << reader.error().message;
        EXPECT_EQ(reader.format(), std::string(ext) == ".xls" ? WorkbookFormat::Xls : WorkbookFormat::Xlsx);
        EXPECT_EQ(reader.sheetNames(), (std::vector<std::string>{"Sheet1", "Other"}));
        const auto read = readSheet(copy);
        ASSERT_TRUE(read.ok) << read.error.message;
        EXPECT_EQ(read.cells, typedCells());
    }

    // A legacy workbook counting from 1904, with an error value, a boolean
    // formula and a formula text long enough to be continued over several
    // records of the legacy file.
    HandMade book;
    book.workbookPr = R"(date1904="1")";
    book.cellXfs = R"(<xf numFmtId="0"/><xf numFmtId="14"/>)";
    book.rows = R"(<row r="1"><c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="B1" t="b"><f>1&lt;2</f><v>1</v></c>)"
                R"(<c r="C1" t="str"><f>REPT("가",5000)&amp;"끝"</f><v></v></c>)"
                R"(<c r="D1" t="inlineStr"><is><t>한글 "q"</t></is></c></row>)"
                R"(<row r="2"><c r="A2" s="1"><v>43890</v></c><c r="B2" t="b"><v>0</v></c></row>)";
    const std::string xls = path("legacy.xls");
    ASSERT_EQ(std::system(("ssconvert '" + handMade(book, "legacy.xlsx") + "' '" + xls + "' >/dev/null 2>&1").c_str()), 0);
    WorkbookReader reader;
    ASSERT_TRUE(reader.open(xls)) << reader.error().message;
    EXPECT_TRUE(reader.uses1904Dates());
    const auto read = readSheet(xls);
    ASSERT_TRUE(read.ok) << read.error.message;
    std::string longText;
    for (int i = 0; i < 5000; ++i) longText += "가";
    longText += "끝";
    Cells cells = read.cells;
    EXPECT_EQ(cells["C1"].size(), longText.size());
    EXPECT_TRUE(cells["C1"] == longText) << "the long formula text differs";
    cells.erase("C1");
    EXPECT_EQ(cells, (Cells{{"A1", "#DIV/0!"}, {"B1", "TRUE"}, {"D1", "한글 \"q\""}, {"A2", "2024-03-01"}, {"B2", "FALSE"}}));
}

// ---------------------------------------------------- hand-made workbooks

TEST_F(WorkbookReaderTest, HandMadeCells) {
    struct Case {
        const char* name;
        HandMade book;
        Cells expected;
    };
    HandMade styled;
    styled.numFmts = R"(<numFmt numFmtId="164" formatCode="yyyy\-mm\-dd\ hh:mm"/><numFmt numFmtId="165" formatCode="0.00&quot;d&quot;"/>)";
    styled.cellXfs = R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="22"/><xf numFmtId="4"/>)";
    const std::vector<Case> cases = {
        {"inline strings, rich runs, phonetic runs and escapes",
         sheetOf(R"(<row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve">  lead</t></is></c>)"
          R"(<c r="B1" t="inlineStr"><is><r><rPr><b/></rPr><t>굵</t></r><r><t>게</t></r><rPh sb="0" eb="1"><t>ふりがな</t></rPh></is></c>)"
          R"(<c r="C1" t="inlineStr"><is><t>a_x000D_b_x005F_x0041_</t></is></c>)"
          R"(<c r="D1" t="inlineStr"><is><t>&lt;&amp;&gt;&quot;</t></is></c></row>)"),
         {{"A1", "  lead"}, {"B1", "굵게"}, {"C1", "a\rb_x0041_"}, {"D1", "<&>\""}}},
        {"shared strings with rich text",
         sheetOf(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)",
          R"(<si><t>출원번호</t></si><si><r><t>Rich </t></r><r><rPr><i/></rPr><t>text</t></r><rPh><t>x</t></rPh></si><si><t/></si>)"),
         {{"A1", "출원번호"}, {"B1", "Rich text"}}},
        {"cached formula results",
         sheetOf(R"(<row r="1"><c r="A1"><f>1+2</f><v>3</v></c><c r="B1" t="str"><f>"=x"</f><v>=x</v></c>)"
          R"(<c r="C1" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="D1" t="b"><f>1&lt;2</f><v>1</v></c>)"
          R"(<c r="E1"><f>NOW()</f></c><c r="F1" t="str"><f>""</f><v></v></c></row>)"),
         {{"A1", "3"}, {"B1", "=x"}, {"C1", "#DIV/0!"}, {"D1", "TRUE"}}},
        {"booleans and numbers",
         sheetOf(R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c><c r="C1" t="n"><v>1.5E+3</v></c>)"
          R"(<c r="D1"><v>0.30000000000000004</v></c><c r="E1"><v> 7 </v></c><c r="F1"><v>n/a</v></c></row>)"),
         {{"A1", "TRUE"}, {"B1", "FALSE"}, {"C1", "1500"}, {"D1", "0.3"}, {"E1", "7"}, {"F1", "n/a"}}},
        {"dates by style",
         [&] {
             HandMade b = styled;
             b.rows = R"(<row r="1"><c r="A1" s="1"><v>45352</v></c><c r="B1" s="2"><v>45352.25</v></c>)"
                      R"(<c r="C1" s="3"><v>45352</v></c><c r="D1" s="4"><v>60</v></c><c r="E1" s="5"><v>45352</v></c>)"
                      R"(<c r="F1" s="1"><v>-3</v></c><c r="G1" s="1"><v>0.5</v></c><c r="H1" s="99"><v>2</v></c>)"
                      R"(<c r="I1" t="d"><v>2024-03-01T00:00:00</v></c><c r="J1" t="d"><v>2024-03-01T08:30:00Z</v></c></row>)";
             return b;
         }(),
         {{"A1", "2024-03-01"}, {"B1", "2024-03-01 06:00:00"}, {"C1", "45352"}, {"D1", "1900-02-29"},
          {"E1", "45352"}, {"F1", "-3"}, {"G1", "12:00:00"}, {"H1", "2"}, {"I1", "2024-03-01"},
          {"J1", "2024-03-01 08:30:00"}}},
        {"the 1904 date system",
         [&] {
             HandMade b = styled;
             b.workbookPr = R"(date1904="1")";
             b.rows = R"(<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>43890</v></c><c r="C1"><v>43890</v></c></row>)";
             return b;
         }(),
         {{"A1", "1904-01-01"}, {"B1", "2024-03-01"}, {"C1", "43890"}}},
        {"missing references, cells and rows",
         sheetOf(R"(<row><c t="inlineStr"><is><t>A1</t></is></c><c/><c t="inlineStr"><is><t>C1</t></is></c></row>)"
          R"(<row r="3"><c r="B3"/><c r="C3" t="inlineStr"><is><t></t></is></c></row>)"
          R"(<row r="5" spans="1:3"><c r="C5" t="inlineStr"><is><t>C5</t></is></c><c t="inlineStr"><is><t>D5</t></is></c></row>)"
          R"(<row><c r="A6" t="inlineStr"><is><t>A6</t></is></c></row>)"),
         {{"A1", "A1"}, {"C1", "C1"}, {"C5", "C5"}, {"D5", "D5"}, {"A6", "A6"}}},
        {"cells out of column order keep the last",
         sheetOf(R"(<row r="1"><c r="C1"><v>3</v></c><c r="A1"><v>1</v></c><c r="C1"><v>4</v></c></row>)"),
         {{"A1", "1"}, {"C1", "4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readSheet(handMade(c.book));
        ASSERT_TRUE(read.ok) << read.error.message;
        EXPECT_EQ(read.cells, c.expected);
    }
    // Rows come with their own numbers; the empty row 3 is not handed over.
    const auto read = readSheet(handMade(cases[6].book));
    EXPECT_EQ(read.rows, (std::vector<int>{0, 4, 5}));
}

TEST_F(WorkbookReaderTest, BadSheetsAreRefusedWithTheirKind) {
    auto rowOf = [](const std::string& cells) { return "<row r=\"1\">" + cells + "</row>"; };
    auto inlineCell = [&](const std::string& text) {
        return rowOf("<c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>");
    };
    std::string korean;
    for (int i = 0; i < 100; ++i) korean += "가";  // 100 characters in 300 bytes
    const std::string koreanCell = inlineCell(korean);
    const std::string longCell = inlineCell(std::string(101, 'x'));
    ReadLimits small;
    small.maxCellChars = 100;
    small.maxTokenBytes = 200 * 1024;
    small.maxPartBytes = 2 * 1024 * 1024;

    struct Case {
        const char* name;
        std::string rows;
        ReadErrorKind kind;  // None: reads
    } cases[] = {
        {"a cell within the limit, counted in characters", koreanCell, ReadErrorKind::None},
        {"a cell longer than the limit", longCell, ReadErrorKind::TooLarge},
        {"a row beyond the last row", "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>", ReadErrorKind::TooManyRows},
        {"the last row itself", "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>", ReadErrorKind::None},
        {"a column beyond XFD", rowOf("<c r=\"XFE1\"><v>1</v></c>"), ReadErrorKind::Damaged},
        {"a bad reference", rowOf("<c r=\"1A\"><v>1</v></c>"), ReadErrorKind::Damaged},
        {"rows out of order", "<row r=\"2\"/><row r=\"1\"/>", ReadErrorKind::Damaged},
        {"a shared string that does not exist", rowOf("<c r=\"A1\" t=\"s\"><v>5</v></c>"), ReadErrorKind::Damaged},
        {"unclosed elements", "<row r=\"1\"><c r=\"A1\"><v>1</v></row>", ReadErrorKind::Damaged},
        {"an attribute list beyond the token limit", "<row r=\"1\" x=\"" + std::string(300 * 1024, 'a') + "\"/>",
         ReadErrorKind::TooLarge},
        {"a sheet inflating beyond the part limit",
         [] {
             std::string rows;
             for (int r = 1; r <= 60000; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c><v>1</v></c></row>";
             return rows;
         }(),
         ReadErrorKind::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandMade book;
        book.rows = c.rows;
        const std::string file = handMade(book);
        const auto read = readSheet(file, "Sheet1", small);
        ASSERT_TRUE(read.opened) << read.error.message;
        EXPECT_EQ(read.ok, c.kind == ReadErrorKind::None) << read.error.message;
        EXPECT_EQ(read.error.kind, c.kind) << read.error.message;
        if (c.kind != ReadErrorKind::None) {
            // The message names the file first, then what is wrong in Korean.
            const std::string inFile = "\"" + fs::path(file).filename().string() + "\" 파일의 ";
            EXPECT_EQ(read.error.message.rfind(inFile, 0), 0u) << read.error.message;
            EXPECT_GT(read.error.message.size(), inFile.size());
        }
    }
    {
        // The XML parser's own words stay in parentheses after ours.
        HandMade book;
        book.rows = "<row r=\"1\">\n<c r=\"A1\"><v>1</v></row>";
        const auto read = readSheet(handMade(book), "Sheet1", small);
        EXPECT_NE(read.error.message.find(" 부분의 XML이 "), std::string::npos) << read.error.message;
        EXPECT_NE(read.error.message.find("번째 줄에서 올바르지 않습니다. ("), std::string::npos) << read.error.message;
    }

    // A document type declaration (the door to entity expansion) is refused.
    HandMade dtd;
    auto parts = dtd.parts();
    parts.back().second = R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">]><worksheet xmlns=")" +
                          std::string(kMain) + R"("><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&a;</t></is></c></row></sheetData></worksheet>)";
    writeZip(path("dtd.xlsx"), parts);
    const auto read = readSheet(path("dtd.xlsx"));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.kind, ReadErrorKind::Damaged);
}

TEST_F(WorkbookReaderTest, SharedStringLimits) {
    HandMade book;
    book.rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
    for (int i = 0; i < 10; ++i) book.sharedStrings += "<si><t>string " + std::to_string(i) + "</t></si>";
    const std::string p = handMade(book);
    struct Case {
        const char* name;
        ReadLimits limits;
        ReadErrorKind kind;
    } cases[] = {
        {"within the limits", {}, ReadErrorKind::None},
        {"more strings than allowed", [] { ReadLimits l; l.maxSharedStrings = 9; return l; }(), ReadErrorKind::TooLarge},
        {"more bytes than allowed", [] { ReadLimits l; l.maxSharedStringBytes = 50; return l; }(), ReadErrorKind::TooLarge},
        {"a string longer than a cell may be", [] { ReadLimits l; l.maxCellChars = 7; return l; }(), ReadErrorKind::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkbookReader reader(c.limits);
        EXPECT_EQ(reader.open(p), c.kind == ReadErrorKind::None) << reader.error().message;
        EXPECT_EQ(reader.error().kind, c.kind);
    }
}

// ------------------------------------------------------------ file kinds

TEST_F(WorkbookReaderTest, TellsFileKindsAndRefusesWhatItCannotRead) {
    HandMade ok;
    ok.rows = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const std::string good = handMade(ok, "good.xlsx");

    // A workbook cut in half: the zip's directory at the end is lost.
    const std::string bytes = fileBytes(good);
    writeFile(path("cut.xlsx"), bytes.substr(0, bytes.size() / 2));
    writeFile(path("garbage.xlsx"), "PK\x03\x04" + std::string(200, '\x7f'));

    // A zip whose sheet data fails its checksum.
    std::string flipped = bytes;
    const size_t at = flipped.find("xl/worksheets/sheet1.xml");
    ASSERT_NE(at, std::string::npos);
    flipped[at + 24 + 10] ^= 0x01;  // inside the compressed data after the local header's name
    writeFile(path("flipped.xlsx"), flipped);

    // A binary workbook and an OpenDocument spreadsheet.
    HandMade binary;
    auto binParts = binary.parts();
    binParts[1].second = std::string(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")") +
                         kRel + R"(/officeDocument" Target="xl/workbook.bin"/></Relationships>)";
    writeZip(path("book.xlsb"), binParts);
    writeZip(path("sheet.ods"), {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}});
    writeZip(path("text.odt"), {{"mimetype", "application/vnd.oasis.opendocument.text"}});
    writeZip(path("letter.docx"),
             {{"_rels/.rels", std::string(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")") +
                                  kRel + R"(/officeDocument" Target="word/document.xml"/></Relationships>)"},
              {"word/document.xml", "<document/>"}});
    writeZip(path("photos.zip"), {{"a.txt", "hello"}});
    writeFile(path("list.csv"), "출원번호,제목\n1020040012345,x\n");
    writeFile(path("notes.xlsx"), "just some text\n");
    writeFile(path("empty.xlsx"), "");
    writeFile(path("encrypted.xlsx"), compoundFile({u"EncryptionInfo", u"EncryptedPackage"}));
    writeFile(path("letter.doc"), compoundFile({u"WordDocument"}));
    writeFile(path("broken.xls"), compoundFile({u"Workbook"}).substr(0, 600));
    writeFile(path("emptybook.xls"), compoundFile({u"Workbook"}));
    fs::create_directories(path("folder.xlsx"));

    struct Case {
        const char* file;
        FileKind kind;
        ReadErrorKind error;
    } cases[] = {
        {"good.xlsx", FileKind::Zip, ReadErrorKind::None},
        {"cut.xlsx", FileKind::Zip, ReadErrorKind::Damaged},
        {"garbage.xlsx", FileKind::Zip, ReadErrorKind::Damaged},
        {"book.xlsb", FileKind::Zip, ReadErrorKind::Unsupported},
        {"sheet.ods", FileKind::Zip, ReadErrorKind::Unsupported},
        {"text.odt", FileKind::Zip, ReadErrorKind::NotWorkbook},
        {"letter.docx", FileKind::Zip, ReadErrorKind::NotWorkbook},
        {"photos.zip", FileKind::Zip, ReadErrorKind::NotWorkbook},
        {"list.csv", FileKind::Other, ReadErrorKind::Unsupported},
        {"notes.xlsx", FileKind::Other, ReadErrorKind::NotWorkbook},
        {"empty.xlsx", FileKind::Other, ReadErrorKind::NotWorkbook},
        {"encrypted.xlsx", FileKind::CompoundFile, ReadErrorKind::Encrypted},
        {"letter.doc", FileKind::CompoundFile, ReadErrorKind::NotWorkbook},
        {"broken.xls", FileKind::CompoundFile, ReadErrorKind::Damaged},
        {"emptybook.xls", FileKind::CompoundFile, ReadErrorKind::Damaged},
        {"missing.xlsx", FileKind::Unreadable, ReadErrorKind::CannotOpen},
        {"folder.xlsx", FileKind::Unreadable, ReadErrorKind::CannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(sniffFileKind(path(c.file)), c.kind);
        WorkbookReader reader;
        EXPECT_EQ(reader.open(path(c.file)), c.error == ReadErrorKind::None);
        EXPECT_EQ(reader.error().kind, c.error) << reader.error().message;
        if (c.error != ReadErrorKind::None) {
            EXPECT_NE(reader.error().message.find(c.file), std::string::npos) << reader.error().message;
            EXPECT_EQ(reader.format(), WorkbookFormat::None);
            EXPECT_TRUE(reader.sheetNames().empty());
        }
    }

    // The checksum is checked once the whole sheet has gone through.
    WorkbookReader reader;
    if (reader.open(path("flipped.xlsx"))) {
        EXPECT_FALSE(reader.readSheet("Sheet1", [](const SheetRow&) { return true; }));
        EXPECT_EQ(reader.error().kind, ReadErrorKind::Damaged) << reader.error().message;
    } else {
        EXPECT_EQ(reader.error().kind, ReadErrorKind::Damaged) << reader.error().message;
    }
}

// ------------------------------------- workbooks of other spreadsheet programs

const fs::path kXlsxData = fs::path(VELT_TEST_DATA_DIR) / "xlsx";

// The cells of mixed_scripts.tsv, the table the four workbooks below were
// made from (make_mixed_scripts.py): the run marks left out, no empty cells.
Cells mixedScriptCells() {
    std::ifstream in(kXlsxData / "mixed_scripts.tsv", std::ios::binary);
    Cells cells;
    std::string line;
    for (int row = 0; std::getline(in, line); ++row) {
        std::size_t start = 0;
        for (int col = 0; start <= line.size(); ++col) {
            const std::size_t tab = line.find('\t', start);
            std::string text = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            for (const char* mark : {"[b]", "[/b]", "[r]", "[/r]"})
                for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, std::strlen(mark));
            if (!text.empty()) cells[cellName(row, col)] = text;
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
    }
    return cells;
}

// Texts that mix scripts and carry formatting runs (bold or coloured parts,
// a heading among them), a text long enough to be continued over several
// records, as LibreOffice and gnumeric write them in both formats: every
// cell arrives. (gnumeric writes such cells as RSTRING records in .xls,
// LibreOffice as rich shared strings.)
TEST_F(WorkbookReaderTest, WorkbooksOfOtherProgramsArriveCellForCell) {
    const Cells expected = mixedScriptCells();
    ASSERT_EQ(expected.size(), 80u);
    for (const char* file : {"mixed_scripts_gnumeric.xls", "mixed_scripts_libreoffice.xls",
                             "mixed_scripts_gnumeric.xlsx", "mixed_scripts_libreoffice.xlsx"}) {
        SCOPED_TRACE(file);
        const auto read = readSheet((kXlsxData / file).string());
        ASSERT_TRUE(read.ok) << read.error.message;
        EXPECT_EQ(read.cells.size(), expected.size());
        for (const auto& [cell, text] : expected) {
            const auto found = read.cells.find(cell);
            if (found == read.cells.end())
                ADD_FAILURE() << cell << " is missing";
            else
                EXPECT_TRUE(found->second == text) << cell << ": " << found->second.substr(0, 80);
        }
    }
}

// Damaged one-sheet .xls files (make_damaged.py): each gives the cells or a
// message that names what is wrong, and the reader reads nothing outside the
// file's records.
TEST_F(WorkbookReaderTest, DamagedLegacyWorkbooksGiveAMessageNamingTheCell) {
    struct Case {
        const char* file;
        bool opens;
        ReadErrorKind kind;  // None: the sheet reads whole
        const char* said;    // part of the message
    } cases[] = {
        {"sst_count_huge.xls", true, ReadErrorKind::None, ""},
        // A string longer than the table is left: it is cut, not missing.
        {"sst_string_overrun.xls", true, ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A1 셀을 읽을 수 없습니다. 공유 문자열 0번이 잘려 있습니다."},
        {"sst_runs_overrun.xls", true, ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A1 셀을 읽을 수 없습니다. 공유 문자열 0번이 잘려 있습니다."},
        // The stream ends inside the table's record: its strings are cut.
        {"sst_length_beyond.xls", true, ReadErrorKind::Damaged,
         "의 A1 셀을 읽을 수 없습니다. 공유 문자열 0번이 잘려 있습니다."},
        {"labelsst_index_beyond.xls", true, ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 B2 셀을 읽을 수 없습니다. 공유 문자열 4294901760번이 통합 문서에 없습니다."},
        {"labelsst_column_beyond.xls", true, ReadErrorKind::Damaged, "셀을 읽을 수 없습니다. 열이 IV열을 넘습니다."},
        {"sheet_offset_beyond.xls", true, ReadErrorKind::Damaged, "시트 \"Sheet1\"의 레코드가"},
    };
    const Cells whole = readSheet((kXlsxData / "one_sheet.xls").string(), "Sheet1").cells;
    ASSERT_EQ(whole.size(), 9u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto read = readSheet((kXlsxData / "damaged" / c.file).string(), "Sheet1");
        EXPECT_EQ(read.opened, c.opens) << read.error.message;
        EXPECT_EQ(read.ok, c.kind == ReadErrorKind::None) << read.error.message;
        EXPECT_EQ(read.error.kind, c.kind) << read.error.message;
        EXPECT_NE(read.error.message.find(c.said), std::string::npos) << read.error.message;
        if (c.kind == ReadErrorKind::None) {
            EXPECT_EQ(read.cells, whole);
        }
    }
}

// Legacy workbooks written record by record (make_legacy.py): Excel 5/95
// texts in the code page the workbook names, texts continued over several
// records with the continuation's flags byte (switching to one byte a
// character) and without it (where the first character's low byte is 0, as
// a flags byte would be), and a record of every kind that holds a value.
// Every cell arrives as written.
TEST_F(WorkbookReaderTest, LegacyWorkbooksWrittenByTheFormatsRulesArriveCellForCell) {
    const std::string longText = [] {
        std::string t;
        for (int i = 0; i < 500; ++i) t += "Löng tëxt ";
        return t;
    }();
    struct Case {
        const char* file;
        std::vector<std::string> sheets;
        Cells cells;  // of the first sheet
    };
    auto codePage = [](const char* file, const char* sheet, const char* a, const char* b) {
        return Case{file, {sheet}, {{"A1", a}, {"B1", b}, {"A2", "7"}, {"B2", a}, {"C2", b}}};
    };
    const std::vector<Case> cases = {
        codePage("biff5_cp1252.xls", "Blatt1", "€ 12 – “quoted” — café", "Œuvre ‰ ™ •"),
        codePage("biff5_cp1251.xls", "Лист1", "Привет", "Ёлка – ёж"),
        codePage("biff5_cp936.xls", "工作表1", "专利", "发明人 申请人"),
        codePage("biff5_cp1200.xls", "Sheet1", "café", "naïve"),
        {"biff5_continued_text.xls", {"Sheet1"},
         {{"A1", longText}, {"A2", "before"}, {"H6", longText}, {"A7", "after"}}},
        {"biff8_continued_flags.xls", {"Sheet1"},
         {{"A1", "X가나"}, {"B1", "가나abc"}, {"A2", "X가나"}, {"B2", "abc"}, {"C2", "가나다라"}}},
        {"biff8_every_record.xls", {"Sheet1", "Other"},
         {{"A1", "출원번호"}, {"B1", "공유 문자열"}, {"C1", "shared"}, {"D1", "서식 있는 글"}, {"E1", "가나abc"},
          {"A2", "1020040012345"}, {"B2", "42"}, {"C2", "0.25"}, {"D2", "1"}, {"E2", "2.5"}, {"F2", "-3"},
          {"A3", "TRUE"}, {"B3", "#DIV/0!"}, {"C3", "3.5"}, {"D3", "수식 글"}, {"E3", "TRUE"}, {"F3", "#N/A"},
          {"A4", "2024-03-01"}, {"B4", "2024-03-01 12:00:00"}, {"A5", "last"}}},
        // The shared-string table holds a whole string more than it
        // declares: the declared ones are whole.
        {"sst_more_strings_than_declared.xls", {"Sheet1"}, {{"A1", "abc"}, {"B1", "가나다"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = (kXlsxData / "legacy" / c.file).string();
        WorkbookReader reader;
        EXPECT_TRUE(reader.open(file)) << reader.error().message;
        EXPECT_EQ(reader.sheetNames(), c.sheets);
        const auto read = readSheet(file, c.sheets[0]);
        EXPECT_TRUE(read.ok) << read.error.message;
        EXPECT_EQ(read.cells, c.cells);
    }
    EXPECT_EQ(readSheet((kXlsxData / "legacy" / "biff8_every_record.xls").string(), "Other").cells,
              (Cells{{"A1", "other sheet"}}));
}

// Files built to the format's rules but wrong in one place (make_legacy.py):
// each once lost cells with no message, read one sheet's cells as
// another's, handed over a cut text, or read texts in the wrong code page.
// Now the sheet does not read, and the message names the file, and the
// sheet and the cell where it can; its causes are Korean too.
TEST_F(WorkbookReaderTest, CraftedLegacyWorkbooksAreRefusedNamingTheSheetAndCell) {
    struct Case {
        const char* file;
        const char* sheet;  // nullptr: the file does not open
        ReadErrorKind kind;
        std::string said;  // the whole message after the file's name
    } cases[] = {
        {"cell_past_stream_end.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A3 셀을 읽을 수 없습니다. 셀 레코드가 통합 문서 스트림의 끝을 넘습니다."},
        {"sheet_without_eof.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 레코드가 끝나기 전에 통합 문서 스트림이 끝납니다."},
        {"formula_string_missing.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A2 셀을 읽을 수 없습니다. 수식 결과의 문자열이 없습니다."},
        {"formula_string_after_cell.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A2 셀을 읽을 수 없습니다. 수식 결과의 문자열이 없습니다."},
        {"formula_string_at_end.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A2 셀을 읽을 수 없습니다. 수식 결과의 문자열이 없습니다."},
        {"sheets_same_offset.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 레코드 위치가 시트 \"Sheet2\"의 레코드 위치와 같습니다."},
        {"sheets_same_offset.xls", "Sheet2", ReadErrorKind::Damaged,
         "시트 \"Sheet2\"의 레코드 위치가 시트 \"Sheet1\"의 레코드 위치와 같습니다."},
        {"sheet_offset_zero.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 레코드 위치가 시트가 아닌 통합 문서 자체의 레코드를 가리킵니다."},
        // Bytes left after the shared-string table's last string: the
        // string may be cut ("abc" of "abcdef"), so it is not handed over.
        {"sst_bytes_after_last_string.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A2 셀을 읽을 수 없습니다. 공유 문자열 표가 손상되었습니다. 표의 마지막 문자열 뒤에 "
         "바이트가 남아 있어 문자열이 잘렸을 수 있습니다."},
        // A cell naming the string past the declared ones of a table that
        // holds one more.
        {"sst_cell_names_extra_string.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A2 셀을 읽을 수 없습니다. 공유 문자열 2번이 통합 문서에 없습니다."},
        // A formula's cached result of a kind the format does not have.
        {"formula_result_unknown_kind.xls", "Sheet1", ReadErrorKind::Damaged,
         "시트 \"Sheet1\"의 A2 셀을 읽을 수 없습니다. 수식 결과의 종류 4을(를) 알 수 없습니다."},
        {"biff5_unknown_code_page.xls", nullptr, ReadErrorKind::Unsupported,
         "통합 문서의 코드 페이지 12345은(는) 읽을 수 없는 코드 페이지입니다."},
        {"fat_sector_repeated.xls", nullptr, ReadErrorKind::Damaged,
         "복합 문서 파일이 손상되었습니다. 섹터 체인이 같은 섹터를 두 번 지납니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.sheet ? c.sheet : ""));
        const std::string file = (kXlsxData / "damaged" / c.file).string();
        const auto read = readSheet(file, c.sheet ? c.sheet : "Sheet1");
        EXPECT_EQ(read.opened, c.sheet != nullptr) << read.error.message;
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error.kind, c.kind) << read.error.message;
        if (c.sheet) {
            EXPECT_EQ(read.error.message, "\"" + std::string(c.file) + "\" 파일의 " + c.said);
        } else {
            EXPECT_EQ(read.error.message, "\"" + std::string(c.file) + "\" 파일을 통합 문서로 읽을 수 없습니다. " + c.said);
        }
        EXPECT_TRUE(read.cells.empty()) << "cells before the fault were handed over";
    }
}

// A compound file that names one all-zero sector as every sector of its
// allocation table sends every chain round that sector. The reader follows
// each sector of a chain once, so what it holds stays within its bound (once
// it held some 110 times the size of this file, and gigabytes for a file of
// a megabyte); so does reading every other workbook of the tests, sound or
// damaged.
TEST_F(WorkbookReaderTest, TheReaderHoldsASmallMultipleOfTheFilesSize) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(kXlsxData))
        if (e.path().extension() == ".xls") files.push_back(e.path());
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::size_t size = fs::file_size(file);
        std::size_t rows = 0;
        const std::size_t peak = peakBytesOf([&] {
            WorkbookReader reader;
            if (reader.open(file.string()))
                reader.readSheet(reader.sheetNames().at(0), [&](const SheetRow&) { return ++rows > 0; });
        });
        EXPECT_LE(peak, kXlsPeakPerFileByte * size + kXlsPeakAllowance) << peak << " bytes held for a file of " << size;
        if (file.filename() == "mixed_scripts_libreoffice.xls" || file.filename() == "biff5_continued_text.xls") {
            EXPECT_GT(rows, 0u);
        }
    }
}

// ------------------------------------------------ legacy workbooks in code

using velt::fuzz::kContinueRecord;
using velt::fuzz::label5;
using velt::fuzz::label8;
using velt::fuzz::labelSst;
using velt::fuzz::le16s;
using velt::fuzz::le32s;
using velt::fuzz::LegacyStream;
using velt::fuzz::record;
using velt::fuzz::sharedStringTable;

std::string utf8Of(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

// A long shared string named by many cells: each cell is handed the string
// where the reader holds it, so that reading costs what the cells' records
// take, whatever the string's length. Once every cell's text was checked
// and copied: a file of 1.1 MB of such cells took a minute to read, one of
// 16 MB two, with the progress standing still. Counted as the bytes the
// reading allocates in all (a copy for every cell would be some 390 MB
// here), and as where the texts lie.
TEST_F(WorkbookReaderTest, CellsNamingOneLongSharedStringCostOnlyTheirRecords) {
    const std::u16string longText(32767, u'가');
    const std::string utf8 = utf8Of(longText);
    constexpr unsigned kCells = 4000;

    LegacyStream legacy;
    legacy.globals = sharedStringTable({longText});
    std::string cells;
    for (unsigned r = 0; r < kCells; ++r) cells += labelSst(r, 0, 0);
    legacy.sheets.push_back({"Sheet1", cells});
    writeFile(path("long.xls"), velt::fuzz::compoundFile(legacy.stream()));
    HandMade book;
    book.sharedStrings = "<si><t>" + utf8 + "</t></si>";
    for (unsigned r = 1; r <= kCells; ++r)
        book.rows +=
            "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>0</v></c></row>";

    for (const std::string& file : {path("long.xls"), handMade(book, "long.xlsx")}) {
        SCOPED_TRACE(file);
        unsigned rows = 0;
        bool read = false, onePlace = true;
        const char* first = nullptr;
        const std::size_t allocated = allocatedBytesOf([&] {
            WorkbookReader reader;
            ASSERT_TRUE(reader.open(file)) << reader.error().message;
            read = reader.readSheet("Sheet1", [&](const SheetRow& row) {
                const std::string_view text = row.text(0);
                if (rows++ == 0) {
                    EXPECT_TRUE(text == utf8) << "the text differs";
                    first = text.data();
                }
                onePlace = onePlace && text.data() == first && text.size() == utf8.size();
                return true;
            });
            EXPECT_TRUE(read) << reader.error().message;
        });
        EXPECT_EQ(rows, kCells);
        EXPECT_TRUE(onePlace) << "a cell was handed a copy of the string";
        EXPECT_LT(allocated, kCells / 10 * utf8.size()) << "bytes allocated: " << allocated;
    }
}

// Floods of records of a few MB each. The first four once made the reader
// hold 9 to 11 times the file (a list of sheets of 12 bytes a sheet; empty
// CONTINUE records after the shared strings or after a text cell; Excel 95
// texts whose characters take three bytes each in UTF-8); the others go
// near the bound in other ways (cells of six bytes each, out of order;
// shared strings that double in UTF-8, or take nothing; number formats).
// Opening the file and reading its sheet, the reader holds no more than
// WorkbookReader.h says, and the sheet arrives.
TEST_F(WorkbookReaderTest, FloodsOfRecordsStayWithinTheReadersBound) {
    constexpr std::size_t kFlood = std::size_t(3) << 20;  // bytes of the records flooded
    const std::string emptyContinue = record(kContinueRecord, {});
    struct Case {
        const char* name;
        LegacyStream legacy;
        std::size_t rows;  // that Sheet1 hands over
        Cells some;        // some cells of Sheet1
    };
    std::vector<Case> cases;
    {
        Case c{"a list of sheets", {}, 1, {{"A1", "x"}}};
        c.legacy.sheets.push_back({"Sheet1", label8(0, 0, "x")});
        for (std::size_t n = 0; n < kFlood / 12; ++n) c.legacy.moreSheets += c.legacy.boundSheet(1, "");
        cases.push_back(std::move(c));
    }
    {
        Case c{"empty CONTINUE records after the shared strings", {}, 1, {{"A1", "abc"}}};
        c.legacy.globals = sharedStringTable({u"abc"});
        for (std::size_t n = 0; n < kFlood / 4; ++n) c.legacy.globals += emptyContinue;
        c.legacy.sheets.push_back({"Sheet1", labelSst(0, 0, 0)});
        cases.push_back(std::move(c));
    }
    {
        Case c{"empty CONTINUE records after a text cell", {}, 2, {{"A1", "x"}, {"A2", "y"}}};
        std::string records = label8(0, 0, "x");
        for (std::size_t n = 0; n < kFlood / 4; ++n) records += emptyContinue;
        c.legacy.sheets.push_back({"Sheet1", records + label8(1, 0, "y")});
        cases.push_back(std::move(c));
    }
    {
        // Each text fills a record: 2,072 euro signs of one byte in code
        // page 1252, three bytes each in UTF-8.
        const std::size_t rows = kFlood / 2084;
        std::string euros;
        for (int i = 0; i < 2072; ++i) euros += "€";
        Case c{"Excel 95 texts that grow in UTF-8", {}, rows, {{"A1", euros}}};
        c.legacy.biff5 = true;
        c.legacy.codePage = 1252;
        std::string records;
        for (std::size_t r = 0; r < rows; ++r) records += label5(unsigned(r), 0, std::string(2072, '\x80'));
        c.legacy.sheets.push_back({"Sheet1", records});
        c.some[cellName(int(rows - 1), 0)] = euros;
        cases.push_back(std::move(c));
    }
    {
        // 256 cells in six bytes each, the rows last to first.
        const std::size_t rows = kFlood / 1546;
        Case c{"MULRK cells out of order", {}, rows, {{"A1", "1"}, {"IV1", "1"}}};
        std::string records;
        for (std::size_t r = rows; r-- > 0;) {
            std::string data = le16s(unsigned(r)) + le16s(0);
            for (int col = 0; col < 256; ++col) data += le16s(0) + le32s(6);  // the RK number 1
            records += record(0x00BD, data + le16s(255));
        }
        c.legacy.sheets.push_back({"Sheet1", records});
        c.some[cellName(int(rows - 1), 255)] = "1";
        cases.push_back(std::move(c));
    }
    {
        const std::u16string accents(100, u'é');  // one byte each, two in UTF-8
        const std::size_t count = kFlood / 103;
        Case c{"shared strings that double in UTF-8", {}, 2, {{"A1", utf8Of(accents)}, {"A2", utf8Of(accents)}}};
        c.legacy.globals = sharedStringTable(std::vector<std::u16string>(count, accents));
        c.legacy.sheets.push_back({"Sheet1", labelSst(0, 0, 0) + labelSst(1, 0, uint32_t(count - 1))});
        cases.push_back(std::move(c));
    }
    {
        const std::size_t count = kFlood / 3;
        Case c{"empty shared strings", {}, 1, {{"A1", "x"}}};
        c.legacy.globals = sharedStringTable(std::vector<std::u16string>(count));
        c.legacy.sheets.push_back({"Sheet1", label8(0, 0, "x") + labelSst(1, 0, uint32_t(count - 1))});
        cases.push_back(std::move(c));
    }
    {
        Case c{"number formats and cell formats", {}, 1, {{"A1", "x"}}};
        for (std::size_t n = 0; n < kFlood / 2 / 10; ++n)
            c.legacy.globals += record(0x041E, le16s(unsigned(n % 0x10000)) + le16s(1) + std::string(1, '\0') + "0");
        for (std::size_t n = 0; n < kFlood / 2 / 24; ++n)
            c.legacy.globals += record(0x00E0, le16s(0) + le16s(unsigned(n % 0x10000)) + std::string(16, '\0'));
        c.legacy.sheets.push_back({"Sheet1", label8(0, 0, "x")});
        cases.push_back(std::move(c));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("flood.xls");
        writeFile(file, velt::fuzz::compoundFile(c.legacy.stream()));
        const std::size_t size = fs::file_size(file);
        ASSERT_GT(size, kFlood);
        std::size_t rows = 0;
        Cells some;
        const std::size_t peak = peakBytesOf([&] {
            WorkbookReader reader;
            ASSERT_TRUE(reader.open(file)) << reader.error().message;
            EXPECT_TRUE(reader.readSheet("Sheet1", [&](const SheetRow& row) {
                ++rows;
                for (const SheetCell& cell : row.cells) {
                    const std::string name = cellName(row.row, cell.column);
                    if (c.some.count(name)) some[name] = std::string(cell.text);
                }
                return true;
            })) << reader.error().message;
        });
        EXPECT_LE(peak, kXlsPeakPerFileByte * size + kXlsPeakAllowance)
            << peak << " bytes held for a file of " << size << " (" << double(peak) / double(size) << " times)";
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(some == c.some);
    }
}

// gnumeric counts the length of a text that goes on in the next record in
// characters, a pair of surrogates (an emoji) as one, where the format
// counts UTF-16 code units: its export of a cell of 16,383 emoji gives the
// length 16,383 and writes 32,766 units. Read as the format says, the text
// arrived cut to 8,192 characters as if whole; now the table is read
// counting characters when that reading ends where the table does.
TEST_F(WorkbookReaderTest, GnumericsLengthOfAContinuedTextIsReadWhole) {
    if (std::system("command -v ssconvert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gnumeric's ssconvert is not installed (scripts/deps.sh installs it)";
    std::string emoji;
    for (int i = 0; i < 16383; ++i) emoji += "😀";
    // The emoji last: read as the format says, the table seemed whole.
    writeFile(path("emoji.csv"), "출원번호\n끝\n" + emoji + "\n");
    const std::string xls = path("emoji.xls");
    ASSERT_EQ(std::system(("ssconvert --export-type=Gnumeric_Excel:excel_biff8 '" + path("emoji.csv") + "' '" + xls +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    WorkbookReader reader;
    ASSERT_TRUE(reader.open(xls)) << reader.error().message;
    const auto read = readSheet(xls, reader.sheetNames().at(0));
    ASSERT_TRUE(read.ok) << read.error.message;
    EXPECT_EQ(read.cells.size(), 3u);
    EXPECT_EQ(read.cells.at("A1"), "출원번호");
    EXPECT_EQ(read.cells.at("A2"), "끝");
    EXPECT_EQ(read.cells.at("A3").size(), emoji.size());
    EXPECT_TRUE(read.cells.at("A3") == emoji);
}

TEST_F(WorkbookReaderTest, SpreadsheetProgramOpenDocumentIsRefused) {
    if (std::system("command -v ssconvert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gnumeric's ssconvert is not installed (scripts/deps.sh installs it)";
    const std::string source = typedWorkbook();
    const std::string ods = path("copy.ods");
    ASSERT_EQ(std::system(("ssconvert '" + source + "' '" + ods + "' >/dev/null 2>&1").c_str()), 0);
    WorkbookReader reader;
    EXPECT_FALSE(reader.open(ods));
    EXPECT_EQ(reader.error().kind, ReadErrorKind::Unsupported);
}

}  // namespace
