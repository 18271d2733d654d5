#include "platform/win/HandedOffFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

}  // namespace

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
        files.swap(gFiles);
    }
    int removed = 0;
    for (const HandedOffFile& file : files) {
        const QFileInfo info(file.path);
        if (!info.isFile()) continue;
        if (info.size() != file.size || info.lastModified() != file.modified) continue;
        if (QFileInfo::exists(info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'))))
            continue;
        if (QFile::remove(file.path)) ++removed;
    }
    return removed;
}

}  // namespace velt::win
