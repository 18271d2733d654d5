// The .xls decoder on any workbook stream: the input is the stream of BIFF
// records, put into a sound compound file (in the mini stream below 4,096
// bytes, in sectors of its own above) so that every input reaches the
// records instead of stopping at the container's checks, as the xls target's
// inputs mostly do. Every sheet is read to its end. Seeds: the streams of
// the hand-made workbooks (tests/data/fuzz/xls_stream, make_legacy.py).

#include "fuzz/FuzzSupport.h"
#include "platform/xlsx/WorkbookReader.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;

void put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A compound file whose root storage holds the one stream "Workbook".
std::string compoundFile(std::string_view stream) {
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
    std::size_t fatCount = 1;  // the table covers its own sectors too
    while (sectors.size() + fatCount > 128 * fatCount) ++fatCount;
    for (std::size_t i = 0; i < fatCount; ++i) fat.push_back(kFatSector);
    fat.resize((fat.size() + 127) / 128 * 128, kFree);
    for (std::size_t i = 0; i < fatCount; ++i) {
        std::string sector(512, '\0');
        for (std::size_t k = 0; k < 128; ++k) put32(sector, 4 * k, fat[128 * i + k]);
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
    put32(header, 0x44, kEnd);
    for (std::size_t i = 0; i < 109; ++i) put32(header, 0x4C + 4 * i, i < fatCount ? std::uint32_t(fatStart + i) : kFree);
    std::string file = header;
    for (const std::string& s : sectors) file += s;
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The header lists 109 allocation-table sectors, enough for a stream of
    // some 6.9 MB, more than the fuzzer's inputs.
    if (size > 6 * 1024 * 1024) return 0;
    const auto path = velt::fuzz::writeFile("fuzz.xls", compoundFile(velt::fuzz::bytesOf(data, size)));
    velt::xlsx::ReadLimits limits;
    limits.maxSharedStrings = 100000;
    limits.maxSharedStringBytes = 16 << 20;
    velt::xlsx::WorkbookReader reader(limits);
    if (!reader.open(path.string())) {
        if (reader.error().message.empty()) std::abort();
        return 0;
    }
    for (const std::string& sheet : reader.sheetNames()) {
        int last = -1;
        const bool ok = reader.readSheet(sheet, [&](const velt::xlsx::SheetRow& row) {
            if (row.row <= last || row.cells.empty()) std::abort();
            for (std::size_t i = 0; i < row.cells.size(); ++i)
                if (row.cells[i].text.empty() || (i > 0 && row.cells[i].column <= row.cells[i - 1].column))
                    std::abort();
            last = row.row;
            return true;
        });
        if (!ok && reader.error().message.empty()) std::abort();
    }
    return 0;
}
