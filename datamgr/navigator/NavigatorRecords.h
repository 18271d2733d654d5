#pragma once
// The patent data navigator's work on its working copy, without widgets:
// which records a view shows and in what order (the order list), how a
// stored value shows in a grid cell, how a typed cell text is written back,
// the marks of deleted records, and the normalising of line breaks for the
// long-text box.
//
// Everything runs on the calling thread's shared connection (gConn), where
// the dialog keeps its private working copy (PrivateWorkingCopy.h), so
// "ApplMainTemp" below is that copy. The copy holds only the records the
// analyst changed (WorkingCopies.h: copied from the subject at their first
// change, under their own rowid); every other record is read from the
// subject. Every value is bound; the column names come from the field table
// (shared/PatentFields.h) and the sort direction is one of two fixed words.
// Failures throw (DbError, VbError) to the dialog, which shows them.

#include "datamgr/core/global/LineBreaks.h"
#include "platform/db/Connection.h"
#include "platform/db/Savepoint.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr::navigator {

// The two views of the dialog: the records that pass the subject's stored
// filter (filter_flag 1), or all of them.
enum class View { Filtered, All };

// "ASC" or "DESC".
inline constexpr const char* kAscending = "ASC";
inline constexpr const char* kDescending = "DESC";

// The order list: which records the grid shows, in its order, as a TEMP
// table of the connection (NavigatorOrder: pos 1.., the rowid of the
// subject's row and its number). Made at the dialog's Load, dropped at its
// Unload.
void createOrderList();
void dropOrderList() noexcept;

// The query that lists the records of subject ?1 that a view shows: the
// subject's rows not marked deleted in the working copy, in the filtered
// view only those that pass the filter (filter_flag 1); ordered by field
// `sortField` (1 .. 27; another number sorts by field 1) as the working
// copy holds it (an edited value where the record was edited), in the
// direction (anything but "DESC" sorts ascending), without regard to ASCII
// case, equal values in the order the rows were stored. Gives the rowid
// and the number.
std::string orderQuery(View view, int sortField, const std::string& direction);

// Fills the order list from orderQuery for the subject; returns the number
// of records. All or nothing: a refused statement leaves the list as it was.
std::int32_t fillOrderList(std::int32_t subjectId, View view, int sortField, const std::string& direction);

// What a save of the working copy may change in the order list, taken from
// the copy and the subject just before the save (SaveGridEdits): the
// edited records' numbers, whether any record is marked deleted or added,
// and the edited records' filter marks in the subject.
struct EditsToSave {
    std::string numbers;  // a JSON array of the edited records' numbers
    std::int64_t records = 0;  // the records the save stores: edited, added or deleted
    bool deletedOrAdded = false;
    std::string marks;  // the edited numbers' rows and marks, as text
};
EditsToSave editsToSave(std::int32_t subjectId);

// After the save of `edits`: when the order list, filled before it in the
// view and order asked, still lists the view's records in that order, it
// takes the new rows of the saved records (a save writes each edited record
// anew) and the answer is true, so that the grid needs no new list. That
// holds when the records are ordered by their number (never edited), none
// was deleted or added, each edited number has one row in the subject and
// none of their filter marks changed. Otherwise the list is left as it was
// and the answer is false (fill it again). `rows` are the list's positions
// where the grid wrote cells since the copy was last emptied; only those
// are looked at, so that the cost is that of the edits, not of the list.
// More rows than the edited ones may be given; when an edited number stands
// at none of them (the list was filled again since it was edited) the
// answer is false.
bool followSavedEdits(std::int32_t subjectId, int sortField, const EditsToSave& edits, const std::set<int>& rows);

// How a stored value shows in grid column `field` (1 .. 27): Null as an
// empty cell; in fields 10 to 27 a non-empty value behind one blank; a
// patent-kind code in field 5 as the kind's name (other values as stored).
std::string cellText(int field, const velt::db::Variant& value);
// The same for a stored text (Null as the empty text), without copying a
// text that shows as stored: gives `stored` itself, or `buffer` filled with
// what shows. For filling many cells.
std::string_view cellText(int field, std::string_view stored, std::string& buffer);

// The text of the long-text box for a cell's text: normaliseBreaks
// (datamgr/core/global/LineBreaks.h).

// The statement that writes the typed text of grid column `field` into the
// record keyed `applNum` and marks it edited (state 1), by field:
//   5         a kind name (compared exactly, untrimmed) stores its code;
//             any other text is stored as the kind itself
//   3, 6, 8   the number and its country: the first two characters of the
//             trimmed text (registration, publication, announcement)
//   2, 4, 7, 9 .. 27   the value
// Values are trimmed of blanks; an empty or blank text stores NULL. Field 1
// (the key) and numbers outside 2 .. 27 give no statement (`sql` empty).
struct CellWrite {
    std::string sql;
    velt::db::Params params;
};
CellWrite cellWrite(int field, const std::string& applNum, const std::string& text);

// Brings the subject's record keyed `applNum` into the working copy when it
// is not there yet, and runs cellWrite's statement on it. Throws VbError
// when the subject has no record of the key (the edit would be lost
// otherwise).
void writeCell(std::int32_t subjectId, int field, const std::string& applNum, const std::string& text);

// Marks the record keyed `applNum` deleted (state -1).
void markRecordDeleted(std::int32_t subjectId, const std::string& applNum);

// Marks every record of the order list (what the grid shows) deleted, so
// that a deletion never reaches a record the analyst could not see: the
// subject's records of the numbers listed, whatever rowids they have now.
void markShownDeleted(std::int32_t subjectId);

// The codes of code table `kind` (0 importance, 1 technology, 2
// characteristic; anything else none) of the root, in the order they were
// stored.
std::vector<std::string> codesOf(std::int32_t rootId, int kind);

// One user action's writes into the working copy: all of them or none.
// A savepoint on gConn; destroyed without commit() it rolls back. Only the
// private TEMP tables are written, so it takes no lock of the database file.
class EditUnit : public velt::db::Savepoint {
public:
    EditUnit();
    void commit() { release(); }
};

}  // namespace velt::mgr::navigator
