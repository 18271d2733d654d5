#pragma once
// What the co-name matrices share (the co-inventor matrix CHT025 and the
// co-application matrix CHT026): the unified name rows of the subject's
// filtered patents that carry two or more name lines, their list with the
// "UnKnown" item for the other filtered patents, and the square matrix of
// the chosen names. No widgets here.
//
// A patent keeps its rows when it has two or more name lines; unification
// changes names, not the number of lines of a patent, so a patent whose two
// lines are variants of one name stays, and the patents dropped are the
// same whether they are dropped before or after the names are unified.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/NameUnification.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velt::mgr::charts {

// Loads the calling connection's private TempTb with the unified (name,
// patent) rows of the subject's filtered patents (loadUnifiedNames) and
// keeps only the patents with two or more rows. Reads SubjectAppl and
// ApplAssignee or ApplInventor, which the caller rebuilt. Throws
// velt::db::DbError.
void loadCoNamedRows(std::int32_t subjectId, std::int32_t rootId, NameKind kind);

// Calls `item` with each name of TempTb and its number of rows, most
// first, equal counts by name; then with "UnKnown" and the number of the
// subject's filtered patents not in TempTb.
void readCoNameItems(std::int32_t subjectId,
                     const std::function<void(const std::string& name, const std::string& count)>& item);

// The matrix of n chosen names numbered 1 .. n in list order, written into
// the current table `chartId` (CHT025, CHT026): (0, j) and (i, 0) their
// labels, (i, j) the number of TempTb rows of name j on the patents of name
// i ("0" when they share none; a patent naming j twice counts twice),
// (i, i) the text "NULL", (0, 0) not written. The chosen codes are staged
// in TempTb1. Reads the rows loadCoNamedRows left in TempTb. One
// transaction on the calling thread's shared connection with the
// conditions (sel_conditions the chosen codes) and the previous chart;
// throws (velt::db::DbError, std::invalid_argument for an empty choice) and
// then nothing has changed.
void storeCoNameMatrix(const char* chartId, std::int32_t subjectId, const ChartChoice& choice);

}  // namespace velt::mgr::charts
