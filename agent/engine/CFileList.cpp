/*
 * Gathers files from single paths and folder trees into one vector of records, whose order is
 * decided insertion by insertion. AddFile and AddFolder fill a CFileRecord from the file system
 * and pass it to the virtual AddSorted, which alone chooses its position. A folder's entries are
 * listed and sorted by name first; then its subfolders are searched by recursion, and last its own
 * files are matched against the pattern. File-system errors are taken through error codes, so an
 * unreadable entry costs its size or time, not the whole search.
 */
#include "agent/engine/CFileList.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace velt::agent {

namespace {

namespace fs = std::filesystem;

std::time_t ToTimeT(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t CharLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    // Bytes of 0xF8 and above also get here; they start no character and count as one byte.
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Each "*" first takes nothing; at a mismatch the latest one takes one more character and matching
// resumes behind it. For "a.tar.gz" and "*.gz" the first "." fits but "t" is not "g", so the star
// grows until it covers "a.tar" and ".gz" fits the rest. Earlier stars need no second try, as the
// latest one can reach any later start itself.
bool Match(const std::string& name, std::size_t n, const std::string& pattern, std::size_t p) {
    // Iterative wildcard match with one back-tracking point per "*".
    std::size_t starP = std::string::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            n += std::min(CharLength(static_cast<unsigned char>(name[n])), name.size() - n);
            ++p;
            continue;
        }
        if (p < pattern.size() && LowerAscii(pattern[p]) == LowerAscii(name[n])) {
            ++p;
            ++n;
            continue;
        }
        if (starP == std::string::npos) return false;
        p = starP + 1;
        // Steps by whole characters, so that a "?" behind the star does not start inside one; the
        // limit keeps a cut-off character at the end from passing the name's size.
        starN += std::min(CharLength(static_cast<unsigned char>(name[starN])), name.size() - starN);
        n = starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool Hidden(const std::string& name) {
    return !name.empty() && name.front() == '.';
}

}  // namespace

// "README" fails "*.*" for want of a dot, then "*" alone takes it. In the same way "report.*"
// takes "report", but not "report2".
bool MatchesFilePattern(const std::string& strName, const std::string& strPattern) {
    if (Match(strName, 0, strPattern, 0)) return true;
    // "name.*" also takes a name without an extension.
    if (strPattern.size() >= 2 && strPattern.compare(strPattern.size() - 2, 2, ".*") == 0 &&
        strName.find('.') == std::string::npos)
        return Match(strName, 0, strPattern.substr(0, strPattern.size() - 2), 0);
    return false;
}

void CFileRecord::SetFromEntry(const fs::directory_entry& entry, const std::string& strFolder) {
    std::error_code ec;
    m_strPath = strFolder + entry.path().filename().string();
    const bool directory = entry.is_directory(ec);
    m_dwAttributes = directory ? kDirectoryAttribute : 0x20u;
    m_nSize = directory ? 0 : static_cast<std::uint64_t>(entry.file_size(ec));
    // A failed file_size returns the largest possible value, which would sort the file as the
    // biggest of all.
    if (ec) m_nSize = 0;
    const auto written = entry.last_write_time(ec);
    m_timeModified = ec ? 0 : ToTimeT(written);
}

bool CFileRecord::SetFromPath(const std::string& strPath) {
    std::error_code ec;
    const fs::directory_entry entry(fs::path(strPath), ec);
    if (ec || !entry.exists(ec)) return false;
    const std::size_t slash = strPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : strPath.substr(0, slash + 1);
    SetFromEntry(entry, folder);
    // The path as given (a name the caller typed keeps its form).
    m_strPath = strPath;
    return true;
}

int CFileList::AddFile(const std::string& strPath, int nOrder) {
    CFileRecord record;
    if (!record.SetFromPath(strPath)) return -1;
    return AddSorted(record, nOrder);
}

// The new record goes before its equals as well: with sizes 10 and 30 in the list, a second 30
// lands at position 1 under kSizeAscending. Files of equal size from one folder thus end up in
// reverse order of their names.
int CFileList::AddSorted(const CFileRecord& record, int nOrder) {
    const auto before = [&](const CFileRecord& other) {
        switch (nOrder) {
        case kSizeAscending:
            return other.m_nSize >= record.m_nSize;
        case kSizeDescending:
            return other.m_nSize <= record.m_nSize;
        case kPathAscending:
            return !(other.m_strPath < record.m_strPath);
        case kPathDescending:
            return !(other.m_strPath > record.m_strPath);
        default:
            return false;
        }
    };
    const auto at = std::find_if(m_records.begin(), m_records.end(), before);
    const auto inserted = m_records.insert(at, record);
    return static_cast<int>(inserted - m_records.begin());
}

int CFileList::AddFolder(const std::string& strFolder, const std::string& strPattern, bool bSubfolders, int nOrder,
                         bool bAddFolders, const std::atomic<bool>* pStop, std::atomic<std::int32_t>* pCounter) {
    const auto stopped = [&] { return pStop && pStop->load(); };
    // The folder's entries in the order of their names, so that an import
    // reads the same folder the same way every time.
    std::vector<fs::directory_entry> entries;
    {
        std::error_code ec;
        fs::directory_iterator it(fs::path(strFolder), fs::directory_options::skip_permission_denied, ec);
        if (ec) return 0;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (Hidden(it->path().filename().string())) continue;
            entries.push_back(*it);
        }
    }
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().string() < b.path().filename().string();
    });

    int count = 0;
    const auto add = [&](const fs::directory_entry& entry) {
        CFileRecord record;
        record.SetFromEntry(entry, strFolder);
        AddSorted(record, nOrder);
        ++count;
        if (pCounter) pCounter->fetch_add(1);
    };
    // Subfolders first.
    for (const fs::directory_entry& entry : entries) {
        std::error_code ec;
        // A link to a folder is not followed, which keeps a link to a parent from recursing
        // without end; the second loop passes over it too, since is_directory looks through links.
        if (!entry.is_directory(ec) || entry.is_symlink(ec)) {
            if (stopped()) break;
            continue;
        }
        if (bAddFolders && MatchesFilePattern(entry.path().filename().string(), "*")) add(entry);
        // The "/" is added because SetFromEntry joins folder and name as they are. The call raises
        // *pCounter itself, so only the returned count is added here.
        if (bSubfolders)
            count += AddFolder(strFolder + entry.path().filename().string() + "/", strPattern, bSubfolders, nOrder,
                               bAddFolders, pStop, pCounter);
        if (stopped()) break;
    }
    if (stopped()) return count;
    // Then the folder's own files that match.
    for (const fs::directory_entry& entry : entries) {
        std::error_code ec;
        if (entry.is_directory(ec)) continue;
        if (!MatchesFilePattern(entry.path().filename().string(), strPattern)) continue;
        add(entry);
        if (stopped()) break;
    }
    return count;
}

}  // namespace velt::agent
