/*
 * Derives a subject's default year ranges from its patents, stores them, then writes the ranges in
 * force as one text for the charts. The spans found by the first query go into FilterGlobal and
 * are read back from there beside the user's own ranges, so that update has to come before the
 * second query. Both queries use the one shared record set, closed after each use.
 */
#include "datamgr/core/charts/YearFilter.h"

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/Subjects.h"

#include <string>

namespace velt::mgr::charts {

using velt::db::Variant;
using velt::mgr::schema::Kind;

namespace {

// The four years, in the order of FilterGlobal and of the summary.
struct YearKind {
    const char* prefix;  // column prefix in FilterGlobal and ApplInfo
    const char* label;
};
// These prefixes drive the second SELECT and the table definition. The first SELECT and the UPDATE
// spell their columns out, so another year means changing those and the loop bounds 8 and 4 too.
constexpr YearKind kYears[4] = {
    {"appl_yr", "출원년도 : "},
    {"public_yr", "공개년도 : "},
    {"anno_yr", "공고년도 : "},
    {"reg_yr", "등록년도 : "},
};

}  // namespace

std::int16_t SetGlobalFilterString(std::int32_t subjectId) {
    EnsureDatabase();
    if (subjectId <= 0) return 1;
    MgrConnection& conn = sharedConn();
    velt::db::Recordset& rs = sharedRs();

    // Every patent of the subject counts, filtered or not.
    gstrSQL =
        "SELECT min(b.appl_yr) AS min_appl_year, max(b.appl_yr) AS max_appl_year, "
        "min(b.public_yr) AS min_public_year, max(b.public_yr) AS max_public_year, "
        "min(b.anno_yr) AS min_anno_year, max(b.anno_yr) AS max_anno_year, "
        "min(b.reg_yr) AS min_reg_year, max(b.reg_yr) AS max_reg_year "
        "FROM SubjectAppl a INNER JOIN ApplInfo b ON a.appl_num = b.appl_num WHERE a.subject_id = ?";
    conn.openRecordset(rs, gstrSQL, {subjectId});
    velt::db::Params defaults;
    // An aggregate without GROUP BY gives exactly one row, so no eof test is needed; a subject
    // without patents yields eight nulls.
    for (int i = 0; i < 8; ++i) defaults.push_back(SqlQuote(rs.field(i)));
    rs.close();

    gstrSQL =
        "UPDATE FilterGlobal SET appl_yr_from_def = ?, appl_yr_to_def = ?, public_yr_from_def = ?, "
        "public_yr_to_def = ?, anno_yr_from_def = ?, anno_yr_to_def = ?, reg_yr_from_def = ?, "
        "reg_yr_to_def = ? WHERE subject_id = ?";
    // Fills the ninth placeholder, after the eight years in SELECT order.
    defaults.emplace_back(subjectId);
    conn.execute(gstrSQL, defaults);

    gstrSQL = "SELECT ";
    for (int k = 0; k < 4; ++k) {
        const std::string p = kYears[k].prefix;
        if (k > 0) gstrSQL += ", ";
        gstrSQL += p + "_flag, " + p + "_from_def, " + p + "_to_def, " + p + "_from, " + p + "_to";
    }
    gstrSQL += " FROM FilterGlobal WHERE subject_id = ?";
    conn.openRecordset(rs, gstrSQL, {subjectId});
    std::string summary;
    if (!rs.eof()) {
        const Variant none("없음");
        for (int k = 0; k < 4; ++k) {
            // Five columns per year: for k = 2 the flag is field 10, the defaults are 11 and 12,
            // the user's range 13 and 14.
            const int base = k * 5;
            const bool userRange = rs.field(base).toInt16() > 0;
            const Variant& from = rs.field(base + (userRange ? 3 : 1));
            const Variant& to = rs.field(base + (userRange ? 4 : 2));
            // Adds two characters, a backslash and the letter n, not a line break.
            if (k > 0) summary += "\\n";
            summary += std::string(kYears[k].label) + NVL(from, none).toString() + " ~ " + NVL(to, none).toString();
        }
    }
    rs.close();

    gstrSQL = "UPDATE ChartDef SET filter_info = ?";
    // With no FilterGlobal row the summary stays empty, and SqlQuote makes empty text NULL.
    conn.execute(gstrSQL, {SqlQuote(Variant(summary))});
    return 1;
}

std::vector<TableDef> yearFilterDefinitions() {
    TableDef filter{
        "FilterGlobal", {{"subject_id", Kind::Integer}}, {{"ix_FilterGlobal_subject", {"subject_id"}, true}}};
    for (const YearKind& year : kYears) {
        const std::string p = year.prefix;
        // A new row applies none of the user's ranges.
        filter.columns.push_back({p + "_flag", Kind::Integer, "0"});
        filter.columns.push_back({p + "_from_def", Kind::Text});
        filter.columns.push_back({p + "_to_def", Kind::Text});
        filter.columns.push_back({p + "_from", Kind::Text});
        filter.columns.push_back({p + "_to", Kind::Text});
    }
    TableDef chartDef{"ChartDef",
                      {{"chart_id", Kind::Text}, {"filter_info", Kind::Text}},
                      {{"ix_ChartDef_chart", {"chart_id"}, true}}};
    return {filter, chartDef};
}

}  // namespace velt::mgr::charts
