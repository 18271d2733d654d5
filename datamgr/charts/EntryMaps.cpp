/*
 * Turns rows of items and years into the contents of two kinds of map. The new-entry map is a grid
 * of years by chosen entries: readItemYears loads the items, entryColumns or entryColumnsWithItems
 * gives the columns, and newEntryMapCells marks the cells. The entry-period map is a list of label
 * and year rows, made by readItemYearPairs and then entryPeriodRows. Items match chosen codes
 * without regard to ASCII case, and a code and its label share one index in the choice's two
 * lists.
 */
#include "datamgr/charts/EntryMaps.h"

#include "datamgr/charts/ChartQueries.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <map>
#include <set>

namespace velt::mgr::charts {

using velt::db::Variant;

namespace {

// The first chosen entry whose code matches the item; -1 for none.
int entryOf(const ChartChoice& choice, const Variant& item) {
    // An item without a value belongs to no entry, even if a chosen code is an empty text.
    if (item.isNull() || item.isEmpty()) return -1;
    const std::string text = item.toString();
    for (std::size_t k = 0; k < choice.strSelCode.size(); ++k)
        if (velt::text::equalsIgnoreAsciiCase(choice.strSelCode[k], text)) return static_cast<int>(k);
    return -1;
}

bool hasYear(const Variant& year) {
    return !year.isNull() && !year.isEmpty();
}

}  // namespace

const char* mapTypeLetter(MapType type) {
    return type == MapType::NewEntry ? "A" : "B";
}

const char* mapTypeWord(MapType type) {
    return type == MapType::NewEntry ? "Entry" : "Period";
}

MapType mapTypeOfWord(const std::string& word) {
    // Any word other than "Entry", an empty one included, gives the period map.
    return word == "Entry" ? MapType::NewEntry : MapType::EntryPeriod;
}

std::string entryMapTable(std::string_view chartId, MapType type) {
    // For example "CHT001" becomes "CHT001A" for new entries and "CHT001B" for periods.
    return std::string(chartId) + mapTypeLetter(type);
}

std::vector<ItemYears> readItemYears(const std::string& sql, const velt::db::Params& params) {
    std::vector<ItemYears> items;
    readRows(sql, params, [&](const velt::db::Recordset& rs) {
        // Taken by position: the statement must select the item, its first year and its last year
        // in that order.
        items.push_back({rs.field(0), rs.field(1), rs.field(2)});
    });
    return items;
}

std::vector<EntryColumn> entryColumns(const ChartChoice& choice) {
    std::vector<EntryColumn> columns;
    // Both lists are read at the same index, so the choice must hold a label for each code.
    for (std::size_t k = 0; k < choice.strSelCode.size(); ++k)
        columns.push_back({choice.strSelCode[k], choice.strSelLabel[k]});
    return columns;
}

std::vector<EntryColumn> entryColumnsWithItems(const ChartChoice& choice, const std::vector<ItemYears>& items) {
    std::set<int> present;
    // Items that match nothing put -1 in the set; the loop below starts at 0 and never asks for
    // it. If two entries have the same code, only the first counts as present.
    for (const ItemYears& item : items) present.insert(entryOf(choice, item.item));
    std::vector<EntryColumn> columns;
    for (std::size_t k = 0; k < choice.strSelCode.size(); ++k)
        if (present.count(static_cast<int>(k))) columns.push_back({choice.strSelCode[k], choice.strSelLabel[k]});
    return columns;
}

std::vector<ChartCell> newEntryMapCells(const std::vector<EntryColumn>& columns,
                                        const std::vector<ItemYears>& items) {
    // The range: the years are four-digit texts, so they compare as numbers.
    std::optional<int> earliest;
    std::optional<int> latest;
    // Undated items are passed over, but a year that is present must start with digits, since
    // std::stoi throws otherwise.
    for (const ItemYears& item : items) {
        if (hasYear(item.first)) {
            const int y = std::stoi(item.first.toString());
            earliest = earliest ? std::min(*earliest, y) : y;
        }
        if (hasYear(item.last)) {
            const int y = std::stoi(item.last.toString());
            latest = latest ? std::max(*latest, y) : y;
        }
    }
    const int first = earliest.value_or(0);
    // Never below the first year, so the grid has at least one row: 2001 and 2004 give four rows.
    // With no years at all, the single row is headed "0" and its cells are all "0".
    const int last = std::max(first, latest.value_or(first));
    const std::int64_t rows = last - first + 1;
    const std::int64_t cols = static_cast<std::int64_t>(columns.size());

    std::set<std::pair<std::int64_t, std::int64_t>> ones;
    for (const ItemYears& item : items) {
        // An item without a first year marks no cell, though its last year has already counted
        // towards the range.
        if (!hasYear(item.first) || item.item.isNull() || item.item.isEmpty()) continue;
        // Row 0 holds the headings, so the earliest year is row 1; with a range from 2001, 2003
        // lands in row 3.
        const std::int64_t row = std::stoi(item.first.toString()) - first + 1;
        const std::string text = item.item.toString();
        // Every column with a matching code is marked, not only the first as in entryOf.
        for (std::int64_t j = 1; j <= cols; ++j)
            if (velt::text::equalsIgnoreAsciiCase(columns[j - 1].code, text)) ones.insert({row, j});
    }

    std::vector<ChartCell> cells;
    // Year heads, column heads and body: 4 rows and 2 columns need 4 + 2 + 8 = 14 cells. The
    // corner (0, 0) gets none.
    cells.reserve(static_cast<std::size_t>(rows + cols + rows * cols));
    for (std::int64_t i = 1; i <= rows; ++i) cells.push_back({i, 0, Variant(std::to_string(first + i - 1))});
    for (std::int64_t j = 1; j <= cols; ++j) cells.push_back({0, j, Variant(columns[j - 1].head)});
    for (std::int64_t i = 1; i <= rows; ++i)
        for (std::int64_t j = 1; j <= cols; ++j) cells.push_back({i, j, Variant(ones.count({i, j}) ? "1" : "0")});
    return cells;
}

std::vector<ItemYear> readItemYearPairs(const std::string& sql, const velt::db::Params& params) {
    std::vector<ItemYear> pairs;
    readRows(sql, params, [&](const velt::db::Recordset& rs) { pairs.push_back({rs.field(0), rs.field(1)}); });
    return pairs;
}

std::vector<velt::db::Params> entryPeriodRows(const ChartChoice& choice, const std::vector<ItemYear>& pairs,
                                              bool keepPairsWithoutYear) {
    // Entry in list order, then the year ascending, a pair without a year
    // last; items that match one entry in several spellings give one row.
    std::map<std::pair<int, std::string>, bool> rows;  // (entry, year) -> has a year
    for (const ItemYear& pair : pairs) {
        const int entry = entryOf(choice, pair.item);
        if (entry < 0) continue;
        const bool dated = hasYear(pair.year);
        if (!dated && !keepPairsWithoutYear) continue;
        // "~" sorts after every digit, so the pair without a year comes last.
        rows.emplace(std::make_pair(entry, dated ? pair.year.toString() : std::string("~")), dated);
    }
    std::vector<velt::db::Params> out;
    // The map is already in output order. The "~" key serves only for sorting and is written as
    // NULL.
    for (const auto& [key, dated] : rows)
        out.push_back({Variant(choice.strSelLabel[static_cast<std::size_t>(key.first)]),
                       dated ? Variant(key.second) : Variant::null()});
    return out;
}

}  // namespace velt::mgr::charts
