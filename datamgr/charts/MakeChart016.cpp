/*
 * Takes the same path as the applicant builder, with the inventors kind selecting whose names are
 * counted.
 */
#include "datamgr/charts/MakeChart016.h"

#include "datamgr/charts/NewcomersPerYear.h"

namespace velt::mgr::charts {

void MakeChart016(std::int32_t subjectId, std::int32_t rootId, const YearRange& range) {
    storeNewcomersPerYear("CHT016", subjectId, rootId, range, NameKind::Inventors);
}

}  // namespace velt::mgr::charts
