#include "platform/xlsx/WorkbookWriter.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <regex>

namespace velt::xlsx {

WorkbookWriter::WorkbookWriter(const std::string& path, WriterOptions options) : m_path(path) {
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
    const bool pictures = !m_pictures.empty();
    m_pictures.clear();
    if (err != LXW_NO_ERROR) return fail("writing the workbook", err);
    return !pictures || anchorPicturesAtTheirFirstCell();
}

namespace {

// libxlsxwriter anchors a picture by its first cell and the cell it ends
// in, worked out for columns of 64 pixels; a program whose default columns
// are wider (gnumeric's are 81 pixels) stretches it to that cell. Anchored
// by its first cell and its own size, it keeps its proportions everywhere.
std::string anchoredAtTheFirstCell(const std::string& drawing) {
    static const std::regex anchor(
        R"re(<xdr:twoCellAnchor(?:\s[^>]*)?>\s*(<xdr:from>[\s\S]*?</xdr:from>)\s*<xdr:to>[\s\S]*?</xdr:to>)re"
        R"re(\s*(<xdr:pic>[\s\S]*?<a:ext cx="(\d+)" cy="(\d+)"\s*/>[\s\S]*?)</xdr:twoCellAnchor>)re");
    return std::regex_replace(drawing, anchor,
                              R"re(<xdr:oneCellAnchor>$1<xdr:ext cx="$3" cy="$4"/>$2</xdr:oneCellAnchor>)re");
}

bool isDrawingPart(const std::string& name) {
    return name.rfind("xl/drawings/drawing", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

}  // namespace

bool WorkbookWriter::anchorPicturesAtTheirFirstCell() {
    // The workbook just written is set aside under a private name and
    // written again under its own name, its drawings' anchors changed.
    const std::string aside = m_path + ".anchors-" + std::to_string(::getpid());
    if (std::rename(m_path.c_str(), aside.c_str()) != 0) {
        m_lastError = "cannot set the workbook aside to anchor its pictures";
        return false;
    }
    unzFile in = unzOpen64(aside.c_str());
    zipFile out = in ? zipOpen64(m_path.c_str(), APPEND_STATUS_CREATE) : nullptr;
    bool ok = in && out;
    for (int step = ok ? unzGoToFirstFile(in) : UNZ_END_OF_LIST_OF_FILE; ok && step == UNZ_OK;
         step = unzGoToNextFile(in)) {
        unz_file_info64 info{};
        char name[512];
        ok = unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
             unzOpenCurrentFile(in) == UNZ_OK;
        if (!ok) break;
        std::string bytes(static_cast<std::size_t>(info.uncompressed_size), '\0');
        const int read = bytes.empty() ? 0 : unzReadCurrentFile(in, bytes.data(), unsigned(bytes.size()));
        ok = unzCloseCurrentFile(in) == UNZ_OK && read == int(bytes.size());
        if (!ok) break;
        if (isDrawingPart(name)) bytes = anchoredAtTheFirstCell(bytes);
        zip_fileinfo entry{};
        entry.dosDate = info.dosDate;
        ok = zipOpenNewFileInZip64(out, name, &entry, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             (bytes.empty() || zipWriteInFileInZip(out, bytes.data(), unsigned(bytes.size())) == ZIP_OK) &&
             zipCloseFileInZip(out) == ZIP_OK;
    }
    if (out && zipClose(out, nullptr) != ZIP_OK) ok = false;
    if (in) unzClose(in);
    if (!ok) {
        // The workbook as libxlsxwriter wrote it is still whole: it takes its
        // name back.
        std::remove(m_path.c_str());
        std::rename(aside.c_str(), m_path.c_str());
        m_lastError = "cannot anchor the workbook's pictures";
        return false;
    }
    std::remove(aside.c_str());
    return true;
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
