/*
 * Holds a list's items and the chosen ones as three parallel vectors, where one index means the
 * same item in each. Counts stay text and become numbers through countValue only when totalled.
 */
#include "datamgr/charts/ChartItems.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace velt::mgr::charts {

void ChartItems::add(std::string code, std::string label, std::string count) {
    // Checked before the first push_back, so a refused item leaves the three vectors equally long.
    if (strItemCode.size() >= static_cast<std::size_t>(kMaxListItems))
        throw std::length_error("목록의 항목이 " + std::to_string(kMaxListItems) + "개를 넘습니다");
    strItemCode.push_back(std::move(code));
    strItemLabel.push_back(std::move(label));
    strItemCount.push_back(std::move(count));
}

void ChartItems::clear() {
    strItemCode.clear();
    strItemLabel.clear();
    strItemCount.clear();
}

std::int64_t ChartItems::totalCount() const {
    std::int64_t total = 0;
    // One count that is not a number makes the whole total throw.
    for (const std::string& count : strItemCount) total += countValue(count);
    return total;
}

void ChartChoice::add(std::string code, std::string label, std::string count) {
    strSelCode.push_back(std::move(code));
    strSelLabel.push_back(std::move(label));
    strSelCount.push_back(std::move(count));
}

void ChartChoice::clear() {
    strSelCode.clear();
    strSelLabel.clear();
    strSelCount.clear();
}

std::string ChartChoice::conditionList() const {
    std::string list;
    for (std::size_t i = 0; i < strSelCode.size(); ++i) {
        // The bar goes between codes only: KR and US give "KR|US", no choice gives an empty
        // string.
        if (i > 0) list += '|';
        list += strSelCode[i];
    }
    return list;
}

std::int64_t ChartChoice::totalCount() const {
    std::int64_t total = 0;
    for (const std::string& count : strSelCount) total += countValue(count);
    return total;
}

ChartChoice chooseItems(const ChartItems& items, std::vector<int> positions) {
    // Sorting first puts equal positions side by side, as std::unique needs: {4, 1, 4} becomes {1,
    // 4}, in list order.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    ChartChoice choice;
    for (int i : positions) {
        if (i < 0 || i >= items.intItemCount()) throw std::out_of_range("no item " + std::to_string(i));
        choice.add(items.strItemCode[i], items.strItemLabel[i], items.strItemCount[i]);
    }
    return choice;
}

std::int64_t countValue(const std::string& count) {
    std::int64_t value = 0;
    const char* first = count.data();
    const char* last = count.data() + count.size();
    // std::from_chars accepts a leading minus but no plus, so "+12" is read from its second
    // character.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // Refuses "", "+", "12a" and values beyond 64 bits: the whole text must be the number.
    if (first == last || error != std::errc() || end != last)
        throw std::invalid_argument("not a count: \"" + count + "\"");
    return value;
}

}  // namespace velt::mgr::charts
