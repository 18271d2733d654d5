/*
 * Collects the patents that join a chosen code with a chosen applicant and stores them as a matrix
 * of patent lists. The choices are checked before any storing begins. The first callback given to
 * storeChart then stages them and reads the matches into the PatentListWriter, and the second
 * writes what was collected. The applicants' names must already lie in TempTb2 on this connection.
 */
#include "datamgr/charts/MakeChart034.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/PatentListMatrix.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart034(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& chosenCodes,
                  const ChartChoice& applicants) {
    if (chosenCodes.intSelCount() == 0 || applicants.intSelCount() == 0)
        throw std::invalid_argument("CHT034: nothing chosen");
    if (techSchemeHasLevels(codes.family) && codes.levelText().empty())
        throw std::invalid_argument("CHT034: no level chosen");
    const std::int16_t headingCount = codeHeadingColumns(codes);
    ChartConditions conditions;
    // The year conditions sel1 to sel3 stay unset because this matrix has no year range; family
    // and level keep the places they have in CHT033.
    conditions.sel4 = Variant(codes.familyText());
    conditions.sel5 = Variant(codes.levelText());
    conditions.selConditions = Variant(chosenCodes.conditionList());
    conditions.selConditions1 = Variant(applicants.conditionList());
    conditions.cellNum = Variant(static_cast<int>(headingCount));
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    // The family's text is repeated once per heading column, so three heading columns carry it
    // three times.
    const std::vector<std::string> headings(static_cast<std::size_t>(headingCount), codeHeadingText(codes.family));
    PatentListWriter writer("CHT034", headings, applicants.strSelCode);
    storeChart(
        shared, "CHT034", subjectId, &conditions,
        [&](velt::db::Connection& conn) {
            // TempTb and TempTb1 take the choices because the query still reads the names from
            // TempTb2; staging there would spoil them.
            stageKeys(KeyTable::TempTb, chosenCodes.strSelCode);
            stageKeys(KeyTable::TempTb1, applicants.strSelCode);
            // The chosen applicants' patents from one read of the subject's
            // names (a row per patent and name, left without an index by the
            // dialog's load), each looked up among the few chosen; the
            // patents' codes of the chosen codes only. Indexing every name,
            // and every patent's codes, first cost more than the reads.
            velt::db::Recordset rs(
                conn, "WITH n AS MATERIALIZED (SELECT b.col_str AS name, a.col_str1 AS appl_num FROM TempTb2 a "
                      "CROSS JOIN TempTb1 b WHERE a.col_str = b.col_str), "
                      "p AS MATERIALIZED (SELECT appl_num, code FROM (" +
                          patentCodesQuery(subjectId, codes, CodeRows::OncePerPatent, false) +
                          ") WHERE code IN (SELECT col_str FROM TempTb)) "
                          "SELECT DISTINCT p.code, n.name, p.appl_num FROM p CROSS JOIN TempTb c CROSS JOIN n "
                          "WHERE n.appl_num = p.appl_num AND p.code = c.col_str ORDER BY p.code, n.name, p.appl_num");
            // A patent with two chosen codes and two chosen applicants passes here four times,
            // once for each pair.
            for (; !rs.eof(); rs.moveNext())
                writer.addRow(codeHeadingParts(codes, rs.field(0).toString()), rs.field(1).toString(),
                              rs.field(2).toString());
            rs.close();
            // This applies only when nothing matched at all. If one chosen code has patents,
            // another without them gets no row.
            if (writer.rows() == 0)
                for (const std::string& code : chosenCodes.strSelCode)
                    writer.addEmptyRow(codeHeadingParts(codes, code));
        },
        [&](velt::db::Connection& conn) { writer.write(conn); });
}

}  // namespace velt::mgr::charts
