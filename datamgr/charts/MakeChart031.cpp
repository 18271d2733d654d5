/*
 * Passes the inventors in the applicants' place to the writer of CHT032, so both charts are
 * counted alike.
 */
#include "datamgr/charts/MakeChart031.h"

#include "datamgr/charts/MakeChart032.h"

namespace velt::mgr::charts {

void MakeChart031(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& inventors,
                  const ChartChoice& chosenCodes) {
    storeNamesByCodeMatrix("CHT031", subjectId, codes, inventors, chosenCodes);
}

}  // namespace velt::mgr::charts
