/*
 * Counts joined rows by applicant and technology code and stores them as a matrix with the
 * applicants down and the codes across. patentCodesQuery supplies the (patent, code) rows and
 * TempTb the (applicant, patent) rows, while TempTb1 limits the applicants and so must be staged
 * before the statement runs. The SELECT here does not join the chosen codes; they are passed to
 * countMatrixCells with the counts.
 */
#include "datamgr/charts/MakeChart023.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/PatentListMatrix.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Recordset.h"

#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

void MakeChart023(std::int32_t subjectId, const CodeLevel& codes, const ChartChoice& chosenCodes,
                  const ChartChoice& applicants) {
    if (chosenCodes.intSelCount() == 0 || applicants.intSelCount() == 0)
        throw std::invalid_argument("CHT023: nothing chosen");
    // Families without levels pass with an empty level text.
    if (techSchemeHasLevels(codes.family) && codes.levelText().empty())
        throw std::invalid_argument("CHT023: no level chosen");
    ChartConditions conditions;
    conditions.sel1 = Variant(codes.familyText());
    conditions.sel2 = Variant(codes.levelText());
    conditions.selConditions = Variant(chosenCodes.conditionList() + "|" + applicants.conditionList());
    velt::db::Connection& shared = sharedConn().conn();
    usePrivateScratchTables(shared);
    storeChart(shared, "CHT023", subjectId, &conditions, [&](velt::db::Connection& conn) {
        // The names are looked up by the chosen ones: the indexes, left away
        // by the dialog's load, are made here.
        useScratchIndexes(conn, "TempTb");
        stageKeys(KeyTable::TempTb1, applicants.strSelCode);
        PairCounts counts;
        // count(*) multiplies the two sides of the join: a patent with two spellings of one
        // applicant and two symbols under one code adds 4 to that cell.
        velt::db::Recordset rs(conn, "SELECT b.col_str, p.code, count(*) FROM (" +
                                         patentCodesQuery(subjectId, codes, CodeRows::EveryRow, false) +
                                         ") p, TempTb a, TempTb1 b WHERE a.col_str1 = p.appl_num "
                                         "AND a.col_str = b.col_str AND p.code IS NOT NULL GROUP BY b.col_str, p.code");
        // The key order, applicant then code, must match the order of the choices given to
        // countMatrixCells.
        for (; !rs.eof(); rs.moveNext())
            counts[{foldAsciiCase(rs.field(0).toString()), foldAsciiCase(rs.field(1).toString())}] =
                rs.field(2).toInt64();
        rs.close();
        insertCells(conn, "CHT023", countMatrixCells(applicants, chosenCodes, counts));
    });
}

}  // namespace velt::mgr::charts
