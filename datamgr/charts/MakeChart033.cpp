#include "datamgr/charts/MakeChart033.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/PatentListMatrix.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart033(std::int32_t subjectId, const YearRange& range, const CodeLevel& codes, const ChartChoice& chosenCodes,
                  const ChartChoice& years) {
    if (chosenCodes.intSelCount() == 0 || years.intSelCount() == 0)
        throw std::invalid_argument("CHT033: nothing chosen");
    if (techSchemeHasLevels(codes.family) && codes.levelText().empty())
        throw std::invalid_argument("CHT033: no level chosen");
    const std::string column = checkedYearColumn(range, "CHT033");
    const std::int16_t headingCount = codeHeadingColumns(codes);
    ChartConditions conditions;
    conditions.sel1 = Variant(range.kind);
    conditions.sel2 = Variant(range.first);
    conditions.sel3 = Variant(range.last);
    conditions.sel4 = Variant(codes.familyText());
    conditions.sel5 = Variant(codes.levelText());
    conditions.selConditions = Variant(chosenCodes.conditionList());
    conditions.selConditions1 = Variant(years.conditionList());
    conditions.cellNum = Variant(static_cast<int>(headingCount));
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    const std::vector<std::string> headings(static_cast<std::size_t>(headingCount), codeHeadingText(codes.family));
    PatentListWriter writer("CHT033", headings, years.strSelCode);
    storeChart(
        shared, "CHT033", subjectId, &conditions,
        [&](velt::db::Connection& conn) {
            stageKeys(KeyTable::TempTb, chosenCodes.strSelCode);
            stageKeys(KeyTable::TempTb1, years.strSelCode);
            // Every (patent, code) row, not each once: the DISTINCT below takes
            // each (code, year, patent) once all the same, and without a DISTINCT
            // of its own the inner query is merged into this one. The symbols
            // are read first and the chosen codes (compared as the code
            // compares) drop most of them as they are read, before their
            // patents are looked up. The chosen years are a list to look the
            // year up in, not a table joined (which took a temporary index
            // of them and the year worked out twice).
            velt::db::Recordset rs(conn, "SELECT DISTINCT p.code, " + yearOf("c." + column) +
                                             " AS y, p.appl_num FROM (" +
                                             patentCodesQuery(subjectId, codes, CodeRows::EveryRow, false, true) +
                                             ") p, ApplInfo c WHERE c.appl_num = p.appl_num "
                                             "AND p.code IN (SELECT col_str FROM TempTb) "
                                             "AND y IN (SELECT col_str FROM TempTb1) "
                                             "ORDER BY p.code, y, p.appl_num");
            std::string code;
            std::vector<std::string> heading;
            for (; !rs.eof(); rs.moveNext()) {
                std::string next = rs.field(0).toString();
                if (heading.empty() || next != code) {
                    heading = codeHeadingParts(codes, next);
                    code = std::move(next);
                }
                writer.addRow(heading, rs.field(1).toString(), rs.field(2).toString());
            }
            rs.close();
            if (writer.rows() == 0)
                for (const std::string& code : chosenCodes.strSelCode)
                    writer.addEmptyRow(codeHeadingParts(codes, code));
        },
        [&](velt::db::Connection& conn) { writer.write(conn); });
}

}  // namespace velt::mgr::charts
