#pragma once
// The citation working table CHT028Temp: the neighbourhood of one chosen
// patent of a subject, from which the builders of the citation chart CHT028
// lay out its cells.
//
//   type       0 the chosen patent, 1 a patent of the subject citing it,
//              2 a patent it cites
//   appl_num   the row's patent (a cited number outside the subject as cited)
//   reg_num    its registration number (the chosen patent's second number)
//   state      1 when appl_num is one of the subject's patents (types 1, 2),
//              else 0; never NULL
//   assignees  the patent's applicants joined by ",", each once; NULL when
//              the subject knows none
//   ipc        written by nobody; NULL

#include "datamgr/core/charts/TableDef.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

// Rebuilds CHT028Temp for the chosen patent of the subject. An empty
// application number or second number becomes "UnKnown", also in the
// caller's variable. Rebuilds SubjectAppl, ApplInfo, ApplCitation and
// ApplAssignee for the subject first (1, 1, 2 and 3 progress steps).
//
// The whole rebuild is one unit of work: 1 when it is done; -1 after a
// database error, with the busy state ended, gRs closed, and CHT028Temp and
// the working tables as they were, so that the caller builds nothing.
std::int16_t FillCitationTemp(std::int32_t subjectId, std::string& applNum, std::string& regNum);

// The same rebuild for a caller whose own unit of work it joins (the
// citation chart's builders): on the shared connection, which must be open;
// an error undoes the rebuild and is raised (velt::db::DbError), and the
// busy state and gRs are the caller's. A read left open on gRs is closed by
// the caller.
void RebuildCitationTemp(std::int32_t subjectId, std::string& applNum, std::string& regNum);

TableDef citationTempDefinition();

}  // namespace velt::mgr::charts
