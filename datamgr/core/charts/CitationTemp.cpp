/*
 * Rebuilds CHT028Temp around one chosen patent: it empties the table, refreshes the subject's
 * working tables, inserts the citing and then the cited patents, marks those of the subject, adds
 * the chosen patent and last writes the joined applicants. FillCitationTemp wraps
 * RebuildCitationTemp and turns an exception into -1. Both work on the shared connection, and the
 * rebuild also overwrites gstrSQL and uses the shared recordset.
 */
#include "datamgr/core/charts/CitationTemp.h"

#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "platform/text/AsciiCase.h"

namespace velt::mgr::charts {

using velt::db::Variant;
using velt::mgr::schema::Kind;

namespace {

constexpr const char* kUnknown = "UnKnown";

// Updates by number, not by row, so a patent that both cites the chosen one and is cited by it
// gets the same list in both rows.
void writeAssignees(velt::db::Connection& conn, const std::string& applNum, const std::string& names) {
    conn.execute("UPDATE CHT028Temp SET assignees = ? WHERE appl_num = ?",
                 {SqlQuote(Variant(names)), SqlQuote(Variant(applNum))});
}

}  // namespace

std::int16_t FillCitationTemp(std::int32_t subjectId, std::string& applNum, std::string& regNum) {
    try {
        EnsureDatabase();
        RebuildCitationTemp(subjectId, applNum, regNum);
        return 1;
    } catch (const std::exception&) {
        // A throw from the applicant loop skips rs.close(), so the shared recordset can still be
        // open here. The rebuild's scope has already been left by then.
        EndBusy();
        closeSharedRsIfOpen();
        return -1;
    }
}

void RebuildCitationTemp(std::int32_t subjectId, std::string& applNum, std::string& regNum) {
    {
        velt::db::Connection& conn = sharedConn().conn();
        WorkScope scope(conn);
        conn.execute("DELETE FROM CHT028Temp");
        // Replaced before quoting, so the searches, the type 0 row and the caller's variables all
        // carry the same text.
        if (applNum.empty()) applNum = kUnknown;
        if (regNum.empty()) regNum = kUnknown;
        const Variant appl = SqlQuote(Variant(applNum));
        const Variant reg = SqlQuote(Variant(regNum));

        // All four come before the inserts: the statements below read each of these tables.
        BuildSubjectAppl(subjectId, 1);
        BuildApplInfo(subjectId, 1);
        BuildApplCitation(subjectId, 2);
        BuildApplAssignee(subjectId, 3);

        // Patents of the subject that cite the chosen one, under either
        // number, by their numbers.
        conn.execute(
            "INSERT INTO CHT028Temp (type, appl_num, reg_num) "
            "SELECT 1, a.appl_num, b.reg_num FROM ApplCitation a INNER JOIN ApplInfo b "
            "ON a.appl_num = b.appl_num WHERE a.citation_num = ? OR a.citation_num = ? ORDER BY a.appl_num, a.rowid",
            {appl, reg});
        // Patents the chosen one cites; one outside the subject keeps its
        // cited number and no registration number.
        conn.execute(
            "INSERT INTO CHT028Temp (type, appl_num, reg_num) "
            "SELECT 2, a.citation_num, b.reg_num FROM ApplCitation a LEFT OUTER JOIN ApplInfo b "
            "ON b.appl_num = a.citation_num WHERE a.appl_num = ? AND ifnull(a.citation_type, '') = '' "
            "ORDER BY a.rowid",
            {appl});
        conn.execute(
            "UPDATE CHT028Temp SET state = 1 "
            "WHERE appl_num IN (SELECT appl_num FROM SubjectAppl WHERE subject_id = ?)",
            {subjectId});
        // The chosen patent comes after the marking, so its state stays 0.
        conn.execute("INSERT INTO CHT028Temp (type, appl_num, reg_num) VALUES (0, ?, ?)", {appl, reg});

        // Applicants of every patent of the table, each once, in the order
        // of its list.
        gstrSQL =
            "SELECT a.appl_num, b.assignee FROM (SELECT DISTINCT appl_num FROM CHT028Temp) a "
            "INNER JOIN ApplAssignee b ON a.appl_num = b.appl_num ORDER BY a.appl_num, b.rowid";
        velt::db::Recordset& rs = sharedRs();
        sharedConn().openRecordset(rs, gstrSQL);
        std::string group;
        std::string names;
        bool any = false;
        // Relies on the ORDER BY: a list is written when the number changes. Rows (A, X), (A, Y),
        // (B, Z) write "X,Y" for A on reaching B.
        while (!rs.eof()) {
            const std::string number = NVL(rs.field(0), Variant("")).toString();
            const std::string name = NVL(rs.field(1), Variant("")).toString();
            // Without any, a first row with an empty number would match the empty group and start
            // its list with a comma.
            if (any && velt::text::equalsIgnoreAsciiCase(number, group)) {
                names += ",";
                names += name;
            } else {
                if (any) writeAssignees(conn, group, names);
                group = number;
                names = name;
            }
            any = true;
            rs.moveNext();
        }
        // The last group has no following row to trigger its write. With no rows at all, assignees
        // stays NULL.
        if (any) writeAssignees(conn, group, names);
        rs.close();
        scope.commit();
    }
}

TableDef citationTempDefinition() {
    return {"CHT028Temp",
            {{"type", Kind::Integer},
             {"appl_num", Kind::Text},
             {"reg_num", Kind::Text},
             {"state", Kind::Integer, "0"},
             {"assignees", Kind::LongText},
             {"ipc", Kind::Text}}};
}

}  // namespace velt::mgr::charts
