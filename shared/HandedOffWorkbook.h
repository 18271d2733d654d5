#pragma once
// A workbook written for the desktop's spreadsheet program (in the temporary
// folder, removed when the program that wrote it ends): where no program
// opens workbooks, the user may still keep it under a name of their own.
// The main program's Excel로 저장 and the data manager's Excel 보내기 both
// offer it. Interface thread.

#include <string>

namespace velt::workbook {

enum class Kept { Saved, Cancelled, Failed };

// The box of a workbook no program could open: it names the file and asks
// whether to keep it (Yes: saveHandedOffWorkbookAs, and a copy that fails is
// told with its reason). Both programs' offers are this one box, titled as
// the main window is.
void offerToKeepHandedOffWorkbook(const std::string& path);

// Asks for a name in the save dialog (it starts where the user last went for
// a workbook and asks before replacing a file) and copies the workbook there
// whole; the temporary file goes once the copy is whole. A copy that fails
// leaves the temporary file and gives its reason in Korean, naming the file
// that could not be read or written (*reason).
Kept saveHandedOffWorkbookAs(const std::string& path, std::string* reason);

}  // namespace velt::workbook
