#pragma once
// The country lists of the chart dialogs (CHT001, CHT005, CHT011, CHT017),
// kept while the working tables they count are unchanged.
//
// Each list counts the subject's filtered patents, or their priorities, per
// country of the code table Country, by count, equal counts by name and
// code. A statement that joins Country is never kept (KeptReads.h: a code
// table of the file is shared with every program, and nothing tells when
// another one writes it), so a dialog opened again on an unchanged subject
// counted every row again. Here the counting runs over the working tables
// alone, grouped by the country code they hold, and is kept; Country, a few
// hundred rows, is read afresh each time and joined to the counts here,
// exactly as the statement joining it would: a code matches without regard
// to ASCII case (the columns' NOCASE), every Country row of a matching code
// gives its line, the lines ordered by count (descending), then name, then
// code, both without regard to ASCII case.
//
// Errors: velt::db::DbError from the database.

#include "platform/db/Connection.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::charts {

struct CountryCount {
    std::string code;          // as Country holds it
    velt::db::Variant name;    // as Country holds it (NULL possible)
    std::int64_t count = 0;
};

struct CountryCounts {
    std::vector<CountryCount> countries;  // in the list's order
    std::int64_t withoutCountry = 0;      // the count of the NULL code
};

// The counts of a statement over the working tables whose rows are a
// country code and its count (one row per code met; the patents without a
// code as a NULL code, which no country matches, counted apart), joined to
// Country and ordered as above. `params` are the statement's.
CountryCounts keptCountryCounts(const std::string& countsSql, const velt::db::Params& params);

}  // namespace velt::mgr::charts
