#pragma once
// Edits kept when the program is ended from outside (the session ends, kill)
// while a dialog holds them unsaved.
//
// Such an end goes the way of the main window's close box: each dialog with
// edits asks its question, and the program stays while a person may answer.
// Nobody may be there to answer, and the end that follows (the session's
// kill, a display that goes away) cannot be caught. So before any question,
// each such dialog's edits are written to a workbook of their own in the
// working folder's "Kept" folder; when the program then ends the ordinary
// way (every question answered) the files of this run go again. A workbook
// that lies in the folder and was not named yet is named to the user at the
// next start of the main program, once, whatever program kept it: the
// folder itself says what was kept, so no note can be lost or overwritten.
// A dialog whose edits could not be kept says so in its question.
//
// The workbooks are the user's: the records of a subject in the exchange
// sheet's layout (the Excel import takes them back), the numbers marked for
// deletion and the texts of the code tables on sheets of their own. Only
// the user may read them and the folder.
//
// The working folder may be one that others write. "Kept" is used only
// where it is the user's own, nobody else may write it and nobody else
// may replace it; otherwise the workbooks go to a private folder of the
// user's data home (privateFolderOfTheUser in the source), the question
// says where, and the next start names them from there. Only the user's
// own workbooks are named, and the list of those named before is believed
// only when it is the user's own file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velt::kept {

// One sheet of a kept workbook: its name, a caption row and rows of texts.
struct Sheet {
    std::string name;
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> rows;
};

// What one dialog keeps: a title the file is named after ("일괄편집 이차전지")
// and its sheets (at least one row on the first).
struct Edits {
    std::string title;
    std::vector<Sheet> sheets;
};

// A dialog that may hold edits its closing would drop.
class Holder {
public:
    virtual ~Holder();
    // The edits closing the dialog now would drop; nothing when none.
    virtual std::optional<Edits> editsToKeep() = 0;
};

// <working folder>/Kept.
std::filesystem::path keptFolder();

// Writes the edits to a new workbook in the kept folder, or in the user's
// private one where "Kept" is not the user's own (its name: the day
// and time, then the title; never a name another program took), only its
// owner may read it. The file, or an empty path when it could not be
// written (`error` then says why).
std::filesystem::path keepEdits(const Edits& edits, std::string* error = nullptr);

// Removes a kept file (its edits were answered for).
void forgetKept(const std::filesystem::path& file);

// The workbooks of the kept folders ("Kept" and the user's private one)
// not named before, oldest first; from
// now on they count as named, so that each is named once. Two programs
// asking at once share them out under a lock.
std::vector<std::filesystem::path> takeUntoldKept();

// Keeps the edits of every window of the program that holds some (a
// Holder), each in a file of its own, and remembers the files for
// forgetKeptThisRun. A window whose edits were kept already in this run is
// kept again: its earlier file goes once the new one is whole, and stays
// when the new one cannot be written. A window that holds no edits any
// more loses its earlier file. The files kept; a file that could not be
// written is told on the standard error (and, while an EndFromOutside
// lives, in the window's question: notKeptNote).
std::vector<std::filesystem::path> keepPendingEdits();

// The program's end from outside, from the keeping of the edits to the end
// of the questions it asks: made, it keeps every window's edits
// (keepPendingEdits); while it lives, the question of a window whose edits
// could not be kept says so. GUI thread.
class EndFromOutside {
public:
    EndFromOutside();
    ~EndFromOutside();
    EndFromOutside(const EndFromOutside&) = delete;
    EndFromOutside& operator=(const EndFromOutside&) = delete;
};

// What the question of `holder` adds at the program's end from outside when
// its edits could not be kept (why, and an earlier file of its edits that
// stays), or were kept in the private folder instead of "Kept" (where), on
// lines of their own after an empty line; "" otherwise.
std::string notKeptNote(const Holder& holder);

// The program ends the ordinary way (every question answered): the files
// keepPendingEdits wrote in this run go.
void forgetKeptThisRun();

}  // namespace velt::kept
