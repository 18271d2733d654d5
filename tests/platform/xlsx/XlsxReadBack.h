#pragma once
// Reads back what a test needs to check in a written .xlsx file: the sheet
// names in order, every cell with its type, value and format, where pictures
// are anchored, column widths, row heights and formats, notes, and the cell
// formats of the workbook. Test-only: the workbook is a zip of XML parts.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velt::test {

struct ReadCell {
    bool isString = false;  // t="s" (shared string) or inline string
    bool isNumber = false;  // no type, or t="n"
    std::string text;       // the string, or the number as written
    double number = 0;
    int style = 0;  // index into the workbook's cell formats (s="")
};

// One cell format (an xf of cellXfs), as far as the tests look at it.
struct ReadStyle {
    std::string fontColor;    // rgb as written ("FFFF0000"), empty when none
    std::string fillPattern;  // "solid", "none", ...
    std::string fillColor;    // the pattern's foreground rgb, empty when none
    std::string horizontal;   // alignment ("center"), empty when none
};

struct ReadRow {
    std::optional<double> height;  // ht="", when the row has one
    int style = 0;                 // s="" of a row with customFormat
};

struct ReadPicture {
    // Anchored by its first cell and its own size (oneCellAnchor: ext), or
    // by its first and last cells (twoCellAnchor: to).
    bool oneCell = false;
    int fromCol = 0, fromRow = 0, toCol = 0, toRow = 0;
    long long fromColOff = 0, fromRowOff = 0, toColOff = 0, toRowOff = 0;
    long long extCx = 0, extCy = 0;  // the anchor's size, EMU
    std::string media;  // part name of the picture, e.g. "xl/media/image1.png"
};

struct ReadSheet {
    std::string name;
    std::map<std::string, ReadCell> cells;  // by reference, "A1"
    std::vector<ReadPicture> pictures;
    std::map<int, double> columnWidths;        // 0-based column -> width as written
    std::map<int, ReadRow> rows;               // 0-based row -> what its <row> says
    std::map<std::string, std::string> notes;  // by reference -> the note's text
    std::optional<double> defaultRowHeight;
};

// The column width a spreadsheet shows for a width as written: the file
// carries the width plus the cell padding of the standard font.
double shownColumnWidth(double written);

// The cell formats of the workbook, in the order cells and rows name them.
std::vector<ReadStyle> readStyles(const std::string& path);

// The sheets in workbook order; empty with a message in *error when the file
// cannot be read.
std::vector<ReadSheet> readWorkbook(const std::string& path, std::string* error);

// The raw bytes of one part of the zip; empty when it is missing.
std::string readZipEntry(const std::string& path, const std::string& entry);

}  // namespace velt::test
