/*
 * Stores the co-name matrix of the chosen names as CHT025 through the writer shared with CHT026.
 */
#include "datamgr/charts/MakeChart025.h"

#include "datamgr/charts/CoNames.h"

namespace velt::mgr::charts {

void MakeChart025(std::int32_t subjectId, const ChartChoice& choice) {
    storeCoNameMatrix("CHT025", subjectId, choice);
}

}  // namespace velt::mgr::charts
