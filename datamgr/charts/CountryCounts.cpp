/*
 * Counts patents or priorities per country code in the working tables, then joins the counts to
 * Country in memory and sorts them. subjectCountryList chooses the counting statement,
 * keptCountryCounts runs it and does the join, and addCountryLines writes the result to a list.
 * Codes are folded to lower case on both sides of the join, so they match as NOCASE columns would.
 * For priorities, the count without a country is replaced by the number of patents that have no
 * priority.
 */
#include "datamgr/charts/CountryCounts.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/CountryQueries.h"

#include <algorithm>
#include <map>

namespace velt::mgr::charts {

namespace {

// A text as SQLite's NOCASE compares it: ASCII letters folded to lower
// case, every other byte as it is.
std::string folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// NOCASE order, NULL first (as ORDER BY ... ASC puts it).
int compareNoCase(const velt::db::Variant& a, const velt::db::Variant& b) {
    // Two NULLs compare equal and a single NULL comes first, which keeps the order consistent, as
    // std::sort requires.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const std::string x = folded(a.toString());
    const std::string y = folded(b.toString());
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

CountryCounts keptCountryCounts(const std::string& countsSql, const velt::db::Params& params) {
    CountryCounts out;
    std::map<std::string, std::int64_t> byCode;
    // Adds rather than assigns, because codes that differ only in case share a folded key: "KR"
    // with 3 and "kr" with 2 give 5. NULL stays out of the map and can't meet a Country row.
    readRowsKept(countsSql, params, [&](const std::vector<velt::db::Variant>& row) {
        if (row[0].isNull())
            out.withoutCountry += row[1].toInt64();
        else
            byCode[folded(row[0].toString())] += row[1].toInt64();
    });
    // Every Country row of a code met gives a line, as a join of Country
    // would: rows alike in code and name (without regard to case) count
    // together, as the join's groups do.
    readRows("SELECT country_code, country_name, count(*) FROM Country WHERE country_code IS NOT NULL "
             "GROUP BY country_code, country_name",
             {}, [&](const velt::db::Recordset& rs) {
                 const std::string code = rs.field(0).toString();
                 const auto met = byCode.find(folded(code));
                 // The reverse case is silent too: a counted code that Country doesn't hold gets
                 // no line and isn't added to withoutCountry.
                 if (met == byCode.end()) return;
                 // The factor is the number of Country rows alike in code and name. A count of 5
                 // with two such rows gives 10, as a join would.
                 out.countries.push_back({code, rs.field(1), met->second * rs.field(2).toInt64()});
             });
    std::sort(out.countries.begin(), out.countries.end(), [](const CountryCount& a, const CountryCount& b) {
        if (a.count != b.count) return a.count > b.count;
        if (const int byName = compareNoCase(a.name, b.name)) return byName < 0;
        return compareNoCase(velt::db::Variant(a.code), velt::db::Variant(b.code)) < 0;
    });
    return out;
}

CountryCounts subjectCountryList(std::int32_t subjectId, CountryKind kind) {
    if (kind == CountryKind::Application)
        return keptCountryCounts("SELECT b.appl_country, count(*) FROM SubjectAppl a, ApplInfo b "
                                 "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num "
                                 "GROUP BY b.appl_country",
                                 {subjectId});
    CountryCounts out = keptCountryCounts("SELECT b.priority_country, count(*) FROM SubjectAppl a, ApplPriority b "
                                          "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num "
                                          "GROUP BY b.priority_country",
                                          {subjectId});
    const std::int64_t patents =
        readValueKept("SELECT count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1", {subjectId})
            .toInt64();
    // DISTINCT counts a patent once however many priorities it has; without it the subtraction
    // below would take off too much.
    const std::int64_t withPriority =
        readValueKept("SELECT count(*) FROM (SELECT DISTINCT a.appl_num FROM SubjectAppl a, ApplPriority b "
                      "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num)",
                      {subjectId})
            .toInt64();
    // With 10 filtered patents, 7 of them with a priority, this gives 3. It overwrites the count
    // of priorities whose country is NULL, so those appear in no line.
    out.withoutCountry = patents - withPriority;
    return out;
}

void addCountryLines(ChartItemList& list, const CountryCounts& counts) {
    for (const CountryCount& c : counts.countries) {
        // A country without a name still gets a line, such as "(KR)".
        const std::string name = c.name.isNull() ? std::string() : c.name.toString();
        list.addItem(c.code, name + "(" + c.code + ")", std::to_string(c.count), c.code + "(" + name + ")");
    }
    // Added even when the count is 0, and last whatever its size.
    list.addItem("UnKnown", "UnKnown", std::to_string(counts.withoutCountry), "UnKnown");
}

}  // namespace velt::mgr::charts
