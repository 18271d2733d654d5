/*
 * Keeps one starting folder per kind of file: rememberFolderOf stores the folder of a chosen file
 * as a registry value, and startFolderFor reads it back, checking the disk each time before
 * trusting it.
 */
#include "platform/win/FileFolders.h"

#include "platform/win/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velt::win {

std::string documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents.toStdString();
    return QDir::homePath().toStdString();
}

std::string startFolderFor(std::string_view kind) {
    const std::optional<std::string> last = regQueryString(kFileFoldersKey, kind);
    // A folder removed since, or on a medium no longer there, is passed over.
    if (last && !last->empty() && QFileInfo(QString::fromStdString(*last)).isDir()) return *last;
    return documentsFolder();
}

void rememberFolderOf(std::string_view kind, const std::string& chosenFile) {
    if (chosenFile.empty()) return;
    // Drops the file name, so "/home/u/a.xlsx" is stored as "/home/u".
    const QString folder = QFileInfo(QString::fromStdString(chosenFile)).absolutePath();
    // A folder that does not exist leaves the earlier value in place.
    if (!QFileInfo(folder).isDir()) return;
    regSetString(kFileFoldersKey, kind, folder.toStdString());
}

}  // namespace velt::win
