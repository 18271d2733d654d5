#include "agent/engine/CopiedEntryRule.h"

#include "agent/engine/JobFileLock.h"
#include "platform/base/FileWriting.h"
#include "platform/base/LineEscapes.h"
#include "platform/base/WorkingFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace velt::agent {

namespace {

std::mutex g_recordMutex;  // one writer of the record at a time in the process

// One record a line, its fields tab between them, "\", tab and line feeds
// escaped: the kind ("E" ended, "G" given up), the job id, the entry's
// token, the file it was entered in and its name, then for an end the file
// it is in and its name, for a job given up the file found in its place.
// An earlier agent's line is the job id, the file and the name: an end in
// the file the job was entered in, of an entry without a token.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(
            velt::UnescapeLineField(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from)));
        if (tab == std::string::npos) return fields;
        from = tab + 1;
    }
}

std::string EntryFields(const entries::Entry& entry) {
    return std::to_string(entry.jobId) + '\t' + velt::EscapeLineField(entry.token) + '\t' +
           velt::EscapeLineField(entry.enteredIn) + '\t' + velt::EscapeLineField(entry.enteredPath);
}

// The line's record of `entry`, when the line is of that entry.
std::optional<RecordedLine> LineOf(const std::string& line, const entries::Entry& entry) {
    const std::vector<std::string> f = Fields(line);
    const std::string id = std::to_string(entry.jobId);
    RecordedLine recorded;
    if (f.size() == 3) {
        // An earlier agent's.
        if (f[0] != id || !entry.token.empty() || f[1] != entry.enteredIn || f[2] != entry.enteredPath)
            return std::nullopt;
        recorded.fileId = f[1];
        recorded.path = f[2];
        return recorded;
    }
    if (f.size() < 6 || f[1] != id || f[2] != entry.token || f[3] != entry.enteredIn || f[4] != entry.enteredPath)
        return std::nullopt;
    if (f[0] == "E" && f.size() == 7) {
        recorded.fileId = f[5];
        recorded.path = f[6];
        return recorded;
    }
    if (f[0] == "G" && f.size() == 6) {
        recorded.kind = RecordedLine::Kind::GivenUp;
        recorded.fileId = f[5];
        return recorded;
    }
    return std::nullopt;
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
            struct stat held {
            }, named{};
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

bool AppendLine(const entries::Entry& entry, const std::string& line) {
    if (entry.enteredIn.empty()) return false;
    const std::optional<std::filesystem::path> file = RecordFile();
    if (!file) return false;
    std::lock_guard lock(g_recordMutex);
    RecordLock held(*file);
    if (!held.Held()) return false;
    std::optional<std::deque<std::string>> lines = ReadLines(*file);
    if (!lines) return false;
    lines->push_back(line);
    while (lines->size() > kJobEndsKept) lines->pop_front();
    std::string text;
    for (const std::string& each : *lines) text += each + '\n';

    // Whole or not at all, on the disk before it takes the name, as every
    // file of the working folder is written.
    return !velt::writeFileWhole(*file, text, velt::FileAccess::OwnerOnly, velt::FileSync::ToDisk);
}

}  // namespace

std::string NewEntryToken() {
    std::uint32_t words[4] = {};
    try {
        std::random_device random;
        for (std::uint32_t& word : words) word = random();
    } catch (const std::exception&) {
        // No source of randomness: the time to the nanosecond, the process
        // and a count name the entry all the same.
        static std::atomic<std::uint32_t> count{0};
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto nanoseconds = static_cast<std::uint64_t>(std::chrono::nanoseconds(now).count());
        words[0] = static_cast<std::uint32_t>(nanoseconds >> 32);
        words[1] = static_cast<std::uint32_t>(nanoseconds);
        words[2] = static_cast<std::uint32_t>(::getpid());
        words[3] = ++count;
    }
    char text[33];
    for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%08x", static_cast<unsigned>(words[i]));
    return std::string(text, 32);
}

bool RecordJobEnded(const entries::Entry& entry, const std::string& fileId, const std::string& path) {
    return AppendLine(
        entry, "E\t" + EntryFields(entry) + '\t' + velt::EscapeLineField(fileId) + '\t' + velt::EscapeLineField(path));
}

bool RecordJobGivenUp(const entries::Entry& entry, const std::string& replacedBy) {
    return AppendLine(entry, "G\t" + EntryFields(entry) + '\t' + velt::EscapeLineField(replacedBy));
}

std::optional<std::vector<RecordedLine>> RecordedLinesOf(const entries::Entry& entry) {
    const std::optional<std::filesystem::path> file = RecordFile();
    if (!file) return std::nullopt;
    const std::optional<std::deque<std::string>> lines = ReadLines(*file);
    if (!lines) return std::nullopt;
    std::vector<RecordedLine> found;
    for (const std::string& line : *lines)
        if (std::optional<RecordedLine> recorded = LineOf(line, entry)) found.push_back(std::move(*recorded));
    return found;
}

bool SameInode(const std::string& fileId, const std::string& otherId) {
    const auto inodeOf = [](const std::string& id) {
        const std::size_t colon = id.find(':');
        return colon == std::string::npos ? id : id.substr(colon + 1);
    };
    return inodeOf(fileId) == inodeOf(otherId);
}

namespace {

// True when the two running entries are one entry: the same token, or for
// entries of earlier agents (none), the same file.
bool SameEntry(const entries::Entry& entry, const entries::Entry& other) {
    if (entry.token.empty()) return other.token.empty() && other.enteredIn == entry.enteredIn;
    return other.token == entry.token;
}

// The name the entry was entered under, when it leads to a file other than
// `database`; empty otherwise.
std::string OtherFileUnderTheName(const entries::Entry& entry, const std::string& database) {
    if (entry.enteredPath.empty()) return {};
    std::error_code error;
    if (!std::filesystem::exists(entry.enteredPath, error) || error) return {};
    const bool same = std::filesystem::equivalent(entry.enteredPath, database, error);
    return error || same ? std::string() : entry.enteredPath;
}

// True when the name the entry was entered under leads to a file other than
// `database` that still holds this very entry, running.
bool OriginalHoldsEntry(const entries::Entry& entry, const std::string& database) {
    const std::string original = OtherFileUnderTheName(entry, database);
    if (original.empty()) return false;
    const std::optional<entries::Entry> held = entries::readEntry(original, entry.jobId, true);
    return held && held->running && SameEntry(entry, *held);
}

// True when a live agent holds the job's lock in the file the entry names
// and that lock is not of another entry of the same number: that file, where
// the entry's name still leads to it, does not hold another entry of the job
// running (a job number come back with the file rewound in place).
bool LiveJobOfTheEntry(const entries::Entry& entry, const std::string& database) {
    if (!JobLockHeldInFile(entry.enteredIn, entry.jobId)) return false;
    const std::string original = OtherFileUnderTheName(entry, database);
    if (original.empty() || !SameInode(DatabaseFileId(original), entry.enteredIn)) return true;
    const std::optional<entries::Entry> held = entries::readEntry(original, entry.jobId, true);
    return !held || !held->running || SameEntry(entry, *held);
}

// True when the line's file is still under its name with its identity, and
// is not this file.
bool EndStillInItsFile(const RecordedLine& line, const std::string& database, const std::string& fileId) {
    if (line.fileId.empty() || line.path.empty()) return false;
    const std::string there = DatabaseFileId(line.path);
    if (there.empty() || !SameInode(there, line.fileId) || SameInode(there, fileId)) return false;
    std::error_code error;
    const bool same = std::filesystem::equivalent(line.path, database, error);
    return !error && !same;
}

}  // namespace

RecordedEnd RecordedEndOf(const entries::Entry& entry, const std::string& database, const std::string& fileId) {
    const std::optional<std::vector<RecordedLine>> lines = RecordedLinesOf(entry);
    if (!lines) return RecordedEnd::Unreadable;
    for (const RecordedLine& line : *lines) {
        const bool says = line.kind == RecordedLine::Kind::GivenUp
                              ? !line.fileId.empty() && SameInode(line.fileId, fileId)
                              : EndStillInItsFile(line, database, fileId);
        if (says) return RecordedEnd::Elsewhere;
    }
    return RecordedEnd::NotRecorded;
}

EntryOrigin OriginOf(const entries::Entry& entry, const std::string& database, const std::string& fileId,
                     std::string* heldBy) {
    if (heldBy) heldBy->clear();
    // Not running (its end is in the file), an older agent's, or entered
    // in this very file.
    if (!entry.running || entry.enteredIn.empty() || fileId.empty() || SameInode(entry.enteredIn, fileId))
        return EntryOrigin::ThisFile;
    if (LiveJobOfTheEntry(entry, database)) return EntryOrigin::Copy;
    const RecordedEnd recorded = RecordedEndOf(entry, database, fileId);
    if (recorded == RecordedEnd::Elsewhere) return EntryOrigin::Copy;
    if (OriginalHoldsEntry(entry, database)) {
        if (heldBy) *heldBy = entry.enteredPath;
        return EntryOrigin::Copy;
    }
    return recorded == RecordedEnd::Unreadable ? EntryOrigin::Unclear : EntryOrigin::ThisFile;
}

bool DropCopiedEntry(const std::string& database, const entries::Entry& entry) {
    return entries::writeEntries(database, [&](velt::db::Connection& conn) {
               // That very entry: not one entered since under the same number.
               if (conn.execute("DELETE FROM AgtPendingAnalysis WHERE job_id = ? AND entered_in = ? AND "
                                "coalesce(entry_token, '') = ?",
                                {entry.jobId, entry.enteredIn, entry.token}) > 0)
                   conn.execute("DELETE FROM AgtSearchResult WHERE job_id = ?", {entry.jobId});
           }) == entries::Written::Yes;
}

}  // namespace velt::agent
