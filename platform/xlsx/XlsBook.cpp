// The legacy .xls side of WorkbookReader: the workbook stream of the compound
// file is decoded here, record by record, for BIFF8 (Excel 97 and later) and
// BIFF5 (Excel 5 and 95). Every read is checked against the record it is in,
// so a damaged file gives a message, never a read outside the file's bytes.
//
// Cells come from every record kind that holds a value: texts from LABEL,
// LABELSST (through the shared-string table, SST, with its continuation
// records and its rich and phonetic runs) and RSTRING; numbers, booleans,
// errors and cached formula results from NUMBER, RK, MULRK, BOOLERR, FORMULA
// and STRING, converted by the same rules as an .xlsx cell. A cell record
// that cannot be decoded, or that the stream cuts short, stops the read with
// a message naming the sheet and the cell: a cell is never dropped silently.
// BIFF5 texts are 8-bit (or double-byte) texts in the workbook's code page.
//
// Time and memory follow the file's size whatever its records, within the
// bound WorkbookReader.h states: nothing is held per CONTINUE record, each
// shared string is checked once, cells are handed texts where they lie, and
// a sheet holds 16 bytes a cell while it is read (see XlsBook::Value).

#include "platform/text/Convert.h"
#include "platform/text/Utf8.h"
#include "platform/xlsx/CellText.h"
#include "platform/xlsx/CompoundFile.h"
#include "platform/xlsx/WorkbookSource.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <numeric>
#include <optional>

namespace velt::xlsx {

namespace {

constexpr int kXlsMaxColumns = 256;

enum : uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kCodePage = 0x0042,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kLabel = 0x0204,
    kLabelSst = 0x00FD,
    kRString = 0x00D6,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
    kString = 0x0207,
    kContinue = 0x003C,
    kBlank = 0x0201,
    kMulBlank = 0x00BE,
};

// The kinds of substream a BOF record starts (BIFF5 and BIFF8).
constexpr uint16_t kGlobalsSubstream = 0x0005;

uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
double leDouble(const unsigned char* p) {
    uint64_t bits = uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
double rkValue(uint32_t rk) {
    double d;
    if (rk & 2) {
        d = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (rk & 1) ? d / 100 : d;
}

const char* errorText(unsigned code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        default:
            return "#N/A";
    }
}

// UTF-16 code units of a UTF-8 text, the unit of the cell text limit.
std::size_t utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

// "B3": a cell's place as a spreadsheet program names it.
std::string cellName(unsigned row, unsigned col) {
    std::string letters;
    for (unsigned c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// The records of a BIFF stream, in order, each with its data.
class Records {
public:
    explicit Records(const std::string& stream, std::size_t offset = 0) : m_s(stream), m_pos(offset) {}
    // The next record. False at the end of the stream, and also where the
    // stream ends inside a record: cut() tells that apart, and then the
    // record's type and the `available` bytes of its data are set.
    bool next() {
        m_cut = false;
        if (m_pos >= m_s.size()) return false;
        const std::size_t left = m_s.size() - m_pos;
        const auto* p = reinterpret_cast<const unsigned char*>(m_s.data() + m_pos);
        start = m_pos;
        if (left < 4) {
            m_cut = true;
            type = left >= 2 ? le16(p) : 0;
            size = 0;
            data = p + left;
            available = 0;
            return false;
        }
        type = le16(p);
        size = le16(p + 2);
        data = p + 4;
        if (left - 4 < size) {
            m_cut = true;
            available = left - 4;
            return false;
        }
        available = size;
        m_pos += 4 + std::size_t(size);
        return true;
    }
    bool cut() const { return m_cut; }
    // Where the next record starts.
    std::size_t position() const { return m_pos; }
    // The next record's type without moving on; 0 at the end.
    uint16_t peekType() const {
        if (m_pos > m_s.size() || m_s.size() - m_pos < 4) return 0;
        return le16(reinterpret_cast<const unsigned char*>(m_s.data() + m_pos));
    }
    // The stream's first byte.
    const unsigned char* base() const { return reinterpret_cast<const unsigned char*>(m_s.data()); }
    uint16_t type = 0;
    uint16_t size = 0;
    std::size_t available = 0;
    std::size_t start = 0;  // where the record starts in the stream
    const unsigned char* data = nullptr;

private:
    const std::string& m_s;
    std::size_t m_pos;
    bool m_cut = false;
};

// What follows a string in the data it is part of: nothing (the text of a
// cell record), the next string of the shared-string table, or something
// that cannot be checked.
enum class After { Nothing, NextString, Unknown };

// Whether a text that goes on in the next record finds a flags byte there:
// always, as the format says; never, as some writers write; or as the
// records around it say (see Continued::characters).
enum class ContinuationFlags { Format, None, Guess };

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The data of a record and of the CONTINUE records after it, read as one
// sequence that knows where each record begins: a text continued in the
// next record starts there with a flags byte of its own. It reads the
// records where they lie in the stream and holds nothing of its own, so a
// record followed by a flood of (empty) CONTINUE records costs no memory,
// and a copy (to read the same data once more) costs nothing.
class Continued {
public:
    void setFlags(ContinuationFlags flags) { m_flags = flags; }
    // Whether a string's length counts characters, a pair of surrogates as
    // one, instead of the format's UTF-16 code units (see readSharedStrings).
    void setCountCodePoints(bool on) { m_codePoints = on; }
    // Takes the current record of `r` and every CONTINUE record after it;
    // `r` moves past them.
    explicit Continued(Records& r) : m_base(r.base()), m_first(r.start) {
        m_dataEnd = r.start + 4 + r.size;
        m_bytes = r.size;
        while (r.peekType() == kContinue && r.next()) {
            m_bytes += r.size;
            if (r.size > 0) m_dataEnd = r.start + 4 + r.size;
        }
        m_end = r.position();
        m_part = m_first;
    }
    // The bytes of data in all the records.
    std::size_t dataBytes() const { return m_bytes; }
    bool atEnd() {
        settle();
        return m_part >= m_end;
    }
    bool byte(uint8_t* v) {
        settle();
        if (m_part >= m_end) return false;
        *v = data(m_part)[m_pos++];
        return true;
    }
    bool u16(uint16_t* v) {
        uint8_t a, b;
        if (!byte(&a) || !byte(&b)) return false;
        *v = uint16_t(a | (b << 8));
        return true;
    }
    bool u32(uint32_t* v) {
        uint16_t a, b;
        if (!u16(&a) || !u16(&b)) return false;
        *v = uint32_t(a) | (uint32_t(b) << 16);
        return true;
    }
    bool skip(std::size_t n) {
        while (n > 0) {
            settle();
            if (m_part >= m_end) return false;
            const std::size_t step = std::min(n, size(m_part) - m_pos);
            m_pos += step;
            n -= step;
        }
        return true;
    }
    // n bytes as they stand, across record boundaries (the 8-bit texts of
    // BIFF5 go on in the next record without a flags byte).
    bool bytes(std::size_t n, std::string* out) {
        out->clear();
        while (n > 0) {
            settle();
            if (m_part >= m_end) return false;
            const std::size_t step = std::min(n, size(m_part) - m_pos);
            out->append(reinterpret_cast<const char*>(data(m_part) + m_pos), step);
            m_pos += step;
            n -= step;
        }
        return true;
    }

    // The characters of a BIFF8 string whose flags byte was read: cch
    // characters of one or two bytes, then `trailing` bytes of formatting
    // runs and phonetic text, then what `after` says. Where the characters
    // go on in the next record, that record starts with a flags byte of its
    // own. Some writers leave it out (and even split a character between two
    // records), so at the first such place both readings are followed to the
    // end of the string, and the one whose end fits what comes after it is
    // taken: the format's reading when both fit or neither does. A first
    // byte other than 0 or 1 is never a flags byte.
    bool characters(std::size_t cch, bool wide, std::u16string* out, std::size_t trailing, After after) {
        std::size_t left = cch;
        int carry = -1;  // the low byte of a character split between records
        bool decided = false, flagged = true;
        // The characters may start in the next record, after its flags byte.
        bool boundary = m_part >= m_end || m_pos >= size(m_part);
        while (left > 0) {
            if (boundary) {
                if (m_part >= m_end) return false;
                m_part = following(m_part);
                m_pos = 0;
                if (m_part >= m_end) return false;
                const unsigned char* rec = data(m_part);
                const std::size_t recSize = size(m_part);
                if (m_flags == ContinuationFlags::Format && (carry >= 0 || (recSize > 0 && rec[0] > 1)))
                    return false;  // no writer that follows the format splits a character
                if (carry < 0 && m_flags != ContinuationFlags::None) {
                    if (!decided) {
                        flagged = m_flags == ContinuationFlags::Format || fits(true, left, wide, trailing, after) ||
                                  !fits(false, left, wide, trailing, after);
                        decided = true;
                    }
                    if (flagged && recSize > 0 && rec[0] <= 1) {
                        wide = rec[0] & 1;
                        m_pos = 1;
                    }
                }
            }
            const unsigned char* p = data(m_part) + m_pos;
            std::size_t avail = size(m_part) - m_pos;
            while (left > 0 && avail > 0) {
                char16_t c;
                if (!wide) {
                    c = char16_t(*p);
                    ++p, --avail;
                } else if (carry >= 0) {
                    c = char16_t(carry | (*p << 8));
                    carry = -1;
                    ++p, --avail;
                } else if (avail >= 2) {
                    c = char16_t(le16(p));
                    p += 2, avail -= 2;
                } else {
                    carry = *p;
                    ++p, --avail;
                    continue;
                }
                out->push_back(c);
                // Counting characters, the high half of a pair is not one.
                if (!(m_codePoints && isHighSurrogate(c))) --left;
            }
            m_pos = std::size_t(p - data(m_part));
            boundary = true;
        }
        return true;
    }

private:
    const unsigned char* data(std::size_t part) const { return m_base + part + 4; }
    std::size_t size(std::size_t part) const { return le16(m_base + part + 2); }
    std::size_t following(std::size_t part) const { return part + 4 + size(part); }

    // Moves past a record that has been read to its end.
    void settle() {
        while (m_part < m_end && m_pos >= size(m_part)) {
            m_part = following(m_part);
            m_pos = 0;
        }
    }

    // Whether the rest of a string, read from the start of the current
    // record with (flagged) or without a flags byte at each record it goes
    // on in, ends where what follows it can be. (Only the Guess reading
    // asks, which counts code units.)
    bool fits(bool flagged, std::size_t left, bool wide, std::size_t trailing, After after) const {
        std::size_t part = m_part, pos = 0;
        bool carry = false;
        for (;; part = following(part)) {
            if (part >= m_end) return false;
            const unsigned char* rec = data(part);
            const std::size_t recSize = size(part);
            pos = 0;
            if (flagged && !carry) {
                if (recSize == 0 || rec[0] > 1) return false;
                wide = rec[0] & 1;
                pos = 1;
            }
            const std::size_t owed = wide ? 2 * left - (carry ? 1 : 0) : left;
            const std::size_t avail = recSize - pos;
            if (owed <= avail) {
                pos += owed;
                break;
            }
            if (wide) {
                const std::size_t got = avail + (carry ? 1 : 0);
                left -= got / 2;
                carry = got % 2;
                // A writer that gives each record its flags byte never
                // splits a character.
                if (carry && flagged) return false;
            } else {
                left -= avail;
            }
        }
        while (trailing > 0) {
            const std::size_t step = std::min(trailing, size(part) - pos);
            pos += step;
            trailing -= step;
            if (trailing > 0) {
                part = following(part);
                if (part >= m_end) return false;
                pos = 0;
            }
        }
        // At the end when nothing but empty records follow.
        const bool atEnd = pos == size(part) && following(part) >= m_dataEnd;
        switch (after) {
            case After::Nothing:
                return atEnd;
            case After::NextString: {
                // The next string starts here: its length, then a flags byte
                // with no bits but the format's, or in the next record.
                const std::size_t room = size(part) - pos;
                return atEnd || room == 0 || (room >= 3 && (data(part)[pos + 2] & 0xF2) == 0);
            }
            case After::Unknown:
                return true;
        }
        return true;
    }

    const unsigned char* m_base;
    std::size_t m_first;        // where the first record starts in the stream
    std::size_t m_end = 0;      // where the records end
    std::size_t m_dataEnd = 0;  // where the last record with data ends
    std::size_t m_bytes = 0;
    std::size_t m_part = 0;  // the record being read
    std::size_t m_pos = 0;   // in its data
    ContinuationFlags m_flags = ContinuationFlags::Guess;
    bool m_codePoints = false;
};

// The 8-bit (and double-byte) texts of a BIFF5 workbook, in the code page its
// CODEPAGE record names, as UTF-8. Bytes that are no character of the code
// page become U+FFFD each.
class CodePageText {
public:
    CodePageText() = default;
    ~CodePageText() { closeHandle(); }
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    // False when the code page is none that the C library can convert.
    bool open(int codePage) {
        closeHandle();
        m_latin1 = false;
        m_known.reset();
        // 1200 is UTF-16, which an 8-bit text cannot be: its bytes are the
        // characters below U+0100, as in a BIFF8 text without its high bytes.
        if (codePage == 1200) {
            m_latin1 = true;
            return true;
        }
        if ((m_known = text::encodingFromCodePage(codePage))) return true;
        m_cd = ::iconv_open("UTF-8", iconvName(codePage).c_str());
        return m_cd != reinterpret_cast<iconv_t>(-1);
    }

    std::string decode(std::string_view bytes) {
        std::string out;
        if (m_latin1) {
            for (unsigned char c : bytes) text::appendUtf8(out, char32_t(c));
            return out;
        }
        if (m_known) return text::toUtf8(bytes, *m_known, text::OnError::Replace);
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());  // iconv never writes through it
        std::size_t inLeft = bytes.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outp = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t r = ::iconv(m_cd, &in, &inLeft, &outp, &outLeft);
            const int err = errno;
            out.append(buffer, std::size_t(outp - buffer));
            if (r != std::size_t(-1) || err == E2BIG) continue;
            text::appendUtf8(out, U'\uFFFD');
            if (err == EINVAL) break;  // a double-byte character cut off at the end
            ++in, --inLeft;
        }
        return out;
    }

private:
    // The C library's name of a Windows code page number.
    static std::string iconvName(int codePage) {
        switch (codePage) {
            case 367:
            case 20127:
                return "ASCII";
            case 10000:
            case 32768:  // the Macintosh code page as the oldest workbooks number it
                return "MACINTOSH";
            case 10017:
                return "MACUKRAINIAN";
            case 10029:
                return "MAC-CENTRALEUROPE";
            case 10079:
                return "MAC-IS";
            case 20866:
                return "KOI8-R";
            case 21866:
                return "KOI8-U";
            case 20932:
                return "EUC-JP-MS";
            case 32769:  // Windows Latin 1 as the oldest workbooks number it
                return "CP1252";
            case 50220:
            case 50221:
            case 50222:
                return "ISO-2022-JP";
            case 51936:
                return "EUC-CN";
            case 54936:
                return "GB18030";
            case 28603:
                return "ISO-8859-13";
            case 28605:
                return "ISO-8859-15";
            default:
                break;
        }
        if (codePage >= 28591 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
        return "CP" + std::to_string(codePage);
    }

    void closeHandle() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(m_cd);
        m_cd = reinterpret_cast<iconv_t>(-1);
    }

    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
    bool m_latin1 = false;
    std::optional<text::Encoding> m_known;
};

bool isCellRecord(uint16_t type) {
    switch (type) {
        case kNumber:
        case kRk:
        case kMulRk:
        case kBoolErr:
        case kFormula:
        case kLabel:
        case kLabelSst:
        case kRString:
        case kBlank:
        case kMulBlank:
            return true;
        default:
            return false;
    }
}

constexpr uint32_t kNoTwin = UINT32_MAX;

const char* const kDamagedStrings =
    "공유 문자열 표가 손상되었습니다. 표의 마지막 문자열 뒤에 바이트가 남아 있어 문자열이 잘렸을 수 있습니다.";

class XlsBook final : public WorkbookSource {
public:
    XlsBook(const ReadLimits& limits) : m_limits(limits) {}
    WorkbookFormat format() const override { return WorkbookFormat::Xls; }

    bool open(const std::string& path, ReadError* error) {
        std::string why;
        if (!m_file.open(path, &why))
            return setError(error, ReadErrorKind::Damaged, "복합 문서 파일이 손상되었습니다. " + why);
        if (m_file.hasStream("EncryptedPackage"))
            return setError(error, ReadErrorKind::Encrypted, "암호로 보호된 통합 문서입니다.");
        m_streamName = m_file.hasStream("Workbook") ? "Workbook" : m_file.hasStream("Book") ? "Book" : "";
        if (m_streamName.empty())
            return setError(error, ReadErrorKind::NotWorkbook, "복합 문서 파일에 통합 문서가 들어 있지 않습니다.");
        if (!loadStream(error)) return false;
        return readGlobals(error);
    }

    bool readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) override;

private:
    // A sheet of the workbook; its name is in m_sheetNames at the same
    // index.
    struct Sheet {
        uint32_t offset = 0;      // where its records start in the stream
        uint32_t twin = kNoTwin;  // the first other sheet whose records start there
    };
    // A cell of the sheet being read, in 16 bytes: a sheet holds as many as
    // its records give (a MULRK gives one for every six bytes). A text is
    // not held but read again from its record when its row is handed over.
    struct Value {
        enum Kind : uint8_t { Number, Boolean, Error, Text, SharedText };
        uint32_t key = 0;  // row * 256 + column
        uint16_t xf = 0;
        Kind kind = Number;
        union {
            double number = 0;
            // Text: where its record starts in the stream (a LABEL or
            // RSTRING, or the STRING after a formula); SharedText: the
            // index in the shared strings.
            uint64_t at;
        };
    };

    // A short string of cch characters starting at p (BIFF8: a flags byte
    // first), wholly inside one record; BIFF5 strings are in the workbook's
    // code page. Returns the bytes used, or 0 when the record is too short.
    std::size_t readString(const unsigned char* p, std::size_t avail, std::size_t cch, std::string* out) const {
        if (!m_biff8) {
            if (cch > avail) return 0;
            *out = m_narrow.decode(std::string_view(reinterpret_cast<const char*>(p), cch));
            return cch;
        }
        if (avail < 1) return 0;
        const bool wide = p[0] & 1;
        const std::size_t bytes = wide ? 2 * cch : cch;
        if (1 + bytes > avail) return 0;
        std::u16string u;
        for (std::size_t i = 0; i < cch; ++i) u.push_back(wide ? char16_t(le16(p + 1 + 2 * i)) : char16_t(p[1 + i]));
        *out = text::utf16ToUtf8(u, text::OnError::Replace);
        return 1 + bytes;
    }

    // A BIFF8 string with a flags byte after its length: its characters,
    // then the formatting runs (4 bytes each) and the phonetic block when
    // the flags say they are there. False when the data ends inside it.
    // *units: its length in UTF-16 code units.
    static bool readUnicodeString(Continued& in, std::size_t cch, std::string* out, After after,
                                  std::size_t* units = nullptr) {
        uint8_t flags = 0;
        if (!in.byte(&flags)) return false;
        uint16_t runs = 0;
        uint32_t phonetic = 0;
        if ((flags & 0x08) && !in.u16(&runs)) return false;
        if ((flags & 0x04) && !in.u32(&phonetic)) return false;
        std::u16string u;
        const std::size_t trailing = 4 * std::size_t(runs) + phonetic;
        if (!in.characters(cch, flags & 1, &u, trailing, after)) return false;
        if (!in.skip(4 * std::size_t(runs)) || !in.skip(phonetic)) return false;
        *out = text::utf16ToUtf8(u, text::OnError::Replace);
        if (units) *units = u.size();
        return true;
    }

    // A BIFF5 string of cch bytes in the code page; a long one goes on in
    // CONTINUE records, byte for byte.
    bool readNarrowString(Continued& in, std::size_t cch, std::string* out) const {
        std::string bytes;
        if (!in.bytes(cch, &bytes)) return false;
        *out = m_narrow.decode(bytes);
        return true;
    }

    // A text of a cell record: BIFF8 with its flags byte, BIFF5 in the code
    // page.
    bool readCellString(Continued& in, std::size_t cch, std::string* out, After after) const {
        return m_biff8 ? readUnicodeString(in, cch, out, after) : readNarrowString(in, cch, out);
    }

    // The text of a LABEL, RSTRING or STRING record, the current record of
    // `r`, with the CONTINUE records after it, past which `r` moves. False
    // when the records end inside it.
    bool recordText(Records& r, std::string* text) const {
        const uint16_t type = r.type;
        const std::size_t cch = type == kString || r.size < 8 ? 0 : le16(r.data + 6);
        Continued in(r);
        text->clear();
        if (type == kString) {
            uint16_t n = 0;
            return in.u16(&n) && readCellString(in, n, text, After::Nothing);
        }
        in.skip(8);
        return cch == 0 || readCellString(in, cch, text, type == kLabel ? After::Nothing : After::Unknown);
    }

    // The text of the record at `at`, which the sheet's first reading found
    // sound.
    std::string textAt(uint64_t at) const {
        Records r(m_stream, std::size_t(at));
        std::string text;
        if (r.next()) recordText(r, &text);
        return text;
    }

    bool loadStream(ReadError* error) {
        std::string why;
        if (!m_file.readStream(m_streamName, &m_stream, &why))
            return setError(error, ReadErrorKind::Damaged, "통합 문서 스트림이 손상되었습니다. " + why);
        return true;
    }

    bool tooLong(std::string_view text) const { return utf16Length(text) > m_limits.maxCellChars; }

    std::string_view sharedString(uint32_t i) const {
        return std::string_view(m_stringBytes).substr(m_stringStarts[i], m_stringStarts[i + 1] - m_stringStarts[i]);
    }
    std::size_t sharedStringCount() const { return m_stringStarts.size() - 1; }

    // The shared strings, from the SST record and its continuations. Each is
    // checked against the cell text limit once, here, so that a cell naming
    // it costs the same whatever its length. A table cut short keeps the
    // strings read before the cut; a cell that names a string beyond them
    // fails when its sheet is read.
    //
    // A table is read as the format says first, with a flags byte wherever
    // a string goes on in the next record; when that reading does not end
    // exactly where the table's records end, it is read again as a writer
    // that leaves the flags bytes out writes it; then as the format says but
    // with each string's length counting a pair of surrogates as one
    // character, as a writer (gnumeric) counts the length of a string that
    // goes on in the next record; and when none does, string by string as
    // the records around each say. A reading that reads every declared
    // string with bytes left after the last fits only where those bytes
    // are whole strings too, ending with the table (more strings than the
    // table declares). When that last reading does not fit either, the
    // table is damaged: a string may have come out cut, so every cell that
    // names one is refused.
    bool readSharedStrings(Records& r, ReadError* error) {
        const Continued table(r);
        struct Reading {
            ContinuationFlags flags;
            bool codePoints;
        };
        static constexpr Reading kReadings[] = {{ContinuationFlags::Format, false},
                                                {ContinuationFlags::None, false},
                                                {ContinuationFlags::Format, true},
                                                {ContinuationFlags::Guess, false}};
        bool reserved = false;
        for (const Reading& reading : kReadings) {
            Continued in = table;
            in.setFlags(reading.flags);
            in.setCountCodePoints(reading.codePoints);
            m_stringBytes.clear();
            m_stringStarts.assign(1, 0);
            m_longStrings.clear();
            uint32_t total = 0, unique = 0;
            if (!in.u32(&total) || !in.u32(&unique)) return true;
            if (!reserved) {
                // Room for as many strings as the table can hold (each takes
                // three bytes at least) and for their text, which takes at
                // most two bytes of UTF-8 for each byte of the table: the
                // lists never grow by copying themselves.
                const std::size_t most = std::min<std::size_t>(unique, table.dataBytes() / 3);
                m_stringStarts.reserve(most + 1);
                m_longStrings.reserve(most);
                m_stringBytes.reserve(std::min(2 * table.dataBytes(), m_limits.maxSharedStringBytes));
                reserved = true;
            }
            bool cut = false;
            for (uint32_t i = 0; i < unique && !in.atEnd(); ++i) {
                uint16_t cch = 0;
                std::string text;
                std::size_t units = 0;
                if (!in.u16(&cch) || !readUnicodeString(in, cch, &text, After::NextString, &units)) {
                    cut = true;
                    break;
                }
                if (sharedStringCount() >= m_limits.maxSharedStrings ||
                    m_stringBytes.size() + text.size() > m_limits.maxSharedStringBytes ||
                    m_stringBytes.size() + text.size() > UINT32_MAX)
                    return setError(error, ReadErrorKind::TooLarge, "공유 문자열이 너무 많습니다.");
                m_stringBytes += text;
                m_stringStarts.push_back(uint32_t(m_stringBytes.size()));
                m_longStrings.push_back(units > m_limits.maxCellChars);
            }
            // Bytes left after the declared strings are no harm where they
            // are whole strings themselves, ending where the table ends (a
            // writer that counted its strings wrong): the declared ones then
            // came out whole. A cell naming one of the others names a
            // string past the table.
            m_damagedStrings = !cut && !in.atEnd() && !onlyWholeStringsLeft(in);
            m_declaredStrings = unique;
            if (!cut && !m_damagedStrings) break;
        }
        return true;
    }

    // Whether what is left of a table, from `in` on, is strings read whole
    // that end exactly where the table ends.
    static bool onlyWholeStringsLeft(Continued in) {
        std::string text;
        while (!in.atEnd()) {
            uint16_t cch = 0;
            if (!in.u16(&cch) || !readUnicodeString(in, cch, &text, After::NextString)) return false;
        }
        return true;
    }

    bool readGlobals(ReadError* error) {
        Records r(m_stream);
        if (!r.next() || r.type != kBof || r.size < 4)
            return setError(error, ReadErrorKind::Damaged, "통합 문서 스트림이 통합 문서로 시작하지 않습니다.");
        m_biff8 = le16(r.data) >= 0x0600;
        const std::size_t first = r.position();
        // A first look over the workbook's records: whether it is encrypted,
        // its code page (BIFF5 texts are in it, and it may come after some
        // of them), and how many sheets and cell formats it lists, so that
        // their lists are made just as long as they need to be.
        int codePage = 1252;  // Windows Latin 1 when the workbook names none
        std::size_t sheets = 0, xfs = 0;
        while (r.next() && r.type != kEof) {
            switch (r.type) {
                case kFilePass:
                    return setError(error, ReadErrorKind::Encrypted, "암호로 보호된 통합 문서입니다.");
                case kCodePage:
                    if (r.size >= 2) codePage = le16(r.data);
                    break;
                case kBoundSheet:
                    ++sheets;
                    break;
                case kXf:
                    ++xfs;
                    break;
                default:
                    break;
            }
        }
        if (!m_biff8 && !m_narrow.open(codePage))
            return setError(error, ReadErrorKind::Unsupported,
                            "통합 문서의 코드 페이지 " + std::to_string(codePage) + "은(는) 읽을 수 없는 코드 페이지입니다.");
        m_sheets.reserve(sheets);
        m_sheetNames.reserve(sheets);
        std::vector<uint16_t> xfFormats;
        xfFormats.reserve(xfs);
        // For each number format identifier: whether the workbook gives a
        // code for it, and whether that code shows a date.
        std::vector<bool> coded(0x10000), dated(0x10000);
        bool sst = false;
        Records g(m_stream, first);
        while (g.next() && g.type != kEof) {
            switch (g.type) {
                case kDateMode:
                    if (g.size >= 2) m_date1904 = le16(g.data) == 1;
                    break;
                case kFormat: {
                    if (g.size < 3) break;
                    const int id = le16(g.data);
                    std::string code;
                    if (m_biff8 && g.size >= 5)
                        readString(g.data + 4, g.size - 4u, le16(g.data + 2), &code);
                    else if (!m_biff8)
                        readString(g.data + 3, g.size - 3u, g.data[2], &code);
                    coded[std::size_t(id)] = true;
                    dated[std::size_t(id)] = isDateFormat(id, code);
                    break;
                }
                case kXf:
                    if (g.size >= 4) xfFormats.push_back(le16(g.data + 2));
                    break;
                case kBoundSheet: {
                    std::string name;
                    if (g.size < 8 || !readString(g.data + 7, g.size - 7u, g.data[6], &name))
                        return setError(error, ReadErrorKind::Damaged, "통합 문서의 시트 목록이 손상되었습니다.");
                    m_sheets.push_back({le32(g.data), kNoTwin});
                    m_sheetNames.push_back(std::move(name));
                    break;
                }
                case kSst:
                    if (!sst && m_biff8 && !readSharedStrings(g, error)) return false;
                    sst = true;
                    break;
                default:
                    break;
            }
        }
        // The stream ended inside the shared-string table's record: its
        // strings are cut off with the stream.
        if (g.cut() && g.type == kSst) m_stringsCut = true;
        // A sheet's records come after the workbook's own.
        m_globalsEnd = g.position();
        m_dateXf.reserve(xfFormats.size());
        for (const uint16_t id : xfFormats) m_dateXf.push_back(coded[id] ? bool(dated[id]) : isDateFormat(id, {}));
        findTwins();
        return true;
    }

    // Sheets whose records start at the same place: each names the first
    // other one (in the workbook's order), found once for all sheets.
    void findTwins() {
        std::vector<uint32_t> byOffset(m_sheets.size());
        std::iota(byOffset.begin(), byOffset.end(), 0u);
        std::sort(byOffset.begin(), byOffset.end(), [&](uint32_t a, uint32_t b) {
            return m_sheets[a].offset != m_sheets[b].offset ? m_sheets[a].offset < m_sheets[b].offset : a < b;
        });
        for (std::size_t i = 0; i < byOffset.size();) {
            std::size_t end = i + 1;
            while (end < byOffset.size() && m_sheets[byOffset[end]].offset == m_sheets[byOffset[i]].offset) ++end;
            if (end - i > 1) {
                m_sheets[byOffset[i]].twin = byOffset[i + 1];
                for (std::size_t k = i + 1; k < end; ++k) m_sheets[byOffset[k]].twin = byOffset[i];
            }
            i = end;
        }
    }

    // How many cells the records of the sheet starting at `offset` give at
    // most, so that the list that holds them is made just that long.
    std::size_t countValues(std::size_t offset) const {
        Records r(m_stream, offset);
        std::size_t n = 0;
        int depth = 0;
        while (r.next()) {
            if (r.type == kBof) {
                ++depth;
            } else if (r.type == kEof) {
                if (--depth <= 0) break;
            } else if (depth == 1 && isCellRecord(r.type) && r.type != kBlank && r.type != kMulBlank) {
                n += r.type == kMulRk ? (r.size >= 6 ? (r.size - 6u) / 6 : 0) : 1;
            }
        }
        return n;
    }

    // Every cell of the sheet, keyed by place; later records for a place
    // win.
    bool readValues(std::size_t index, std::vector<Value>* values, ReadError* error) const {
        const Sheet& sheet = m_sheets[index];
        const std::string where = "시트 \"" + m_sheetNames[index] + "\"";
        // The sheet's records start after the workbook's own, at a place no
        // other sheet names: a sheet read from another's records would show
        // that sheet's cells as its own.
        if (sheet.offset < m_globalsEnd)
            return setError(error, ReadErrorKind::Damaged,
                            where + "의 레코드 위치가 시트가 아닌 통합 문서 자체의 레코드를 가리킵니다.");
        if (sheet.twin != kNoTwin)
            return setError(error, ReadErrorKind::Damaged,
                            where + "의 레코드 위치가 시트 \"" + m_sheetNames[sheet.twin] + "\"의 레코드 위치와 같습니다.");
        Records r(m_stream, sheet.offset);
        if (!r.next() || r.type != kBof || (r.size >= 4 && le16(r.data + 2) == kGlobalsSubstream))
            return setError(error, ReadErrorKind::Damaged,
                            where + "의 레코드가 통합 문서가 가리키는 곳에서 시작하지 않습니다.");
        values->reserve(countValues(sheet.offset));
        auto cellError = [&](unsigned row, unsigned col, const std::string& why) {
            return setError(error, ReadErrorKind::Damaged,
                            where + "의 " + cellName(row, col) + " 셀을 읽을 수 없습니다. " + why);
        };
        auto tooLongError = [&](unsigned row, unsigned col) {
            return setError(error, ReadErrorKind::TooLarge,
                            where + "의 " + cellName(row, col) + " 셀의 내용이 " +
                                std::to_string(m_limits.maxCellChars) + "자보다 깁니다.");
        };
        // A cell record's place and format; false (with the message) when the
        // record is too short for them or the column is beyond the last.
        auto place = [&](std::size_t need, Value* v) {
            if (r.size < 6) return setError(error, ReadErrorKind::Damaged, where + "에 잘린 셀 레코드가 있습니다.");
            const unsigned row = le16(r.data), col = le16(r.data + 2);
            if (col >= kXlsMaxColumns) return cellError(row, col, "열이 IV열을 넘습니다.");
            if (r.size < need) return cellError(row, col, "셀 레코드가 잘려 있습니다.");
            v->key = uint32_t(row) * kXlsMaxColumns + col;
            v->xf = le16(r.data + 4);
            return true;
        };
        int depth = 1;  // charts embedded in a sheet bring their own BOF..EOF
        // A formula whose text result is to come in the STRING record after
        // it, before any other cell (its shared or array formula may come
        // between): its place in `values`, or -1.
        std::ptrdiff_t pendingString = -1;
        auto missingString = [&] {
            const Value& f = (*values)[std::size_t(pendingString)];
            return cellError(f.key / kXlsMaxColumns, f.key % kXlsMaxColumns, "수식 결과의 문자열이 없습니다.");
        };
        std::string text;  // a text cell's text, read to check it
        while (depth > 0 && r.next()) {
            if (pendingString >= 0 && (isCellRecord(r.type) || r.type == kBof || r.type == kEof)) return missingString();
            if (r.type == kBof) {
                ++depth;
                continue;
            }
            if (r.type == kEof) {
                --depth;
                continue;
            }
            if (depth != 1) continue;
            Value v;
            switch (r.type) {
                case kNumber:
                    if (!place(14, &v)) return false;
                    v.number = leDouble(r.data + 6);
                    values->push_back(v);
                    break;
                case kRk:
                    if (!place(10, &v)) return false;
                    v.number = rkValue(le32(r.data + 6));
                    values->push_back(v);
                    break;
                case kMulRk: {
                    if (!place(6, &v)) return false;
                    const unsigned row = le16(r.data), first = le16(r.data + 2);
                    // Place, then six bytes per cell, then the last column.
                    if ((r.size - 6u) % 6 != 0) return cellError(row, first, "셀 레코드의 길이가 맞지 않습니다.");
                    const std::size_t n = (r.size - 6u) / 6;
                    if (first + n > kXlsMaxColumns) return cellError(row, first, "열이 IV열을 넘습니다.");
                    for (std::size_t i = 0; i < n; ++i) {
                        Value c;
                        c.key = uint32_t(row) * kXlsMaxColumns + unsigned(first + i);
                        c.xf = le16(r.data + 4 + 6 * i);
                        c.number = rkValue(le32(r.data + 6 + 6 * i));
                        values->push_back(c);
                    }
                    break;
                }
                case kBoolErr:
                    if (!place(8, &v)) return false;
                    v.kind = r.data[7] ? Value::Error : Value::Boolean;
                    v.number = r.data[6];
                    values->push_back(v);
                    break;
                case kFormula: {
                    if (!place(14, &v)) return false;
                    const unsigned char* res = r.data + 6;
                    if (le16(res + 6) != 0xFFFF) {
                        v.number = leDouble(res);
                        values->push_back(v);
                    } else if (res[0] == 0) {
                        v.kind = Value::Text;
                        v.at = 0;  // the STRING record's place, once it comes
                        pendingString = std::ptrdiff_t(values->size());
                        values->push_back(v);
                    } else if (res[0] == 1) {
                        v.kind = Value::Boolean;
                        v.number = res[2];
                        values->push_back(v);
                    } else if (res[0] == 2) {
                        v.kind = Value::Error;
                        v.number = res[2];
                        values->push_back(v);
                    } else if (res[0] != 3) {  // 3: an empty text, which is no cell text
                        return cellError(le16(r.data), le16(r.data + 2),
                                         "수식 결과의 종류 " + std::to_string(res[0]) + "을(를) 알 수 없습니다.");
                    }
                    break;
                }
                case kString: {
                    if (pendingString < 0) break;
                    Value& f = (*values)[std::size_t(pendingString)];
                    pendingString = -1;
                    const unsigned row = f.key / kXlsMaxColumns;
                    const unsigned col = f.key % kXlsMaxColumns;
                    f.at = r.start;
                    if (!recordText(r, &text)) return cellError(row, col, "수식 결과의 문자열이 잘려 있습니다.");
                    if (tooLong(text)) return tooLongError(row, col);
                    break;
                }
                case kLabel:
                case kRString: {
                    // A text of its own: its length, then (BIFF8) a flags
                    // byte and the characters, or (BIFF5) bytes in the code
                    // page; RSTRING's formatting runs follow and are passed
                    // over.
                    if (!place(8, &v)) return false;
                    const unsigned row = le16(r.data), col = le16(r.data + 2);
                    v.kind = Value::Text;
                    v.at = r.start;
                    if (!recordText(r, &text)) return cellError(row, col, "셀의 문자열이 레코드보다 깁니다.");
                    if (tooLong(text)) return tooLongError(row, col);
                    values->push_back(v);
                    break;
                }
                case kLabelSst: {
                    if (!place(10, &v)) return false;
                    const unsigned row = le16(r.data), col = le16(r.data + 2);
                    const uint32_t isst = le32(r.data + 6);
                    if (m_damagedStrings) return cellError(row, col, kDamagedStrings);
                    // A table that ends before the strings it declares (inside
                    // one, or at its start), or whose record the stream ends
                    // in, lacks that string and every one after it: the file
                    // is cut, not short of a string it never had.
                    const bool cutOff = m_stringsCut || isst < m_declaredStrings;
                    if (isst == sharedStringCount() && cutOff)
                        return cellError(row, col, "공유 문자열 " + std::to_string(isst) + "번이 잘려 있습니다.");
                    if (isst > sharedStringCount() && cutOff)
                        return cellError(row, col,
                                         "공유 문자열 표가 " + std::to_string(sharedStringCount()) +
                                             "번 문자열에서 잘려 있어 " + std::to_string(isst) +
                                             "번 문자열을 읽을 수 없습니다.");
                    if (isst >= sharedStringCount())
                        return cellError(row, col,
                                         "공유 문자열 " + std::to_string(isst) + "번이 통합 문서에 없습니다.");
                    if (m_longStrings[isst]) return tooLongError(row, col);
                    v.kind = Value::SharedText;
                    v.at = isst;
                    values->push_back(v);
                    break;
                }
                default:
                    break;
            }
        }
        // The stream ended before the sheet did: inside a record, or with
        // records still owed.
        if (r.cut()) {
            if (isCellRecord(r.type) && r.available >= 4)
                return cellError(le16(r.data), le16(r.data + 2), "셀 레코드가 통합 문서 스트림의 끝을 넘습니다.");
            return setError(error, ReadErrorKind::Damaged,
                            where + "의 레코드가 통합 문서 스트림의 끝에서 잘려 있습니다.");
        }
        if (pendingString >= 0) return missingString();
        if (depth > 0)
            return setError(error, ReadErrorKind::Damaged,
                            where + "의 레코드가 끝나기 전에 통합 문서 스트림이 끝납니다.");
        return true;
    }

    // A cell's text. A shared string is handed over where it lies; the
    // other texts are made for the row and kept in `texts` while it is
    // handed over.
    std::string_view valueText(const Value& v, std::deque<std::string>* texts) const {
        switch (v.kind) {
            case Value::Boolean:
                return booleanText(v.number != 0);
            case Value::Error:
                return errorText(unsigned(v.number));
            case Value::SharedText:
                return sharedString(uint32_t(v.at));
            case Value::Text:
                return keep(texts, textAt(v.at));
            case Value::Number:
                break;
        }
        if (v.xf < m_dateXf.size() && m_dateXf[v.xf])
            if (auto date = serialDateText(v.number, m_date1904)) return keep(texts, std::move(*date));
        return keep(texts, formatNumber(v.number));
    }
    static std::string_view keep(std::deque<std::string>* texts, std::string text) {
        text.shrink_to_fit();  // a row of long texts holds no more than they take
        texts->push_back(std::move(text));
        return texts->back();
    }

    const ReadLimits& m_limits;
    CompoundFile m_file;
    std::string m_streamName;
    std::string m_stream;  // the workbook stream, read once
    std::size_t m_globalsEnd = 0;  // where the workbook's own records end
    bool m_biff8 = true;
    mutable CodePageText m_narrow;  // BIFF5: the workbook's code page
    std::vector<Sheet> m_sheets;
    // The shared strings, one after the other; string i is the bytes from
    // m_stringStarts[i] to m_stringStarts[i + 1].
    std::string m_stringBytes;
    std::vector<uint32_t> m_stringStarts{0};
    std::vector<bool> m_longStrings;  // beyond the cell text limit
    bool m_damagedStrings = false;    // bytes left after the table's last string
    uint32_t m_declaredStrings = 0;   // the strings the table says it holds
    bool m_stringsCut = false;        // the stream ends inside the table's record
    std::vector<bool> m_dateXf;       // by XF index
};

bool XlsBook::readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) {
    std::vector<Value> values;
    if (!readValues(index, &values, error)) return false;
    if (values.size() > UINT32_MAX)
        return setError(error, ReadErrorKind::TooLarge, "시트 \"" + m_sheetNames[index] + "\"의 셀이 너무 많습니다.");

    // The cells by place, the later of two records for one place after the
    // earlier. A sheet's records mostly come in that order already; else
    // the order is a list of indexes (4 bytes a cell, sorted in place, where
    // a stable sort of the cells would take a copy of them).
    const auto byPlace = [](const Value& a, const Value& b) { return a.key < b.key; };
    std::vector<uint32_t> order;
    if (!std::is_sorted(values.begin(), values.end(), byPlace)) {
        order.resize(values.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return values[a].key != values[b].key ? values[a].key < values[b].key : a < b;
        });
    }
    const auto at = [&](std::size_t i) -> const Value& { return order.empty() ? values[i] : values[order[i]]; };

    SheetRow row;
    row.row = -1;
    std::deque<std::string> texts;  // the row's texts that are not shared strings
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The last record given for the place.
        if (i + 1 < values.size() && at(i + 1).key == at(i).key) continue;
        const Value& v = at(i);
        const int r = int(v.key / kXlsMaxColumns);
        if (r != row.row) {
            if (!row.cells.empty() && !onRow(row)) return true;
            row.row = r;
            row.cells.clear();
            texts.clear();
        }
        const std::string_view text = valueText(v, &texts);
        if (!text.empty()) row.cells.push_back({int(v.key % kXlsMaxColumns), text});
    }
    if (!row.cells.empty()) onRow(row);
    return true;
}

}  // namespace

std::unique_ptr<WorkbookSource> openXls(const std::string& path, const ReadLimits& limits, ReadError* error) {
    auto book = std::make_unique<XlsBook>(limits);
    if (!book->open(path, error)) return nullptr;
    return book;
}

}  // namespace velt::xlsx
