// The legacy .xls side of WorkbookReader. FreeXL decodes the workbook and
// gives the text cells. It drops formulas altogether, hands booleans over as
// the numbers 0 and 1 and applies its own idea of date formats, so every
// cell with a number, a boolean, an error or a formula is taken from the
// sheet's own records instead and converted by the same rules as an .xlsx
// cell.

#include "platform/text/Convert.h"
#include "platform/text/Utf8.h"
#include "platform/xlsx/CellText.h"
#include "platform/xlsx/CompoundFile.h"
#include "platform/xlsx/WorkbookSource.h"

#include <freexl.h>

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

// The records of a BIFF stream, in order, each with its data.
class Records {
public:
    explicit Records(const std::string& stream, std::size_t offset = 0) : m_s(stream), m_pos(offset) {}
    bool next() {
        if (m_pos + 4 > m_s.size()) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_s.data() + m_pos);
        type = le16(p);
        size = le16(p + 2);
        if (m_pos + 4 + size > m_s.size()) return false;
        data = p + 4;
        m_pos += 4 + size;
        return true;
    }
    // The next record's type without moving on; 0 at the end.
    uint16_t peekType() const {
        if (m_pos + 4 > m_s.size()) return 0;
        return le16(reinterpret_cast<const unsigned char*>(m_s.data() + m_pos));
    }
    uint16_t type = 0;
    uint16_t size = 0;
    const unsigned char* data = nullptr;

private:
    const std::string& m_s;
    std::size_t m_pos;
};

class XlsBook final : public WorkbookSource {
public:
    XlsBook(const ReadLimits& limits) : m_limits(limits) {}
    ~XlsBook() override {
        if (m_handle) freexl_close(m_handle);
    }
    WorkbookFormat format() const override { return WorkbookFormat::Xls; }

    bool open(const std::string& path, ReadError* error) {
        std::string why;
        if (!m_file.open(path, &why))
            return setError(error, ReadErrorKind::Damaged, "the compound file is damaged: " + why);
        if (m_file.hasStream("EncryptedPackage"))
            return setError(error, ReadErrorKind::Encrypted, "it is a password-protected workbook");
        m_streamName = m_file.hasStream("Workbook") ? "Workbook" : m_file.hasStream("Book") ? "Book" : "";
        if (m_streamName.empty())
            return setError(error, ReadErrorKind::NotWorkbook, "the compound file holds no workbook");
        if (!readGlobals(error)) return false;

        const int rc = freexl_open(path.c_str(), &m_handle);
        if (rc != FREEXL_OK) {
            m_handle = nullptr;
            if (rc == FREEXL_INSUFFICIENT_MEMORY)
                return setError(error, ReadErrorKind::TooLarge, "the workbook does not fit in memory");
            return setError(error, ReadErrorKind::Damaged, "the workbook is damaged (FreeXL error " + std::to_string(rc) + ")");
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            return setError(error, ReadErrorKind::Encrypted, "it is a password-protected workbook");
        if (freexl_get_info(m_handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
            m_date1904 = info == FREEXL_BIFF_DATEMODE_1904 || m_date1904;
        unsigned int count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned short i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(m_handle, i, &name) != FREEXL_OK || !name)
                return setError(error, ReadErrorKind::Damaged, "a sheet of the workbook has no readable name");
            m_sheetNames.emplace_back(name);
        }
        return true;
    }

    bool readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) override;

private:
    struct Sheet {
        std::string name;
        uint32_t offset = 0;
    };
    struct Value {
        enum Kind : uint8_t { Number, Boolean, Error, String };
        uint32_t key = 0;  // row * 256 + column
        Kind kind = Number;
        uint16_t xf = 0;
        double number = 0;
        uint32_t string = UINT32_MAX;  // a formula text whose STRING record is missing stays empty
    };

    // An 8-bit string of a BIFF5 workbook, in its code page.
    std::string narrowText(std::string_view bytes) const {
        if (const auto enc = text::encodingFromCodePage(m_codePage))
            return text::toUtf8(bytes, *enc, text::OnError::Replace);
        std::string out;
        for (unsigned char c : bytes) text::appendUtf8(out, char32_t(c));
        return out;
    }

    // A string of cch characters starting at p (BIFF8: a flags byte first).
    // Returns the bytes used, or 0 when the record is too short.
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

    bool loadStream(std::string* stream, ReadError* error) const {
        std::string why;
        if (!m_file.readStream(m_streamName, stream, &why))
            return setError(error, ReadErrorKind::Damaged, "the workbook stream is damaged: " + why);
        return true;
    }

    bool readGlobals(ReadError* error) {
        std::string stream;
        if (!loadStream(&stream, error)) return false;
        Records r(stream);
        if (!r.next() || r.type != kBof || r.size < 4)
            return setError(error, ReadErrorKind::Damaged, "the workbook stream does not start with a workbook");
        m_biff8 = le16(r.data) >= 0x0600;
        std::map<int, std::string> codes;
        std::vector<int> xfFormats;
        while (r.next() && r.type != kEof) {
            switch (r.type) {
                case kFilePass:
                    return setError(error, ReadErrorKind::Encrypted, "it is a password-protected workbook");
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
                    if (r.size < 8) break;
                    Sheet sheet;
                    sheet.offset = le32(r.data);
                    readString(r.data + 7, r.size - 7u, r.data[6], &sheet.name);
                    m_sheets.push_back(std::move(sheet));
                    break;
                }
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

    // Every cell of the sheet whose value is not a plain text, keyed by place.
    bool readValues(std::size_t index, std::vector<Value>* values, std::vector<std::string>* strings,
                    ReadError* error) const {
        // The sheet's records in the stream: by position when FreeXL lists
        // the same sheets, else by name.
        const Sheet* sheet = nullptr;
        if (m_sheets.size() == m_sheetNames.size()) sheet = &m_sheets[index];
        for (const auto& s : m_sheets)
            if (!sheet && s.name == m_sheetNames[index]) sheet = &s;
        if (!sheet) return setError(error, ReadErrorKind::Damaged, "the records of the sheet cannot be found");

        std::string stream;
        if (!loadStream(&stream, error)) return false;
        Records r(stream, sheet->offset);
        if (!r.next() || r.type != kBof)
            return setError(error, ReadErrorKind::Damaged, "the sheet's records do not start where the workbook says");
        auto place = [](unsigned row, unsigned col) { return uint32_t(row) * kXlsMaxColumns + col; };
        auto add = [&](const unsigned char* p, Value::Kind kind, double number) {
            Value v;
            v.key = place(le16(p), le16(p + 2) & 0xFF);
            v.xf = le16(p + 4);
            v.kind = kind;
            v.number = number;
            values->push_back(v);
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
            switch (r.type) {
                case kNumber:
                    if (r.size >= 14) add(r.data, Value::Number, leDouble(r.data + 6));
                    break;
                case kRk:
                    if (r.size >= 10) add(r.data, Value::Number, rkValue(le32(r.data + 6)));
                    break;
                case kMulRk: {
                    if (r.size < 6) break;
                    const unsigned row = le16(r.data), first = le16(r.data + 2);
                    const std::size_t n = (r.size - 6u) / 6;
                    for (std::size_t i = 0; i < n && first + i < kXlsMaxColumns; ++i) {
                        Value v;
                        v.key = place(row, unsigned(first + i));
                        v.xf = le16(r.data + 4 + 6 * i);
                        v.number = rkValue(le32(r.data + 6 + 6 * i));
                        values->push_back(v);
                    }
                    break;
                }
                case kBoolErr:
                    if (r.size >= 8) add(r.data, r.data[7] ? Value::Error : Value::Boolean, r.data[6]);
                    break;
                case kFormula: {
                    if (r.size < 14) break;
                    const unsigned char* res = r.data + 6;
                    pendingString = false;
                    if (le16(res + 6) != 0xFFFF) {
                        add(r.data, Value::Number, leDouble(res));
                    } else if (res[0] == 0) {
                        add(r.data, Value::String, 0);
                        pendingString = true;  // the text follows in a STRING record
                    } else if (res[0] == 1) {
                        add(r.data, Value::Boolean, res[2]);
                    } else if (res[0] == 2) {
                        add(r.data, Value::Error, res[2]);
                    }  // 3: an empty text, which is no cell text
                    break;
                }
                case kString: {
                    if (!pendingString) break;
                    pendingString = false;
                    std::string text;
                    if (!readFormulaString(r, &text))
                        return setError(error, ReadErrorKind::Damaged, "a formula's text in the sheet is cut short");
                    if (utf16Length(text) > m_limits.maxCellChars)
                        return setError(error, ReadErrorKind::TooLarge,
                                        "a formula's text is longer than " + std::to_string(m_limits.maxCellChars) +
                                            " characters");
                    values->back().string = uint32_t(strings->size());
                    strings->push_back(std::move(text));
                    break;
                }
                default:
                    break;
            }
        }
        // Later records for the same cell win.
        std::stable_sort(values->begin(), values->end(), [](const Value& a, const Value& b) { return a.key < b.key; });
        return true;
    }

    // The text of a STRING record, continued in CONTINUE records when long.
    // The format starts each continuation with a flags byte that says
    // whether the characters go on in one or two bytes; some writers leave
    // it out and even split a character between two records. A record that
    // starts inside a character, or that holds exactly the bytes still owed
    // and does not start with a plausible flags byte, goes on without one.
    bool readFormulaString(Records& r, std::string* out) const {
        if (!m_biff8) {
            if (r.size < 2) return false;
            const std::size_t cch = le16(r.data);
            return readString(r.data + 2, r.size - 2u, cch, out) > 0 || cch == 0;
        }
        if (r.size < 3) return false;
        std::size_t left = le16(r.data);
        bool wide = r.data[2] & 1;
        const unsigned char* p = r.data + 3;
        std::size_t avail = r.size - 3u;
        int carry = -1;  // the low byte of a character split between records
        std::u16string u;
        for (;;) {
            while (left > 0 && avail > 0) {
                if (!wide) {
                    u.push_back(char16_t(*p));
                    ++p, --avail, --left;
                } else if (carry >= 0) {
                    u.push_back(char16_t(carry | (*p << 8)));
                    carry = -1;
                    ++p, --avail, --left;
                } else if (avail >= 2) {
                    u.push_back(char16_t(le16(p)));
                    p += 2, avail -= 2, --left;
                } else {
                    carry = *p;
                    ++p, --avail;
                }
            }
            if (left == 0) break;
            if (r.peekType() != kContinue || !r.next() || r.size < 1) return false;
            p = r.data;
            avail = r.size;
            const std::size_t owed = wide ? 2 * left - (carry >= 0 ? 1 : 0) : left;
            const bool flagged = carry < 0 && !(avail == owed && p[0] > 1);
            if (flagged) {
                wide = p[0] & 1;
                ++p, --avail;
            }
        }
        *out = text::utf16ToUtf8(u, text::OnError::Replace);
        return true;
    }

    std::string valueText(const Value& v, const std::vector<std::string>& strings) const {
        switch (v.kind) {
            case Value::Boolean:
                return booleanText(v.number != 0);
            case Value::Error:
                return errorText(unsigned(v.number));
            case Value::String:
                return v.string < strings.size() ? strings[v.string] : std::string();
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
    const void* m_handle = nullptr;
    bool m_biff8 = true;
    int m_codePage = 1252;
    std::vector<Sheet> m_sheets;
    std::vector<bool> m_dateXf;  // by XF index
};

bool XlsBook::readSheet(std::size_t index, const RowCallback& onRow, ReadError* error) {
    const std::string& name = m_sheetNames[index];
    if (freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK)
        return setError(error, ReadErrorKind::Damaged, "the sheet \"" + name + "\" cannot be selected");
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &cols) != FREEXL_OK)
        return setError(error, ReadErrorKind::Damaged, "the size of sheet \"" + name + "\" cannot be read");
    if (rows > unsigned(kXlsMaxRows))
        return setError(error, ReadErrorKind::TooManyRows,
                        "the sheet \"" + name + "\" has a row beyond row " + std::to_string(kXlsMaxRows));
    cols = std::min<unsigned short>(cols, kXlsMaxColumns);

    std::vector<Value> values;
    std::vector<std::string> strings;
    if (!readValues(index, &values, &strings, error)) return false;

    SheetRow row;
    auto it = values.begin();
    for (unsigned int r = 0; r < rows; ++r) {
        row.row = int(r);
        row.cells.clear();
        for (unsigned short c = 0; c < cols; ++c) {
            const uint32_t key = uint32_t(r) * kXlsMaxColumns + c;
            while (it != values.end() && it->key < key) ++it;
            // The last record given for the place.
            const Value* own = nullptr;
            for (auto j = it; j != values.end() && j->key == key; ++j) own = &*j;

            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK)
                return setError(error, ReadErrorKind::Damaged, "a cell of sheet \"" + name + "\" cannot be read");
            std::string text;
            if ((cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT) && cell.value.text_value) {
                text = cell.value.text_value;
            } else if (own) {
                text = valueText(*own, strings);
            } else if (cell.type == FREEXL_CELL_INT) {
                text = formatNumber(cell.value.int_value);
            } else if (cell.type == FREEXL_CELL_DOUBLE) {
                text = formatNumber(cell.value.double_value);
            } else if ((cell.type == FREEXL_CELL_DATE || cell.type == FREEXL_CELL_DATETIME ||
                        cell.type == FREEXL_CELL_TIME) &&
                       cell.value.text_value) {
                text = cell.value.text_value;
                if (text.size() == 19 && text.compare(10, 9, " 00:00:00") == 0) text.resize(10);
            }
            if (text.empty()) continue;
            if (utf16Length(text) > m_limits.maxCellChars)
                return setError(error, ReadErrorKind::TooLarge,
                                "a cell of sheet \"" + name + "\" is longer than " +
                                    std::to_string(m_limits.maxCellChars) + " characters");
            row.cells.push_back({int(c), std::move(text)});
        }
        if (!row.cells.empty() && !onRow(row)) return true;
    }
    return true;
}

}  // namespace

std::unique_ptr<WorkbookSource> openXls(const std::string& path, const ReadLimits& limits, ReadError* error) {
    auto book = std::make_unique<XlsBook>(limits);
    if (!book->open(path, error)) return nullptr;
    return book;
}

}  // namespace velt::xlsx
