#pragma once
// The files of one import: every chosen file, and every file of a chosen
// folder and its subfolders that matches the file pattern, in the order the
// import reads them.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace velt::agent {

// One file (or folder) as the folder search reports it. Paths use "/"; the
// folder part of m_strPath ends with "/".
class CFileRecord {
public:
    static constexpr std::uint32_t kDirectoryAttribute = 0x10;

    // Fills the record from one folder entry: path = folder + name.
    void SetFromEntry(const std::filesystem::directory_entry& entry, const std::string& strFolder);
    // Fills the record from the path; false (the record unchanged) when
    // there is nothing at the path.
    bool SetFromPath(const std::string& strPath);

    bool IsDirectory() const { return (m_dwAttributes & kDirectoryAttribute) != 0; }

    std::string m_strPath;
    std::uint32_t m_dwAttributes = 0xFFFFFFFFu;
    std::uint64_t m_nSize = 0;
    std::time_t m_timeModified = 0;
};

// The list, kept in an order chosen for each insertion (see AddSorted).
class CFileList {
public:
    // Orders of insertion: the new record goes before the first record,
    // counted from the start, whose key is not smaller (size ascending),
    // not larger (size descending), whose path does not sort before (path
    // ascending, byte-wise) or does not sort after (path descending) its
    // own; any other order appends.
    static constexpr int kAppend = 0;
    static constexpr int kSizeAscending = 2;
    static constexpr int kSizeDescending = 3;
    static constexpr int kPathAscending = 4;
    static constexpr int kPathDescending = 5;

    CFileList() = default;
    virtual ~CFileList() = default;

    // Adds the file at the path by the order; its position, or -1 when
    // there is nothing at the path.
    int AddFile(const std::string& strPath, int nOrder);

    // Adds every entry of the folder (ending with "/") whose name matches the
    // pattern, the subfolders' first (searched before the folder's own files,
    // when bSubfolders is set; added as records themselves when bAddFolders
    // is set). Names beginning with "." are passed over; entries are taken in
    // the order of their names. Stops when *pStop becomes true (after the
    // entry at hand; the files of the folder are then not read); raises
    // *pCounter by each record added. A folder that cannot be read adds
    // nothing. Returns the number of records added.
    int AddFolder(const std::string& strFolder, const std::string& strPattern, bool bSubfolders, int nOrder,
                  bool bAddFolders, const std::atomic<bool>* pStop = nullptr,
                  std::atomic<std::int32_t>* pCounter = nullptr);

    // Inserts a copy of the record by the order; its position.
    virtual int AddSorted(const CFileRecord& record, int nOrder);

    int GetCount() const { return static_cast<int>(m_records.size()); }
    const CFileRecord& GetAt(int nIndex) const { return m_records.at(static_cast<std::size_t>(nIndex)); }

private:
    std::vector<CFileRecord> m_records;
};

// Whether a file name matches a file pattern as the file dialogs give it:
// "*" any run of characters, "?" one character, letters without regard to
// ASCII case; a pattern ending with ".*" also matches a name without an
// extension ("*.*" matches every name).
bool MatchesFilePattern(const std::string& strName, const std::string& strPattern);

}  // namespace velt::agent
