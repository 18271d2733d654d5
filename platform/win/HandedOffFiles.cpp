/*
 * Creates uniquely named empty files in a private folder, records their size and time once
 * written, and at the end deletes those that still match the record. After newHandedOffFile a path
 * goes to registerHandedOffFile or, when writing failed, to removeUnhandedFile; a file given to
 * neither stays on disk and keeps the folder from being removed. gMutex guards the list and the
 * folder name.
 */
#include "platform/win/HandedOffFiles.h"

#include "platform/base/FileWriting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace velt::win {

namespace {

struct HandedOffFile {
    QString path;
    qint64 size = -1;
    QDateTime modified;
};

std::mutex gMutex;
std::vector<HandedOffFile> gFiles;
// The program's own folder for them, once made.
std::string gFolder;

// Makes the program's folder (under gMutex): "" or why not.
std::string makeFolder() {
    const QString temp = QDir::tempPath();
    if (!gFolder.empty()) {
        // Still there, and in the temporary folder named now.
        struct stat st {};
        // lstat does not follow links, so a link at this path fails S_ISDIR and a new folder is
        // made.
        if (::lstat(gFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            QFileInfo(QFile::decodeName(gFolder.c_str())).absolutePath() == temp)
            return {};
        // Only the name is forgotten: files noted earlier keep their absolute paths and are still
        // handled at the end.
        gFolder.clear();
    }
    if (temp.isEmpty() || !QFileInfo(temp).isDir())
        return "임시 폴더가 없습니다: " +
               (temp.isEmpty() ? qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp")) : temp).toStdString();
    // mkdtemp replaces the six X's in place, so this string must be writable and afterwards holds
    // the real folder name.
    std::string pattern = QFile::encodeName(QDir(temp).filePath(QStringLiteral("velt-XXXXXX"))).toStdString();
    // mkdtemp makes a new folder only, of mode 0700.
    if (!::mkdtemp(pattern.data()))
        return "임시 폴더에 파일을 만들 수 없습니다.\n" + velt::fileErrorReason(errno, temp.toStdString());
    gFolder = pattern;
    return {};
}

}  // namespace

std::string newHandedOffFile(const std::string& prefix, const std::string& suffix, std::string* error) {
    std::lock_guard lock(gMutex);
    if (std::string why = makeFolder(); !why.empty()) {
        if (error) *error = why;
        return {};
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) continue;
        std::string name = prefix;
        // Subtracting one leaves out the closing NUL, giving 62 characters: byte 200 picks index
        // 14, "o".
        for (const unsigned char r : random) name += letters[r % (sizeof letters - 1)];
        const std::string path = gFolder + "/" + name + suffix;
        // 0666: the umask gives the mode, as for any new file of the user.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another draw; other errors end the search at once.
        if (errno != EEXIST) {
            if (error) *error = "임시 폴더에 파일을 만들 수 없습니다.\n" + velt::fileErrorReason(errno, gFolder);
            return {};
        }
    }
    if (error) *error = "임시 폴더에 파일을 만들 수 없습니다.\n" + velt::fileErrorReason(EEXIST, gFolder);
    return {};
}

void removeUnhandedFile(const std::string& path) {
    ::unlink(path.c_str());
    std::lock_guard lock(gMutex);
    // rmdir fails on a folder that still holds files, so gFolder stays valid for them. Once it
    // succeeds, the cleared name makes the next makeFolder create a new folder.
    if (!gFolder.empty() && ::rmdir(gFolder.c_str()) == 0) gFolder.clear();
}

void registerHandedOffFile(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile()) return;
    std::lock_guard lock(gMutex);
    gFiles.push_back({info.absoluteFilePath(), info.size(), info.lastModified()});
}

int removeHandedOffFiles() {
    std::vector<HandedOffFile> files;
    {
        std::lock_guard lock(gMutex);
        // Taking the list out under the lock lets the disk work run without it, and a second call
        // finds nothing to remove.
        files.swap(gFiles);
    }
    int removed = 0;
    for (const HandedOffFile& file : files) {
        const QFileInfo info(file.path);
        if (!info.isFile()) continue;
        // Either difference keeps the file; the time also catches an edit that leaves the size the
        // same.
        if (info.size() != file.size || info.lastModified() != file.modified) continue;
        if (QFileInfo::exists(info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'))))
            continue;
        if (QFile::remove(file.path)) ++removed;
    }
    // The program's folder goes with its last file (a file the user made
    // their own keeps it).
    std::lock_guard lock(gMutex);
    if (!gFolder.empty() && ::rmdir(gFolder.c_str()) == 0) gFolder.clear();
    return removed;
}

}  // namespace velt::win
