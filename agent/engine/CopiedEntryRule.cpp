#include "agent/engine/CopiedEntryRule.h"

#include "agent/engine/JobFileLock.h"
#include "platform/base/FileWriting.h"
#include "platform/base/WorkingFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace velt::agent {

namespace {

std::mutex g_recordMutex;  // one writer of the record at a time in the process

// One record a line: the job id, its file's identity and its name, tab
// between them, "\", tab and line feeds escaped.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string RecordLine(std::int32_t jobId, const std::string& enteredIn, const std::string& enteredPath) {
    return std::to_string(jobId) + '\t' + Escape(enteredIn) + '\t' + Escape(enteredPath);
}

std::optional<std::filesystem::path> RecordFile() {
    try {
        return velt::workingFolder() / kJobEndsFileName;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The record's lines; none when there is no record; nullopt when it is there
// but cannot be read.
std::optional<std::deque<std::string>> ReadLines(const std::filesystem::path& file) {
    std::deque<std::string> lines;
    std::error_code error;
    const bool exists = std::filesystem::exists(file, error);
    if (error) return std::nullopt;
    if (!exists) return lines;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (in.bad()) return std::nullopt;
    return lines;
}

// Holds the record's lock (an flock of the record file, between agents of
// this user) on the file under the name now: a writer that renamed a new
// record over the one waited on has it opened again.
class RecordLock {
public:
    explicit RecordLock(const std::filesystem::path& file) {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) return;
            struct stat held {}, named {};
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                m_fd = fd;
                return;
            }
            ::close(fd);
        }
    }
    ~RecordLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace

bool RecordJobEnd(std::int32_t jobId, const std::string& enteredIn, const std::string& enteredPath) {
    if (enteredIn.empty()) return false;
    const std::optional<std::filesystem::path> file = RecordFile();
    if (!file) return false;
    std::lock_guard lock(g_recordMutex);
    RecordLock held(*file);
    if (!held.Held()) return false;
    std::optional<std::deque<std::string>> lines = ReadLines(*file);
    if (!lines) return false;
    lines->push_back(RecordLine(jobId, enteredIn, enteredPath));
    while (lines->size() > kJobEndsKept) lines->pop_front();
    std::string text;
    for (const std::string& line : *lines) text += line + '\n';

    // Whole or not at all, on the disk before it takes the name, as every
    // file of the working folder is written.
    return !velt::writeFileWhole(*file, text, velt::FileAccess::OwnerOnly, velt::FileSync::ToDisk);
}

RecordedEnd RecordedEndOf(std::int32_t jobId, const std::string& enteredIn, const std::string& enteredPath) {
    const std::optional<std::filesystem::path> file = RecordFile();
    if (!file) return RecordedEnd::Unreadable;
    const std::optional<std::deque<std::string>> lines = ReadLines(*file);
    if (!lines) return RecordedEnd::Unreadable;
    const std::string wanted = RecordLine(jobId, enteredIn, enteredPath);
    for (const std::string& line : *lines)
        if (line == wanted) return RecordedEnd::Ended;
    return RecordedEnd::NotRecorded;
}

bool SameFile(const std::string& fileId, const std::string& otherId) {
    const auto inodeOf = [](const std::string& id) {
        const std::size_t colon = id.find(':');
        return colon == std::string::npos ? id : id.substr(colon + 1);
    };
    return inodeOf(fileId) == inodeOf(otherId);
}

namespace {

// True when `path` leads to a file other than `database` that still holds
// the job's running entry from the same file as `entry`.
bool OriginalHoldsEntry(const entries::Entry& entry, const std::string& database) {
    if (entry.enteredPath.empty()) return false;
    std::error_code error;
    if (!std::filesystem::exists(entry.enteredPath, error) || error) return false;
    const bool same = std::filesystem::equivalent(entry.enteredPath, database, error);
    if (error || same) return false;
    const std::optional<entries::Entry> original = entries::readEntry(entry.enteredPath, entry.jobId, true);
    return original && original->running && original->enteredIn == entry.enteredIn;
}

}  // namespace

EntryOrigin OriginOf(const entries::Entry& entry, const std::string& database, const std::string& fileId) {
    // Not running (its end is in the file), an older agent's, or entered
    // in this very file.
    if (!entry.running || entry.enteredIn.empty() || fileId.empty() || SameFile(entry.enteredIn, fileId))
        return EntryOrigin::ThisFile;
    if (JobLockHeldInFile(entry.enteredIn, entry.jobId)) return EntryOrigin::Copy;
    const RecordedEnd recorded = RecordedEndOf(entry.jobId, entry.enteredIn, entry.enteredPath);
    if (recorded == RecordedEnd::Ended) return EntryOrigin::Copy;
    if (OriginalHoldsEntry(entry, database)) return EntryOrigin::Copy;
    return recorded == RecordedEnd::Unreadable ? EntryOrigin::Unclear : EntryOrigin::ThisFile;
}

bool DropCopiedEntry(const std::string& database, const entries::Entry& entry) {
    return entries::writeEntries(database, [&](velt::db::Connection& conn) {
               if (conn.execute("DELETE FROM AgtPendingAnalysis WHERE job_id = ? AND entered_in = ?",
                                {entry.jobId, entry.enteredIn}) > 0)
                   conn.execute("DELETE FROM AgtSearchResult WHERE job_id = ?", {entry.jobId});
           }) == entries::Written::Yes;
}

}  // namespace velt::agent
