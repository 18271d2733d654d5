#pragma once
// The year in which a right is expected to expire, from the filing country,
// the kind of right and the filing, announcement and registration dates,
// with the fixed terms and cut-off dates of the Korean, Japanese and
// American laws. Pure function: no database, any thread.

#include <string>
#include <string_view>

namespace velt::mgr::intake {

// The year not determined (another country, another kind, or the years it
// needs are missing).
inline constexpr int kNoExpiryYear = 5000;

// The year of a date text: its first four characters when they read as a
// number, else kNoExpiryYear (also for an empty date).
int yearOfDate(std::string_view date);

// The expiry year, or kNoExpiryYear. The country is the first two characters
// of the application number as written (lower-case kr is not Korean), the
// kind the second character of the patent class (1 patent, 2 utility
// model); the filing date is compared with the cut-off dates as text, so an
// empty date falls into its country's first range.
int ExpiryYear(std::string_view applNum, std::string_view patentClass, std::string_view applDate,
               std::string_view annoDate, std::string_view regDate);

// The year as stored in valid_thru: decimal text, or empty for kNoExpiryYear.
std::string expiryYearText(int year);

}  // namespace velt::mgr::intake
