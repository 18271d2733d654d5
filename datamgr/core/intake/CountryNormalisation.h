#pragma once
// Applicants' countries come from several search services as a country code,
// a city followed by a code, a state of the United States or an English
// country name. Before a finished job's hits join a subject they are brought
// to two-letter codes where a rule recognises them. Pure text functions:
// no database, any thread.

#include <string>
#include <string_view>

namespace velt::mgr::intake {

// One entry: trimmed of blanks, then decided by its last two characters as
// written (a code of the United States list stays whole, a country code
// becomes that code, a further state code becomes "US"), then by its last
// word in upper case (English country names), then by three whole texts
// ("Republic of Korea", "United States", "Viet Nam"). An entry that no rule
// recognises comes back trimmed. The order of the tests is part of the
// result: "GERMANY" ends in NY and gives "US", "Germany" gives "DE".
std::string NormaliseCountry(std::string_view text);

// A "|"-list normalised item by item, in the same order, empty items kept;
// at most 99 items (the splitter's limit), the rest is dropped. A blank list
// gives the empty text.
std::string NormaliseCountryList(std::string_view list);

}  // namespace velt::mgr::intake
