#pragma once
// The builder of the technology entry map CHT020: the chosen codes of one
// classification and level (TechSchemes.h) of the subject's filtered
// patents, by application year. Reads the working tables SubjectAppl,
// ApplInfo and, for IPC and US classes, ApplIpc or ApplUscode of the
// subject, which the caller rebuilt.
//   new-entry map CHT020A   a column for every chosen code, in list order.
//   entry-period map CHT020B  one row per chosen code and year with a
//       patent; a code with patents without a year also gets one row whose
//       year is NULL.
// See EntryMaps.h for the layouts. How each classification and level reads
// its codes follows the tables the map has always been read from, quirks
// included:
//   - IPC "SubGroup" and US class "SubClass": the years of the new-entry
//     map run over all the subject's symbols of that kind, while only the
//     chosen codes receive their "1" and their entry-period rows;
//   - technology code "세부기술명": the new-entry map compares the first
//     four characters of the code, the entry-period map the whole code;
//   - importance code, new-entry map: the first year is read per code but
//     named by its first character, so only one-character codes receive
//     their "1"; the entry-period map compares the whole code;
//   - technology characteristic: both maps compare the whole code.
//   - "UnKnown" (patents without a code, or a US code without "/" at the
//     level "Class") matches no code: an all-"0" column, no rows.
// A classification or level that is none of these saves the conditions and
// leaves the map empty.
//
// One transaction on the calling thread's shared connection: the conditions
// (sel1 the classification's text, sel2 the level's text or NULL, sel3
// "Entry" or "Period", sel_conditions the chosen codes), the previous map of
// that type and the new map. Throws (std::invalid_argument for an empty
// choice, velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/EntryMaps.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

void MakeChart020(std::int32_t subjectId, MapType type, const std::string& schemeText, const std::string& levelText,
                  const ChartChoice& choice);

}  // namespace velt::mgr::charts
