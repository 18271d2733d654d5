#include "platform/xlsx/WorkbookWriter.h"

#include "platform/base/FileWriting.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace velt::xlsx {

namespace {

velt::FileAccess accessOf(const WriterOptions& options) {
    return options.ownerOnly ? velt::FileAccess::OwnerOnly : velt::FileAccess::AsBefore;
}

// Whether a failure of libxlsxwriter is one of a file it wrote or read,
// whose reason the system's error number then gives.
bool isFileError(int code) {
    switch (code) {
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return true;
        default:
            return false;
    }
}

}  // namespace

WorkbookWriter::WorkbookWriter(const std::string& path, WriterOptions options)
    : m_path(path), m_options(options), m_file(std::make_unique<velt::FileWriter>(path, accessOf(options))) {
    // libxlsxwriter writes the file it is given by its name from the start:
    // it is given the writer's new file, so that a workbook at the path
    // stays whole until the new one is.
    if (const velt::FileFailure failure = m_file->open()) {
        failWith(failure.errnum, failure.reason());
        m_file.reset();
        return;
    }
    lxw_workbook_options lxwOptions{};
    lxwOptions.constant_memory = options.streamRows ? LXW_TRUE : LXW_FALSE;
    m_workbook = workbook_new_opt(m_file->partPath().c_str(), &lxwOptions);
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

bool WorkbookWriter::failWith(int errnum, const std::string& reason) {
    m_lastErrno = errnum;
    m_lastError = reason;
    return false;
}

bool WorkbookWriter::commitFile(velt::FileWriter& file) {
    const velt::FileFailure failure = m_options.newFileOnly ? file.commitAsNewFile() : file.commit();
    return !failure || failWith(failure.errnum, failure.reason());
}

bool WorkbookWriter::close() {
    if (!m_workbook) return false;
    errno = 0;
    lxw_error err = workbook_close(m_workbook);
    // The system's words of a file that failed (a full disk) are still
    // there: libxlsxwriter only reports them on the standard error.
    const int errnum = errno;
    m_workbook = nullptr;
    const bool pictures = !m_pictures.empty();
    m_pictures.clear();
    if (err != LXW_NO_ERROR) {
        m_file.reset();
        if (isFileError(err) && errnum != 0) return failWith(errnum, velt::fileErrorReason(errnum, m_path));
        return fail("writing the workbook", err);
    }
    if (pictures) return commitWithPicturesAnchored();
    const bool committed = commitFile(*m_file);
    m_file.reset();
    return committed;
}

namespace {

const QString kSpreadsheetDrawing = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
const QString kDrawingMain = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");

// One node of an anchor read whole: an element with what it holds, or its
// text, a comment or a processing instruction.
struct XmlNode {
    QXmlStreamReader::TokenType type = QXmlStreamReader::Characters;
    QString qualifiedName;  // elements: as written, prefix included
    QString namespaceUri;
    QString name;  // elements: the local name; instructions: the target
    QXmlStreamNamespaceDeclarations namespaces;
    QXmlStreamAttributes attributes;
    QString text;
    bool cdata = false;
    std::vector<XmlNode> children;

    bool is(const QString& uri, const char* local) const {
        return type == QXmlStreamReader::StartElement && namespaceUri == uri && name == QLatin1String(local);
    }
    const XmlNode* child(const QString& uri, const char* local) const {
        for (const XmlNode& c : children)
            if (c.is(uri, local)) return &c;
        return nullptr;
    }
};

XmlNode elementAt(const QXmlStreamReader& reader) {
    XmlNode node;
    node.type = QXmlStreamReader::StartElement;
    node.qualifiedName = reader.qualifiedName().toString();
    node.namespaceUri = reader.namespaceUri().toString();
    node.name = reader.name().toString();
    node.namespaces = reader.namespaceDeclarations();
    node.attributes = reader.attributes();
    return node;
}

// The element the reader stands at (its start), with everything in it; the
// reader ends at its end.
XmlNode readElement(QXmlStreamReader& reader) {
    XmlNode node = elementAt(reader);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                node.children.push_back(readElement(reader));
                break;
            case QXmlStreamReader::EndElement:
                return node;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction: {
                XmlNode leaf;
                leaf.type = reader.tokenType();
                leaf.text = leaf.type == QXmlStreamReader::ProcessingInstruction
                                ? reader.processingInstructionData().toString()
                                : reader.text().toString();
                leaf.name = reader.processingInstructionTarget().toString();
                leaf.cdata = reader.isCDATA();
                node.children.push_back(std::move(leaf));
                break;
            }
            default:
                break;
        }
    }
    return node;
}

// An element's start as it was written: its prefix, its declarations of
// namespaces and its attributes in their order.
void writeStart(QXmlStreamWriter& out, const QString& qualifiedName, const QXmlStreamNamespaceDeclarations& namespaces,
                const QXmlStreamAttributes& attributes) {
    out.writeStartElement(qualifiedName);
    for (const QXmlStreamNamespaceDeclaration& ns : namespaces)
        out.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString(),
                           ns.namespaceUri().toString());
    for (const QXmlStreamAttribute& attribute : attributes)
        out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
}

void writeNode(QXmlStreamWriter& out, const XmlNode& node) {
    switch (node.type) {
        case QXmlStreamReader::StartElement:
            writeStart(out, node.qualifiedName, node.namespaces, node.attributes);
            for (const XmlNode& child : node.children) writeNode(out, child);
            out.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (node.cdata)
                out.writeCDATA(node.text);
            else
                out.writeCharacters(node.text);
            break;
        case QXmlStreamReader::Comment:
            out.writeComment(node.text);
            break;
        case QXmlStreamReader::ProcessingInstruction:
            out.writeProcessingInstruction(node.name, node.text);
            break;
        default:
            break;
    }
}

// A picture's anchor by its first and last cell, written as an anchor by
// its first cell and the picture's own size (its shape's extent); any
// other anchor as it was.
void writeAnchor(QXmlStreamWriter& out, const XmlNode& anchor) {
    const XmlNode* picture = anchor.child(kSpreadsheetDrawing, "pic");
    const XmlNode* shape = picture ? picture->child(kSpreadsheetDrawing, "spPr") : nullptr;
    const XmlNode* transform = shape ? shape->child(kDrawingMain, "xfrm") : nullptr;
    const XmlNode* extent = transform ? transform->child(kDrawingMain, "ext") : nullptr;
    const QString cx = extent ? extent->attributes.value(QString(), QStringLiteral("cx")).toString() : QString();
    const QString cy = extent ? extent->attributes.value(QString(), QStringLiteral("cy")).toString() : QString();
    if (!anchor.child(kSpreadsheetDrawing, "from") || cx.isEmpty() || cy.isEmpty()) {
        writeNode(out, anchor);
        return;
    }
    // The anchor's own prefix names the new elements.
    const qsizetype colon = anchor.qualifiedName.indexOf(u':');
    const QString prefix = colon < 0 ? QString() : anchor.qualifiedName.left(colon + 1);
    // How a picture moves with its cells (editAs) belongs to the anchor by
    // two cells only.
    QXmlStreamAttributes attributes;
    for (const QXmlStreamAttribute& attribute : anchor.attributes)
        if (!(attribute.namespaceUri().isEmpty() && attribute.name() == QLatin1String("editAs")))
            attributes.append(attribute);
    writeStart(out, prefix + QStringLiteral("oneCellAnchor"), anchor.namespaces, attributes);
    for (const XmlNode& child : anchor.children) {
        if (child.is(kSpreadsheetDrawing, "to")) continue;
        writeNode(out, child);
        if (child.is(kSpreadsheetDrawing, "from")) {
            out.writeEmptyElement(prefix + QStringLiteral("ext"));
            out.writeAttribute(QStringLiteral("cx"), cx);
            out.writeAttribute(QStringLiteral("cy"), cy);
        }
    }
    out.writeEndElement();
}

bool isDrawingPart(const std::string& name) {
    return name.rfind("xl/drawings/drawing", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

}  // namespace

// libxlsxwriter anchors a picture by its first cell and the cell it ends
// in, worked out for columns of 64 pixels; a program whose default columns
// are wider (gnumeric's are 81 pixels) stretches it to that cell. Anchored
// by its first cell and its own size, it keeps its proportions everywhere.
std::string anchorPicturesAtTheirFirstCell(const std::string& drawing) {
    QXmlStreamReader in(QByteArray::fromRawData(drawing.data(), qsizetype(drawing.size())));
    QByteArray written;
    QXmlStreamWriter out(&written);
    while (!in.atEnd()) {
        switch (in.readNext()) {
            case QXmlStreamReader::StartDocument:
                if (in.isStandaloneDocument())
                    out.writeStartDocument(in.documentVersion().toString(), true);
                else
                    out.writeStartDocument(in.documentVersion().toString());
                break;
            case QXmlStreamReader::EndDocument:
                out.writeEndDocument();
                break;
            case QXmlStreamReader::StartElement:
                if (in.namespaceUri() == kSpreadsheetDrawing && in.name() == QLatin1String("twoCellAnchor"))
                    writeAnchor(out, readElement(in));
                else
                    writeStart(out, in.qualifiedName().toString(), in.namespaceDeclarations(), in.attributes());
                break;
            case QXmlStreamReader::EndElement:
                out.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::DTD:
                out.writeCurrentToken(in);
                break;
            default:
                break;
        }
    }
    if (in.hasError()) return {};
    return written.toStdString();
}

bool WorkbookWriter::commitWithPicturesAnchored() {
    // The workbook libxlsxwriter wrote is read from the first new file and
    // written again, its drawings' anchors changed, into a second one, which
    // takes the path; the first goes with its writer. Either way the path
    // holds the earlier file until the workbook is whole.
    velt::FileWriter rewritten(m_path, accessOf(m_options));
    if (const velt::FileFailure failure = rewritten.open()) {
        m_file.reset();
        return failWith(failure.errnum, failure.reason());
    }
    unzFile in = unzOpen64(m_file->partPath().c_str());
    zipFile out = in ? zipOpen64(rewritten.partPath().c_str(), APPEND_STATUS_CREATE) : nullptr;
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
        if (isDrawingPart(name)) {
            bytes = anchorPicturesAtTheirFirstCell(bytes);
            ok = !bytes.empty();
            if (!ok) break;
        }
        zip_fileinfo entry{};
        entry.dosDate = info.dosDate;
        ok = zipOpenNewFileInZip64(out, name, &entry, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             (bytes.empty() || zipWriteInFileInZip(out, bytes.data(), unsigned(bytes.size())) == ZIP_OK) &&
             zipCloseFileInZip(out) == ZIP_OK;
    }
    if (out && zipClose(out, nullptr) != ZIP_OK) ok = false;
    if (in) unzClose(in);
    m_file.reset();
    if (!ok) {
        m_lastError = "cannot anchor the workbook's pictures";
        return false;
    }
    return commitFile(rewritten);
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
