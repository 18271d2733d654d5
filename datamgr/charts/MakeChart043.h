#pragma once
// The patent gist list CHT043: eighteen columns per filtered patent from
// ApplMainTemp (class codes replaced by their names), ordered by ipc; the
// number-and-date columns E..H are NULL when the number or the date is
// NULL; M and R always NULL. No filtered patent: string 1334 and -1. Frame
// and failures: ChartWoFrm.h.

#include <cstdint>

namespace velt::mgr::charts {

std::int16_t MakeChart043(std::int32_t subjectId);

}  // namespace velt::mgr::charts
