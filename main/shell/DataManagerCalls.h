#pragma once
// The main program's calls into the data manager that the frame itself makes.

#include <QString>

namespace orbinal {

// Creates a new analysis database with the data manager's full schema.
// False with a description when it cannot.
bool CreateNewDatabase(const QString& path, QString* error);

enum class DatabaseVersion {
    Current,    // a database of the current version
    Other,      // an older version, or a file the data manager cannot open
    Unchecked,  // the data manager could not be asked (its message was shown)
};

// Asks the data manager (tree menu 601) for the version of a database file.
DatabaseVersion CheckDatabaseVersion(const QString& path);

}  // namespace orbinal
