/*
 * Ties each year kind to its string number and its ApplInfo column, and holds the test for a year
 * twice: isYear for texts in memory and yearOf for SQL. Kind texts are loaded from the string
 * table at every call, so a saved text finds its column only while the string table still gives
 * that same text. checkedYearColumn joins the kind lookup and the year test for builders that need
 * a whole range.
 */
#include "datamgr/charts/YearKinds.h"

#include "datamgr/core/global/StringTable.h"

#include <stdexcept>

namespace velt::mgr::charts {

namespace {

struct Kind {
    int textId;
    const char* column;
};
// The order matters: restoreYearBoxes uses the position in yearKindTexts as the list index of the
// kind box.
constexpr Kind kKinds[] = {{1198, "appl_yr"}, {1199, "public_yr"}, {1200, "anno_yr"}, {1201, "reg_yr"}};

}  // namespace

std::vector<std::string> yearKindTexts() {
    std::vector<std::string> texts;
    for (const Kind& kind : kKinds) texts.push_back(LoadResString(kind.textId));
    return texts;
}

std::optional<std::string> yearColumnOfKind(const std::string& kindText) {
    for (const Kind& kind : kKinds) {
        if (LoadResString(kind.textId) == kindText) return std::string(kind.column);
    }
    return std::nullopt;
}

bool isYear(std::string_view text) {
    if (text.size() != 4) return false;
    int year = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        year = year * 10 + (c - '0');
    }
    // "1799" passes the digit loop but fails here, while "1800" and "2199" both pass.
    return year >= kEarliestYear && year <= kLatestYear;
}

std::string yearOf(const std::string& column) {
    const std::string head = "substr(" + column + ", 1, 4)";
    // BETWEEN compares texts here, which agrees with number order because GLOB admits four digits
    // only. "19980312" gives '1998'; a CASE without ELSE gives NULL for the rest.
    return "(CASE WHEN " + head + " GLOB '[0-9][0-9][0-9][0-9]' AND " + head + " BETWEEN '" +
           std::to_string(kEarliestYear) + "' AND '" + std::to_string(kLatestYear) + "' THEN " + head + " END)";
}

std::string checkedYearColumn(const YearRange& range, const std::string& chartId) {
    const std::optional<std::string> column = yearColumnOfKind(range.kind);
    if (!column) throw std::invalid_argument(chartId + ": no year type \"" + range.kind + "\"");
    // Comparing the years as texts is enough, since isYear has already fixed both at four digits.
    if (!isYear(range.first) || !isYear(range.last) || range.first > range.last)
        throw std::invalid_argument(chartId + ": no year range \"" + range.first + "\"-\"" + range.last + "\"");
    return *column;
}

std::vector<std::string> yearsBetween(int first, int last) {
    std::vector<std::string> years;
    // A first year after the last gives an empty list.
    for (int y = first; y <= last; ++y) years.push_back(std::to_string(y));
    return years;
}

}  // namespace velt::mgr::charts
