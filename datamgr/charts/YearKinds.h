#pragma once
// The kinds of year a chart counts by, and what counts as a year. No
// widgets: the year range box (YearRangePicker.h) and the builders share it.
//
// A kind is recognised by its text, never by its position in a box: the text
// is what the conditions row keeps in sel1. A year is the first four
// characters of a date, and only four digits from 1800 to 2199 are a year;
// anything else (a date typed wrongly, a blank) counts as no year, so it
// never enters a list of years, a range of a map or a count.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr::charts {

inline constexpr int kEarliestYear = 1800;
inline constexpr int kLatestYear = 2199;

// The four kinds in their box order: 1198 "출원년도" (application year,
// column appl_yr), 1199 "공개년도" (public_yr), 1200 "공고년도" (anno_yr),
// 1201 "등록년도" (reg_yr).
std::vector<std::string> yearKindTexts();

// The ApplInfo column of the kind shown as `kindText`; nullopt for any other
// text.
std::optional<std::string> yearColumnOfKind(const std::string& kindText);

// Whether `text` is a year: four digits from 1800 to 2199.
bool isYear(std::string_view text);

// The year of a date or year column as an SQL expression: its first four
// characters when they are a year, else NULL. `column` is a fixed word of
// the caller ("b.appl_yr").
std::string yearOf(const std::string& column);

// A chosen year range as the dialog shows it: the kind's text and the first
// and last year's texts.
struct YearRange {
    std::string kind;
    std::string first;
    std::string last;
};

// The ApplInfo column of a range's kind for a builder that needs a whole
// range: throws std::invalid_argument naming `chartId` for a kind that is
// none of the four, or years that are not two years in order.
std::string checkedYearColumn(const YearRange& range, const std::string& chartId);

// Every year from `first` to `last`, ascending, as texts.
std::vector<std::string> yearsBetween(int first, int last);

}  // namespace velt::mgr::charts
