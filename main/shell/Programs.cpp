/*
 * Locates a companion program's executable and starts it in a given working folder.
 */
#include "main/shell/Programs.h"

#include "platform/win/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace orbinal {

// The folder of the running program comes first, then the sibling buildFolder if one is given.
// When neither holds an executable file, the name comes back unchanged.
QString ProgramPath(const QString& program, const QString& buildFolder) {
    const QDir own(QCoreApplication::applicationDirPath());
    QStringList candidates{own.filePath(program)};
    if (!buildFolder.isEmpty()) candidates << own.filePath(QStringLiteral("../") + buildFolder + u'/' + program);
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.canonicalFilePath();
    }
    return program;
}

bool StartSystemProgram(const QString& program, const QString& buildFolder, const QString& workDir) {
    return velt::win::startProgram(ProgramPath(program, buildFolder).toStdString(), {}, workDir.toStdString());
}

}  // namespace orbinal
