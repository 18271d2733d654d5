#pragma once
// The builder of the applicant-by-code matrix CHT032 for A chosen
// applicants and C chosen codes of one family and level, each in list
// order: (0, i) the applicants, (j, 0) the codes, and (j, i) the number of
// rows that join applicant i with code j, "0" when none does. A row is a
// pair of an applicant row of the patent (unified names, so two spellings
// of one applicant on a patent count twice) and, for IPC and US classes, a
// symbol or class row of the patent under the code (three symbols of one
// subclass count three times); the one-code families give one row per
// patent. "UnKnown" meets no patent. Reads the unified (applicant, patent)
// rows that the dialog loaded into the calling connection's private TempTb
// (loadUnifiedNames) and stages the chosen applicants in TempTb1.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the family's text, sel2 the level's, NULL for a family
// without levels, sel_conditions the applicants, sel_conditions1 the codes;
// the lists before them move to the _old columns), the previous chart and
// the new chart. Throws (std::invalid_argument for an empty choice or a
// family with levels without a level; velt::db::DbError) and then nothing
// has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart032(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& applicants,
                  const ChartChoice& chosenCodes);

// The same matrix for another chart of names by code (the inventors by code
// CHT031): its tables, the chosen names (the unified rows of the names in
// the private TempTb) and codes.
void storeNamesByCodeMatrix(const char* chartId, std::int32_t subjectId, const CodeLevel& codes,
                            const ChartChoice& names, const ChartChoice& chosenCodes);

}  // namespace velt::mgr::charts
