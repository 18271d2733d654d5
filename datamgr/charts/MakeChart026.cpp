/*
 * Hands the choice unchanged to the shared co-name writer, which stores the matrix as CHT026.
 */
#include "datamgr/charts/MakeChart026.h"

#include "datamgr/charts/CoNames.h"

namespace velt::mgr::charts {

void MakeChart026(std::int32_t subjectId, const ChartChoice& choice) {
    storeCoNameMatrix("CHT026", subjectId, choice);
}

}  // namespace velt::mgr::charts
