#pragma once
// Reads the streams of an OLE compound file (the container of .xls files and
// of encrypted .xlsx files). Internal to platform/xlsx. Only the root
// storage's streams are listed; every sector chain is checked, so a damaged
// or crafted file fails instead of looping or reading out of bounds. A chain
// may visit each sector of the file once at most, so what the reader holds
// (the allocation tables, the directory, the mini stream and the one stream
// read) is bounded by a few times the file's size whatever its header says.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velt::xlsx {

class CompoundFile {
public:
    CompoundFile() = default;
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // False with a reason in *why (a Korean sentence) when the file is no
    // readable compound file.
    bool open(const std::string& path, std::string* why);

    // Names of the streams in the root storage, as UTF-8.
    std::vector<std::string> streamNames() const;
    bool hasStream(const std::string& name) const;
    // The whole stream; false with a reason (a Korean sentence) when a chain
    // is broken.
    bool readStream(const std::string& name, std::string* out, std::string* why) const;

private:
    struct Entry {
        std::string name;
        int type = 0;  // 1 storage, 2 stream, 5 root
        uint32_t start = 0;
        uint64_t size = 0;
    };
    bool readSector(uint32_t sector, std::string* out) const;
    // The sectors of a chain; stops at the given size when it is not 0.
    bool readChain(uint32_t start, uint64_t size, std::string* out, std::string* why) const;
    bool readMiniChain(uint32_t start, uint64_t size, std::string* out, std::string* why) const;
    const Entry* find(const std::string& name) const;

    std::FILE* m_file = nullptr;
    uint64_t m_fileSize = 0;
    uint32_t m_sectorSize = 512;
    uint32_t m_miniSectorSize = 64;
    uint32_t m_miniCutoff = 4096;
    uint32_t m_sectorCount = 0;  // sectors that start inside the file
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    Entry m_root;
    std::vector<Entry> m_entries;  // the streams and storages of the root storage
    mutable bool m_miniLoaded = false;
    mutable std::string m_miniData;  // the root's mini stream, loaded on first need
};

}  // namespace velt::xlsx
