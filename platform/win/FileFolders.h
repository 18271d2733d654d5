#pragma once
// Where a file dialog starts: in the folder where the user last chose a file
// of the same kind (workbooks, report pages, ...), else in the user's
// documents folder (the home folder when there is none). The folders are
// settings of the registry stand-in (Registry.h) under kFileFoldersKey, one
// value per kind, so they outlast the program.

#include <string>
#include <string_view>

namespace velt::win {

inline constexpr const char* kFileFoldersKey = "HKEY_CURRENT_USER\\Software\\Halvorn\\VELT\\Folders";

// Kinds of files that share a starting folder.
inline constexpr const char* kWorkbookFiles = "Workbooks";  // Excel import and "save as" of an export
inline constexpr const char* kReportFiles = "Reports";      // the report pages saved as HTML

// The folder a dialog for this kind starts in; an existing folder always.
std::string startFolderFor(std::string_view kind);

// Notes the folder of a file the user chose (opened or saved) for this kind.
void rememberFolderOf(std::string_view kind, const std::string& chosenFile);

// The user's documents folder, or the home folder when it does not exist.
std::string documentsFolder();

}  // namespace velt::win
