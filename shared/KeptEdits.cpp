#include "shared/KeptEdits.h"

#include "platform/base/FileWriting.h"
#include "platform/base/WorkingFolder.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

namespace velt::kept {

namespace {

namespace fs = std::filesystem;

// The names of the workbooks named to the user, one a line; read and
// written under a lock of this file.
constexpr const char* kToldList = "told.txt";
// The note of the workbooks not yet told that earlier versions kept.
constexpr const char* kUntoldListOfEarlierVersions = "untold.txt";

// Makes the kept folder, only its owner may enter it; an earlier one that
// others could read is made so. 0, or the error that stopped it.
int makePrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return 0;
    if (errno != EEXIST) return errno;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    // A folder the user cannot change (another's, a read-only disk) stays
    // as it is; the workbooks themselves are still the owner's only.
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::chmod(folder.c_str(), st.st_mode & 0700);
    return 0;
}

// A file name's part made of the title: no folder separators, no control
// characters, not too long.
std::string namePart(const std::string& title) {
    QString text = QString::fromStdString(title);
    for (QChar& c : text)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|')
            c = u'_';
    return text.left(60).trimmed().toStdString();
}

// A text cut to what a cell holds, at a whole character.
std::string cellText(const std::string& text) {
    QString q = QString::fromStdString(text);
    if (static_cast<std::size_t>(q.size()) <= velt::xlsx::WorkbookWriter::kMaxCellChars) return text;
    qsizetype keep = static_cast<qsizetype>(velt::xlsx::WorkbookWriter::kMaxCellChars);
    if (q.at(keep - 1).isHighSurrogate()) --keep;
    return q.left(keep).toStdString();
}

// Writes the workbook under `path` where no file is; the system's error
// number of a file that failed (EEXIST: the name was taken), else -1 for
// another failure, 0 when written.
int writeWorkbook(const fs::path& path, const Edits& edits, std::string* error) {
    velt::xlsx::WriterOptions options;
    options.ownerOnly = true;
    options.newFileOnly = true;
    velt::xlsx::WorkbookWriter writer(path.string(), options);
    const auto fail = [&] {
        if (error) *error = writer.lastError();
        return writer.lastErrorNumber() != 0 ? writer.lastErrorNumber() : -1;
    };
    velt::xlsx::CellFormat bold;
    bold.fontColor = 0xFF0000;
    bold.solidFill = 0xC0C0C0;
    const velt::xlsx::FormatHandle caption = writer.addFormat(bold);
    for (const Sheet& s : edits.sheets) {
        const velt::xlsx::SheetHandle sheet = writer.addSheet(s.name);
        if (!sheet.valid()) return fail();
        for (std::size_t c = 0; c < s.captions.size(); ++c)
            if (!writer.writeString(sheet, 0, static_cast<int>(c), s.captions[c], caption)) return fail();
        for (std::size_t r = 0; r < s.rows.size(); ++r)
            for (std::size_t c = 0; c < s.rows[r].size(); ++c) {
                if (s.rows[r][c].empty()) continue;
                if (!writer.writeString(sheet, static_cast<int>(r) + 1, static_cast<int>(c), cellText(s.rows[r][c])))
                    return fail();
            }
    }
    return writer.close() ? 0 : fail();
}

// What this run kept of one window: its latest workbook and, when its
// latest keeping failed, why.
struct KeptWindow {
    QPointer<QWidget> window;
    const Holder* holder = nullptr;
    fs::path file;
    std::string failure;
};

std::vector<KeptWindow>& keptThisRun() {
    static std::vector<KeptWindow> windows;
    return windows;
}

// How many EndFromOutside live: their questions say what was not kept.
int s_endsFromOutside = 0;

bool lexists(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The lines of a file read whole from an open descriptor.
std::vector<std::string> linesOf(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        if (end > from) lines.push_back(text.substr(from, end - from));
    return lines;
}

}  // namespace

Holder::~Holder() = default;

fs::path keptFolder() {
    return velt::workingFolder() / "Kept";
}

fs::path keepEdits(const Edits& edits, std::string* error) {
    try {
        const fs::path folder = keptFolder();
        if (const int failed = makePrivateFolder(folder)) {
            if (error) *error = velt::fileErrorReason(failed, folder);
            return {};
        }
        const std::string stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
        const std::string base = stamp + " " + namePart(edits.title);
        // Another program may keep edits of the same title in the same
        // second (two programs ended by one logout): a name it took is
        // never replaced, the next number is tried.
        for (int n = 1; n <= 100; ++n) {
            const fs::path file = folder / (n == 1 ? base + ".xlsx" : base + " (" + std::to_string(n) + ").xlsx");
            if (lexists(file)) continue;
            const int written = writeWorkbook(file, edits, error);
            if (written == 0) return file;
            if (written != EEXIST) return {};
        }
        if (error) *error = velt::fileErrorReason(EEXIST, folder / (base + ".xlsx"));
        return {};
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return {};
    }
}

void forgetKept(const fs::path& file) {
    ::unlink(file.c_str());
}

std::vector<fs::path> takeUntoldKept() {
    std::vector<fs::path> untold;
    fs::path folder;
    try {
        folder = keptFolder();
    } catch (const std::exception&) {
        return untold;  // no working folder: nothing was kept
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return untold;
    // One program at a time reads the list, names what it does not hold
    // and adds it. A folder where the list cannot be written (a read-only
    // disk) still has its workbooks named, then again at the next start.
    int list = ::openat(::dirfd(dir), kToldList, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool writable = list >= 0;
    if (!writable) list = ::openat(::dirfd(dir), kToldList, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (list >= 0) ::flock(list, writable ? LOCK_EX : LOCK_SH);
    const std::vector<std::string> toldBefore = list >= 0 ? linesOf(list) : std::vector<std::string>{};
    const std::set<std::string> told(toldBefore.begin(), toldBefore.end());
    struct Found {
        timespec modified;
        std::string name;
    };
    std::vector<Found> found;
    std::vector<std::string> present;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".xlsx") != 0) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        present.push_back(name);
        if (!told.count(name)) found.push_back({st.st_mtim, name});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec < b.modified.tv_sec;
        if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec < b.modified.tv_nsec;
        return a.name < b.name;
    });
    for (const Found& f : found) untold.push_back(folder / f.name);
    if (writable) {
        // The workbooks that lie in the folder now, all named; the names of
        // those the user removed go from the list.
        std::sort(present.begin(), present.end());
        std::string text;
        for (const std::string& name : present) text += name + '\n';
        if (!found.empty() || present.size() != toldBefore.size()) {
            if (::ftruncate(list, 0) == 0 && velt::writeAll(list, text) == 0) ::fdatasync(list);
        }
        ::unlinkat(::dirfd(dir), kUntoldListOfEarlierVersions, 0);
    }
    if (list >= 0) ::close(list);
    ::closedir(dir);
    return untold;
}

std::vector<fs::path> keepPendingEdits() {
    std::vector<KeptWindow> before = std::move(keptThisRun());
    std::vector<KeptWindow> now;
    std::vector<fs::path> files;
    const auto earlier = [&](QWidget* window) -> KeptWindow* {
        for (KeptWindow& w : before)
            if (w.window == window) return &w;
        return nullptr;
    };
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* holder = dynamic_cast<Holder*>(window);
        if (!holder) continue;
        KeptWindow kept{window, holder, {}, {}};
        if (KeptWindow* was = earlier(window)) {
            kept.file = was->file;
            was->file.clear();
        }
        std::optional<Edits> edits;
        try {
            edits = holder->editsToKeep();
        } catch (const std::exception& e) {
            // Its earlier file, if any, stays: it is all there is.
            kept.failure = e.what();
            std::fprintf(stderr, "the edits of \"%s\" could not be read to keep them: %s\n",
                         qUtf8Printable(window->windowTitle()), e.what());
            now.push_back(std::move(kept));
            continue;
        }
        if (edits) {
            std::string error;
            const fs::path file = keepEdits(*edits, &error);
            if (file.empty()) {
                kept.failure = error;
                std::fprintf(stderr, "the edits of \"%s\" could not be kept: %s\n", edits->title.c_str(),
                             error.c_str());
                now.push_back(std::move(kept));
                continue;
            }
            // The new file is whole: the earlier one is not needed.
            if (!kept.file.empty()) forgetKept(kept.file);
            kept.file = file;
            files.push_back(file);
        } else if (!kept.file.empty()) {
            // Saved or let go since: nothing is left to keep.
            forgetKept(kept.file);
            kept.file.clear();
        }
        now.push_back(std::move(kept));
    }
    // Windows closed since (their questions were answered).
    for (const KeptWindow& w : before)
        if (!w.file.empty()) forgetKept(w.file);
    keptThisRun() = std::move(now);
    return files;
}

EndFromOutside::EndFromOutside() {
    keepPendingEdits();
    ++s_endsFromOutside;
}

EndFromOutside::~EndFromOutside() {
    --s_endsFromOutside;
}

std::string notKeptNote(const Holder& holder) {
    if (s_endsFromOutside <= 0) return {};
    for (const KeptWindow& w : keptThisRun()) {
        if (w.holder != &holder || !w.window || w.failure.empty()) continue;
        std::string note = "\n\n프로그램을 끝내라는 요청에 저장하지 않은 내용을 파일로 보관하려 했으나\n보관하지 못했습니다.\n" +
                           w.failure;
        if (w.file.empty())
            note += "\n답하기 전에 프로그램이 끝나면 이 내용은 남지 않습니다.";
        else
            note += "\n앞서 보관한 다음 파일은 남아 있으며, 그때까지의 내용만 들어 있습니다:\n" + w.file.string();
        return note;
    }
    return {};
}

void forgetKeptThisRun() {
    for (const KeptWindow& w : keptThisRun())
        if (!w.file.empty()) forgetKept(w.file);
    keptThisRun().clear();
}

}  // namespace velt::kept
