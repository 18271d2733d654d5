#pragma once
// The agent's own settings in the registry stand-in (the VELT key it shares
// with the main program).

#include <string>

namespace velt::agent {

// The folder the file import last used ("FileImportFolderPath"). A missing
// value, an empty one, or one longer than 199 characters gives the working
// folder.
std::string ReadFileImportFolderPath();
// Keeps the folder for the next start; a failure is not reported.
void WriteFileImportFolderPath(const std::string& strPath);

// The password passed with the compaction request ("DatabasePassword", the
// setting the data manager reads, with its default).
std::string DatabasePassword();

}  // namespace velt::agent
