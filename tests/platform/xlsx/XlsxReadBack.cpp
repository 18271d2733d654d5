/*
 * Unpacks single parts of an .xlsx zip into memory and walks each with a streaming XML reader to
 * rebuild sheets, cells, pictures, notes and styles as plain structs. readWorkbook goes from the
 * workbook part through its relationships to each sheet part, and from there through the sheet's
 * own relationships to drawings and notes. Shared strings are loaded before the sheets because
 * cells name them only by index. Nothing is cached: every part read opens the archive anew.
 * Missing parts and XML errors show up as empty or shorter results; only a missing or empty
 * workbook part sets an error message.
 */
#include "XlsxReadBack.h"

#include <minizip/unzip.h>
#include <QString>
#include <QXmlStreamReader>

#include <cmath>

namespace velt::test {

// An archive that does not open, an absent entry and an entry without bytes all give the same
// empty string. The 1 passed to unzLocateFile makes the name comparison case-sensitive.
std::string readZipEntry(const std::string& path, const std::string& entry) {
    unzFile zip = unzOpen(path.c_str());
    if (!zip) return {};
    std::string out;
    if (unzLocateFile(zip, entry.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[8192];
        // unzReadCurrentFile returns 0 at the end of the entry and a negative code on failure, so
        // both end the loop; bytes read before a failure are kept.
        int n;
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

namespace {

QString attr(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QString::fromLatin1(name)).toString();
}

// Relationship id -> target, from a .rels part.
std::map<std::string, std::string> readRels(const std::string& xmlText) {
    std::map<std::string, std::string> rels;
    QXmlStreamReader xml(QByteArray::fromStdString(xmlText));
    // atEnd also turns true on malformed XML, so this loop and the similar ones below stop there
    // with what they have gathered. A repeated Id keeps its last target.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship")
            rels[attr(xml, "Id").toStdString()] = attr(xml, "Target").toStdString();
    }
    return rels;
}

// "../drawings/drawing1.xml" seen from "xl/worksheets/" -> "xl/drawings/drawing1.xml".
std::string resolve(const std::string& baseFolder, std::string target) {
    std::string base = baseFolder;
    // Each "../" takes one folder off base: the trailing slash goes first, then everything after
    // the slash before it, so "xl/worksheets/" becomes "xl/". From "xl/" the result is empty, and
    // further steps leave it empty.
    while (target.rfind("../", 0) == 0) {
        target.erase(0, 3);
        if (!base.empty() && base.back() == '/') base.pop_back();
        auto slash = base.rfind('/');
        base = slash == std::string::npos ? "" : base.substr(0, slash + 1);
    }
    return base + target;
}

std::vector<std::string> readSharedStrings(const std::string& path) {
    std::vector<std::string> out;
    QXmlStreamReader xml(QByteArray::fromStdString(readZipEntry(path, "xl/sharedStrings.xml")));
    QString current;
    bool inSi = false;
    while (!xml.atEnd()) {
        auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement && xml.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (t == QXmlStreamReader::StartElement && xml.name() == u"t" && inSi) {
            // Rich text spreads one string over several t elements, so their texts are joined
            // until the si closes.
            current += xml.readElementText();
        } else if (t == QXmlStreamReader::EndElement && xml.name() == u"si") {
            inSi = false;
            // An si without text still adds an empty string, because cells refer to entries by
            // position and a gap would shift all later ones.
            out.push_back(current.toStdString());
        }
    }
    return out;
}

void readPictures(const std::string& path, const std::string& drawingPart, ReadSheet& sheet) {
    // The relationships of "xl/drawings/drawing1.xml" are in
    // "xl/drawings/_rels/drawing1.xml.rels". They turn the ids used by blip elements into media
    // parts.
    auto rels =
        readRels(readZipEntry(path, "xl/drawings/_rels/" + drawingPart.substr(drawingPart.rfind('/') + 1) + ".rels"));
    QXmlStreamReader xml(QByteArray::fromStdString(readZipEntry(path, drawingPart)));
    ReadPicture pic;
    bool inFrom = false, inTo = false;
    while (!xml.atEnd()) {
        auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const auto n = xml.name();
            if (n == u"twoCellAnchor" || n == u"oneCellAnchor") {
                // Starts from a blank picture so that no offsets, size or media carry over from
                // the previous anchor.
                pic = ReadPicture{};
                pic.oneCell = n == u"oneCellAnchor";
            } else if (n == u"ext" && xml.namespaceUri().endsWith(u"spreadsheetDrawing")) {
                // Shapes inside the anchor have ext elements of their own in the general drawing
                // namespace; the namespace test keeps those from overwriting the anchor's size.
                pic.extCx = xml.attributes().value(QStringLiteral("cx")).toLongLong();
                pic.extCy = xml.attributes().value(QStringLiteral("cy")).toLongLong();
            } else if (n == u"from")
                inFrom = true;
            else if (n == u"to")
                inTo = true;
            else if (n == u"col" || n == u"row" || n == u"colOff" || n == u"rowOff") {
                // n is only a view into the reader, and readElementText moves the reader on, so
                // the name is copied before the text is read.
                const QString name = n.toString();
                const long long v = xml.readElementText().toLongLong();
                // from and to have children with the same names, so the flag set by the enclosing
                // element decides which corner the value belongs to. Outside both, the value is
                // read and dropped.
                if (inFrom) {
                    if (name == u"col")
                        pic.fromCol = int(v);
                    else if (name == u"row")
                        pic.fromRow = int(v);
                    else if (name == u"colOff")
                        pic.fromColOff = v;
                    else
                        pic.fromRowOff = v;
                } else if (inTo) {
                    if (name == u"col")
                        pic.toCol = int(v);
                    else if (name == u"row")
                        pic.toRow = int(v);
                    else if (name == u"colOff")
                        pic.toColOff = v;
                    else
                        pic.toRowOff = v;
                }
            } else if (n == u"blip") {
                const QString id = xml.attributes().value(QStringLiteral("r:embed")).toString();
                pic.media = resolve("xl/drawings/", rels[id.toStdString()]);
            }
        } else if (t == QXmlStreamReader::EndElement) {
            // A picture is stored when its anchor closes, once corners, size and media have been
            // seen. An anchor without a blip is stored too, with media left empty.
            const auto n = xml.name();
            if (n == u"from")
                inFrom = false;
            else if (n == u"to")
                inTo = false;
            else if (n == u"twoCellAnchor" || n == u"oneCellAnchor")
                sheet.pictures.push_back(pic);
        }
    }
}

}  // namespace

std::vector<ReadSheet> readWorkbook(const std::string& path, std::string* error) {
    std::vector<ReadSheet> sheets;
    const std::string workbookXml = readZipEntry(path, "xl/workbook.xml");
    if (workbookXml.empty()) {
        if (error) *error = "no xl/workbook.xml in " + path;
        return sheets;
    }
    auto workbookRels = readRels(readZipEntry(path, "xl/_rels/workbook.xml.rels"));
    const std::vector<std::string> shared = readSharedStrings(path);

    // Keeps the order of the sheet elements in the workbook part, which becomes the order of the
    // result; the relationship map is sorted by id and could not give it.
    std::vector<std::pair<std::string, std::string>> named;  // name, part
    QXmlStreamReader wb(QByteArray::fromStdString(workbookXml));
    while (!wb.atEnd()) {
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet") {
            const std::string rid = wb.attributes().value(QStringLiteral("r:id")).toString().toStdString();
            named.emplace_back(attr(wb, "name").toStdString(), resolve("xl/", workbookRels[rid]));
        }
    }

    for (const auto& [name, part] : named) {
        ReadSheet sheet;
        sheet.name = name;
        QXmlStreamReader xml(QByteArray::fromStdString(readZipEntry(path, part)));
        std::string drawingRid;
        while (!xml.atEnd()) {
            auto t = xml.readNext();
            if (t != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"c") {
                // The attributes belong to the c start element, so reference, type and style are
                // taken before the inner loop moves the reader past it.
                const std::string ref = attr(xml, "r").toStdString();
                const QString type = attr(xml, "t");
                ReadCell cell;
                cell.style = attr(xml, "s").toInt();
                QString value;
                // Reads to the closing c, or to the end of a broken part. Only v and t texts
                // count, so a formula in f does not mix with its stored result, and the t runs of
                // an inline string are joined.
                while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"c") && !xml.atEnd()) {
                    if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
                        value += xml.readElementText();
                }
                if (type == u"s") {
                    cell.isString = true;
                    // For a shared string the value is a 0-based index: "2" picks the third entry.
                    // An index outside the table gives empty text rather than a read past its end.
                    const int i = value.toInt();
                    cell.text = i >= 0 && size_t(i) < shared.size() ? shared[size_t(i)] : std::string();
                } else if (type == u"inlineStr" || type == u"str") {
                    cell.isString = true;
                    cell.text = value.toStdString();
                } else {
                    // Every remaining type lands here, not just plain numbers: a boolean "1" reads
                    // as 1, and a cell that has a style but no value gets empty text and 0.
                    cell.isNumber = true;
                    cell.text = value.toStdString();
                    cell.number = value.toDouble();
                }
                sheet.cells[ref] = cell;
            } else if (xml.name() == u"drawing") {
                drawingRid = xml.attributes().value(QStringLiteral("r:id")).toString().toStdString();
            } else if (xml.name() == u"col") {
                // One col element covers an inclusive, 1-based range: min 2 and max 4 fill keys 1,
                // 2 and 3 with the same width.
                for (int c = attr(xml, "min").toInt(); c <= attr(xml, "max").toInt(); ++c)
                    sheet.columnWidths[c - 1] = attr(xml, "width").toDouble();
            } else if (xml.name() == u"row") {
                ReadRow row;
                // A row without ht keeps its height unset, so a test can tell it from a row of
                // height 0. The style counts only with customFormat="1". The row's cells follow as
                // later elements of the same outer loop.
                if (!attr(xml, "ht").isEmpty()) row.height = attr(xml, "ht").toDouble();
                if (attr(xml, "customFormat") == u"1") row.style = attr(xml, "s").toInt();
                sheet.rows[attr(xml, "r").toInt() - 1] = row;
            } else if (xml.name() == u"sheetFormatPr") {
                if (!attr(xml, "defaultRowHeight").isEmpty())
                    sheet.defaultRowHeight = attr(xml, "defaultRowHeight").toDouble();
            }
        }
        // The drawing id and the notes can be resolved only through the sheet's own relationships,
        // for "sheet1.xml" the part "xl/worksheets/_rels/sheet1.xml.rels".
        const std::string file = part.substr(part.rfind('/') + 1);
        auto rels = readRels(readZipEntry(path, "xl/worksheets/_rels/" + file + ".rels"));
        if (!drawingRid.empty()) readPictures(path, resolve("xl/worksheets/", rels[drawingRid]), sheet);
        // Notes are not named by an element read above, so they are found by their target:
        // "../comments1.xml" leads to "xl/comments1.xml". Other targets are passed over.
        for (const auto& [id, target] : rels) {
            if (target.find("comments") == std::string::npos) continue;
            QXmlStreamReader notes(QByteArray::fromStdString(readZipEntry(path, resolve("xl/worksheets/", target))));
            std::string ref;
            QString text;
            while (!notes.atEnd()) {
                const auto t = notes.readNext();
                if (t == QXmlStreamReader::StartElement && notes.name() == u"comment") {
                    ref = attr(notes, "ref").toStdString();
                    text.clear();
                } else if (t == QXmlStreamReader::StartElement && notes.name() == u"t") {
                    text += notes.readElementText();
                } else if (t == QXmlStreamReader::EndElement && notes.name() == u"comment") {
                    sheet.notes[ref] = text.toStdString();
                }
            }
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// For example 9.140625 is 63.984375 pixels; less 5 that is 58.984375, or 8.426 characters, shown
// as 8.43. The last step rounds to two decimals.
double shownColumnWidth(double written) {
    // Widths carry 5 pixels of padding at 7 pixels per character of the
    // standard font.
    return std::round((written * 7 - 5) / 7 * 100) / 100;
}

std::vector<ReadStyle> readStyles(const std::string& path) {
    struct Fill {
        std::string pattern, color;
    };
    std::vector<std::string> fontColors;
    std::vector<Fill> fills;
    std::vector<ReadStyle> styles;
    QXmlStreamReader xml(QByteArray::fromStdString(readZipEntry(path, "xl/styles.xml")));
    // The current section decides what an element means: color also occurs in borders, and xf also
    // in cellStyleXfs, whose entries would shift the indexes that cells use. Fonts and fills must
    // come before cellXfs in the part, since each xf looks them up at once.
    enum { None, Fonts, Fills, CellXfs } section = None;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const auto n = xml.name();
            if (n == u"fonts")
                section = Fonts;
            else if (n == u"fills")
                section = Fills;
            else if (n == u"cellXfs")
                section = CellXfs;
            else if (n == u"cellStyleXfs" || n == u"borders" || n == u"cellStyles")
                section = None;
            else if (section == Fonts && n == u"font")
                fontColors.emplace_back();
            else if (section == Fonts && n == u"color" && !fontColors.empty())
                fontColors.back() = attr(xml, "rgb").toStdString();
            else if (section == Fills && n == u"patternFill")
                fills.push_back({attr(xml, "patternType").toStdString(), {}});
            else if (section == Fills && n == u"fgColor" && !fills.empty())
                fills.back().color = attr(xml, "rgb").toStdString();
            else if (section == CellXfs && n == u"xf") {
                ReadStyle style;
                // A missing id reads as 0 and so names the first entry. A negative one becomes a
                // huge unsigned value, fails the range check below and leaves the color empty.
                const auto font = std::size_t(attr(xml, "fontId").toInt());
                const auto fill = std::size_t(attr(xml, "fillId").toInt());
                if (font < fontColors.size()) style.fontColor = fontColors[font];
                if (fill < fills.size()) {
                    style.fillPattern = fills[fill].pattern;
                    style.fillColor = fills[fill].color;
                }
                styles.push_back(style);
            } else if (section == CellXfs && n == u"alignment" && !styles.empty()) {
                // alignment is a child of the xf just read, so it belongs to the last style
                // pushed.
                styles.back().horizontal = attr(xml, "horizontal").toStdString();
            }
        }
    }
    return styles;
}

}  // namespace velt::test
