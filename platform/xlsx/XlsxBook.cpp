// The .xlsx side of WorkbookReader: the parts of the zip are streamed
// through QXmlStreamReader one buffer at a time; nothing builds a document
// tree. Only the shared strings and the number styles are kept.

#include "platform/xlsx/CellText.h"
#include "platform/xlsx/WorkbookSource.h"

#include <minizip/unzip.h>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>

namespace velt::xlsx {

namespace {

using namespace Qt::Literals::StringLiterals;

// Turns an .xlsx package into rows of cell texts. openXlsx opens the zip, and XlsxBook::open
// follows the package relationships to the workbook part, then from there to the sheets, styles
// and shared strings. After open has succeeded, readSheet walks one sheet and hands its non-empty
// rows to a callback, looking up shared strings and date styles in what open loaded. XML parts are
// read through XmlPart, which pulls bytes from a ZipEntryDevice and turns inflate, limit and
// syntax failures into a ReadError. They share one unzFile, which has a single current entry, so
// parts are read one after another.
constexpr int kXlsxMaxColumns = 16384;
// Workbook, relationship and style parts are small; a bigger one is no
// honest workbook.
constexpr std::uint64_t kMaxSmallPartBytes = 64u * 1024 * 1024;
// The inflate ratio is judged only beyond this many bytes, so a small part of very repetitive XML
// is accepted whatever its ratio.
constexpr std::uint64_t kRatioFreeBytes = 64u * 1024 * 1024;
// Caps the cellXfs entries that readStyles gathers, at 1,048,576.
constexpr std::size_t kMaxStyles = 1u << 20;

// One zip entry as a sequential device, so that the XML parser pulls it in
// small blocks. Counts what it inflates against the limits.
class ZipEntryDevice : public QIODevice {
public:
    // The limits are held by reference and must outlive the device. The compressed size is used
    // only as the divisor for the inflate ratio.
    ZipEntryDevice(unzFile zip, std::uint64_t compressed, std::uint64_t maxBytes, const ReadLimits& limits)
        : m_zip(zip), m_compressed(compressed), m_maxBytes(maxBytes), m_limits(limits) {}
    // An entry can only be inflated forwards, so QIODevice must not expect a size or a seek.
    bool isSequential() const override { return true; }

    // Why reading stopped early, when it did.
    ReadErrorKind failure() const { return m_failure; }
    // Kept without a final full stop, because XmlPart::next adds one when it builds the message.
    const std::string& failureText() const { return m_failureText; }
    // Set to 0 each time the parser completes a token.
    std::uint64_t bytesSinceToken = 0;
    // Becomes true only when a read has returned 0 bytes, not when the last bytes are delivered.
    // XmlPart::next relies on this to tell a pause between blocks from a real end.
    bool sawEnd() const { return m_eof; }

protected:
    // Inflates at most 1 MiB per call, which also keeps the size within unsigned. The counters are
    // raised before the limits are tested, so the block that crosses a limit is dropped and -1
    // returned. After a failure later calls keep returning -1, and after the end they keep
    // returning 0.
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_failure != ReadErrorKind::None || m_eof) return m_eof ? 0 : -1;
        const int n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) return stop(ReadErrorKind::Damaged, "압축된 데이터가 손상되었습니다");
        if (n == 0) {
            m_eof = true;
            return 0;
        }
        m_inflated += std::uint64_t(n);
        bytesSinceToken += std::uint64_t(n);
        if (m_inflated > m_maxBytes)
            return stop(ReadErrorKind::TooLarge, "압축을 풀면 " + std::to_string(m_maxBytes) + "바이트를 넘습니다");
        // Integer division rounds down: with 1,000,000 compressed bytes and a maximum ratio of
        // 100, 100,999,999 bytes still pass and 101,000,000 stop. The max with 1 avoids dividing
        // by a compressed size of 0.
        if (m_inflated > kRatioFreeBytes &&
            m_inflated / std::max<std::uint64_t>(m_compressed, 1) > m_limits.maxInflateRatio)
            return stop(ReadErrorKind::TooLarge,
                        "압축을 풀면 압축된 크기의 " + std::to_string(m_limits.maxInflateRatio) + "배를 넘습니다");
        // Bounds what the parser must hold for one unfinished token, such as a huge attribute or a
        // tag that never closes. Without it such a token could grow up to the limit for the whole
        // part.
        if (bytesSinceToken > m_limits.maxTokenBytes)
            return stop(ReadErrorKind::TooLarge,
                        "한 요소나 텍스트가 " + std::to_string(m_limits.maxTokenBytes) + "바이트를 넘습니다");
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Records the reason and returns -1, so that readData can fail in one statement.
    qint64 stop(ReadErrorKind kind, std::string why) {
        m_failure = kind;
        m_failureText = std::move(why);
        return -1;
    }
    unzFile m_zip;
    std::uint64_t m_compressed;
    std::uint64_t m_maxBytes;
    const ReadLimits& m_limits;
    std::uint64_t m_inflated = 0;
    bool m_eof = false;
    ReadErrorKind m_failure = ReadErrorKind::None;
    std::string m_failureText;
};

// A part of the zip read as XML tokens.
class XmlPart {
public:
    // Zip, limits and error are borrowed and must outlive the part. Opening another entry of the
    // same zip while this one is being read would take the current entry away from it.
    XmlPart(unzFile zip, const ReadLimits& limits, ReadError* error) : m_zip(zip), m_limits(limits), m_error(error) {}
    ~XmlPart() {
        // Members are destroyed in reverse order, so m_device goes before xml. Detaching it first
        // keeps the parser from holding a pointer to a deleted device.
        xml.setDevice(nullptr);
        if (m_open) unzCloseCurrentFile(m_zip);
    }

    // False when the part is missing (with *error set unless optional) or
    // cannot be opened.
    bool open(const std::string& name, std::uint64_t maxBytes, bool optional = false) {
        m_name = name;
        // The 2 asks minizip to ignore case in entry names. A hit also makes the entry current,
        // which the info and open calls below depend on.
        if (unzLocateFile(m_zip, name.c_str(), 2) != UNZ_OK) {
            if (!optional) setError(m_error, ReadErrorKind::Damaged, "통합 문서에 " + name + " 부분이 없습니다.");
            return false;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return setError(m_error, ReadErrorKind::Damaged, "압축 파일의 " + name + " 항목이 손상되었습니다.");
        // Bit 0 of a zip entry's general purpose flags marks it as encrypted.
        if (info.flag & 1)
            return setError(m_error, ReadErrorKind::Encrypted, "압축 파일의 " + name + " 항목이 암호화되어 있습니다.");
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return setError(m_error, ReadErrorKind::Damaged, "압축 파일의 " + name + " 항목을 읽을 수 없습니다.");
        // From here the destructor has to close the entry, unless next() does so at the end of the
        // document.
        m_open = true;
        // The smaller of the caller's cap and the general part limit applies.
        m_device = std::make_unique<ZipEntryDevice>(m_zip, info.compressed_size,
                                                    std::min<std::uint64_t>(maxBytes, m_limits.maxPartBytes), m_limits);
        // Unbuffered, so QIODevice keeps no second buffer of its own and the byte counts follow
        // what the parser really asks for.
        m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        xml.setDevice(m_device.get());
        return true;
    }

    // The next token; Invalid once a failure has been recorded in *error.
    QXmlStreamReader::TokenType next() {
        auto t = xml.readNext();
        // The parser stops at the end of each block it pulled, as it would on
        // a socket; it goes on when asked again until the entry is at its end.
        while (t == QXmlStreamReader::Invalid && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
               !m_device->sawEnd() && m_device->failure() == ReadErrorKind::None)
            t = xml.readNext();
        if (t == QXmlStreamReader::Invalid) {
            // A device failure reaches the parser as input that breaks off, so the device's own
            // reason is reported in preference to the parser's message.
            if (m_device->failure() != ReadErrorKind::None)
                setError(m_error, m_device->failure(),
                         m_name + " 부분을 읽을 수 없습니다. " + m_device->failureText() + ".");
            else
                setError(m_error, ReadErrorKind::Damaged,
                         m_name + " 부분의 XML이 " + std::to_string(xml.lineNumber()) +
                             "번째 줄에서 올바르지 않습니다. (" + xml.errorString().toStdString() + ")");
            return t;
        }
        // Refusing the DTD token ends the reading before a document can make use of entities it
        // declares itself.
        if (t == QXmlStreamReader::DTD) {
            setError(m_error, ReadErrorKind::Damaged, m_name + " 부분이 문서 형식(DTD)을 선언합니다.");
            return QXmlStreamReader::Invalid;
        }
        if (t == QXmlStreamReader::EndDocument && m_device->sawEnd()) {
            // The whole entry went through: now its checksum can be checked.
            m_open = false;
            // minizip reports a checksum mismatch when the entry is closed, and only if all of it
            // was read. m_open is already cleared, so the destructor does not close the entry a
            // second time.
            if (unzCloseCurrentFile(m_zip) == UNZ_CRCERROR) {
                setError(m_error, ReadErrorKind::Damaged, m_name + " 부분의 검사합이 맞지 않습니다.");
                return QXmlStreamReader::Invalid;
            }
        }
        // Reached only when a token is handed out. The retries above leave the count alone, so a
        // token spread over many blocks adds up.
        m_device->bytesSinceToken = 0;
        return t;
    }

    const std::string& name() const { return m_name; }
    QXmlStreamReader xml;

private:
    unzFile m_zip;
    const ReadLimits& m_limits;
    ReadError* m_error;
    std::string m_name;
    bool m_open = false;
    std::unique_ptr<ZipEntryDevice> m_device;
};

// The three attributes as written in the part; target stays unresolved until resolveTarget is
// given the folder of the source part.
struct Relationship {
    std::string id, type, target;
};

// "xl/workbook.xml" -> "xl/".
std::string folderOf(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target seen from the folder of its source part.
std::string resolveTarget(const std::string& folder, const std::string& target) {
    // A leading slash means the package root, so the folder is ignored. "xl/" with
    // "../docProps/a.xml" gives "docProps/a.xml", and "/xl/styles.xml" gives "xl/styles.xml" from
    // any folder.
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string piece = path.substr(start, slash - start);
        if (piece == "..") {
            // A ".." above the root is ignored, so the result never climbs out of the package.
            if (!parts.empty()) parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = slash + 1;
    }
    // Joined without a leading slash, which is how zip entry names are looked up.
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// Relationship types are compared by their tail, since the transitional and strict forms of the
// URI differ only before it.
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Gives an empty string for a missing attribute, so callers cannot tell it from an empty one.
std::string attr(const QXmlStreamReader& xml, QLatin1StringView name) { return xml.attributes().value(name).toString().toStdString(); }

// The value of an attribute in the relationships namespace (r:id), whatever
// its prefix and in both the transitional and the strict namespace.
std::string relationshipId(const QXmlStreamReader& xml) {
    for (const auto& a : xml.attributes())
        if (a.name() == u"id" && a.namespaceUri().endsWith(u"/relationships")) return a.value().toString().toStdString();
    return {};
}

// Texts of the workbook may carry characters XML cannot hold as _xHHHH_.
void decodeEscapes(QString& s) {
    // Most texts hold no escape; this leaves them without a copy.
    if (!s.contains(u"_x")) return;
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') return int(u - '0');
        if (u >= 'a' && u <= 'f') return int(u - 'a' + 10);
        if (u >= 'A' && u <= 'F') return int(u - 'A' + 10);
        return -1;
    };
    QString out;
    out.reserve(s.size());
    // Each escape is seven characters long: "a_x000A_b" becomes "a", a line feed and "b". Decoded
    // output is not scanned again, so "_x005F_x000A_" yields the literal text "_x000A_". Anything
    // that does not match exactly, such as "_x00G0_", is copied unchanged.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            int v = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int h = hex(s[i + k]);
                ok = h >= 0;
                v = v * 16 + h;
            }
            if (ok) {
                // One escape gives one UTF-16 unit, so a character beyond U+FFFF needs two in a
                // row.
                out.append(QChar(char16_t(v)));
                // Skips six characters; the loop's own step passes the closing underscore.
                i += 6;
                continue;
            }
        }
        out.append(s[i]);
    }
    s = std::move(out);
}

// Row and column (both from 0) of a reference such as "AB12"; the row is -1
// when the reference has none.
bool parseCellRef(QStringView ref, int* row, int* col) {
    // Letters are base-26 digits running from 1 to 26. "AB" is 1 * 26 + 2 = 28, so column 27;
    // "XFD" is 16384, the last one accepted. Checking inside the loop keeps a long run of letters
    // from overflowing. On failure neither output is written.
    qsizetype i = 0;
    long c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kXlsxMaxColumns) return false;
        ++i;
    }
    if (i == 0) return false;
    long r = 0;
    const qsizetype digits = i;
    for (; i < ref.size(); ++i) {
        const char16_t u = ref[i].unicode();
        if (u < '0' || u > '9') return false;
        r = r * 10 + (u - '0');
        // Holding the value at a cap beyond the row limit lets any number of digits pass without
        // overflow.
        if (r > kXlsxMaxRows * 10L) r = kXlsxMaxRows * 10L;
    }
    *col = int(c - 1);
    *row = i > digits ? int(r - 1) : -1;
    return true;
}

// The whole trimmed text must be a number: empty text, "12a" and values out of range all give
// false. *out may have been written even then, as "12a" leaves 12, so callers must look at the
// result.
bool parseInt(QStringView text, long long* out) {
    const QByteArray latin = text.trimmed().toLatin1();
    auto [p, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), *out);
    return ec == std::errc() && p == latin.constData() + latin.size();
}

// from_chars ignores the locale, so the decimal point is always a dot, as in the file. It does not
// accept a leading plus, which is skipped here.
bool parseDouble(QStringView text, double* out) {
    QByteArray latin = text.trimmed().toLatin1();
    const char* b = latin.constData();
    const char* e = b + latin.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, *out);
    return ec == std::errc() && p == e && b != e;
}

// An ISO 8601 date cell (t="d") in the reader's date form.
std::string isoDateText(const QString& value) {
    // "2024-03-05T14:30:00.000" becomes "2024-03-05 14:30:00", as only eight characters of the
    // time are kept. A midnight time is dropped, so "2024-03-05T00:00:00" becomes "2024-03-05".
    // With nothing before the T, the time alone is returned.
    const QString v = value.trimmed();
    const qsizetype tPos = v.indexOf(u'T');
    QString date = tPos < 0 ? v : v.left(tPos);
    QString time = tPos < 0 ? QString() : v.mid(tPos + 1).left(8);
    if (date.isEmpty()) return time.toStdString();
    if (!time.isEmpty() && time != u"00:00:00" && time != u"00:00") return (date + u' ' + time).toStdString();
    return date.toStdString();
}

// The shared strings, packed into large blocks: no block is ever moved, so
// loading them costs no copying and no more memory than their bytes.
class StringPool {
public:
    std::size_t size() const { return m_lengths.size(); }
    std::size_t bytes() const { return m_bytes; }
    void add(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        const std::size_t n = std::size_t(utf8.size());
        // A text never spans two blocks. When it does not fit, the rest of the block stays unused
        // and a new one is started, larger than 4 MiB if the text itself is. Growing m_blocks
        // moves only the pointers, so the addresses in m_starts stay valid.
        if (m_blocks.empty() || m_used + n > m_blockSize) {
            m_blockSize = std::max(kBlockBytes, n);
            m_blocks.push_back(std::unique_ptr<char[]>(new char[m_blockSize]));
            m_used = 0;
        }
        std::memcpy(m_blocks.back().get() + m_used, utf8.constData(), n);
        m_starts.push_back(m_blocks.back().get() + m_used);
        m_lengths.push_back(uint32_t(n));
        m_used += n;
        m_bytes += n;
    }
    // Does not check the index; readSheet compares it with size() first. The view is valid for as
    // long as the pool lives.
    std::string_view at(std::size_t i) const { return {m_starts[i], m_lengths[i]}; }
    // Gives back the spare capacity of the two index vectors; meant for when all strings are in.
    void shrink() {
        m_starts.shrink_to_fit();
        m_lengths.shrink_to_fit();
    }

private:
    static constexpr std::size_t kBlockBytes = 4u << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_blockSize = 0;
    std::size_t m_used = 0;
    std::size_t m_bytes = 0;
    std::vector<const char*> m_starts;
    std::vector<uint32_t> m_lengths;
};

// Owns the zip handle for its whole life, since readSheet goes back to it for each sheet.
// m_sheetParts and m_sheetNames run in parallel: the same index means the same sheet.
class XlsxBook final : public WorkbookSource {
public:
    // Only a reference to the limits is kept, so the caller's object must outlive the book.
    XlsxBook(const ReadLimits& limits) : m_limits(limits) {}
    ~XlsxBook() override {
        if (m_zip) unzClose(m_zip);
    }
    WorkbookFormat format() const override { return WorkbookFormat::Xlsx; }

    // Must succeed before readSheet is called. The error object must be given and still be at
    // None, because the readers of optional parts use its kind to tell a missing part from a
    // broken one.
    bool open(const std::string& path, ReadError* error) {
        m_zip = unzOpen64(path.c_str());
        if (!m_zip) return setError(error, ReadErrorKind::Damaged, "압축 파일이 손상되었거나 잘려 있습니다.");
        // Asked first, so that an OpenDocument file is named as such and not reported as a zip
        // without a workbook.
        if (isOpenDocument(error)) return false;

        std::vector<Relationship> rootRels;
        if (!readRelationships("_rels/.rels", &rootRels, error)) return false;
        std::string workbookPart;
        for (const auto& r : rootRels)
            if (endsWith(r.type, "/officeDocument")) workbookPart = resolveTarget("", r.target);
        // A package whose root relationships are missing or name no document is still accepted if
        // the workbook is at its usual place.
        if (workbookPart.empty()) {
            if (!hasEntry("xl/workbook.xml"))
                return setError(error, ReadErrorKind::NotWorkbook, "압축 파일에 통합 문서가 들어 있지 않습니다.");
            workbookPart = "xl/workbook.xml";
        }
        // Checked before parsing, since a binary workbook part would otherwise be reported as
        // broken XML.
        if (endsWith(workbookPart, ".bin"))
            return setError(error, ReadErrorKind::Unsupported, "이진 통합 문서(.xlsb)입니다.");

        std::vector<std::string> sheetIds;
        if (!readWorkbookPart(workbookPart, &sheetIds, error)) return false;
        std::vector<Relationship> rels;
        const std::string folder = folderOf(workbookPart);
        // The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" leads to
        // "xl/_rels/workbook.xml.rels".
        const std::string relsPart = folder + "_rels/" + workbookPart.substr(folder.size()) + ".rels";
        if (!readRelationships(relsPart, &rels, error)) return false;
        std::string sharedPart, stylesPart;
        for (const auto& r : rels) {
            if (endsWith(r.type, "/sharedStrings")) sharedPart = resolveTarget(folder, r.target);
            if (endsWith(r.type, "/styles")) stylesPart = resolveTarget(folder, r.target);
        }
        // Keeps the order of the workbook's sheet list, so that the parts line up with the names.
        // If an id occurs twice among the relationships, the last one counts.
        for (const auto& id : sheetIds) {
            std::string target;
            for (const auto& r : rels)
                if (r.id == id) target = resolveTarget(folder, r.target);
            if (target.empty())
                return setError(error, ReadErrorKind::Damaged, "통합 문서가 가리키는 시트가 파일에 없습니다.");
            m_sheetParts.push_back(target);
        }
        // Either part may be absent: without styles no number is shown as a date, and without
        // shared strings the pool stays empty.
        if (!stylesPart.empty() && !readStyles(stylesPart, error)) return false;
        if (!sharedPart.empty() && !readSharedStrings(sharedPart, error)) return false;
        return true;
    }

    bool readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) override;

private:
    // Also makes the found entry current; isOpenDocument opens it on that basis.
    bool hasEntry(const std::string& name) { return unzLocateFile(m_zip, name.c_str(), 2) == UNZ_OK; }

    // An OpenDocument file names its kind in its first entry.
    bool isOpenDocument(ReadError* error) {
        if (!hasEntry("mimetype")) return false;
        char buf[128] = {};
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) return false;
        // One byte less than the buffer is asked for, and only the n bytes read go into the
        // string.
        const int n = unzReadCurrentFile(m_zip, buf, sizeof buf - 1);
        unzCloseCurrentFile(m_zip);
        const std::string mime(buf, n > 0 ? size_t(n) : 0);
        // Both tests look at the start of the text. The spreadsheet one has to come first, because
        // the shorter prefix below matches it too. The negation relies on setError returning
        // false, so true here means that the error is set and open must give up.
        if (mime.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) == 0)
            return !setError(error, ReadErrorKind::Unsupported, "OpenDocument 스프레드시트(.ods)입니다.");
        if (mime.rfind("application/vnd.oasis.opendocument", 0) == 0)
            return !setError(error, ReadErrorKind::NotWorkbook, "통합 문서가 아닌 OpenDocument 파일입니다.");
        return false;
    }

    bool readRelationships(const std::string& part, std::vector<Relationship>* out, ReadError* error) {
        XmlPart p(m_zip, m_limits, error);
        // A missing part leaves the error at None and counts as an empty list. One that exists but
        // cannot be opened has set the error and fails.
        if (!p.open(part, kMaxSmallPartBytes, true)) return error->kind == ReadErrorKind::None;
        for (;;) {
            const auto t = p.next();
            if (t == QXmlStreamReader::Invalid) return false;
            if (t == QXmlStreamReader::EndDocument) return true;
            if (t == QXmlStreamReader::StartElement && p.xml.name() == u"Relationship") {
                // External targets are addresses outside the package, so they must not be resolved
                // to a zip entry.
                if (p.xml.attributes().value("TargetMode"_L1) == u"External") continue;
                out->push_back({attr(p.xml, "Id"_L1), attr(p.xml, "Type"_L1), attr(p.xml, "Target"_L1)});
            }
        }
    }

    // Collects sheet names and relationship ids in document order, one of each per sheet element.
    // The ids are returned to open, which needs the workbook's relationships to turn them into
    // parts.
    bool readWorkbookPart(const std::string& part, std::vector<std::string>* sheetIds, ReadError* error) {
        XmlPart p(m_zip, m_limits, error);
        if (!p.open(part, kMaxSmallPartBytes)) return false;
        bool root = true;
        for (;;) {
            const auto t = p.next();
            if (t == QXmlStreamReader::Invalid) return false;
            if (t == QXmlStreamReader::EndDocument) return true;
            if (t != QXmlStreamReader::StartElement) continue;
            const QStringView n = p.xml.name();
            if (root) {
                // Other Office documents use the same kind of package and the same officeDocument
                // relationship; the root element tells them apart.
                if (n != u"workbook")
                    return setError(error, ReadErrorKind::NotWorkbook, "압축 파일에 다른 종류의 문서가 들어 있습니다.");
                root = false;
            } else if (n == u"workbookPr") {
                // Chooses the day that date serials are counted from. A missing attribute gives an
                // empty value and so false.
                const QStringView v = p.xml.attributes().value("date1904"_L1);
                m_date1904 = v == u"1" || v == u"true";
            } else if (n == u"sheet") {
                m_sheetNames.push_back(attr(p.xml, "name"_L1));
                sheetIds->push_back(relationshipId(p.xml));
            }
        }
    }

    // Reduces the styles to one flag for each cell style: whether its number format is a date. The
    // format codes themselves are dropped when it returns.
    bool readStyles(const std::string& part, ReadError* error) {
        XmlPart p(m_zip, m_limits, error);
        if (!p.open(part, kMaxSmallPartBytes, true)) return error->kind == ReadErrorKind::None;
        std::map<long long, std::string> codes;
        std::vector<long long> xfFormats;
        bool inCellXfs = false;
        for (;;) {
            const auto t = p.next();
            if (t == QXmlStreamReader::Invalid) return false;
            if (t == QXmlStreamReader::EndDocument) break;
            if (t == QXmlStreamReader::StartElement) {
                const QStringView n = p.xml.name();
                if (n == u"numFmt") {
                    long long id = 0;
                    if (parseInt(p.xml.attributes().value("numFmtId"_L1), &id)) codes[id] = attr(p.xml, "formatCode"_L1);
                } else if (n == u"cellXfs") {
                    // xf elements also occur in cellStyleXfs. Cells index only those in cellXfs,
                    // so counting the others would shift every style number.
                    inCellXfs = true;
                } else if (n == u"xf" && inCellXfs) {
                    long long id = 0;
                    // The result may be ignored: with the attribute missing, id stays 0. The entry
                    // is added regardless, to keep the positions right.
                    parseInt(p.xml.attributes().value("numFmtId"_L1), &id);
                    xfFormats.push_back(id);
                    if (xfFormats.size() > kMaxStyles)
                        return setError(error, ReadErrorKind::TooLarge, "통합 문서의 셀 서식이 너무 많습니다.");
                }
            } else if (t == QXmlStreamReader::EndElement && p.xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        // Resolved after the whole part has been read, so it does not matter whether numFmts comes
        // before or after cellXfs.
        m_dateStyle.reserve(xfFormats.size());
        for (long long id : xfFormats) {
            const auto it = codes.find(id);
            // The clamp makes the id fit an int whatever the file says. An id without a numFmt of
            // its own is passed with an empty code, leaving isDateFormat only the number to go by.
            m_dateStyle.push_back(isDateFormat(int(std::clamp<long long>(id, -1, 1 << 20)),
                                               it == codes.end() ? std::string_view() : std::string_view(it->second)));
        }
        return true;
    }

    // Adds one pool entry for each si element, joining its rich text runs: runs "ab" and "cd"
    // become "abcd". Unlike the small parts, this one may be as large as the general part limit
    // allows.
    bool readSharedStrings(const std::string& part, ReadError* error) {
        XmlPart p(m_zip, m_limits, error);
        if (!p.open(part, m_limits.maxPartBytes, true)) return error->kind == ReadErrorKind::None;
        QString current;
        bool inSi = false, inT = false;
        int phonetic = 0;
        for (;;) {
            const auto t = p.next();
            if (t == QXmlStreamReader::Invalid) return false;
            if (t == QXmlStreamReader::EndDocument) break;
            if (t == QXmlStreamReader::StartElement) {
                const QStringView n = p.xml.name();
                if (n == u"si") {
                    inSi = true;
                    // resize(0) keeps the buffer, so it is reused from string to string.
                    current.resize(0);
                } else if (n == u"t") {
                    inT = inSi;
                } else if (n == u"rPh") {
                    ++phonetic;
                }
            } else if (t == QXmlStreamReader::Characters) {
                // Text inside rPh is a reading aid for the characters, not part of the string. One
                // text can arrive in several Characters tokens, hence the appending and the length
                // check at each piece.
                if (inT && phonetic == 0) {
                    current += p.xml.text();
                    if (std::size_t(current.size()) > m_limits.maxCellChars)
                        return setError(error, ReadErrorKind::TooLarge,
                                        "공유 문자열 " + std::to_string(m_strings.size() + 1) + "번이 " +
                                            std::to_string(m_limits.maxCellChars) + "자보다 깁니다.");
                }
            } else if (t == QXmlStreamReader::EndElement) {
                const QStringView n = p.xml.name();
                if (n == u"t") {
                    inT = false;
                } else if (n == u"rPh") {
                    --phonetic;
                } else if (n == u"si" && inSi) {
                    inSi = false;
                    // Decoded only once the string is complete, since an escape may be split
                    // between two tokens.
                    decodeEscapes(current);
                    if (m_strings.size() >= m_limits.maxSharedStrings)
                        return setError(error, ReadErrorKind::TooLarge,
                                        "통합 문서의 공유 문자열이 " + std::to_string(m_limits.maxSharedStrings) +
                                            "개를 넘습니다.");
                    // Empty strings are added too: cells refer to strings by position, and
                    // skipping one would shift all that follow.
                    m_strings.add(current);
                    if (m_strings.bytes() > m_limits.maxSharedStringBytes)
                        return setError(error, ReadErrorKind::TooLarge,
                                        "통합 문서의 공유 문자열이 " + std::to_string(m_limits.maxSharedStringBytes) +
                                            "바이트를 넘습니다.");
                }
            }
        }
        m_strings.shrink();
        return true;
    }

    const ReadLimits& m_limits;
    unzFile m_zip = nullptr;
    // Zip entry names of the sheets, filled by open.
    std::vector<std::string> m_sheetParts;
    std::vector<bool> m_dateStyle;  // by cell style index
    StringPool m_strings;
};

// Streams one sheet and calls onRow with rows in rising order, skipping rows without text. Cells
// in a row have rising, distinct columns. The index is not checked and must be below the number of
// sheets. Texts that are not shared strings live only until the next row begins, so the callback
// must copy what it wants to keep. Returning false from the callback ends the reading without an
// error.
bool XlsxBook::readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) {
    XmlPart p(m_zip, m_limits, error);
    if (!p.open(m_sheetParts[index], m_limits.maxPartBytes)) return false;
    QXmlStreamReader& xml = p.xml;
    const std::string& sheetName = m_sheetNames[index];
    auto where = [&](int row, int col) {
        std::string ref;
        // Writes the column in letters, last one first: column 27 gives c = 28, so "B", then c =
        // 1, so "A", which makes "AB".
        for (int c = col + 1; c > 0; c = (c - 1) / 26) ref.insert(ref.begin(), char('A' + (c - 1) % 26));
        return "시트 \"" + sheetName + "\"의 " + ref + std::to_string(row + 1) + " 셀";
    };

    SheetRow row;
    bool inSheetData = false, inRow = false, inCell = false, inV = false, inIs = false, inT = false;
    // Stays true while each stored cell lies to the right of the one before it, which spares
    // ordinary rows the sort.
    bool sorted = true;
    int phonetic = 0;
    // All three count from 0, with -1 for none yet. lastRow is the last row that was closed,
    // rowIndex the one being read.
    int lastRow = -1, rowIndex = -1, col = -1;
    int style = -1;
    enum class Type { Number, Shared, Inline, Str, Bool, Error, Date } type = Type::Number;
    QString value;

    // The row's texts that are not shared strings (cells hand over a shared
    // string where the pool holds it); a deque, so that a text stays where
    // it is while later ones are added.
    std::deque<std::string> rowTexts;
    // Turns the collected value into the cell's text and stores it; cells without text are left
    // out of the row. False means the error is set and the sheet must be given up.
    auto finishCell = [&]() -> bool {
        std::string text;
        switch (type) {
            case Type::Shared: {
                long long i = -1;
                // A shared cell without an index is treated as an empty cell, not as damage.
                if (value.trimmed().isEmpty()) return true;
                if (!parseInt(value, &i) || i < 0 || std::size_t(i) >= m_strings.size())
                    return setError(error, ReadErrorKind::Damaged,
                                    where(rowIndex, col) + "이 가리키는 공유 문자열이 없습니다.");
                const std::string_view shared = m_strings.at(std::size_t(i));
                if (shared.empty()) return true;
                if (!row.cells.empty() && row.cells.back().column >= col) sorted = false;
                row.cells.push_back({col, shared});
                return true;
            }
            case Type::Inline:
            case Type::Str:
                decodeEscapes(value);
                text = value.toStdString();
                break;
            case Type::Bool: {
                const QString v = value.trimmed();
                // A value that is neither true nor false is kept as it stands.
                text = v == u"1" || v == u"true" ? "TRUE" : v == u"0" || v == u"false" ? "FALSE" : v.toStdString();
                break;
            }
            case Type::Error:
                text = value.trimmed().toStdString();
                break;
            case Type::Date:
                text = isoDateText(value);
                break;
            case Type::Number: {
                double v = 0;
                if (value.isEmpty()) return true;
                if (!parseDouble(value, &v)) {
                    // Text that is no number, or one out of range for a double, is passed on as
                    // written, so that nothing in the cell is lost.
                    text = value.toStdString();
                } else {
                    std::optional<std::string> date;
                    // The style number comes from the file and may lie outside the table; such a
                    // cell is treated as a plain number.
                    if (style >= 0 && std::size_t(style) < m_dateStyle.size() && m_dateStyle[std::size_t(style)])
                        date = serialDateText(v, m_date1904);
                    // serialDateText may give no date for a value; the number is then shown as a
                    // number.
                    text = date ? *date : formatNumber(v);
                }
                break;
            }
        }
        if (text.empty()) return true;
        // An equal column also clears the flag, so that duplicates go through the merging at the
        // end of the row.
        if (!row.cells.empty() && row.cells.back().column >= col) sorted = false;
        rowTexts.push_back(std::move(text));
        row.cells.push_back({col, rowTexts.back()});
        return true;
    };

    for (;;) {
        const auto t = p.next();
        if (t == QXmlStreamReader::Invalid) return false;
        // A sheet without a sheetData element ends here, with no rows and no error.
        if (t == QXmlStreamReader::EndDocument) return true;
        if (t == QXmlStreamReader::StartElement) {
            const QStringView n = xml.name();
            if (!inSheetData) {
                inSheetData = n == u"sheetData";
            } else if (n == u"c" && inRow) {
                // Kept in a variable because ref and the other views below point into it.
                const auto attrs = xml.attributes();
                const QStringView ref = attrs.value("r"_L1);
                // Without a reference the cell follows the one before: after C it is D. col also
                // advances over cells that turn out empty, so these still count.
                int refRow = -1, refCol = col + 1;
                if (!ref.isEmpty() && !parseCellRef(ref, &refRow, &refCol))
                    return setError(error, ReadErrorKind::Damaged,
                                    "시트 \"" + sheetName + "\"에 잘못된 셀 주소 " + ref.toString().toStdString() +
                                        "이(가) 있습니다.");
                if (refCol >= kXlsxMaxColumns)
                    return setError(error, ReadErrorKind::Damaged,
                                    "시트 \"" + sheetName + "\"에 XFD열을 넘는 셀이 있습니다.");
                col = refCol;
                const QStringView tAttr = attrs.value("t"_L1);
                // A missing type means a number. Unknown types fall to Str, which keeps the value
                // as text.
                type = tAttr.isEmpty() || tAttr == u"n" ? Type::Number
                       : tAttr == u"s"                  ? Type::Shared
                       : tAttr == u"inlineStr"          ? Type::Inline
                       : tAttr == u"str"                ? Type::Str
                       : tAttr == u"b"                  ? Type::Bool
                       : tAttr == u"e"                  ? Type::Error
                       : tAttr == u"d"                  ? Type::Date
                                                        : Type::Str;
                long long s = -1;
                // The upper bound lets the value fit an int; a missing or unusable style becomes
                // -1.
                style = parseInt(attrs.value("s"_L1), &s) && s >= 0 && s < (1LL << 30) ? int(s) : -1;
                value.resize(0);
                inCell = true;
            } else if (n == u"row") {
                const QStringView r = xml.attributes().value("r"_L1);
                long long number = 0;
                if (r.isEmpty()) {
                    // lastRow counts from 0 and number from 1, so the next row is lastRow + 2: 1
                    // for the first row, and 6 after row 5.
                    number = lastRow + 2;
                } else if (!parseInt(r, &number) || number < 1) {
                    return setError(error, ReadErrorKind::Damaged,
                                    "시트 \"" + sheetName + "\"에 잘못된 행 번호 " + r.toString().toStdString() +
                                        "이(가) 있습니다.");
                }
                if (number > kXlsxMaxRows)
                    return setError(
                        error, ReadErrorKind::TooManyRows,
                        "시트 \"" + sheetName + "\"에 " + std::to_string(kXlsxMaxRows) + "행을 넘는 행이 있습니다.");
                // Rejects repeated rows as well as ones that go back, which is what lets the
                // callback count on rising row numbers. Gaps are fine.
                if (number - 1 <= lastRow)
                    return setError(
                        error, ReadErrorKind::Damaged,
                        "시트 \"" + sheetName + "\"의 행 순서가 " + std::to_string(number) + "행에서 어긋납니다.");
                rowIndex = int(number - 1);
                row.row = rowIndex;
                row.cells.clear();
                // Frees the texts that the cells of the previous row pointed to, so row.cells is
                // cleared just before.
                rowTexts.clear();
                sorted = true;
                col = -1;
                inRow = true;
            } else if (inCell) {
                if (n == u"v")
                    inV = true;
                else if (n == u"is")
                    inIs = true;
                else if (n == u"t")
                    inT = inIs;
                else if (n == u"rPh")
                    ++phonetic;
            }
        } else if (t == QXmlStreamReader::Characters) {
            if (inV || (inT && phonetic == 0)) {
                value += xml.text();
                if (std::size_t(value.size()) > m_limits.maxCellChars)
                    return setError(
                        error, ReadErrorKind::TooLarge,
                        where(rowIndex, col) + "의 내용이 " + std::to_string(m_limits.maxCellChars) + "자보다 깁니다.");
            }
        } else if (t == QXmlStreamReader::EndElement && inSheetData) {
            const QStringView n = xml.name();
            if (n == u"v") {
                inV = false;
            } else if (n == u"t") {
                inT = false;
            } else if (n == u"rPh") {
                --phonetic;
            } else if (n == u"is") {
                inIs = false;
            } else if (n == u"c" && inCell) {
                // Resets all the state of the cell, so that nothing carries over into the next
                // one.
                inCell = inV = inIs = inT = false;
                phonetic = 0;
                if (!finishCell()) return false;
            } else if (n == u"row" && inRow) {
                inRow = false;
                // Set before the test for an empty row, so that rows which are not reported still
                // count for the row order.
                lastRow = rowIndex;
                if (row.cells.empty()) continue;
                if (!sorted) {
                    // Out-of-order cells: keep the last one given for a column.
                    std::stable_sort(row.cells.begin(), row.cells.end(),
                                     [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; });
                    std::vector<SheetCell> unique;
                    for (auto& c : row.cells) {
                        // The stable sort keeps cells of one column in file order, so overwriting
                        // leaves the last: A, C, B, C becomes A, B and the second C.
                        if (!unique.empty() && unique.back().column == c.column)
                            unique.back() = std::move(c);
                        else
                            unique.push_back(std::move(c));
                    }
                    row.cells = std::move(unique);
                }
                if (!onRow(row)) return true;
            } else if (n == u"sheetData") {
                // What follows sheetData in the part holds no cell values, so the rest is not
                // read.
                return true;
            }
        }
    }
}

}  // namespace

// Returns null with *error set when the file cannot be opened as a workbook. The limits must
// outlive the returned source, which keeps a reference to them.
std::unique_ptr<WorkbookSource> openXlsx(const std::string& path, const ReadLimits& limits, ReadError* error) {
    auto book = std::make_unique<XlsxBook>(limits);
    if (!book->open(path, error)) return nullptr;
    return book;
}

}  // namespace velt::xlsx
