#pragma once
// The builder of the applicant-by-year matrix with patent lists CHT035, for
// the chosen applicants (unified names) and the chosen years of one year
// type, each in list order (PatentListMatrix.h for the layout, one heading
// column):
//   row 0        "출원인" (1020), then the chosen years
//   rows 1 .. M  one per distinct (applicant, year, application number) of
//                the subject's filtered patents, ordered by applicant, year
//                and number: the applicant, and the number under its year
//   no such row  one row per chosen applicant with its name alone
// A patent stands once for each chosen applicant it carries; two spellings
// of one applicant unified to one name give one row. "UnKnown" meets no
// patent. Reads the unified (applicant, patent) rows that the dialog loaded
// into the calling connection's private TempTb (loadUnifiedNames) and
// ApplInfo as rebuilt for the subject; stages the chosen applicants in
// TempTb1 and the years in TempTb2.
//
// One transaction on the calling thread's shared connection: the
// conditions (sel1 the year type's text, sel2 and sel3 the first and last
// year, sel_conditions the applicants, sel_conditions1 the years, cell_num
// 1; the lists and cell_num before them move to the _old columns), the
// previous chart and the new chart. Throws (std::invalid_argument for an
// empty choice, a year type that is none of the four or a range that is
// not two years in order; velt::db::DbError) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/YearKinds.h"

#include <cstdint>

namespace velt::mgr::charts {

// The number of heading columns of the applicant-by-year matrix.
inline constexpr std::int16_t kApplicantYearHeadingColumns = 1;

void MakeChart035(std::int32_t subjectId, const YearRange& range, const ChartChoice& applicants,
                  const ChartChoice& years);

}  // namespace velt::mgr::charts
