#pragma once
// Writes a new .xlsx workbook: sheets with string and number cells and
// pictures placed over a block of cells. A thin owner of libxlsxwriter's
// workbook; nothing is formatted (fonts, widths and number formats stay the
// spreadsheet's defaults).
//
// Texts are UTF-8. Not thread-safe: one writer per thread. Errors are return
// values; lastError() says what failed. The file is complete only after a
// successful close().

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;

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

class WorkbookWriter {
public:
    // Cell sizes of a sheet whose rows and columns keep their default size,
    // in pixels at 96 dots per inch.
    static constexpr int kDefaultColumnWidthPx = 64;
    static constexpr int kDefaultRowHeightPx = 20;
    // Longest sheet name a workbook accepts, in characters.
    static constexpr int kMaxSheetNameChars = 31;

    // Starts a workbook that close() writes to the path (replacing a file there).
    explicit WorkbookWriter(const std::string& path);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Appends a sheet. The name must already be acceptable (see
    // safeSheetName); an invalid or repeated name gives an invalid handle.
    SheetHandle addSheet(const std::string& name);

    // Cells are counted from 0 (row 0, column 0 is A1).
    bool writeString(SheetHandle sheet, int row, int col, const std::string& text);
    bool writeNumber(SheetHandle sheet, int row, int col, double value);

    // Places a PNG picture scaled so that it covers exactly the cells from
    // (firstRow, firstCol) to (lastRow, lastCol), both included, of default
    // size, whatever its pixel size and resolution. The bytes are kept until
    // close(). Anything but a readable PNG is refused.
    bool insertPictureOverCells(SheetHandle sheet, int firstRow, int firstCol, int lastRow, int lastCol,
                                std::vector<unsigned char> png);

    // Writes the file. After close() the writer accepts nothing more.
    bool close();

    const std::string& lastError() const { return m_lastError; }

private:
    bool fail(const std::string& what, int code);

    lxw_workbook* m_workbook = nullptr;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> m_pictures;
    std::string m_lastError;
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

// The name with every character that workbooks forbid in sheet names
// ([ ] : * ? / \) replaced by "_", and an apostrophe at either end replaced
// the same way. Length is not touched.
std::string safeSheetName(std::string_view name);

}  // namespace velt::xlsx
