/*
 * Loads the allocation table, the directory and the mini allocation table when the file is opened,
 * then hands out whole streams by name. Large streams follow a chain of sectors through the file;
 * small ones follow a chain of mini sectors inside the root entry's own stream. open must succeed
 * before readStream is used, because the readers rely on the sizes and tables it sets. The file
 * stays open until destruction, since stream data is fetched only on request.
 */
#include "platform/xlsx/CompoundFile.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace velt::xlsx {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// The same value as kNoStream, but this one appears in the allocation table and the other in the
// directory's tree links.
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32); }

// The result is always false, so a caller can set the reason and return in one statement; a null
// why is allowed.
bool fail(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

}  // namespace

CompoundFile::~CompoundFile() {
    if (m_file) std::fclose(m_file);
}

bool CompoundFile::readSector(uint32_t sector, std::string* out) const {
    // The header takes the place of one sector, so sector 0 starts at m_sectorSize. The 64-bit
    // arithmetic keeps large sector numbers from wrapping.
    const uint64_t offset = (uint64_t(sector) + 1) * m_sectorSize;
    // m_sectorSize stands on both sides, so this only asks that the sector starts no later than
    // the file's end. A start exactly at the end passes here and fails below, when nothing is
    // read.
    if (sector > kMaxRegularSector || offset + m_sectorSize > m_fileSize + m_sectorSize) return false;
    out->assign(m_sectorSize, '\0');
    if (fseeko(m_file, off_t(offset), SEEK_SET) != 0) return false;
    // The last sector of a file may be cut short; what is missing reads as 0.
    const size_t got = std::fread(out->data(), 1, m_sectorSize, m_file);
    return got > 0;
}

// The order matters: the sector size comes first, then the allocation table, and only then can
// readChain fetch the directory and the mini table. On failure the file is left for the destructor
// to close.
bool CompoundFile::open(const std::string& path, std::string* why) {
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) return fail(why, "파일을 열 수 없습니다.");
    if (fseeko(m_file, 0, SEEK_END) != 0) return fail(why, "파일을 읽을 수 없습니다.");
    m_fileSize = uint64_t(ftello(m_file));
    unsigned char h[512];
    if (fseeko(m_file, 0, SEEK_SET) != 0 || std::fread(h, 1, sizeof h, m_file) != sizeof h)
        return fail(why, "파일의 머리글이 잘려 있습니다.");
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (std::memcmp(h, kSignature, 8) != 0) return fail(why, "복합 문서 파일의 서명이 없습니다.");
    const uint16_t sectorShift = le16(h + 0x1E);
    const uint16_t miniShift = le16(h + 0x20);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        return fail(why, "머리글의 섹터 크기가 올바르지 않습니다.");
    m_sectorSize = 1u << sectorShift;
    m_miniSectorSize = 1u << miniShift;
    m_miniCutoff = le32(h + 0x38);
    const uint32_t fatSectors = le32(h + 0x2C);
    const uint32_t firstDir = le32(h + 0x30);
    const uint32_t firstMiniFat = le32(h + 0x3C);
    const uint32_t miniFatSectors = le32(h + 0x40);
    uint32_t difatSector = le32(h + 0x44);
    const uint32_t difatSectors = le32(h + 0x48);
    // An upper limit for the header's counts, applied before they steer any loop.
    const uint64_t sectorsInFile = m_fileSize / m_sectorSize + 1;
    if (fatSectors > sectorsInFile || miniFatSectors > sectorsInFile || difatSectors > sectorsInFile)
        return fail(why, "머리글이 파일에 있는 것보다 많은 섹터를 셉니다.");

    // The sectors of the allocation table: 109 in the header, then DIFAT sectors.
    std::vector<uint32_t> fatList;
    // The 109 entries from 0x4C fill the header exactly: 76 + 109 * 4 = 512.
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i) fatList.push_back(le32(h + 0x4C + 4 * i));
    std::string sector;
    for (uint32_t n = 0; n < difatSectors && fatList.size() < fatSectors; ++n) {
        if (!readSector(difatSector, &sector)) return fail(why, "할당 표의 목록(DIFAT) 섹터가 파일에 없습니다.");
        const auto* p = reinterpret_cast<const unsigned char*>(sector.data());
        // The last entry of a DIFAT sector is the number of the next one, which leaves 127 table
        // entries in a 512-byte sector. The loop is bounded by difatSectors, so a list that leads
        // back to itself still ends.
        const uint32_t per = m_sectorSize / 4 - 1;
        for (uint32_t i = 0; i < per && fatList.size() < fatSectors; ++i) fatList.push_back(le32(p + 4 * i));
        difatSector = le32(p + 4 * per);
    }
    if (fatList.size() < fatSectors) return fail(why, "할당 표가 완전하지 않습니다.");
    // Only the entries of sectors the file holds matter: a chain that names
    // a sector beyond them is broken whatever the table says. A header that
    // counts more table sectors than that needs is not followed further.
    m_sectorCount = uint32_t((m_fileSize - 1) / m_sectorSize);
    // A last sector that is cut short counts too: 1537 bytes in 512-byte sectors give (1537 - 1) /
    // 512 = 3.
    m_fat.clear();
    m_fat.reserve(m_sectorCount);
    // The table can end up shorter than m_sectorCount when few table sectors are listed, so chains
    // are checked against m_fat.size().
    for (uint32_t s : fatList) {
        if (m_fat.size() >= m_sectorCount) break;
        if (!readSector(s, &sector)) return fail(why, "할당 표의 섹터가 파일에 없습니다.");
        const auto* p = reinterpret_cast<const unsigned char*>(sector.data());
        for (uint32_t i = 0; i < m_sectorSize / 4 && m_fat.size() < m_sectorCount; ++i) m_fat.push_back(le32(p + 4 * i));
    }

    std::string dir;
    // The size 0 reads to the end of the chain, as no length for the directory is taken from the
    // header.
    if (!readChain(firstDir, 0, &dir, why)) return false;
    if (dir.size() < 128) return fail(why, "디렉터리가 비어 있습니다.");
    std::vector<Entry> all;
    std::vector<uint32_t> left, right, child;
    // Every 128-byte record is kept, unused ones included, because the tree links name entries by
    // their position in this list.
    for (size_t off = 0; off + 128 <= dir.size(); off += 128) {
        const auto* e = reinterpret_cast<const unsigned char*>(dir.data() + off);
        Entry entry;
        const uint16_t nameBytes = le16(e + 0x40);
        std::u16string name;
        // The length counts bytes with the closing zero: "Root Entry" has 22, and the loop stops
        // at the zero after ten characters. The limit of 64 keeps a false length inside the name
        // field.
        for (uint16_t i = 0; i + 1 < nameBytes && i < 64; i += 2) {
            const char16_t ch = char16_t(le16(e + i));
            if (ch == 0) break;
            name.push_back(ch);
        }
        entry.name = text::utf16ToUtf8(name, text::OnError::Replace);
        entry.type = e[0x42];
        entry.start = le32(e + 0x74);
        // With 512-byte sectors only the lower half of the size field is used, whatever the upper
        // half holds.
        entry.size = sectorShift == 9 ? le32(e + 0x78) : le64(e + 0x78);
        left.push_back(le32(e + 0x44));
        right.push_back(le32(e + 0x48));
        child.push_back(le32(e + 0x4C));
        all.push_back(std::move(entry));
    }
    if (all[0].type != 5) return fail(why, "디렉터리에 루트 항목이 없습니다.");
    m_root = all[0];

    // The root storage's children: the tree below the root's child.
    m_entries.clear();
    std::set<uint32_t> seen;
    std::vector<uint32_t> todo{child[0]};
    // Only the left and right links are followed, so the contents of nested storages are not
    // listed. An entry met twice means a loop or a shared branch and fails the file.
    while (!todo.empty()) {
        const uint32_t id = todo.back();
        todo.pop_back();
        if (id == kNoStream) continue;
        if (id >= all.size() || !seen.insert(id).second) return fail(why, "디렉터리의 트리가 손상되었습니다.");
        if (all[id].type == 1 || all[id].type == 2) m_entries.push_back(all[id]);
        todo.push_back(left[id]);
        todo.push_back(right[id]);
    }

    if (miniFatSectors > 0 && firstMiniFat != kEndOfChain) {
        std::string mini;
        if (!readChain(firstMiniFat, 0, &mini, why)) return false;
        m_miniFat.resize(mini.size() / 4);
        for (size_t i = 0; i < m_miniFat.size(); ++i)
            m_miniFat[i] = le32(reinterpret_cast<const unsigned char*>(mini.data()) + 4 * i);
    }
    return true;
}

// A size of 0 means the whole chain, so a stream known to be empty must not come here. Otherwise
// whole sectors are appended and the surplus is cut: 1000 bytes take two 512-byte sectors, 1024
// bytes, trimmed to 1000.
bool CompoundFile::readChain(uint32_t start, uint64_t size, std::string* out, std::string* why) const {
    out->clear();
    // The reservation is capped by what the table's sectors can hold, since the size comes from
    // the file.
    if (size) out->reserve(size_t(std::min<uint64_t>(size, uint64_t(m_fat.size()) * m_sectorSize)));
    // Each sector once: a chain that comes back to a sector would go round
    // for ever, and one longer than the file cannot be.
    std::vector<bool> visited(m_fat.size());
    std::string sector;
    uint32_t s = start;
    while (s != kEndOfChain) {
        if (s >= m_fat.size()) return fail(why, "섹터 체인이 끊어져 있습니다.");
        if (visited[s]) return fail(why, "섹터 체인이 같은 섹터를 두 번 지납니다.");
        visited[s] = true;
        if (!readSector(s, &sector)) return fail(why, "섹터가 파일의 끝을 넘습니다.");
        out->append(sector);
        // Leaves before the next link is read, so whatever follows the last needed sector is not
        // checked.
        if (size && out->size() >= size) break;
        s = m_fat[s];
        if (s == kFreeSector) return fail(why, "섹터 체인이 빈 섹터로 이어집니다.");
    }
    if (size) {
        if (out->size() < size) return fail(why, "스트림이 디렉터리 항목에 적힌 크기보다 짧습니다.");
        out->resize(size_t(size));
    }
    return true;
}

// The first call loads the root's stream through readChain, and later calls reuse it. The flag is
// set only after success, so a failed load is tried again. This const method changes shared
// members and the file position, so two threads must not read through one object at once.
bool CompoundFile::readMiniChain(uint32_t start, uint64_t size, std::string* out, std::string* why) const {
    if (!m_miniLoaded) {
        if (!readChain(m_root.start, m_root.size, &m_miniData, why)) return false;
        m_miniLoaded = true;
    }
    out->clear();
    out->reserve(size_t(std::min<uint64_t>(size, m_miniData.size())));
    std::vector<bool> visited(m_miniFat.size());
    uint32_t s = start;
    while (s != kEndOfChain && out->size() < size) {
        if (s >= m_miniFat.size()) return fail(why, "작은 섹터 체인이 끊어져 있습니다.");
        if (visited[s]) return fail(why, "작은 섹터 체인이 같은 섹터를 두 번 지납니다.");
        visited[s] = true;
        // Mini sectors have no header before them: number 3 starts at 192, without the extra
        // sector that readSector adds.
        const uint64_t off = uint64_t(s) * m_miniSectorSize;
        if (off + m_miniSectorSize > m_miniData.size()) return fail(why, "작은 섹터가 작은 스트림의 끝을 넘습니다.");
        out->append(m_miniData, size_t(off), m_miniSectorSize);
        s = m_miniFat[s];
    }
    if (out->size() < size) return fail(why, "스트림이 디렉터리 항목에 적힌 크기보다 짧습니다.");
    out->resize(size_t(size));
    return true;
}

std::vector<std::string> CompoundFile::streamNames() const {
    std::vector<std::string> names;
    for (const Entry& e : m_entries) names.push_back(e.name);
    return names;
}

// Takes the first match and skips storages. The pointer leads into m_entries, so it is valid only
// while that list is unchanged.
const CompoundFile::Entry* CompoundFile::find(const std::string& name) const {
    for (const Entry& e : m_entries)
        if (e.type == 2 && text::equalsIgnoreAsciiCase(e.name, name)) return &e;
    return nullptr;
}

bool CompoundFile::hasStream(const std::string& name) const { return find(name) != nullptr; }

bool CompoundFile::readStream(const std::string& name, std::string* out, std::string* why) const {
    const Entry* e = find(name);
    if (!e) return fail(why, "그런 스트림이 없습니다.");
    if (e->size > m_fileSize) return fail(why, "스트림이 파일보다 큽니다.");
    // Answered here because readChain would take 0 as "no limit" and return the entire chain.
    if (e->size == 0) {
        out->clear();
        return true;
    }
    // The size alone decides where a stream lives. With a cutoff of 4096, 4095 bytes are read from
    // mini sectors and 4096 from ordinary ones.
    return e->size < m_miniCutoff ? readMiniChain(e->start, e->size, out, why)
                                  : readChain(e->start, e->size, out, why);
}

}  // namespace velt::xlsx
