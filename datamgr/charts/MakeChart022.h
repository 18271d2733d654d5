#pragma once
// The builder of the nation-by-applicant counts CHT022 (the radar chart):
// (0, j) the chosen applicants, (i, 0) the chosen nations ("name(code)"),
// both in list order, and (i, j) the patents of applicant j in nation i, "0"
// when there are none. Nations are the application country ("Nation") or
// the priority country ("Priority") of the patent, among the countries of
// Country; by priority a patent counts once per priority row of that
// country, and a patent that names two spellings unified into one
// applicant counts twice for it. Reads the unified (applicant, patent) rows
// that the dialog loaded into the calling connection's private TempTb
// (loadUnifiedNames) and the working table ApplInfo or ApplPriority;
// stages the chosen applicants in TempTb1.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the nation kind, sel_conditions the applicants,
// sel_conditions1 the country codes; the lists before them move to the
// _old columns), the previous chart and the new chart. Throws
// (std::invalid_argument for an empty choice or another kind;
// velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

inline constexpr const char* kNationByApplication = "Nation";
inline constexpr const char* kNationByPriority = "Priority";

void MakeChart022(std::int32_t subjectId, const std::string& nationKind, const ChartChoice& applicants,
                  const ChartChoice& nations);

}  // namespace velt::mgr::charts
