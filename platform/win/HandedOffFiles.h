#pragma once
// Files written only for another program to open (a workbook handed to the
// desktop's spreadsheet program in the temporary folder). The program that
// wrote them removes them when it ends, except a file the user changed
// since it was written (saved over in the other program) and a file that
// another program still holds with a lock file beside it (LibreOffice's
// ".~lock.<name>#"): those are the user's now.
//
// Any thread.

#include <string>

namespace velt::win {

// Notes a file just written whole; its size and time are kept to tell a
// later change.
void registerHandedOffFile(const std::string& path);

// Removes the noted files as above and forgets them all. Returns the number
// of files removed. Called once at the program's end.
int removeHandedOffFiles();

}  // namespace velt::win
