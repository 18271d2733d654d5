#pragma once
// The builder of the code co-occurrence matrix CHT027 for m chosen codes of
// one family and level, numbered 1 .. m in list order: (k, 0) and (0, k)
// the codes, (r, r) the text "NULL", and (r, c) the number of rows of code
// c among the subject's filtered patents that also carry code r, "0" when
// none does. Each patent counts once per code, except at IPC SubGroup and
// US SubClass, where a patent listing code c twice counts twice in column
// c; the matrix is symmetric wherever each patent lists each code once.
// "UnKnown" meets no patent. Writes the (patent, code) rows of the chosen
// codes into the calling connection's private TempTb and the chosen codes
// into TempTb1.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the family's text, sel2 the level's, NULL for a family
// without levels, sel_conditions the chosen codes), the previous chart and
// the new chart. Throws (std::invalid_argument for an empty choice or a
// family with levels without a level; velt::db::DbError) and then nothing
// has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart027(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& choice);

}  // namespace velt::mgr::charts
