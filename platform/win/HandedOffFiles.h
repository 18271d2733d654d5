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

// A new empty file for another program to open, named `prefix`, six
// letters and digits nobody can foresee, then `suffix` ("VELT_", ".xlsx"),
// in a folder of this program's own in the temporary folder (made at the
// first file, only the user may enter it, removed at the end when it is
// empty). The file is made as a new file only (a name taken, by a file or a
// link, is never opened) and has the mode any new file of the user gets
// (0666 less the umask): the folder keeps it private, and a copy the user
// makes of it elsewhere is as readable as any other file of the user's.
// Its path, or "" with `error` set to the folder it could not be made in
// and the system's words.
std::string newHandedOffFile(const std::string& prefix, const std::string& suffix, std::string* error = nullptr);

// Removes a file newHandedOffFile gave that was never handed over (its
// writing failed), and the program's folder with it when nothing else is
// there.
void removeUnhandedFile(const std::string& path);

// Notes a file just written whole; its size and time are kept to tell a
// later change.
void registerHandedOffFile(const std::string& path);

// Removes the noted files as above and forgets them all. Returns the number
// of files removed. Called once at the program's end.
int removeHandedOffFiles();

}  // namespace velt::win
