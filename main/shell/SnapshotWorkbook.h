#pragma once
// Writing chart snapshots into a workbook: one sheet per snapshot, the
// picture over rows 1 to 19 from A1 in its own proportions and the cells
// below it, or the cells from A1 when the
// result has no picture. No widgets: the frame chooses the file and opens it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class CChartSnapshot;

namespace orbinal {

// Trimmed of white space, every remaining character a digit or ".", at most
// two dots. The empty text is numeric. Signs, exponents and group separators
// make a text non-numeric.
bool IsNumericText(const QString& strText);

// Whether the UTF-8 bytes end at a character boundary (do not end inside a
// multi-byte character).
bool IsDbcsBoundary(const QByteArray& utf8);

// A sheet name from a text: the text itself when it is at most 31 bytes
// long as code page 949 counts them (Cp949Text.h: 31 ASCII characters, 15
// Hangul); else its first 29 (one fewer when a character would be split: 14
// Hangul) followed by "..". Characters that workbooks forbid in sheet names
// are replaced.
QString MakeSheetName(const QString& text);

// How one snapshot cell goes into a matrix sheet.
struct CellValue {
    enum Kind { Empty, Number, Text } kind = Empty;
    double number = 0;
    QString text;
};
// "&nbsp" becomes a blank; a blank or empty text stays an empty cell; a
// complete decimal number (digits with at most one dot, blanks around it
// allowed) becomes a number; anything else is written as text.
CellValue MatrixCellValue(const QString& cell);

// Writes the snapshots, in order, into a new workbook at `path`, one sheet
// each. With `numbered` the sheet of the n-th snapshot (from 1) is named
// "n. " followed by its title, else by the title alone. Pictures are read from
// `chartDir`/<timestamp>.bmp; a picture that is missing or cannot be read
// leaves its place empty (the data stays at A22) and its file is added to
// *missingPictures. Returns false with a description in *error when the
// workbook cannot be written (the file is then incomplete).
bool WriteSnapshotWorkbook(const std::string& path, const std::vector<const CChartSnapshot*>& snapshots, bool numbered,
                           const QString& chartDir, QString* error, QStringList* missingPictures = nullptr);

}  // namespace orbinal
