#pragma once
// The builder of the technology-by-year matrix with patent lists CHT033,
// for the chosen codes of one family and level and the chosen years of one
// year type, each in list order (PatentListMatrix.h for the layout; H
// heading columns, codeHeadingColumns):
//   row 0        H times the family's heading text, then the chosen years
//   rows 1 .. M  one per distinct (code, year, application number) of the
//                subject's filtered patents, ordered by code, year and
//                number: the code cut into the heading columns, the number
//                under its year
//   no such row  one row per chosen code with its heading cells alone (an
//                importance or value code whole)
// A patent stands once for each chosen code it carries at the level (two
// symbols under one chosen subclass give one row). "UnKnown" meets no
// patent. Reads SubjectAppl, ApplInfo and, for IPC and US classes, ApplIpc
// or ApplUscode as rebuilt for the subject; stages the chosen codes in the
// calling connection's private TempTb and the years in TempTb1.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the year type's text, sel2 and sel3 the first and last
// year, sel4 the family's text, sel5 the level's, NULL for a family without
// levels, sel_conditions the codes, sel_conditions1 the years, cell_num H;
// the lists and cell_num before them move to the _old columns), the
// previous chart and the new chart. Throws (std::invalid_argument for an
// empty choice, a family with levels without a level, a year type that is
// none of the four or a range that is not two years in order;
// velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart033(std::int32_t subjectId, const YearRange& range, const CodeLevel& codes, const ChartChoice& chosenCodes,
                  const ChartChoice& years);

}  // namespace velt::mgr::charts
