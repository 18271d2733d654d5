/*
 * Turns chart snapshots into the sheets of one workbook. WriteSnapshotWorkbook opens the writer,
 * adds a named sheet for each snapshot, has writeSnapshot fill it with cells and then the picture,
 * and closes the writer last. The first writer failure ends the whole run and is passed up as
 * false with a text for the user. A picture that cannot be read or converted is only noted, and
 * the run goes on.
 */
#include "main/shell/SnapshotWorkbook.h"

#include "main/shell/CChartSnapshot.h"
#include "main/shell/Cp949Text.h"
#include "main/shell/ShellStrings.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLoggingCategory>

namespace orbinal {

namespace {

Q_LOGGING_CATEGORY(lcExport, "orbinal.export")

// The picture spans rows 1 to 19 from A1, as wide as its proportions make
// it; the data starts at A22 below it.
constexpr int kPictureLastRow = 18;
// Row numbers given to the writer count from 0, so 18 is sheet row 19 and 21 is row 22. Rows 20
// and 21 stay free between picture and data.
constexpr int kDataRowUnderPicture = 21;
// Limits in code-page-949 bytes (Cp949Text.h): list cells longer than 800
// are cut to 799; sheet names longer than 31 are cut to 29 and "..".
constexpr int kListCellMaxWidth = 800;
constexpr int kSheetNameMaxWidth = 31;
// 29 bytes and the two dots make exactly the 31 allowed.
constexpr int kSheetNameCutWidth = 29;

// Works on a copy, since replace() changes the string it is called on. The match is the bare
// "&nbsp", without a semicolon.
QString withBlanks(const QString& text) {
    return QString(text).replace(QStringLiteral("&nbsp"), QStringLiteral(" "));
}

// Reads the length of a UTF-8 character from the high bits of its first byte: 0xEA is 1110 1010,
// so three bytes. Never returns 0, so a caller stepping by it always moves forward.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;  // a stray continuation byte stands alone
}

// Converts in memory and fills *png only on success.
bool pictureAsPng(const QString& file, std::vector<unsigned char>* png) {
    QImage image;
    if (!image.load(file)) {
        qCWarning(lcExport) << "chart picture" << file << "cannot be read";
        return false;
    }
    // Spreadsheets size a picture by its resolution; state 96 dots per inch.
    image.setDotsPerMeterX(3780);
    // 3780 dots per metre times 0.0254 is about 96 per inch.
    image.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        qCWarning(lcExport) << "chart picture" << file << "cannot be converted";
        return false;
    }
    png->assign(bytes.begin(), bytes.end());
    return true;
}

// The user reads which file could not be written; the writer's own words go
// to the log.
bool writerFailed(const velt::xlsx::WorkbookWriter& writer, const std::string& path, QString* error) {
    qCWarning(lcExport) << "writing" << path.c_str() << "failed:" << writer.lastError().c_str();
    *error = ShellString(IDS_CANNOT_WRITE_WORKBOOK, QString::fromStdString(path));
    return false;
}

// Each row of m_ppCells that is read must hold at least m_nCols cells, because only the row index
// is checked against the container's size.
bool writeSnapshot(velt::xlsx::WorkbookWriter& writer, const std::string& path, velt::xlsx::SheetHandle sheet,
                   const CChartSnapshot& snap, const QString& chartDir, QString* error, QStringList* missing) {
    auto fail = [&] { return writerFailed(writer, path, error); };
    // An empty timestamp means no picture. The data's place is settled here, before the file is
    // tried, so an unreadable picture does not move the data up.
    const bool hasPicture = !snap.m_strTimestamp.isEmpty();
    const int top = hasPicture ? kDataRowUnderPicture : 0;

    if (snap.m_nKind == CChartSnapshot::kList) {
        // One sheet row per data cell: its label, then the value.
        int row = top;
        // Starts at 1: row 0 is not written, and the labels come from m_pExtra. The sheet row runs
        // on across records: with three columns, record 1 fills top to top + 2 and record 2 starts
        // at top + 3. Empty cells use up their row too.
        for (int r = 1; r < snap.m_nRows && size_t(r) < snap.m_ppCells.size(); ++r) {
            for (int c = 0; c < snap.m_nCols; ++c, ++row) {
                const QString label =
                    size_t(c) < snap.m_pExtra.size() ? withBlanks(snap.m_pExtra[size_t(c)]) : QString();
                QString value = withBlanks(snap.m_ppCells[size_t(r)][size_t(c)]);
                if (Cp949Width(value) > kListCellMaxWidth) value = CutToCp949Width(value, kListCellMaxWidth - 1);
                if (!label.isEmpty() && !writer.writeString(sheet, row, 0, label.toStdString())) return fail();
                if (!value.isEmpty() && !writer.writeString(sheet, row, 1, value.toStdString())) return fail();
            }
        }
    } else {
        for (int r = 0; r < snap.m_nRows && size_t(r) < snap.m_ppCells.size(); ++r) {
            for (int c = 0; c < snap.m_nCols; ++c) {
                const CellValue v = MatrixCellValue(snap.m_ppCells[size_t(r)][size_t(c)]);
                // An Empty cell writes nothing and counts as success.
                bool ok = true;
                if (v.kind == CellValue::Number)
                    ok = writer.writeNumber(sheet, top + r, c, v.number);
                else if (v.kind == CellValue::Text)
                    ok = writer.writeString(sheet, top + r, c, v.text.toStdString());
                if (!ok) return fail();
            }
        }
    }

    if (hasPicture) {
        // Without its picture the sheet keeps its data: the user is told
        // which picture is missing and the place above the data stays empty.
        std::vector<unsigned char> png;
        const QString file = QDir(chartDir).filePath(snap.m_strTimestamp + QStringLiteral(".bmp"));
        if (!pictureAsPng(file, &png)) {
            if (missing) missing->push_back(file);
        } else if (!writer.insertPictureOverRows(sheet, 0, 0, kPictureLastRow, std::move(png))) {
            return fail();
        }
    }
    return true;
}

}  // namespace

// Deliberately loose: "", "." and "1.2.3" all pass, so a caller that needs a real number must
// check further, as MatrixCellValue does.
bool IsNumericText(const QString& strText) {
    const QString s = strText.trimmed();
    int dots = 0;
    for (QChar ch : s) {
        if (ch == u'.') {
            if (++dots > 2) return false;
        } else if (ch < u'0' || ch > u'9') {
            return false;
        }
    }
    return true;
}

// Hops from lead byte to lead byte. The three bytes EA B0 80 end exactly at 3 and pass; cut to
// two, 0 + 3 exceeds 2 and the result is false. Empty input passes. The bytes after a lead are not
// examined.
bool IsDbcsBoundary(const QByteArray& utf8) {
    int i = 0;
    const int n = utf8.size();
    while (i < n) {
        const int len = sequenceLength(static_cast<unsigned char>(utf8[i]));
        if (i + len > n) return false;
        i += len;
    }
    return true;
}

QString MakeSheetName(const QString& text) {
    QString name = text;
    if (Cp949Width(name) > kSheetNameMaxWidth) name = CutToCp949Width(name, kSheetNameCutWidth) + QStringLiteral("..");
    return QString::fromStdString(velt::xlsx::safeSheetName(name.toStdString()));
}

// The entity is replaced before trimming, so a cell holding only "&nbsp" counts as empty.
CellValue MatrixCellValue(const QString& cell) {
    CellValue v;
    const QString text = withBlanks(cell);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return v;
    bool hasDigit = false;
    for (QChar ch : trimmed) hasDigit = hasDigit || ch.isDigit();
    // Narrows IsNumericText: " 12.50 " becomes the number 12.5, while ".", "1.2.3" and "-5" stay
    // text. Leading zeros are lost, "007" being written as 7.
    if (IsNumericText(trimmed) && hasDigit && trimmed.count(u'.') <= 1) {
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        if (ok) {
            v.kind = CellValue::Number;
            v.number = number;
            return v;
        }
    }
    v.kind = CellValue::Text;
    // Text keeps its surrounding blanks; trimming serves only the tests above.
    v.text = text;
    return v;
}

bool WriteSnapshotWorkbook(const std::string& path, const std::vector<const CChartSnapshot*>& snapshots, bool numbered,
                           const QString& chartDir, QString* error, QStringList* missingPictures) {
    velt::xlsx::WorkbookWriter writer(path);
    int n = 0;
    for (const CChartSnapshot* snap : snapshots) {
        ++n;
        // The number is part of the title before it is measured, so "12. " uses four of the 31
        // bytes.
        const QString title =
            numbered ? QString::number(n) + QStringLiteral(". ") + snap->m_strTitle : snap->m_strTitle;
        auto sheet = writer.addSheet(MakeSheetName(title).toStdString());
        if (!sheet.valid()) return writerFailed(writer, path, error);
        if (!writeSnapshot(writer, path, sheet, *snap, chartDir, error, missingPictures)) return false;
    }
    // A failure can also show up only on closing, so success is reported after this check.
    if (!writer.close()) return writerFailed(writer, path, error);
    return true;
}

}  // namespace orbinal
