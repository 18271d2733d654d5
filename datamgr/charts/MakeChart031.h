#pragma once
// The builder of the inventor-by-code matrix CHT031: the applicant-by-code
// matrix's writer (MakeChart032.h) over inventors: (0, c) the chosen
// inventors, (r, 0) the chosen codes of one family and level, (r, c) the
// rows that join inventor c with code r ("0" when none do): under IPC and
// US classes one per symbol or class row of the patent under the code,
// under the one-code families one per patent; an inventor's two spellings
// unified into one name on a patent count twice. Reads the unified
// (inventor, patent) rows that the dialog loaded into the calling
// connection's private TempTb.
//
// One transaction: the conditions (sel1, sel2 the family and level,
// sel_conditions the inventors, sel_conditions1 the codes), the previous
// chart and the new chart. Throws and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart031(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& inventors,
                  const ChartChoice& chosenCodes);

}  // namespace velt::mgr::charts
