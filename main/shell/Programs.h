#pragma once
// Where the main program finds the other programs of the system that it
// starts: next to its own executable (an installed system), in the sibling
// build folder (a development build: build/main/Orbinal, build/agent/veltagent),
// else by name in PATH.

#include <QString>

namespace orbinal {

// `buildFolder` empty: an outside program, looked for next to the main
// program and in PATH only.
QString ProgramPath(const QString& program, const QString& buildFolder);

// Starts a program of the system in the working folder; false when it could
// not be started.
bool StartSystemProgram(const QString& program, const QString& buildFolder, const QString& workDir);

}  // namespace orbinal
