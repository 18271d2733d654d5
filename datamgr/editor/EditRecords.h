#pragma once
// The record editor's work on its working copy, without widgets: the edit
// list (TempEdit: a patent's place among all patents and among the filtered
// ones, and what the editor did to it), the "|"-lists of a record and the
// lists typed into the editor's grids, the write of the shown record with its
// four My Patent lists, and the reads of one record.
//
// Everything runs on the calling thread's shared connection (gConn), where
// the editor keeps its private working copy (PrivateWorkingCopy.h), so
// "ApplMainTemp" and "TempEdit" below are that copy. The edit list names
// every patent of the subject (their numbers and places only); ApplMainTemp
// holds the records the editor stored or added and nothing else
// (WorkingCopies.h), every other record is read from the subject. Every
// value is bound. Failures throw (DbError, VbError) to the dialog, which
// shows them.

#include "platform/db/Variant.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velt::mgr::editor {

// ------------------------------------------------------------- edit list

struct EditCounts {
    std::int32_t total = 0;     // patents not deleted
    std::int32_t filtered = 0;  // of those, the ones that pass the filter
};

// Empties TempEdit and fills it from the subject's patents in application-
// number order: seq_total 1..n, seq_filter 1..k on the patents whose
// filter_flag is above 0 (NULL on the others), state 0. One statement over
// the subject's indexes (the records themselves are not read); the progress
// bar moves at the first four fifths as before (`stepProgress` advances it).
EditCounts BuildEditList(std::int32_t subjectId, const std::function<void()>& stepProgress);

// The subject's stored filter condition (where_syntax), empty when none.
std::string readFilterWhere(std::int32_t subjectId);

// ----------------------------------------------------------------- lists

// A stored "|"-list as entries: every entry, also beyond 99 (an empty or
// blank text gives none). Entries are not trimmed.
std::vector<std::string> splitList(const std::string& text);

// One grid's rows 1..last as (first column, second column) texts.
using GridRows = std::vector<std::pair<std::string, std::string>>;

// The list of a grid and its parallel list, as the write joins them: rows
// whose trimmed first column is empty are left out whole; the others give
// their trimmed first column to the list and their trimmed second column to
// the parallel list (also when empty), joined with "|".
struct JoinedList {
    std::string list;
    std::string parallel;
};
JoinedList joinList(const GridRows& rows);

// The first row (1-based) of a two-column list that holds a second column
// without a first one (a country or date that the write would drop), 0 when
// there is none.
int rowWithoutEntry(const GridRows& rows);

// ------------------------------------------------------------ the record

// The 33 columns that the write of the shown record sets, in their order.
inline constexpr int kRecordColumnCount = 33;
extern const std::array<const char*, kRecordColumnCount> kRecordColumns;

// What the form holds of a record: the key and the 33 values in column
// order (texts as typed; the write trims them and stores an empty or blank
// value as NULL).
struct RecordValues {
    std::string applNum;
    std::array<std::string, kRecordColumnCount> values;
};

// The four My Patent lists of a patent, rows of the grids in grid order.
struct MyPatentLists {
    GridRows cost;
    GridRows status;
    GridRows agent;
    std::vector<std::string> etc;
};

// How the shown record is written: the quoting of its values (null: the
// data manager's, blanks as NULL) and whether the My Patent lists, which
// have no working copy, are rewritten with it.
struct RecordWrite {
    velt::db::Variant (*quote)(const velt::db::Variant&) = nullptr;
    bool myPatentLists = true;
};

// Writes the shown record into its row of the working copy (brought there
// from the subject first when it is not there yet), marks it edited in
// TempEdit (state 1) and rewrites its My Patent lists: all of it or nothing
// (one transaction).
void SaveShownRecord(std::int32_t subjectId, const RecordValues& record, const MyPatentLists& lists,
                     const RecordWrite& how = {});

// Rewrites a patent's rows of the four My Patent tables from the lists:
// rows with any text (the Etc list: with a text), trimmed, empty as NULL, in
// list order. Runs in the caller's transaction when there is one.
void SaveMyPatentLists(const std::string& applNum, const MyPatentLists& lists);

// The record at position `position` of the ordering (all patents, or the
// filtered ones): the working copy's row where it holds the number, else the
// subject's; column name -> value; empty when no row.
struct ShownRow {
    bool found = false;
    std::vector<std::pair<std::string, velt::db::Variant>> columns;
    velt::db::Variant value(const std::string& column) const;
};
ShownRow readRecordAt(std::int32_t subjectId, bool filtered, std::int32_t position);

// A patent's My Patent rows in the order they were written.
MyPatentLists readMyPatentLists(const std::string& applNum);

}  // namespace velt::mgr::editor
