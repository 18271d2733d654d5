#include "platform/db/FileIdentity.h"

#include "platform/db/FileHead.h"

#include <sys/stat.h>

#include <array>
#include <string>
#include <string_view>
#include <system_error>

namespace velt::db {

namespace {

// The name as sameFile compares names: absolute, with "." and ".." gone and
// the links of the folders that exist resolved (no file is opened).
std::filesystem::path comparableName(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path name = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    if (ec) name = std::filesystem::absolute(file, ec).lexically_normal();
    return name;
}

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return comparableName(a) == comparableName(b);
}

std::uint64_t fileIdentity(const std::filesystem::path& file) {
    struct stat st {};
    std::uint64_t hash;
    if (::stat(file.c_str(), &st) == 0) {
        const std::array<std::uint64_t, 2> id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        hash = fnv1a(std::string_view(reinterpret_cast<const char*>(id.data()), sizeof id));
    } else {
        // Set apart from every device and inode by what goes first.
        hash = fnv1a(comparableName(file).native(), fnv1a("name:"));
    }
    return hash == 0 ? 1 : hash;
}

bool isDatabaseOrSideFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    if (ec) return false;
    const std::string name = real.filename().string();
    for (const std::string_view suffix : {"-wal", "-shm", "-journal"}) {
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::filesystem::path database = real.parent_path() / name.substr(0, name.size() - suffix.size());
        if (std::filesystem::is_regular_file(database, ec)) return true;
    }
    // Only a regular file is read: a pipe or a device could hold the read.
    if (!std::filesystem::is_regular_file(real, ec)) return false;
    static constexpr std::string_view kDatabaseHead{"SQLite format 3\0", 16};
    try {
        return readFileHead(real, kDatabaseHead.size()) == kDatabaseHead;
    } catch (const FileHeadError&) {
        return false;
    }
}

}  // namespace velt::db
