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
#include <cstdlib>
#include <set>

namespace velt::kept {

namespace {

namespace fs = std::filesystem;

// The names of the workbooks named to the user, one a line; read and
// replaced under a lock of its folder.
constexpr const char* kToldList = "told.txt";
// The note of the workbooks not yet told that earlier versions kept.
constexpr const char* kUntoldListOfEarlierVersions = "untold.txt";

// Whether users other than this one may change the names in the folder
// `st` tells of, which holds the kept folder: renaming the kept folder away
// and putting their own in its place. The system's folders and the user's,
// unless writable by others; a folder with the sticky bit keeps others'
// hands off the names they did not make.
bool othersMayReplaceIn(const struct stat& st) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return true;
    return velt::othersMayWriteFolder(st) && !(st.st_mode & S_ISVTX);
}

// Makes `folder` the user's private folder for kept workbooks: only its
// owner may enter it, and nobody else may have made it, may write it, or
// may replace it (its folder is one others cannot change). Made when it
// is missing; an own folder that others could read or write (an earlier
// version made it so) is made private. 0, EPERM when the folder is not
// one only the user changes, or the error that stopped it.
int makePrivateFolder(const fs::path& folder) {
    struct stat in {};
    if (::stat(folder.parent_path().c_str(), &in) != 0) return errno;
    if (othersMayReplaceIn(in)) return EPERM;
    if (::mkdir(folder.c_str(), 0700) == 0) return 0;
    if (errno != EEXIST) return errno;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return S_ISLNK(st.st_mode) ? EPERM : ENOTDIR;
    if (st.st_uid != ::geteuid()) return EPERM;
    // The workbooks are the owner's only; the folder too.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), st.st_mode & 0700) != 0 && velt::othersMayWriteFolder(st))
        return EPERM;
    return 0;
}

// The folder of the user's own data home where the workbooks are kept when
// the working folder's "Kept" is not one only the user changes (a working
// folder others may write): $XDG_DATA_HOME/velt/Kept, else
// ~/.local/share/velt/Kept. Empty where no such folder can be named.
fs::path privateFolderOfTheUser() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        return {};
    return base / "velt" / "Kept";
}

// The folder to keep in: the working folder's "Kept" where it is the
// user's own (made so when missing), else the user's private one (made
// with the folder above it when missing). Empty when neither can be used:
// `error` then says why.
fs::path folderToKeepIn(std::string* error) {
    const fs::path usual = keptFolder();
    const int failed = makePrivateFolder(usual);
    if (failed == 0) return usual;
    if (failed != EPERM) {
        if (error) *error = velt::fileErrorReason(failed, usual);
        return {};
    }
    const fs::path own = privateFolderOfTheUser();
    if (!own.empty() && own != usual) {
        std::error_code ignored;
        const fs::path above = own.parent_path();
        if (!fs::exists(above, ignored)) {
            fs::create_directories(above.parent_path(), ignored);
            ::mkdir(above.c_str(), 0700);
        }
        const int privateFailed = makePrivateFolder(own);
        if (privateFailed == 0) return own;
        if (error)
            *error = "보관 폴더를 다른 사용자가 만들었거나 바꿀 수 있어 쓰지 않았고,\n" +
                     velt::fileErrorReason(privateFailed, own);
        return {};
    }
    if (error) *error = "보관 폴더를 다른 사용자가 만들었거나 바꿀 수 있어 쓰지 않았습니다.\n(" + usual.string() + ")";
    return {};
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
        const fs::path folder = folderToKeepIn(error);
        if (folder.empty()) return {};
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

namespace {

// A workbook found in a kept folder: when it was written, and where.
struct Found {
    timespec modified;
    fs::path file;
};

// Takes the workbooks of one kept folder not named before into `untold`,
// when the folder is the user's own and nobody else may write it (a folder
// another user made, or one others may write, holds nothing the user kept:
// what lies there could be planted). Only the user's own workbooks count,
// and the list of those named is believed only when it is the user's own
// file that nobody else may write. One program at a time reads the list,
// names what it does not hold and puts the new list in its place, whole
// or not at all (a full disk leaves the earlier list). A folder where the
// list cannot be written (a read-only disk) still has its workbooks named,
// then again at the next start. New files of keeps that were killed
// midway go.
void takeUntoldIn(const fs::path& folder, std::vector<Found>& untold) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const uid_t user = ::geteuid();
    struct stat self {};
    struct stat above {};
    // A kept folder of the user's own is read even where the folder above it
    // has since become one others may write: nobody else could have made it,
    // and its workbooks were promised to the user. Such a folder is then
    // reached only through the descriptor opened here, never by its name
    // again, which another user could by now have given to a folder of theirs.
    bool usable = ::fstat(dirFd, &self) == 0 && S_ISDIR(self.st_mode) && self.st_uid == user;
    const bool nameSure = usable && ::stat(folder.parent_path().c_str(), &above) == 0 && !othersMayReplaceIn(above);
    const fs::path here = nameSure ? folder : fs::path("/proc/self/fd") / std::to_string(dirFd);
    // The user's own folder that others could write (an earlier version
    // left it so) is made private first; what others put there is told
    // apart by its owner below.
    if (usable && velt::othersMayWriteFolder(self)) usable = ::fchmod(dirFd, self.st_mode & 0700) == 0;
    if (!usable) {
        ::closedir(dir);
        return;
    }
    // The lock is the folder's own: the list itself is replaced whole.
    ::flock(dirFd, LOCK_EX);
    velt::removeLeftoverNewFiles(here);
    std::vector<std::string> toldBefore;
    bool listBelieved = false;
    if (const int list = ::openat(dirFd, kToldList, O_RDONLY | O_NOFOLLOW | O_CLOEXEC); list >= 0) {
        struct stat st {};
        listBelieved = ::fstat(list, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user && (st.st_mode & 022) == 0;
        if (listBelieved) toldBefore = linesOf(list);
        ::close(list);
    }
    const std::set<std::string> told(toldBefore.begin(), toldBefore.end());
    std::vector<Found> found;
    std::vector<std::string> present;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".xlsx") != 0) continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != user)
            continue;
        present.push_back(name);
        if (!told.count(name)) found.push_back({st.st_mtim, folder / name});
    }
    untold.insert(untold.end(), found.begin(), found.end());
    // The workbooks that lie in the folder now, all named; the names of
    // those the user removed go from the list.
    std::sort(present.begin(), present.end());
    if (!found.empty() || present.size() != toldBefore.size() || !listBelieved) {
        std::string text;
        for (const std::string& name : present) text += name + '\n';
        // A list another put there is not the user's to keep.
        if (!listBelieved) ::unlinkat(dirFd, kToldList, 0);
        velt::writeFileWhole(here / kToldList, text, velt::FileAccess::OwnerOnly);
    }
    ::unlinkat(dirFd, kUntoldListOfEarlierVersions, 0);
    ::closedir(dir);
}

}  // namespace

std::vector<fs::path> takeUntoldKept() {
    std::vector<Found> found;
    try {
        const fs::path usual = keptFolder();
        takeUntoldIn(usual, found);
        const fs::path own = privateFolderOfTheUser();
        if (!own.empty() && own != usual) takeUntoldIn(own, found);
    } catch (const std::exception&) {
        // no working folder: nothing was kept there
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec < b.modified.tv_sec;
        if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec < b.modified.tv_nsec;
        return a.file < b.file;
    });
    std::vector<fs::path> untold;
    for (const Found& f : found) untold.push_back(f.file);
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
        if (w.holder != &holder || !w.window) continue;
        if (w.failure.empty()) {
            // Kept, but not where the next start's words and the user
            // look first: where it is.
            fs::path usual;
            try {
                usual = keptFolder();
            } catch (const std::exception&) {
            }
            if (w.file.empty() || w.file.parent_path() == usual) continue;
            return "\n\n보관 폴더(" + usual.string() +
                   ")는 다른 사용자가 만들었거나 바꿀 수 있어,\n저장하지 않은 내용을 다음 파일에 보관했습니다:\n" +
                   w.file.string();
        }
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
