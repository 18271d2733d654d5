/*
 * Builds the fixed list of chart definitions once, on first use, and derives the chart tables'
 * names and layouts from it. A second static, the name index, is filled from that list and keeps
 * pointers into it, so the list must stay in place and unchanged once built. Lookups by table name
 * go through the index with a lower-cased key, while lookups by chart id scan the list with an
 * exact comparison. The table definitions walk the same list, which keeps names and column order
 * in step with what the lookups report.
 */
#include "datamgr/core/charts/ChartFamily.h"

#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"

#include <cstdio>
#include <map>

namespace velt::mgr::charts {

using velt::mgr::schema::Kind;

namespace {

TableColumn I(const char* name) {
    return {name, Kind::Integer};
}
TableColumn T(const char* name) {
    return {name, Kind::Text};
}
TableColumn L(const char* name) {
    return {name, Kind::LongText};
}

// One cell per row: row 0 the column heads, column 0 the row heads; values
// are texts.
std::vector<TableColumn> cells() {
    return {I("row"), I("col"), T("val")};
}

std::vector<TableColumn> longTexts(std::initializer_list<const char*> names) {
    std::vector<TableColumn> out;
    for (const char* n : names) out.push_back(L(n));
    return out;
}

std::string idOf(int number) {
    // The number is padded to three digits, so 9 gives "CHT009"; the buffer holds that text and
    // its terminating zero with one byte to spare.
    char buf[8];
    std::snprintf(buf, sizeof buf, "CHT%03d", number);
    return buf;
}

std::vector<ChartFamily> makeFamilies() {
    std::vector<ChartFamily> out;
    for (int n = 1; n <= 46; ++n) {
        // With these two numbers left out, findChartFamily("CHT038") returns null and
        // requireChartTable("CHT038") throws.
        if (n == 38 || n == 41) continue;
        ChartFamily f;
        f.chartId = idOf(n);
        // Set before the switch so that a chart without a case of its own keeps the row, col, val
        // layout. CHT017 to CHT020 keep it too, for table A, because their case fills only
        // columnsB.
        f.columns = cells();
        switch (n) {
            case 9:
                f.columns = {T("main"), T("sub"), I("num")};
                break;
            case 17:
            case 18:
            case 19:
            case 20:
                f.entryMap = true;
                f.columnsB = {T("item"), T("yearb")};
                break;
            case 28:
                f.columns = {I("row"), I("col"), T("val"), T("state")};
                break;
            case 29:
                f.columns = {T("patent_num"), I("ref_num"), L("ref_app")};
                break;
            case 37:
                f.columns = {T("yearb"), T("apnum"), T("ainum")};
                break;
            case 39:
                f.columns = longTexts({"an", "bn", "cn", "dn"});
                break;
            case 40:
                f.columns = longTexts({"an", "bn", "cn", "dn", "en"});
                break;
            case 42:
                f.columns = {T("tech"), I("num")};
                break;
            case 43:
                f.columns = longTexts(
                    {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r"});
                break;
            case 44:
                f.columns = longTexts({"a", "b", "c"});
                break;
            case 45:
                f.columns = longTexts({"a", "b"});
                break;
            case 46:
                f.columns = longTexts({"a", "b", "c", "d"});
                break;
            default:
                break;
        }
        // Charts whose dialogs keep no list of chosen items, or that have no
        // dialog at all, exchange no sel_conditions.
        switch (n) {
            case 10:
            case 36:
            case 37:
            case 39:
            case 40:
            case 42:
            case 43:
            case 44:
                f.exchangesSelConditions = false;
                break;
            default:
                break;
        }
        // For n = 31 this flag is true and the next one false; for n = 34 both are true, so the
        // swap then exchanges the second list and the cell number as well.
        f.exchangesSelConditions1 = n >= 30 && n <= 35;
        f.exchangesCellNum = n >= 33 && n <= 35;
        out.push_back(std::move(f));
    }
    ChartFamily value;
    value.chartId = "CHT100";
    value.valueChart = true;
    value.columns = cells();
    // Must be off because this chart has no conditions table whose columns could be exchanged.
    value.exchangesSelConditions = false;
    out.push_back(std::move(value));
    return out;
}

const std::vector<TableColumn> kConditionColumns = {
    I("subject_id"),
    T("sel1"),
    T("sel2"),
    T("sel3"),
    T("sel4"),
    T("sel5"),
    L("sel_conditions"),
    L("sel_conditions_old"),
    L("sel_conditions1"),
    L("sel_conditions1_old"),
    T("op_nation"),
    I("cell_num"),
    I("cell_num_old"),
    L("comments"),
    L("temp_swap"),
};

using TableMap = std::map<std::string, ChartTableRef, std::less<>>;

// CHT013 yields the keys "cht013", "cht013old" and "cht013sum". CHT017 yields "cht017a",
// "cht017aold", "cht017b", "cht017bold" and "cht017sum", but no bare "cht017", since an entry map
// has no table of that name.
TableMap makeTableMap() {
    TableMap map;
    auto add = [&](const std::string& name, const ChartFamily& f, ChartTableRole role, char mapType) {
        // The key is lower-cased while the stored name keeps its defined spelling. The address of
        // f goes into the entry, so the loop below has to bind each family by reference; a loop
        // copy would leave the pointer dangling.
        map.emplace(velt::text::asciiLower(name), ChartTableRef{name, &f, role, mapType});
    };
    for (const ChartFamily& f : chartFamilies()) {
        if (f.valueChart) {
            add(f.chartId, f, ChartTableRole::Current, 0);
            continue;
        }
        if (f.entryMap) {
            for (char t : {'A', 'B'}) {
                add(f.chartId + t, f, ChartTableRole::Current, t);
                add(f.chartId + t + "Old", f, ChartTableRole::Previous, t);
            }
        } else {
            add(f.chartId, f, ChartTableRole::Current, 0);
            add(f.chartId + "Old", f, ChartTableRole::Previous, 0);
        }
        add(f.sumTable(), f, ChartTableRole::Conditions, 0);
    }
    return map;
}

const TableMap& tableMap() {
    static const TableMap kMap = makeTableMap();
    return kMap;
}

}  // namespace

std::vector<std::string> ChartFamily::currentTables() const {
    if (entryMap) return {chartId + "A", chartId + "B"};
    return {chartId};
}

const std::vector<TableColumn>& ChartTableRef::chartColumns() const {
    // Tested first because a conditions table has the same layout whatever its chart. For the
    // other roles, map type 0 and 'A' both lead to the family's first column list.
    if (role == ChartTableRole::Conditions) return kConditionColumns;
    return mapType == 'B' ? family->columnsB : family->columns;
}

std::string ChartTableRef::currentTable() const {
    // The test keeps a zero mapType from being appended, which would put a NUL character at the
    // end of the name.
    if (mapType != 0) return family->chartId + mapType;
    return family->chartId;
}

std::string ChartTableRef::previousTable() const {
    if (family->valueChart) return {};
    return currentTable() + "Old";
}

const std::vector<ChartFamily>& chartFamilies() {
    static const std::vector<ChartFamily> kFamilies = makeFamilies();
    return kFamilies;
}

const ChartFamily* findChartFamily(std::string_view chartId) {
    for (const ChartFamily& f : chartFamilies()) {
        if (f.chartId == chartId) return &f;
    }
    return nullptr;
}

std::optional<ChartTableRef> findChartTable(std::string_view tableName) {
    const TableMap& map = tableMap();
    // The entry found carries the defined spelling, so "cht017aold" comes back as "CHT017AOld".
    const auto it = map.find(velt::text::asciiLower(tableName));
    if (it == map.end()) return std::nullopt;
    return it->second;
}

ChartTableRef requireChartTable(std::string_view tableName) {
    if (std::optional<ChartTableRef> ref = findChartTable(tableName)) return *ref;
    throw velt::db::DbError("no such table: " + std::string(tableName));
}

const std::vector<TableColumn>& conditionColumns() {
    return kConditionColumns;
}

std::vector<TableDef> chartFamilyTables() {
    std::vector<TableDef> out;
    auto previous = [](const std::string& table, const std::vector<TableColumn>& columns) {
        // The subject column goes first and the chart's columns follow unchanged, because
        // SwapPreviousChart fills this table by position from the subject id and all columns of
        // the current table. Any other order would shift the values. For CHT013 the index is named
        // ix_CHT013Old_subject.
        TableDef def{table + "Old", {I("subject_id")}, {{"ix_" + table + "Old_subject", {"subject_id"}}}};
        def.columns.insert(def.columns.end(), columns.begin(), columns.end());
        return def;
    };
    for (const ChartFamily& f : chartFamilies()) {
        if (f.valueChart) {
            out.push_back({f.chartId, f.columns});
            continue;
        }
        if (f.entryMap) {
            out.push_back({f.chartId + "A", f.columns});
            out.push_back(previous(f.chartId + "A", f.columns));
            out.push_back({f.chartId + "B", f.columnsB});
            out.push_back(previous(f.chartId + "B", f.columnsB));
        } else {
            out.push_back({f.chartId, f.columns});
            out.push_back(previous(f.chartId, f.columns));
        }
        // Both maps of an entry map share this one table, so CHT017 adds five definitions in all
        // and an ordinary chart three.
        out.push_back({f.sumTable(), kConditionColumns, {{"ix_" + f.sumTable() + "_subject", {"subject_id"}, true}}});
    }
    return out;
}

}  // namespace velt::mgr::charts
