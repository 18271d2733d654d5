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
// that cannot be decoded stops the read with a message naming the sheet and
// the cell: a cell is never dropped silently.

#include "platform/text/Convert.h"
#include "platform/text/Utf8.h"
#include "platform/xlsx/CellText.h"
#include "platform/xlsx/CompoundFile.h"
#include "platform/xlsx/WorkbookSource.h"

#include <algorithm>
#include <cstring>
#include <map>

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
};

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
    bool next() {
        if (m_pos > m_s.size() || m_s.size() - m_pos < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_s.data() + m_pos);
        type = le16(p);
        size = le16(p + 2);
        if (m_s.size() - m_pos - 4 < size) return false;
        data = p + 4;
        m_pos += 4 + std::size_t(size);
        return true;
    }
    // The next record's type without moving on; 0 at the end.
    uint16_t peekType() const {
        if (m_pos > m_s.size() || m_s.size() - m_pos < 4) return 0;
        return le16(reinterpret_cast<const unsigned char*>(m_s.data() + m_pos));
    }
    uint16_t type = 0;
    uint16_t size = 0;
    const unsigned char* data = nullptr;

private:
    const std::string& m_s;
    std::size_t m_pos;
};

// The data of a record and of the CONTINUE records after it, read as one
// sequence that knows where each record begins: a text continued in the
// next record starts there with a flags byte of its own.
class Continued {
public:
    // Takes the current record of `r` and every CONTINUE record after it.
    explicit Continued(Records& r) {
        m_parts.push_back({r.data, r.size});
        while (r.peekType() == kContinue && r.next()) m_parts.push_back({r.data, r.size});
    }
    bool atEnd() {
        settle();
        return m_part >= m_parts.size();
    }
    // Bytes left in the record being read.
    std::size_t leftInRecord() {
        settle();
        return m_part < m_parts.size() ? m_parts[m_part].second - m_pos : 0;
    }
    bool byte(uint8_t* v) {
        settle();
        if (m_part >= m_parts.size()) return false;
        *v = m_parts[m_part].first[m_pos++];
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
            if (m_part >= m_parts.size()) return false;
            const std::size_t step = std::min(n, m_parts[m_part].second - m_pos);
            m_pos += step;
            n -= step;
        }
        return true;
    }

    // The characters of a BIFF8 string whose flags byte was read: cch
    // characters of one or two bytes. Where the characters go on in the next
    // record, that record starts with a flags byte of its own. Some writers
    // leave it out and even split a character between two records: a record
    // that starts inside a character, or that holds exactly the bytes still
    // owed and does not start with a plausible flags byte, goes on without
    // one.
    bool characters(std::size_t cch, bool wide, std::u16string* out) {
        std::size_t left = cch;
        int carry = -1;  // the low byte of a character split between records
        // The characters may start in the next record, after its flags byte.
        bool boundary = m_part >= m_parts.size() || m_pos >= m_parts[m_part].second;
        while (left > 0) {
            if (boundary) {
                ++m_part;
                m_pos = 0;
                if (m_part >= m_parts.size()) return false;
                const auto& rec = m_parts[m_part];
                const std::size_t owed = wide ? 2 * left - (carry >= 0 ? 1 : 0) : left;
                const bool flagged = carry < 0 && rec.second > 0 && !(rec.second == owed && rec.first[0] > 1);
                if (flagged) {
                    wide = rec.first[0] & 1;
                    m_pos = 1;
                }
            }
            const unsigned char* p = m_parts[m_part].first + m_pos;
            std::size_t avail = m_parts[m_part].second - m_pos;
            while (left > 0 && avail > 0) {
                if (!wide) {
                    out->push_back(char16_t(*p));
                    ++p, --avail, --left;
                } else if (carry >= 0) {
                    out->push_back(char16_t(carry | (*p << 8)));
                    carry = -1;
                    ++p, --avail, --left;
                } else if (avail >= 2) {
                    out->push_back(char16_t(le16(p)));
                    p += 2, avail -= 2, --left;
                } else {
                    carry = *p;
                    ++p, --avail;
                }
            }
            m_pos = std::size_t(p - m_parts[m_part].first);
            boundary = true;
        }
        return true;
    }

private:
    // Moves past a record that has been read to its end.
    void settle() {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].second) {
            ++m_part;
            m_pos = 0;
        }
    }
    std::vector<std::pair<const unsigned char*, std::size_t>> m_parts;
    std::size_t m_part = 0;
    std::size_t m_pos = 0;
};

class XlsBook final : public WorkbookSource {
public:
    XlsBook(const ReadLimits& limits) : m_limits(limits) {}
    WorkbookFormat format() const override { return WorkbookFormat::Xls; }

    bool open(const std::string& path, ReadError* error) {
        std::string why;
        if (!m_file.open(path, &why))
            return setError(error, ReadErrorKind::Damaged, "복합 문서 파일이 손상되었습니다. (" + why + ")");
        if (m_file.hasStream("EncryptedPackage"))
            return setError(error, ReadErrorKind::Encrypted, "암호로 보호된 통합 문서입니다.");
        m_streamName = m_file.hasStream("Workbook") ? "Workbook" : m_file.hasStream("Book") ? "Book" : "";
        if (m_streamName.empty())
            return setError(error, ReadErrorKind::NotWorkbook, "복합 문서 파일에 통합 문서가 들어 있지 않습니다.");
        if (!loadStream(error)) return false;
        if (!readGlobals(error)) return false;
        for (const Sheet& sheet : m_sheets) m_sheetNames.push_back(sheet.name);
        return true;
    }

    bool readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) override;

private:
    struct Sheet {
        std::string name;
        uint32_t offset = 0;
    };
    struct Value {
        enum Kind : uint8_t { Number, Boolean, Error, String, Text, SharedText };
        uint32_t key = 0;  // row * 256 + column
        Kind kind = Number;
        uint16_t xf = 0;
        double number = 0;
        // String, Text: the index in the sheet's texts; SharedText: in the
        // shared strings.
        uint32_t string = UINT32_MAX;
    };

    // An 8-bit string of a BIFF5 workbook, in its code page.
    std::string narrowText(std::string_view bytes) const {
        if (const auto enc = text::encodingFromCodePage(m_codePage))
            return text::toUtf8(bytes, *enc, text::OnError::Replace);
        std::string out;
        for (unsigned char c : bytes) text::appendUtf8(out, char32_t(c));
        return out;
    }

    // A short string of cch characters starting at p (BIFF8: a flags byte
    // first), wholly inside one record. Returns the bytes used, or 0 when
    // the record is too short.
    std::size_t readString(const unsigned char* p, std::size_t avail, std::size_t cch, std::string* out) const {
        if (!m_biff8) {
            if (cch > avail) return 0;
            *out = narrowText(std::string_view(reinterpret_cast<const char*>(p), cch));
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
    static bool readUnicodeString(Continued& in, std::size_t cch, std::string* out) {
        uint8_t flags = 0;
        if (!in.byte(&flags)) return false;
        uint16_t runs = 0;
        uint32_t phonetic = 0;
        if ((flags & 0x08) && !in.u16(&runs)) return false;
        if ((flags & 0x04) && !in.u32(&phonetic)) return false;
        std::u16string u;
        if (!in.characters(cch, flags & 1, &u)) return false;
        if (!in.skip(4 * std::size_t(runs)) || !in.skip(phonetic)) return false;
        *out = text::utf16ToUtf8(u, text::OnError::Replace);
        return true;
    }

    // A BIFF5 string of cch bytes in the code page, in one record.
    bool readNarrowString(Continued& in, std::size_t cch, std::string* out) const {
        if (in.leftInRecord() < cch) return false;
        std::string bytes(cch, '\0');
        for (std::size_t i = 0; i < cch; ++i) {
            uint8_t b = 0;
            in.byte(&b);
            bytes[i] = char(b);
        }
        *out = narrowText(bytes);
        return true;
    }

    bool loadStream(ReadError* error) {
        std::string why;
        if (!m_file.readStream(m_streamName, &m_stream, &why))
            return setError(error, ReadErrorKind::Damaged, "통합 문서 스트림이 손상되었습니다. (" + why + ")");
        return true;
    }

    bool tooLong(const std::string& text) const { return utf16Length(text) > m_limits.maxCellChars; }

    // The shared strings, from the SST record and its continuations. A table
    // cut short keeps the strings read before the cut; a cell that names a
    // string beyond them fails when its sheet is read.
    bool readSharedStrings(Records& r, ReadError* error) {
        Continued in(r);
        uint32_t total = 0, unique = 0;
        if (!in.u32(&total) || !in.u32(&unique)) return true;
        std::size_t bytes = 0;
        for (uint32_t i = 0; i < unique && !in.atEnd(); ++i) {
            uint16_t cch = 0;
            std::string text;
            if (!in.u16(&cch) || !readUnicodeString(in, cch, &text)) break;
            bytes += text.size();
            if (m_strings.size() >= m_limits.maxSharedStrings || bytes > m_limits.maxSharedStringBytes)
                return setError(error, ReadErrorKind::TooLarge, "공유 문자열이 너무 많습니다.");
            m_strings.push_back(std::move(text));
        }
        return true;
    }

    bool readGlobals(ReadError* error) {
        Records r(m_stream);
        if (!r.next() || r.type != kBof || r.size < 4)
            return setError(error, ReadErrorKind::Damaged, "통합 문서 스트림이 통합 문서로 시작하지 않습니다.");
        m_biff8 = le16(r.data) >= 0x0600;
        std::map<int, std::string> codes;
        std::vector<int> xfFormats;
        bool sst = false;
        while (r.next() && r.type != kEof) {
            switch (r.type) {
                case kFilePass:
                    return setError(error, ReadErrorKind::Encrypted, "암호로 보호된 통합 문서입니다.");
                case kDateMode:
                    if (r.size >= 2) m_date1904 = le16(r.data) == 1;
                    break;
                case kCodePage:
                    if (r.size >= 2) m_codePage = le16(r.data);
                    break;
                case kFormat: {
                    if (r.size < 3) break;
                    const int id = le16(r.data);
                    std::string code;
                    if (m_biff8 && r.size >= 5)
                        readString(r.data + 4, r.size - 4u, le16(r.data + 2), &code);
                    else if (!m_biff8)
                        readString(r.data + 3, r.size - 3u, r.data[2], &code);
                    codes[id] = code;
                    break;
                }
                case kXf:
                    if (r.size >= 4) xfFormats.push_back(le16(r.data + 2));
                    break;
                case kBoundSheet: {
                    Sheet sheet;
                    if (r.size < 8 || !readString(r.data + 7, r.size - 7u, r.data[6], &sheet.name))
                        return setError(error, ReadErrorKind::Damaged, "통합 문서의 시트 목록이 손상되었습니다.");
                    sheet.offset = le32(r.data);
                    m_sheets.push_back(std::move(sheet));
                    break;
                }
                case kSst:
                    if (!sst && m_biff8 && !readSharedStrings(r, error)) return false;
                    sst = true;
                    break;
                default:
                    break;
            }
        }
        for (int id : xfFormats) {
            const auto it = codes.find(id);
            m_dateXf.push_back(isDateFormat(id, it == codes.end() ? std::string_view() : std::string_view(it->second)));
        }
        return true;
    }

    // Every cell of the sheet, keyed by place; later records for a place
    // win.
    bool readValues(std::size_t index, std::vector<Value>* values, std::vector<std::string>* texts,
                    ReadError* error) const {
        const Sheet& sheet = m_sheets[index];
        const std::string where = "시트 \"" + sheet.name + "\"";
        Records r(m_stream, sheet.offset);
        if (!r.next() || r.type != kBof)
            return setError(error, ReadErrorKind::Damaged,
                            where + "의 레코드가 통합 문서가 가리키는 곳에서 시작하지 않습니다.");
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
        auto addText = [&](Value v, std::string text) {
            if (tooLong(text)) return tooLongError(v.key / kXlsMaxColumns, v.key % kXlsMaxColumns);
            v.kind = Value::Text;
            v.string = uint32_t(texts->size());
            texts->push_back(std::move(text));
            values->push_back(v);
            return true;
        };
        int depth = 1;  // charts embedded in a sheet bring their own BOF..EOF
        bool pendingString = false;
        while (depth > 0 && r.next()) {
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
                    pendingString = false;
                    if (le16(res + 6) != 0xFFFF) {
                        v.number = leDouble(res);
                        values->push_back(v);
                    } else if (res[0] == 0) {
                        v.kind = Value::String;
                        values->push_back(v);
                        pendingString = true;  // the text follows in a STRING record
                    } else if (res[0] == 1) {
                        v.kind = Value::Boolean;
                        v.number = res[2];
                        values->push_back(v);
                    } else if (res[0] == 2) {
                        v.kind = Value::Error;
                        v.number = res[2];
                        values->push_back(v);
                    }  // 3: an empty text, which is no cell text
                    break;
                }
                case kString: {
                    if (!pendingString) break;
                    pendingString = false;
                    const unsigned row = values->back().key / kXlsMaxColumns;
                    const unsigned col = values->back().key % kXlsMaxColumns;
                    std::string text;
                    Continued in(r);
                    uint16_t cch = 0;
                    if (!in.u16(&cch) ||
                        !(m_biff8 ? readUnicodeString(in, cch, &text) : readNarrowString(in, cch, &text)))
                        return cellError(row, col, "수식 결과의 문자열이 잘려 있습니다.");
                    if (tooLong(text)) return tooLongError(row, col);
                    values->back().string = uint32_t(texts->size());
                    texts->push_back(std::move(text));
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
                    const std::size_t cch = le16(r.data + 6);
                    std::string text;
                    Continued in(r);
                    in.skip(8);
                    if (cch > 0 && !(m_biff8 ? readUnicodeString(in, cch, &text) : readNarrowString(in, cch, &text)))
                        return cellError(row, col, "셀의 문자열이 레코드보다 깁니다.");
                    if (!addText(v, std::move(text))) return false;
                    break;
                }
                case kLabelSst: {
                    if (!place(10, &v)) return false;
                    const uint32_t isst = le32(r.data + 6);
                    if (isst >= m_strings.size())
                        return cellError(le16(r.data), le16(r.data + 2),
                                         "공유 문자열 " + std::to_string(isst) + "번이 통합 문서에 없습니다.");
                    if (tooLong(m_strings[isst])) return tooLongError(le16(r.data), le16(r.data + 2));
                    v.kind = Value::SharedText;
                    v.string = isst;
                    values->push_back(v);
                    break;
                }
                default:
                    break;
            }
        }
        std::stable_sort(values->begin(), values->end(), [](const Value& a, const Value& b) { return a.key < b.key; });
        return true;
    }

    std::string valueText(const Value& v, const std::vector<std::string>& texts) const {
        switch (v.kind) {
            case Value::Boolean:
                return booleanText(v.number != 0);
            case Value::Error:
                return errorText(unsigned(v.number));
            case Value::Text:
                return texts[v.string];
            case Value::SharedText:
                return m_strings[v.string];
            case Value::String:
                // A formula text whose STRING record is missing stays empty.
                return v.string < texts.size() ? texts[v.string] : std::string();
            case Value::Number:
                break;
        }
        if (v.xf < m_dateXf.size() && m_dateXf[v.xf])
            if (auto date = serialDateText(v.number, m_date1904)) return *date;
        return formatNumber(v.number);
    }

    const ReadLimits& m_limits;
    CompoundFile m_file;
    std::string m_streamName;
    std::string m_stream;  // the workbook stream, read once
    bool m_biff8 = true;
    int m_codePage = 1252;
    std::vector<Sheet> m_sheets;
    std::vector<std::string> m_strings;  // the shared strings
    std::vector<bool> m_dateXf;          // by XF index
};

bool XlsBook::readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) {
    std::vector<Value> values;
    std::vector<std::string> texts;
    if (!readValues(index, &values, &texts, error)) return false;

    SheetRow row;
    row.row = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The last record given for the place.
        if (i + 1 < values.size() && values[i + 1].key == values[i].key) continue;
        const Value& v = values[i];
        const int r = int(v.key / kXlsMaxColumns);
        if (r != row.row) {
            if (!row.cells.empty() && !onRow(row)) return true;
            row.row = r;
            row.cells.clear();
        }
        std::string text = valueText(v, texts);
        if (!text.empty()) row.cells.push_back({int(v.key % kXlsMaxColumns), std::move(text)});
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
