#pragma once
// Reads back what a test needs to check in a written .xlsx file: the sheet
// names in order, every cell with its type and value, and where pictures are
// anchored. Test-only: the workbook is a zip of XML parts.

#include <map>
#include <string>
#include <vector>

namespace velt::test {

struct ReadCell {
    bool isString = false;  // t="s" (shared string) or inline string
    bool isNumber = false;  // no type, or t="n"
    std::string text;       // the string, or the number as written
    double number = 0;
};

struct ReadPicture {
    int fromCol = 0, fromRow = 0, toCol = 0, toRow = 0;
    long long fromColOff = 0, fromRowOff = 0, toColOff = 0, toRowOff = 0;
    std::string media;  // part name of the picture, e.g. "xl/media/image1.png"
};

struct ReadSheet {
    std::string name;
    std::map<std::string, ReadCell> cells;  // by reference, "A1"
    std::vector<ReadPicture> pictures;
};

// The sheets in workbook order; empty with a message in *error when the file
// cannot be read.
std::vector<ReadSheet> readWorkbook(const std::string& path, std::string* error);

// The raw bytes of one part of the zip; empty when it is missing.
std::string readZipEntry(const std::string& path, const std::string& entry);

}  // namespace velt::test
