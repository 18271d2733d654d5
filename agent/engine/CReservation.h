#pragma once
// One pending reservation: a download that is to start at a chosen time.

#include "agent/engine/CDownloadRequest.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace velt::agent {

// Plain data; the reservation owns copies of the maker's arrays.
struct CReservation {
    std::int32_t m_nId = 0;       // number given at creation; unique within one run
    std::time_t m_timeFrom = 0;   // due from this time on
    std::time_t m_timeTo = 0;     // equal to the start; only the file keeps it
    std::vector<CDownloadRequest> m_pRequests;  // one per site
    std::int32_t m_nJobId = 0;
    std::int32_t m_nSubjectId = 0;
    std::int32_t m_nSiteCount = 0;
    std::vector<std::string> m_pSiteNames;
    std::vector<std::string> m_pUrlTemplates;
    // The database file the reservation was made on (its job id is of that
    // file); empty for one of an older file, which runs on the file
    // registered at its time.
    std::string m_strDatabase;
};

}  // namespace velt::agent
