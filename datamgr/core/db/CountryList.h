#pragma once
// The countries a new analysis database comes with: every code of ISO 3166-1
// alpha-2 with its Korean and English name, the codes of the European and the
// international filing offices (EP, WO), the former codes that the country
// normalisation of the intake gives (CS, SU, and BC, which it gives for
// Bulgaria), and the row "UnKnown" that the country charts list like any
// other country.

#include "platform/db/Connection.h"

#include <string_view>
#include <vector>

namespace velt::mgr {

struct CountryRow {
    std::string_view code;
    std::string_view name;    // Korean (country_name)
    std::string_view nameEn;  // English (country_name_en)
};

// The rows above, ISO codes first in alphabetical order.
const std::vector<CountryRow>& countryList();

// Inserts the rows into Country of a database being made. The caller owns
// the transaction; throws velt::db::DbError.
void fillCountryTable(velt::db::Connection& conn);

}  // namespace velt::mgr
