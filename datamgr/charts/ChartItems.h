#pragma once
// The items of one list of a chart condition dialog and the items chosen
// from it, as plain values: the dialogs fill them from their statements and
// the list box, the builders (MakeChartNNN) read them. No widgets here.
//
// The Part's vocabulary is kept: code (what sel_conditions stores and the
// restore matches), label (what the chart table shows) and count (the
// item's patent count as decimal text), index = list position from 0.

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::charts {

// The most items a list holds (its counts are 16-bit); adding one more
// raises an error that ends the filling.
inline constexpr int kMaxListItems = 32767;

struct ChartItems {
    std::vector<std::string> strItemCode;
    std::vector<std::string> strItemLabel;
    std::vector<std::string> strItemCount;

    std::int16_t intItemCount() const { return static_cast<std::int16_t>(strItemCode.size()); }
    // Throws std::length_error beyond kMaxListItems.
    void add(std::string code, std::string label, std::string count);
    void clear();
    // The sum of every item's count (counts are decimal texts).
    std::int64_t totalCount() const;
};

// The chosen items in list order.
struct ChartChoice {
    std::vector<std::string> strSelCode;
    std::vector<std::string> strSelLabel;
    std::vector<std::string> strSelCount;

    std::int16_t intSelCount() const { return static_cast<std::int16_t>(strSelCode.size()); }
    void add(std::string code, std::string label, std::string count);
    void clear();
    // The codes joined by "|" (what sel_conditions stores).
    std::string conditionList() const;
    std::int64_t totalCount() const;
};

// The items at the given positions, in list order (positions may come in
// any order; duplicates count once). For builders and tests without a list.
ChartChoice chooseItems(const ChartItems& items, std::vector<int> positions);

// A count text as a number: decimal digits with an optional sign. Throws
// std::invalid_argument for anything else.
std::int64_t countValue(const std::string& count);

}  // namespace velt::mgr::charts
