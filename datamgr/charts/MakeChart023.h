#pragma once
// The builder of the applicant-by-technology counts CHT023 (the radar
// chart), for m chosen codes of one family and level and k chosen
// applicants (unified names), each in list order:
//   (0, j)  the key of code j, j = 1 .. m
//   (i, 0)  the label of applicant i, i = 1 .. k
//   (i, j)  the number of joined rows of applicant i under code j, "0"
//           when there is none
// There is no cell (0, 0). A joined row pairs an applicant row of the
// patent (unified names: two spellings of one applicant on a patent count
// twice) with, for IPC and US classes, each symbol or class row of the
// patent under the code (two symbols of section H count twice at the
// section level); the one-code families give one row per patent. The code
// is counted by the same expression that lists it, so a technology code at
// its fourth level counts every code that begins with it. Counted rows
// meet the chosen keys without regard to ASCII case; "UnKnown" meets no
// patent. Reads the unified (applicant, patent) rows that the dialog
// loaded into the calling connection's private TempTb (loadUnifiedNames)
// and SubjectAppl and, for IPC and US classes, ApplIpc or ApplUscode as
// rebuilt for the subject; stages the chosen applicants in TempTb1.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the family's text, sel2 the level's, NULL for a family
// without levels, sel_conditions the codes, "|", the applicants; the list
// before it moves to sel_conditions_old), the previous chart and the new
// chart. Throws (std::invalid_argument for an empty choice or a family
// with levels without a level; velt::db::DbError) and then nothing has
// changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart023(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& chosenCodes,
                  const ChartChoice& applicants);

}  // namespace velt::mgr::charts
