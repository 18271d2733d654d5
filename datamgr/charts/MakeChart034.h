#pragma once
// The builder of the technology-by-applicant matrix with patent lists
// CHT034, for the chosen codes of one family and level and the chosen
// applicants (unified names), each in list order (PatentListMatrix.h for
// the layout; H heading columns, codeHeadingColumns):
//   row 0        H times the family's heading text, then the applicants
//   rows 1 .. M  one per distinct (code, applicant, application number) of
//                the subject's filtered patents, ordered by code, applicant
//                and number: the code cut into the heading columns, the
//                number under its applicant
//   no such row  one row per chosen code with its heading cells alone (an
//                importance or value code whole)
// A patent with two chosen applicants gives a row under each, one with two
// chosen codes a row for each code. "UnKnown" meets no patent. Reads the
// unified (applicant, patent) rows that the dialog loaded into the calling
// connection's private TempTb2 (loadUnifiedNames) and SubjectAppl and, for
// IPC and US classes, ApplIpc or ApplUscode as rebuilt for the subject;
// stages the chosen codes in TempTb and the applicants in TempTb1.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel4 the family's text, sel5 the level's, NULL for a family
// without levels, sel_conditions the codes, sel_conditions1 the
// applicants, cell_num H; the lists and cell_num before them move to the
// _old columns), the previous chart and the new chart. Throws
// (std::invalid_argument for an empty choice or a family with levels
// without a level; velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"

#include <cstdint>

namespace velt::mgr::charts {

void MakeChart034(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& chosenCodes,
                  const ChartChoice& applicants);

}  // namespace velt::mgr::charts
