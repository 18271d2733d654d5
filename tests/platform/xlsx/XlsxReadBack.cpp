#include "XlsxReadBack.h"

#include <minizip/unzip.h>
#include <QString>
#include <QXmlStreamReader>

namespace velt::test {

std::string readZipEntry(const std::string& path, const std::string& entry) {
    unzFile zip = unzOpen(path.c_str());
    if (!zip) return {};
    std::string out;
    if (unzLocateFile(zip, entry.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buf[8192];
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
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship")
            rels[attr(xml, "Id").toStdString()] = attr(xml, "Target").toStdString();
    }
    return rels;
}

// "../drawings/drawing1.xml" seen from "xl/worksheets/" -> "xl/drawings/drawing1.xml".
std::string resolve(const std::string& baseFolder, std::string target) {
    std::string base = baseFolder;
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
            current += xml.readElementText();
        } else if (t == QXmlStreamReader::EndElement && xml.name() == u"si") {
            inSi = false;
            out.push_back(current.toStdString());
        }
    }
    return out;
}

void readPictures(const std::string& path, const std::string& drawingPart, ReadSheet& sheet) {
    auto rels =
        readRels(readZipEntry(path, "xl/drawings/_rels/" + drawingPart.substr(drawingPart.rfind('/') + 1) + ".rels"));
    QXmlStreamReader xml(QByteArray::fromStdString(readZipEntry(path, drawingPart)));
    ReadPicture pic;
    bool inFrom = false, inTo = false;
    while (!xml.atEnd()) {
        auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const auto n = xml.name();
            if (n == u"twoCellAnchor")
                pic = ReadPicture{};
            else if (n == u"from")
                inFrom = true;
            else if (n == u"to")
                inTo = true;
            else if (n == u"col" || n == u"row" || n == u"colOff" || n == u"rowOff") {
                const QString name = n.toString();
                const long long v = xml.readElementText().toLongLong();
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
            const auto n = xml.name();
            if (n == u"from")
                inFrom = false;
            else if (n == u"to")
                inTo = false;
            else if (n == u"twoCellAnchor")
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
                const std::string ref = attr(xml, "r").toStdString();
                const QString type = attr(xml, "t");
                ReadCell cell;
                QString value;
                while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"c") && !xml.atEnd()) {
                    if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
                        value += xml.readElementText();
                }
                if (type == u"s") {
                    cell.isString = true;
                    const int i = value.toInt();
                    cell.text = i >= 0 && size_t(i) < shared.size() ? shared[size_t(i)] : std::string();
                } else if (type == u"inlineStr" || type == u"str") {
                    cell.isString = true;
                    cell.text = value.toStdString();
                } else {
                    cell.isNumber = true;
                    cell.text = value.toStdString();
                    cell.number = value.toDouble();
                }
                sheet.cells[ref] = cell;
            } else if (xml.name() == u"drawing") {
                drawingRid = xml.attributes().value(QStringLiteral("r:id")).toString().toStdString();
            }
        }
        if (!drawingRid.empty()) {
            const std::string file = part.substr(part.rfind('/') + 1);
            auto rels = readRels(readZipEntry(path, "xl/worksheets/_rels/" + file + ".rels"));
            readPictures(path, resolve("xl/worksheets/", rels[drawingRid]), sheet);
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

}  // namespace velt::test
