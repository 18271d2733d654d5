/*
 * Hands the applicants kind to storeNewcomersPerYear and leaves the range check and all database
 * work to it.
 */
#include "datamgr/charts/MakeChart015.h"

#include "datamgr/charts/NewcomersPerYear.h"

namespace velt::mgr::charts {

void MakeChart015(std::int32_t subjectId, std::int32_t rootId, const YearRange& range) {
    storeNewcomersPerYear("CHT015", subjectId, rootId, range, NameKind::Applicants);
}

}  // namespace velt::mgr::charts
