#pragma once
// The country lists the country ranking (CHT001) and the country share
// (CHT005) share: the countries of Country met among the subject's
// filtered patents, by count (equal counts by name and code), then one
// "UnKnown" line. The counts are kept while the working tables are
// unchanged (CountryCounts.h).

#include "datamgr/charts/ChartItemList.h"
#include "datamgr/charts/CountryCounts.h"

#include <cstdint>

namespace velt::mgr::charts {

// Which country a patent counts under.
enum class CountryKind {
    // Its application country; "UnKnown" the filtered patents without one.
    Application,
    // Each of its priorities' countries (two of one country count twice);
    // "UnKnown" the filtered patents without any priority.
    Priority,
};

// The list's countries, and the count of its "UnKnown" line.
CountryCounts subjectCountryList(std::int32_t subjectId, CountryKind kind);

// Adds the list's lines: each country as "name(code)", then "UnKnown".
void addCountryLines(ChartItemList& list, const CountryCounts& counts);

}  // namespace velt::mgr::charts
