/*
 * Keeps a small text registry that maps data source names to database files, and lets a thread
 * override an entry for a while with a pin. Registering and removing both take the lock, read all
 * entries, change the list in memory and write it back whole. Lookups read the file without the
 * lock, relying on that whole replacement. Names compare without regard to ASCII case throughout,
 * and a lookup that honours pins asks this thread's pins before it opens the registry.
 */
#include "platform/db/DataSourceRegistry.h"

#include "platform/base/FileWriting.h"
#include "platform/base/WorkingFolder.h"
#include "platform/db/DbError.h"
#include "platform/db/NoCase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace velt::db {

namespace {

const char kSection[] = "[DataSources]";

using Entries = std::vector<std::pair<std::string, std::string>>;

// The registry is a file of the working folder: its failures are told as
// every file's there are (a Korean sentence; the file and the system's
// words under it).
[[noreturn]] void throwErrno(const std::filesystem::path& file) {
    // Reads errno as the failed call left it, so nothing that may change it can come between that
    // call and this one.
    throw DbError(velt::fileErrorReason(errno, file));
}

std::string_view trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

void checkName(std::string_view name) {
    // Keeps a name readable by readEntries, which splits at the first '='. A name "a=b" with path
    // /x would come back as "a" with path "b=/x", and one starting with '[', ';' or '#' would not
    // come back as an entry.
    bool ok = !name.empty() && trim(name) == name && name.find_first_of("=[];#\r\n") == std::string_view::npos;
    if (!ok) throw DbError("invalid data source name: \"" + std::string(name) + "\"");
}

// Reads the entries of the [DataSources] section; a missing file has none.
Entries readEntries(const std::filesystem::path& file) {
    Entries entries;
    std::error_code ec;
    // When the check itself fails, ec is set and the open below decides, so an unreachable
    // registry is not taken for an empty one.
    if (!std::filesystem::exists(file, ec) && !ec) return entries;
    std::ifstream in(file, std::ios::binary);
    if (!in) throwErrno(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t[0] == '[') {
            inSection = asciiEqualNoCase(t, kSection);
            continue;
        }
        // The path is everything after the first '=', untrimmed: "Main=/d/a=b.db" gives "Main" and
        // "/d/a=b.db".
        std::size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos) continue;
        std::string name(trim(std::string_view(line).substr(0, eq)));
        if (!name.empty()) entries.emplace_back(std::move(name), line.substr(eq + 1));
    }
    // getline ends the loop on a read error as at the end of the file. Without this check a writer
    // would save the shortened list and lose the rest.
    if (in.bad()) throwErrno(file);
    return entries;
}

// Writes the entries whole in place of the registry, so that no reader
// ever sees a half-written file (a file that other users' programs may read:
// it names no secret).
void writeEntries(const std::filesystem::path& file, const Entries& entries) {
    std::ostringstream text;
    text << "; Data sources of the analysis programs: name=database file\n" << kSection << '\n';
    for (const auto& [name, path] : entries) text << name << '=' << path << '\n';
    if (const velt::FileFailure failure = velt::writeFileWhole(file, text.str())) throw DbError(failure.reason());
}

// Holds an exclusive lock on the registry's lock file for one
// read-modify-write; flock works between threads too, as each holder opens
// its own descriptor.
class RegistryLock {
public:
    explicit RegistryLock(const std::filesystem::path& registry) {
        // The lock is on a file of its own, so it does not depend on how the registry is replaced.
        std::filesystem::path lockFile = registry.string() + ".lock";
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) throwErrno(lockFile);
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // The destructor does not run when the constructor throws, so the descriptor is
                // closed here, with errno kept across close().
                int e = errno;
                ::close(m_fd);
                errno = e;
                throwErrno(lockFile);
            }
        }
    }
    ~RegistryLock() { ::close(m_fd); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

std::filesystem::path dataSourceRegistryFile() {
    return velt::workingFolder() / "datasources.ini";
}

void registerDataSource(std::string_view name, const std::filesystem::path& file) {
    checkName(name);
    // Made absolute so that the entry does not depend on the current folder of the program that
    // reads it later.
    std::string path = std::filesystem::absolute(file).lexically_normal().string();
    // The registry keeps one line a data source: the user reads why.
    if (path.find_first_of("\r\n") != std::string::npos)
        throw DbError("파일 이름에 줄바꿈 문자가 있어 등록할 수 없습니다.\n(" + path + ")");
    std::filesystem::path registry = dataSourceRegistryFile();
    // Taken before the read: otherwise two writers could start from the same list and the later
    // would drop the earlier's entry.
    RegistryLock lock(registry);
    Entries entries = readEntries(registry);
    bool replaced = false;
    for (auto& [n, p] : entries) {
        if (asciiEqualNoCase(n, name)) {
            // The entry keeps its place but takes the new spelling of the name.
            n = std::string(name);
            p = path;
            replaced = true;
            break;
        }
    }
    if (!replaced) entries.emplace_back(std::string(name), path);
    writeEntries(registry, entries);
}

namespace {

thread_local DataSourcePin* tInnermostPin = nullptr;

}  // namespace

// A pin with an empty file is never linked, and the destructor makes the same test. A relative
// path is resolved now, or stays relative if that fails.
DataSourcePin::DataSourcePin(std::string_view name, std::filesystem::path file)
    : m_name(name), m_file(std::move(file)) {
    if (m_file.empty()) return;
    std::error_code ec;
    if (std::filesystem::path absolute = std::filesystem::absolute(m_file, ec); !ec) m_file = std::move(absolute);
    m_file = m_file.lexically_normal();
    m_outer = tInnermostPin;
    tInnermostPin = this;
}

// Restores the outer pin as head, so pins must end in reverse order on the thread that made them.
DataSourcePin::~DataSourcePin() {
    if (m_file.empty()) return;
    tInnermostPin = m_outer;
}

std::optional<std::filesystem::path> pinnedDataSource(std::string_view name) {
    // Goes from the innermost pin outwards, so an inner pin hides an outer one of the same name
    // until it ends.
    for (const DataSourcePin* pin = tInnermostPin; pin; pin = pin->m_outer)
        if (asciiEqualNoCase(pin->m_name, name)) return pin->m_file;
    return std::nullopt;
}

std::optional<std::filesystem::path> findDataSource(std::string_view name) {
    if (std::optional<std::filesystem::path> pinned = pinnedDataSource(name)) return pinned;
    for (const auto& [n, p] : readEntries(dataSourceRegistryFile()))
        if (asciiEqualNoCase(n, name)) return std::filesystem::path(p);
    return std::nullopt;
}

// Passes over pins and tells what the registry itself holds.
std::optional<std::filesystem::path> registeredDataSource(std::string_view name) {
    for (const auto& [n, p] : readEntries(dataSourceRegistryFile()))
        if (asciiEqualNoCase(n, name)) return std::filesystem::path(p);
    return std::nullopt;
}

std::filesystem::path dataSourcePath(std::string_view name) {
    std::optional<std::filesystem::path> p = findDataSource(name);
    if (!p) throw DbError("Data source name not found: " + std::string(name));
    return *p;
}

bool removeDataSource(std::string_view name) {
    std::filesystem::path registry = dataSourceRegistryFile();
    RegistryLock lock(registry);
    Entries entries = readEntries(registry);
    std::size_t before = entries.size();
    // Erases every match, so a duplicate line cannot take the removed entry's place.
    std::erase_if(entries, [&](const auto& e) { return asciiEqualNoCase(e.first, name); });
    if (entries.size() == before) return false;
    writeEntries(registry, entries);
    return true;
}

}  // namespace velt::db
