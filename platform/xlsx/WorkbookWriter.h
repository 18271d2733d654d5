#pragma once
// Writes a new .xlsx workbook: sheets with string and number cells, pictures
// placed over a block of cells, column widths, row heights, simple cell
// formats (font colour, solid fill, centred) and notes on cells. A thin owner
// of libxlsxwriter's workbook; what is not set stays the spreadsheet's
// default (fonts, number formats).
//
// Texts are UTF-8. Not thread-safe: one writer per thread. Errors are return
// values; lastError() says what failed. The workbook is written under a new
// name beside the path and takes the path whole at a successful close()
// (velt::FileWriter): a workbook there stays as it was until then, and is
// kept when the writing fails or the program ends before.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace velt {
class FileWriter;
}

namespace velt::xlsx {

// A sheet of a workbook being written; valid while its writer lives.
class SheetHandle {
public:
    SheetHandle() = default;
    bool valid() const { return m_sheet != nullptr; }

private:
    friend class WorkbookWriter;
    explicit SheetHandle(lxw_worksheet* sheet) : m_sheet(sheet) {}
    lxw_worksheet* m_sheet = nullptr;
};

// A cell format of a workbook being written; valid while its writer lives.
// The default handle is no format.
class FormatHandle {
public:
    FormatHandle() = default;
    bool valid() const { return m_format != nullptr; }

private:
    friend class WorkbookWriter;
    explicit FormatHandle(lxw_format* format) : m_format(format) {}
    lxw_format* m_format = nullptr;
};

// What a format sets. Colours are 0xRRGGBB; kAutomatic leaves the
// spreadsheet's own.
struct CellFormat {
    static constexpr std::uint32_t kAutomatic = 0xFFFFFFFFu;
    std::uint32_t fontColor = kAutomatic;
    std::uint32_t solidFill = kAutomatic;  // a solid fill of this colour
    bool centred = false;                  // centred horizontally
};

struct WriterOptions {
    // Rows go to a temporary file as soon as a later row is begun, so that a
    // sheet of any length takes little memory. Rows must then be written in
    // ascending order (a cell of a row left behind is refused), and strings
    // are stored in their cells rather than in a shared table.
    bool streamRows = false;
    // Only its owner may read the workbook (velt::FileAccess::OwnerOnly);
    // else a workbook it replaces keeps its mode.
    bool ownerOnly = false;
    // The workbook takes the path only where no file is: close() fails with
    // lastErrorNumber() EEXIST when one is (another program took the name
    // meanwhile), and that file stays as it was.
    bool newFileOnly = false;
};

class WorkbookWriter {
public:
    // Cell sizes of a sheet whose rows and columns keep their default size,
    // in pixels at 96 dots per inch.
    static constexpr int kDefaultColumnWidthPx = 64;
    static constexpr int kDefaultRowHeightPx = 20;
    // Longest sheet name a workbook accepts, in characters.
    static constexpr int kMaxSheetNameChars = 31;

    // The longest text a cell holds, in UTF-16 code units as spreadsheets
    // count; writeString refuses a longer one.
    static constexpr std::size_t kMaxCellChars = 32767;
    // Rows of a sheet.
    static constexpr int kMaxRows = 1048576;

    // Starts a workbook that close() puts at the path (replacing a file
    // there). A file there that this user may not write is refused at once
    // (lastError() gives the reason).
    explicit WorkbookWriter(const std::string& path, WriterOptions options = {});
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Appends a sheet. The name must already be acceptable (see
    // safeSheetName); an invalid or repeated name gives an invalid handle.
    SheetHandle addSheet(const std::string& name);

    // A format for cells and rows; an invalid handle when it cannot be made.
    FormatHandle addFormat(const CellFormat& format);

    // Cells are counted from 0 (row 0, column 0 is A1). A string cell is
    // always a text, whatever it holds ("=1+1", "-1" and "@x" stay texts).
    bool writeString(SheetHandle sheet, int row, int col, const std::string& text, FormatHandle format = {});
    bool writeNumber(SheetHandle sheet, int row, int col, double value);

    // Width of columns firstCol..lastCol in characters of the standard font,
    // as spreadsheets give column widths.
    bool setColumnWidth(SheetHandle sheet, int firstCol, int lastCol, double width);
    // Height of a row in points, and the format of the whole row (cells of
    // the row written without a format of their own take it).
    bool setRow(SheetHandle sheet, int row, double heightPoints, FormatHandle format = {});
    // A note (a cell comment, shown when the pointer rests on the cell).
    bool writeNote(SheetHandle sheet, int row, int col, const std::string& text);

    // Places a PNG picture at (firstRow, firstCol), scaled so that it spans
    // exactly the rows firstRow..lastRow (both included, of default height)
    // and keeps its proportions: its width follows from that height, over as
    // many columns as it takes, whatever its pixel size and resolution. The
    // picture is anchored at its first cell with its own size, not by the
    // cell it ends in: a spreadsheet program whose default columns are wider
    // than 64 pixels would otherwise stretch it. The bytes are kept until
    // close(). Anything but a readable PNG is refused.
    bool insertPictureOverRows(SheetHandle sheet, int firstRow, int firstCol, int lastRow,
                               std::vector<unsigned char> png);

    // Writes the workbook and puts it at the path. After close() the writer
    // accepts nothing more.
    bool close();

    const std::string& lastError() const { return m_lastError; }
    // The system's error number of the last failure where a file failed (a
    // full disk, a name taken), else 0.
    int lastErrorNumber() const { return m_lastErrno; }

private:
    bool fail(const std::string& what, int code);
    bool commitWithPicturesAnchored();
    bool failWith(int errnum, const std::string& reason);
    bool commitFile(velt::FileWriter& file);

    std::string m_path;
    WriterOptions m_options;
    // The workbook as libxlsxwriter writes it, under the writer's new name.
    std::unique_ptr<velt::FileWriter> m_file;
    lxw_workbook* m_workbook = nullptr;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> m_pictures;
    std::string m_lastError;
    int m_lastErrno = 0;
};

// Pixel size and resolution (dots per inch, 96 when the file gives none) of
// a PNG picture, as a spreadsheet reads them; false when the bytes are not a
// PNG.
struct PictureGeometry {
    int width = 0;
    int height = 0;
    double xDpi = 96;
    double yDpi = 96;
};
bool readPngGeometry(const std::vector<unsigned char>& png, PictureGeometry* out);

// A drawing part of a workbook (xl/drawings/drawingN.xml) with every
// picture that is anchored by its first and its last cell anchored by its
// first cell and its own size instead (the size its shape gives), read as
// XML: whatever prefixes, attribute order and white space the drawing's
// writer uses. Everything else stays as it was. Empty when the part is not
// well-formed XML.
std::string anchorPicturesAtTheirFirstCell(const std::string& drawing);

// The name with every character that workbooks forbid in sheet names
// ([ ] : * ? / \) replaced by "_", and an apostrophe at either end replaced
// the same way. Length is not touched.
std::string safeSheetName(std::string_view name);

}  // namespace velt::xlsx
