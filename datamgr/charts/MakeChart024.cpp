/*
 * Counts code rows by technology code and year within a year range and stores them as a matrix of
 * the chosen codes and years. The arguments are checked first, so a bad choice, level or year
 * column throws before storeChart is called. Inside the callback patentCodesQuery supplies the
 * codes and ApplInfo the year, with two more tables joined for technology codes only.
 */
#include "datamgr/charts/MakeChart024.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/PatentListMatrix.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart024(std::int32_t subjectId, const YearRange& range, const CodeLevel& codes, const ChartChoice& chosenCodes,
                  const ChartChoice& years) {
    if (chosenCodes.intSelCount() == 0 || years.intSelCount() == 0)
        throw std::invalid_argument("CHT024: nothing chosen");
    if (techSchemeHasLevels(codes.family) && codes.levelText().empty())
        throw std::invalid_argument("CHT024: no level chosen");
    // A column name cannot be bound as a parameter and becomes part of the SQL text, so it is
    // settled here, ahead of any write.
    const std::string column = checkedYearColumn(range, "CHT024");
    ChartConditions conditions;
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    conditions.sel4 = Variant(codes.familyText());
    conditions.sel5 = Variant(codes.levelText());
    conditions.selConditions = Variant(chosenCodes.conditionList() + "|" + years.conditionList());
    storeChart(sharedConn().conn(), "CHT024", subjectId, &conditions, [&](velt::db::Connection& conn) {
        // The technology codes count only where the root's table defines
        // the patent's whole code; the importance and value codes are kept
        // to their tables by the code rows themselves.
        std::string from = "(";
        from += patentCodesQuery(subjectId, codes, CodeRows::EveryRow, true);
        from += ") p, ApplInfo c";
        std::string where = " WHERE c.appl_num = p.appl_num";
        // SubjectAppl is joined again for the patent's root and whole code. The subject_id test
        // keeps the patent's rows in other subjects from multiplying the count.
        if (codes.family == TechScheme::TechCode) {
            from += ", SubjectAppl t, CodeTech k";
            where += " AND t.subject_id = " + std::to_string(subjectId) +
                     " AND t.appl_num = p.appl_num AND k.root_id = t.root_id AND k.code = t.code_tech";
        }
        PairCounts counts;
        // BETWEEN includes both ends, so 2001 to 2003 covers three years, and a row whose year is
        // NULL fails the test and is not counted. SQLite lets WHERE use the alias y.
        velt::db::Recordset rs(conn,
                               "SELECT p.code, " + yearOf("c." + column) + " AS y, count(*) FROM " + from + where +
                                   " AND p.code IS NOT NULL AND y BETWEEN ? AND ? GROUP BY p.code, y",
                               {range.first, range.last});
        // Keys are (code, year), in the order of the two choices passed to countMatrixCells below.
        for (; !rs.eof(); rs.moveNext())
            counts[{foldAsciiCase(rs.field(0).toString()), foldAsciiCase(rs.field(1).toString())}] =
                rs.field(2).toInt64();
        rs.close();
        insertCells(conn, "CHT024", countMatrixCells(chosenCodes, years, counts));
    });
}

}  // namespace velt::mgr::charts
