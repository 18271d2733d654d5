#pragma once
// Reads the cells of a workbook as text, one row at a time: .xlsx (and the
// other zipped SpreadsheetML kinds such as .xlsm) and legacy .xls.
//
// A sheet is never held whole: xlsx sheet XML is streamed out of the zip
// entry and each row is handed to the caller as soon as it is complete. Only
// the workbook's shared strings (bounded by ReadLimits) and its list of
// number styles stay in memory while the reader is open. For .xls the
// workbook stream, its list of sheets and the shared strings are held while
// the reader is open, and the cells of the sheet being read (16 bytes each;
// a cell's text is read again from its record when its row is handed over);
// legacy sheets are at most 65,536 rows of 256 columns. Whatever its records
// (floods of sheets, of empty CONTINUE records, of texts that grow in UTF-8),
// an .xls file takes at most kXlsPeakPerFileByte times its size, plus
// kXlsPeakAllowance, to open and to read a sheet, and time in proportion to
// its size.
//
// Every cell comes as the text a VB program gets from converting the cell's
// value (see CellText.h): strings as they stand, numbers without ".0" and to
// at most 15 significant digits, date-formatted numbers as "YYYY-MM-DD"
// (" HH:MM:SS" added when the time is not midnight), booleans "TRUE" or
// "FALSE", errors as shown ("#N/A"), and formulas as their cached result.
//
// Texts are UTF-8. Not thread-safe: one reader per thread. Errors are return
// values; error() says what kind of failure it was and why.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velt::xlsx {

// What the first bytes of a file say it is.
enum class FileKind {
    Unreadable,    // missing, a folder, or cannot be read
    Zip,           // a zip archive (.xlsx, .xlsm, but also .xlsb, .ods, .docx ...)
    CompoundFile,  // an OLE compound file (.xls, but also an encrypted .xlsx, .doc ...)
    Other,         // anything else (.csv and other text, empty files ...)
};
FileKind sniffFileKind(const std::string& path);

// The workbook formats the reader reads.
enum class WorkbookFormat { None, Xlsx, Xls };

// Rows a sheet of each format can have; a sheet that claims a row beyond
// these is refused.
constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsMaxRows = 65536;

// The most memory an .xls file takes (see above): this many times its size,
// plus the allowance, for tables of the format's own bounded size and the
// buffers of a row.
constexpr std::size_t kXlsPeakPerFileByte = 6;
constexpr std::size_t kXlsPeakAllowance = std::size_t(256) << 10;

enum class ReadErrorKind {
    None,
    CannotOpen,   // the file is missing or unreadable
    NotWorkbook,  // neither an xlsx nor an xls workbook
    Damaged,      // a broken zip or compound file, malformed or inconsistent XML
    Encrypted,    // password-protected (an encrypted .xlsx or .xls)
    Unsupported,  // a spreadsheet kind that is not read: .xlsb, .ods, .csv
    SheetMissing,
    TooManyRows,  // a row beyond the format's row limit
    TooLarge,     // beyond one of the ReadLimits
};

struct ReadError {
    ReadErrorKind kind = ReadErrorKind::None;
    // Korean sentences for the user, naming the file, and the sheet and cell
    // where they can; a technical detail of another library (an XML
    // parser's words) may follow in parentheses.
    std::string message;
};

// Bounds that keep a hostile or broken file from taking the machine's memory
// or time. The defaults are far above what real workbooks need.
struct ReadLimits {
    // Excel's own limit for the text of one cell, in UTF-16 code units.
    std::size_t maxCellChars = 32767;
    // Shared strings held in memory: their number and their UTF-8 bytes.
    std::size_t maxSharedStrings = 16u * 1024 * 1024;
    std::size_t maxSharedStringBytes = std::size_t(1) << 30;
    // Bytes one zip entry may inflate to, and how many times its compressed
    // size it may inflate to once past 64 MiB (a zip bomb inflates ~1000x).
    std::uint64_t maxPartBytes = std::uint64_t(8) << 30;
    std::uint64_t maxInflateRatio = 500;
    // Markup the XML parser may buffer without completing one element, text
    // run or attribute list.
    std::size_t maxTokenBytes = 16u * 1024 * 1024;
};

// A non-empty cell of a row. Columns count from 0 (column A is 0). Its text
// lies in the reader (a shared string where it is held, other texts made for
// the row) and stays valid until the row's callback returns: a caller that
// keeps a text copies it. Many cells naming one long shared string so cost
// no more than their records, whatever the string's length.
struct SheetCell {
    int column = 0;
    std::string_view text;
};

// A row that has at least one non-empty cell. Rows come in ascending order;
// rows that are missing from the file or hold only empty cells are skipped,
// so a caller sees a gap in `row`.
struct SheetRow {
    int row = 0;                   // counted from 0 (row 1 is 0)
    std::vector<SheetCell> cells;  // ascending columns, no empty text
    // The text of the cell in the column, "" when the row has none there.
    std::string_view text(int column) const;
};

// Called for each row, with texts valid until it returns; returns false to
// stop reading the sheet (which is then not an error).
using RowCallback = std::function<bool(const SheetRow&)>;

class WorkbookSource;

class WorkbookReader {
public:
    explicit WorkbookReader(ReadLimits limits = {});
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    // Opens the workbook: tells its kind by its first bytes, reads the list
    // of sheets, the date system, the number styles and (xlsx) the shared
    // strings. False with error() set when it cannot be read. A reader that
    // was open is closed first.
    bool open(const std::string& path);
    void close();

    WorkbookFormat format() const;
    // The sheets in workbook order, worksheets and chart sheets alike.
    const std::vector<std::string>& sheetNames() const;
    // True when the workbook counts dates from 1904 rather than 1900.
    bool uses1904Dates() const;

    // Reads the sheet of that name row by row. The name is matched exactly,
    // else without regard to case, as spreadsheet programs look sheets up.
    // False with error() set when the sheet is missing or cannot be read; the
    // callback may have seen earlier rows by then.
    bool readSheet(const std::string& name, const RowCallback& onRow);

    const ReadError& error() const { return m_error; }

private:
    ReadLimits m_limits;
    ReadError m_error;
    std::string m_fileName;  // the open file's name, which every message names
    std::unique_ptr<WorkbookSource> m_source;
};

}  // namespace velt::xlsx
