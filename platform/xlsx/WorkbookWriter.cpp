#include "platform/xlsx/WorkbookWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdint>

namespace velt::xlsx {

WorkbookWriter::WorkbookWriter(const std::string& path, WriterOptions options) {
    lxw_workbook_options lxwOptions{};
    lxwOptions.constant_memory = options.streamRows ? LXW_TRUE : LXW_FALSE;
    m_workbook = workbook_new_opt(path.c_str(), &lxwOptions);
    if (!m_workbook) m_lastError = "cannot start the workbook " + path;
}

WorkbookWriter::~WorkbookWriter() {
    if (m_workbook) workbook_close(m_workbook);
}

bool WorkbookWriter::fail(const std::string& what, int code) {
    m_lastError = what + ": " + lxw_strerror(static_cast<lxw_error>(code));
    return false;
}

SheetHandle WorkbookWriter::addSheet(const std::string& name) {
    if (!m_workbook) return {};
    if (name.empty()) {
        m_lastError = "empty sheet name";
        return {};
    }
    lxw_error err = workbook_validate_sheet_name(m_workbook, name.c_str());
    if (err != LXW_NO_ERROR) {
        fail("sheet name \"" + name + "\"", err);
        return {};
    }
    lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, name.c_str());
    if (!sheet) m_lastError = "cannot add the sheet \"" + name + "\"";
    return SheetHandle(sheet);
}

FormatHandle WorkbookWriter::addFormat(const CellFormat& format) {
    if (!m_workbook) return {};
    lxw_format* f = workbook_add_format(m_workbook);
    if (!f) {
        m_lastError = "cannot add a cell format";
        return {};
    }
    if (format.fontColor != CellFormat::kAutomatic) format_set_font_color(f, format.fontColor);
    if (format.solidFill != CellFormat::kAutomatic) {
        // For a solid pattern the spreadsheet paints the pattern's foreground,
        // which libxlsxwriter takes from the background colour.
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, format.solidFill);
    }
    if (format.centred) format_set_align(f, LXW_ALIGN_CENTER);
    return FormatHandle(f);
}

bool WorkbookWriter::writeString(SheetHandle sheet, int row, int col, const std::string& text, FormatHandle format) {
    if (!sheet.valid()) return false;
    lxw_error err = worksheet_write_string(sheet.m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                           text.c_str(), format.m_format);
    return err == LXW_NO_ERROR || fail("cell text", err);
}

bool WorkbookWriter::writeNumber(SheetHandle sheet, int row, int col, double value) {
    if (!sheet.valid()) return false;
    lxw_error err =
        worksheet_write_number(sheet.m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value, nullptr);
    return err == LXW_NO_ERROR || fail("cell number", err);
}

bool WorkbookWriter::setColumnWidth(SheetHandle sheet, int firstCol, int lastCol, double width) {
    if (!sheet.valid()) return false;
    lxw_error err = worksheet_set_column(sheet.m_sheet, static_cast<lxw_col_t>(firstCol),
                                         static_cast<lxw_col_t>(lastCol), width, nullptr);
    return err == LXW_NO_ERROR || fail("column width", err);
}

bool WorkbookWriter::setRow(SheetHandle sheet, int row, double heightPoints, FormatHandle format) {
    if (!sheet.valid()) return false;
    lxw_error err = worksheet_set_row(sheet.m_sheet, static_cast<lxw_row_t>(row), heightPoints, format.m_format);
    return err == LXW_NO_ERROR || fail("row height", err);
}

bool WorkbookWriter::writeNote(SheetHandle sheet, int row, int col, const std::string& text) {
    if (!sheet.valid()) return false;
    lxw_error err =
        worksheet_write_comment(sheet.m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), text.c_str());
    return err == LXW_NO_ERROR || fail("note", err);
}

bool WorkbookWriter::insertPictureOverRows(SheetHandle sheet, int firstRow, int firstCol, int lastRow,
                                           std::vector<unsigned char> picture) {
    if (!sheet.valid()) return false;
    PictureGeometry geometry;
    if (!readPngGeometry(picture, &geometry)) {
        m_lastError = "the picture is not a PNG";
        return false;
    }
    if (lastRow < firstRow || firstCol < 0) {
        m_lastError = "empty cell block";
        return false;
    }
    const double coverH = double(lastRow - firstRow + 1) * kDefaultRowHeightPx;
    // A spreadsheet shows a picture at width * 96 / dpi pixels before
    // scaling; one scale for both sides keeps the picture's proportions
    // (stretched over a fixed block of cells, a chart's texts came out
    // squeezed).
    const double scale = coverH * geometry.yDpi / (96.0 * geometry.height);
    lxw_image_options options{};
    options.x_scale = scale;
    options.y_scale = scale;
    options.description = const_cast<char*>("");
    // libxlsxwriter reads the bytes when the workbook is closed.
    m_pictures.push_back(std::make_unique<std::vector<unsigned char>>(std::move(picture)));
    const std::vector<unsigned char>& bytes = *m_pictures.back();
    lxw_error err =
        worksheet_insert_image_buffer_opt(sheet.m_sheet, static_cast<lxw_row_t>(firstRow),
                                          static_cast<lxw_col_t>(firstCol), bytes.data(), bytes.size(), &options);
    return err == LXW_NO_ERROR || fail("picture", err);
}

bool WorkbookWriter::close() {
    if (!m_workbook) return false;
    lxw_error err = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_pictures.clear();
    return err == LXW_NO_ERROR || fail("writing the workbook", err);
}

namespace {
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
}  // namespace

bool readPngGeometry(const std::vector<unsigned char>& png, PictureGeometry* out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 + 25 || !std::equal(kSignature, kSignature + 8, png.begin())) return false;
    PictureGeometry g;
    bool haveHeader = false;
    size_t pos = 8;
    while (pos + 8 <= png.size()) {
        const uint32_t length = bigEndian32(&png[pos]);
        const std::string type(reinterpret_cast<const char*>(&png[pos + 4]), 4);
        const size_t data = pos + 8;
        if (length > png.size() || data + length + 4 > png.size()) break;
        if (type == "IHDR" && length >= 8) {
            g.width = int(bigEndian32(&png[data]));
            g.height = int(bigEndian32(&png[data + 4]));
            haveHeader = true;
        } else if (type == "pHYs" && length >= 9 && png[data + 8] == 1) {
            // Pixels per metre; a spreadsheet reads them as dots per inch.
            const uint32_t xPpm = bigEndian32(&png[data]);
            const uint32_t yPpm = bigEndian32(&png[data + 4]);
            if (xPpm > 0) g.xDpi = xPpm * 0.0254;
            if (yPpm > 0) g.yDpi = yPpm * 0.0254;
        } else if (type == "IDAT" || type == "IEND") {
            break;
        }
        pos = data + length + 4;
    }
    if (!haveHeader || g.width <= 0 || g.height <= 0) return false;
    *out = g;
    return true;
}

std::string safeSheetName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        switch (c) {
            case '[':
            case ']':
            case ':':
            case '*':
            case '?':
            case '/':
            case '\\':
                c = '_';
                break;
            default:
                break;
        }
    }
    if (!out.empty() && out.front() == '\'') out.front() = '_';
    if (!out.empty() && out.back() == '\'') out.back() = '_';
    return out;
}

}  // namespace velt::xlsx
