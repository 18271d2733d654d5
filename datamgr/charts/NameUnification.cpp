#include "datamgr/charts/NameUnification.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "platform/db/Savepoint.h"

#include <string>
#include <utility>
#include <vector>

namespace velt::mgr::charts {

using velt::db::Variant;

void loadUnifiedNames(std::int32_t subjectId, std::int32_t rootId, NameKind kind, NameTable table) {
    velt::db::Connection& conn = sharedConn().conn();
    usePrivateScratchTables(conn);
    const std::string scratch = table == NameTable::TempTb ? "TempTb" : "TempTb2";
    const bool applicants = kind == NameKind::Applicants;

    std::vector<std::pair<Variant, Variant>> pairs;
    readRows(std::string("SELECT ref_name, real_name FROM ") + (applicants ? "RefAssignee" : "RefInventor") +
                 " WHERE root_id = ? ORDER BY rowid",
             {rootId}, [&](const velt::db::Recordset& rs) {
                 const Variant ref = SqlQuote(rs.field(0));
                 const Variant real = SqlQuote(rs.field(1));
                 if (!ref.isNull() && !real.isNull()) pairs.emplace_back(ref, real);
             });

    // Outside any transaction the savepoint begins a deferred one: the load
    // writes only the connection's private tables and never waits for the
    // write lock of the shared file.
    velt::db::Savepoint unit(conn, "unify_names");
    runStatement("DELETE FROM " + scratch);
    runStatement("INSERT INTO " + scratch + "(col_str, col_str1) SELECT " +
                     (applicants ? "b.Assignee, a.appl_num FROM SubjectAppl a, ApplAssignee b"
                                 : "b.Inventor, a.appl_num FROM SubjectAppl a, ApplInventor b") +
                     " WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num",
                 {subjectId});
    const std::string update = "UPDATE " + scratch + " SET col_str = ? WHERE col_str = ?";
    for (const auto& [ref, real] : pairs) runStatement(update, {ref, real});
    unit.release();
}

void readUnifiedNameCounts(NameTable table,
                           const std::function<void(const std::string& name, const std::string& count)>& name) {
    const std::string scratch = table == NameTable::TempTb ? "TempTb" : "TempTb2";
    readRows("SELECT col_str, count(*) FROM " + scratch + " GROUP BY col_str ORDER BY count(*) DESC, col_str", {},
             [&](const velt::db::Recordset& rs) {
                 name(rs.field(0).isNull() ? std::string("UnKnown") : rs.field(0).toString(), rs.field(1).toString());
             });
}

}  // namespace velt::mgr::charts
