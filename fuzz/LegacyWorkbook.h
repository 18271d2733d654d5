#pragma once
// Writes legacy workbooks (.xls) for the fuzz targets, the reader's tests
// and its benchmark: the records of a workbook stream (BIFF8, or BIFF5 as
// Excel 95 wrote it) and the compound file around the stream.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velt::fuzz {

namespace detail {

inline constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                               kDifatSector = 0xFFFFFFFC;

inline void put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
inline void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace detail

// A sound compound file whose root storage holds the one stream
// "Workbook": in the mini stream below 4,096 bytes, in sectors of its own
// above, as the format wants. The header lists the first 109 sectors of the
// allocation table, DIFAT sectors the others of a stream beyond some 6.9 MB.
inline std::string compoundFile(std::string_view stream) {
    using namespace detail;
    std::vector<std::string> sectors;
    std::vector<std::uint32_t> fat;
    auto chain = [&](std::string_view data, std::size_t unit = 512) {
        const auto first = std::uint32_t(sectors.size());
        const std::size_t count = std::max<std::size_t>(1, (data.size() + unit - 1) / unit);
        for (std::size_t i = 0; i < count; ++i) {
            std::string sector(data.substr(std::min(data.size(), i * unit), unit));
            sector.resize(512, '\0');
            sectors.push_back(std::move(sector));
            fat.push_back(i + 1 < count ? std::uint32_t(first + i + 1) : kEnd);
        }
        return first;
    };
    const bool mini = stream.size() < 4096;
    std::uint32_t rootStart = kEnd, rootSize = 0, miniFatStart = kEnd, streamStart = 0;
    if (mini) {
        const std::size_t count = (stream.size() + 63) / 64;
        std::string miniData(stream);
        miniData.resize(count * 64, '\0');
        std::string miniFat(((count + 127) / 128) * 512, '\xFF');
        for (std::size_t i = 0; i < count; ++i) put32(miniFat, 4 * i, i + 1 < count ? std::uint32_t(i + 1) : kEnd);
        rootStart = chain(miniData);
        rootSize = std::uint32_t(count * 64);
        if (count > 0) miniFatStart = chain(miniFat);
    } else {
        streamStart = chain(stream);
    }
    std::string dir(512, '\0');
    auto entry = [&](int i, std::u16string_view name, int type, std::uint32_t start, std::uint32_t size,
                     std::uint32_t child) {
        const std::size_t e = 128 * std::size_t(i);
        for (std::size_t k = 0; k < name.size(); ++k) put16(dir, e + 2 * k, name[k]);
        put16(dir, e + 0x40, name.empty() ? 0 : std::uint16_t(2 * (name.size() + 1)));
        dir[e + 0x42] = char(type);
        dir[e + 0x43] = 1;
        put32(dir, e + 0x44, kFree);
        put32(dir, e + 0x48, kFree);
        put32(dir, e + 0x4C, child);
        put32(dir, e + 0x74, start);
        put32(dir, e + 0x78, size);
    };
    entry(0, u"Root Entry", 5, rootStart, rootSize, 1);
    entry(1, u"Workbook", 2, stream.empty() ? kEnd : streamStart, std::uint32_t(stream.size()), kFree);
    entry(2, u"", 0, kFree, 0, kFree);
    entry(3, u"", 0, kFree, 0, kFree);
    const std::uint32_t dirStart = chain(dir);
    const auto fatStart = std::uint32_t(sectors.size());
    // The table covers its own sectors and the DIFAT sectors too.
    std::size_t fatCount = 1, difatCount = 0;
    for (;;) {
        difatCount = fatCount > 109 ? (fatCount - 109 + 126) / 127 : 0;
        if (sectors.size() + fatCount + difatCount <= 128 * fatCount) break;
        ++fatCount;
    }
    for (std::size_t i = 0; i < fatCount; ++i) fat.push_back(kFatSector);
    const auto difatStart = std::uint32_t(sectors.size() + fatCount);
    for (std::size_t i = 0; i < difatCount; ++i) fat.push_back(kDifatSector);
    fat.resize((fat.size() + 127) / 128 * 128, kFree);
    for (std::size_t i = 0; i < fatCount; ++i) {
        std::string sector(512, '\0');
        for (std::size_t k = 0; k < 128; ++k) put32(sector, 4 * k, fat[128 * i + k]);
        sectors.push_back(std::move(sector));
    }
    for (std::size_t i = 0; i < difatCount; ++i) {
        std::string sector(512, '\xFF');
        for (std::size_t k = 0; k < 127; ++k) {
            const std::size_t n = 109 + 127 * i + k;
            if (n < fatCount) put32(sector, 4 * k, std::uint32_t(fatStart + n));
        }
        put32(sector, 4 * 127, i + 1 < difatCount ? std::uint32_t(difatStart + i + 1) : kEnd);
        sectors.push_back(std::move(sector));
    }
    std::string header(512, '\0');
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i) header[i] = char(signature[i]);
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, std::uint32_t(fatCount));
    put32(header, 0x30, dirStart);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, miniFatStart);
    put32(header, 0x40, miniFatStart == kEnd ? 0 : 1);
    put32(header, 0x44, difatCount ? difatStart : kEnd);
    put32(header, 0x48, std::uint32_t(difatCount));
    for (std::size_t i = 0; i < 109; ++i)
        put32(header, 0x4C + 4 * i, i < fatCount ? std::uint32_t(fatStart + i) : kFree);
    std::string file = header;
    for (const std::string& s : sectors) file += s;
    return file;
}

// ------------------------------------------------------------------ records

inline std::string le16s(unsigned v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
inline std::string le32s(std::uint32_t v) {
    return le16s(v & 0xFFFF) + le16s(v >> 16);
}

// A record of a workbook stream: its type, its length, its data.
inline std::string record(std::uint16_t type, std::string_view data) {
    return le16s(type) + le16s(unsigned(data.size())) + std::string(data);
}

inline constexpr std::uint16_t kContinueRecord = 0x003C;

// A workbook stream: the workbook's records (BOF, CODEPAGE, `globals`, a
// BOUNDSHEET for each sheet, `moreSheets`, EOF), then each sheet's (BOF, its
// records, EOF). BIFF8, or BIFF5 (Excel 95); sheet names are ASCII.
struct LegacyStream {
    bool biff5 = false;
    std::uint16_t codePage = 1200;
    std::string globals;
    std::string moreSheets;                                   // BOUNDSHEET records of sheets that are not there
    std::vector<std::pair<std::string, std::string>> sheets;  // name, records

    std::string bof(unsigned kind) const {
        const std::string head = le16s(biff5 ? 0x0500 : 0x0600) + le16s(kind) + le16s(0x0DBB) + le16s(0x07CC);
        return record(0x0809, biff5 ? head : head + le32s(0) + le32s(6));
    }
    std::string boundSheet(std::uint32_t offset, const std::string& name) const {
        return record(0x0085, le32s(offset) + std::string(2, '\0') + char(name.size()) +
                                  (biff5 ? std::string() : std::string(1, '\0')) + name);
    }
    std::string stream() const {
        const std::string head = bof(0x0005) + record(0x0042, le16s(codePage)) + globals;
        std::size_t length = head.size() + moreSheets.size() + 4;  // 4: the EOF record
        for (const auto& sheet : sheets) length += boundSheet(0, sheet.first).size();
        std::string bounds, bodies;
        for (const auto& [name, records] : sheets) {
            bounds += boundSheet(std::uint32_t(length + bodies.size()), name);
            bodies += bof(0x0010) + records + record(0x000A, {});
        }
        return head + bounds + moreSheets + record(0x000A, {}) + bodies;
    }
};

inline std::string cellPlace(unsigned row, unsigned col) {
    return le16s(row) + le16s(col) + le16s(0);
}
inline std::string labelSst(unsigned row, unsigned col, std::uint32_t index) {
    return record(0x00FD, cellPlace(row, col) + le32s(index));
}
inline std::string number(unsigned row, unsigned col, double value) {
    std::string bytes(8, '\0');
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes[std::size_t(i)] = char((bits >> (8 * i)) & 0xFF);
    return record(0x0203, cellPlace(row, col) + bytes);
}
// A LABEL of BIFF8 with a text of one byte a character.
inline std::string label8(unsigned row, unsigned col, const std::string& latin1) {
    return record(0x0204, cellPlace(row, col) + le16s(unsigned(latin1.size())) + std::string(1, '\0') + latin1);
}
// A LABEL of BIFF5: bytes in the workbook's code page.
inline std::string label5(unsigned row, unsigned col, const std::string& bytes) {
    return record(0x0204, cellPlace(row, col) + le16s(unsigned(bytes.size())) + bytes);
}

// The shared-string table as the format writes it: the SST record and
// CONTINUE records of at most 8,224 bytes of data each, a string that goes
// on in the next record starting it with a flags byte. A string is written
// two bytes a character when one of its characters needs them.
inline std::string sharedStringTable(const std::vector<std::u16string>& strings) {
    constexpr std::size_t kMost = 8224;
    std::vector<std::string> parts{le32s(std::uint32_t(strings.size())) + le32s(std::uint32_t(strings.size()))};
    for (const std::u16string& text : strings) {
        const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
        const std::size_t unit = wide ? 2 : 1;
        // A string's length and flags start a record with its first character.
        if (parts.back().size() + 3 + unit > kMost) parts.emplace_back();
        parts.back() += le16s(unsigned(text.size())) + char(wide ? 1 : 0);
        for (char16_t c : text) {
            if (parts.back().size() + unit > kMost) parts.emplace_back(1, char(wide ? 1 : 0));
            parts.back() += wide ? le16s(c) : std::string(1, char(c));
        }
    }
    std::string table = record(0x00FC, parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) table += record(kContinueRecord, parts[i]);
    return table;
}

}  // namespace velt::fuzz
