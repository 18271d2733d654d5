/*
 * Builds an entry map of the chosen countries in one of two shapes picked by the map type: first
 * and last year per country, or the distinct pairs of country and year. Both queries share one
 * FROM and WHERE text that joins the codes staged in TempTb, so the staging has to run before
 * either.
 */
#include "datamgr/charts/MakeChart017.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/YearKinds.h"
#include "datamgr/core/global/ModuleState.h"

#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart017(std::int32_t subjectId, MapType type, const std::string& countryKind, const ChartChoice& choice) {
    if (countryKind != kApplicationCountry && countryKind != kPriorityCountry)
        throw std::invalid_argument("CHT017: no kind of country \"" + countryKind + "\"");
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT017: nothing chosen");
    const bool nation = countryKind == kApplicationCountry;
    const std::string item = nation ? "b.appl_country" : "b.priority_country";
    // The year comes from the same table as the country, so a priority country is dated by the
    // priority's year and not by the patent's.
    const std::string year = yearOf(nation ? "b.appl_yr" : "b.priority_yr");
    const std::string body = std::string(" FROM SubjectAppl a, ") + (nation ? "ApplInfo" : "ApplPriority") +
                             " b, TempTb c WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num "
                             "AND " +
                             item + " = c.col_str";

    ChartConditions conditions;
    conditions.sel1 = velt::db::Variant(mapTypeWord(type));
    conditions.sel2 = velt::db::Variant(countryKind);
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    // The table depends on the map type; storeChart and the inserts must get the same name.
    const std::string table = entryMapTable("CHT017", type);
    storeChart(sharedConn().conn(), table, subjectId, &conditions, [&](velt::db::Connection& conn) {
        stageKeys(KeyTable::TempTb, choice.strSelCode);
        if (type == MapType::NewEntry) {
            // Years 1999, 2003 and 2001 of one country come back as 1999 and 2003.
            const std::vector<ItemYears> items = readItemYears(
                "SELECT " + item + ", min(" + year + "), max(" + year + ")" + body + " GROUP BY " + item, {subjectId});
            insertCells(conn, table, newEntryMapCells(entryColumnsWithItems(choice, items), items));
        } else {
            // Three patents of one country in 2004 leave a single pair.
            const std::vector<ItemYear> pairs =
                readItemYearPairs("SELECT DISTINCT " + item + ", " + year + body, {subjectId});
            insertRows(conn, table, entryPeriodRows(choice, pairs, false));
        }
    });
}

}  // namespace velt::mgr::charts
