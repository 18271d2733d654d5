#pragma once
// What the entry maps share (CHT017 countries, CHT019 applicants, CHT020
// technology codes): the two map types and the writing of either table from
// the reads of a map's builder. No widgets here.
//
//   new-entry map ("A", CHTnnnA)    row 0 the heads of the columns (from 1),
//       column 0 the years (from row 1), gap-free and ascending from the
//       earliest to the latest year of the map's range; a cell is "1" in the
//       year in which its column's item has its first patent, "0" elsewhere.
//       Cell (0, 0) is not written. Without any year the range is the single
//       row "0".
//   entry-period map ("B", CHTnnnB) one row (item head, year) per item and
//       year in which the item has a patent, in the chosen entries' list
//       order, then by year; a builder says whether pairs without a year
//       are written (with the year NULL) or passed over.
//
// Items of the data meet the chosen codes as the database compares texts
// (without regard to ASCII case); the first chosen entry that matches takes
// the pair. A map is written with storeChart into the table of its type,
// whose previous-data table keeps only the map built last with that type.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/core/charts/ChartStore.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr::charts {

enum class MapType { NewEntry, EntryPeriod };

// "A" or "B": the letter of the map's table and of the dispatcher's answer.
const char* mapTypeLetter(MapType type);
// "Entry" or "Period": what the conditions row keeps.
const char* mapTypeWord(MapType type);
// The type a conditions row names: "Entry" the new-entry map, any other
// text the entry-period map.
MapType mapTypeOfWord(const std::string& word);
// "CHT017A" and the like.
std::string entryMapTable(std::string_view chartId, MapType type);

// One row of a map's grouped read: an item of the data with the earliest and
// latest year of its patents (NULL when none has a year).
struct ItemYears {
    velt::db::Variant item;
    velt::db::Variant first;
    velt::db::Variant last;
};
// Reads (item, earliest year, latest year) rows on the shared connection.
std::vector<ItemYears> readItemYears(const std::string& sql, const velt::db::Params& params);

// A column of a new-entry map: the code its items match and its head.
struct EntryColumn {
    std::string code;
    std::string head;
};
// The chosen entries as columns, in list order (code and label).
std::vector<EntryColumn> entryColumns(const ChartChoice& choice);
// Only the chosen entries that some item of `items` matches.
std::vector<EntryColumn> entryColumnsWithItems(const ChartChoice& choice, const std::vector<ItemYears>& items);

// The cells of a new-entry map: the range runs over every item's years, and
// each column takes its "1" from the items that match its code.
std::vector<ChartCell> newEntryMapCells(const std::vector<EntryColumn>& columns, const std::vector<ItemYears>& items);

// One (item, year) pair of the data; the year is NULL when the patent has
// none.
struct ItemYear {
    velt::db::Variant item;
    velt::db::Variant year;
};
std::vector<ItemYear> readItemYearPairs(const std::string& sql, const velt::db::Params& params);

// The rows (head, year) of an entry-period map.
std::vector<velt::db::Params> entryPeriodRows(const ChartChoice& choice, const std::vector<ItemYear>& pairs,
                                              bool keepPairsWithoutYear);

}  // namespace velt::mgr::charts
