#include "datamgr/core/intake/FilterApplication.h"

#include "datamgr/core/charts/SubjectPriorities.h"
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/StagingTable.h"

#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlCondition.h"

#include <functional>
#include <string>
#include <utility>

namespace velt::mgr::intake {

namespace {

// Patent classes and the string-table ids of their names, in this order.
constexpr struct {
    const char* code;
    int nameId;
} kClassNames[] = {{"11", 1206}, {"12", 1207}, {"21", 1208}, {"22", 1209}, {"31", 1343}, {"32", 1344}};

// The error exit of the three procedures: end the busy state unless a
// caller's transaction holds the write lock, and close the shared record set.
void silentExit(bool insideCallersTransaction) {
    if (!insideCallersTransaction) EndBusy();
    if (gRs && gRs->isOpen()) gRs->close();
}

// Runs `fill` as one unit of writes; a failure undoes it and is swallowed.
// False after a failure.
bool fillQuietly(const std::function<void()>& fill) {
    bool nested = false;
    try {
        EnsureDatabase();
        WorkScope scope(connection());
        nested = scope.nested();
        fill();
        scope.commit();
        return true;
    } catch (const std::exception&) {
        silentExit(nested);
        return false;
    }
}

// The subject's rows that pass the stored condition, as a JSON array of
// rowids. The condition is SQL text taken from the database, so it is only
// ever evaluated in a query that can do nothing but read (the database layer
// refuses anything else while it runs), and it must be one expression, so
// that it cannot reach beyond the subject's rows; the flags are then written
// by our own statement, restricted to the subject.
std::string passingRowsOf(std::int32_t subjectId, const std::string& condition, const std::string& table,
                          const std::string& restriction) {
    if (!velt::db::isOneExpression(condition))
        throw velt::db::DbError("The stored filter condition is not one expression: " + condition);
    velt::db::Recordset rs;
    rs.openReadOnlyQuery(connection(),
                         "SELECT rowid FROM " + table + " WHERE subject_id = ?" + restriction + " AND (" + condition +
                             ")",
                         {subjectId}, velt::db::CursorType::ForwardOnly);
    std::string rows = "[";
    for (; !rs.eof(); rs.moveNext()) {
        if (rows.size() > 1) rows += ',';
        rows += std::to_string(rs.field(0).toInt64());
    }
    return rows + "]";
}

}  // namespace

namespace {

// ApplyFilter over the rows the restriction (an SQL text of ours, " AND
// ...", empty for all) leaves of the subject. `table` names ApplMain as the
// statements that read and mark those rows refer to it (an index hint).
FilterResult applyFilterOver(std::int32_t subjectId, const std::string& restriction,
                             const std::string& table = "ApplMain") {
    bool nested = false;
    try {
        velt::db::Connection& conn = connection();
        nested = conn.inTransaction();
        const std::string condition =
            textOf(scalar("SELECT where_syntax FROM FilterItemInfo WHERE subject_id = ? ORDER BY rowid", {subjectId}));
        // A condition on priority dates reads ApplPriority: it gets the
        // subject's own claims, private to this evaluation, built before the
        // write transaction begins (or inside the caller's).
        charts::withSubjectApplPriority(subjectId, condition, [&] {
            WorkScope scope(conn);
            const std::int32_t total = count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subjectId});
            // Only rows whose mark changes are written: a batch re-applies the
            // filters of every subject it touched, and most of their rows keep
            // their mark (the index on subject_id and filter_flag finds the
            // others without reading the rows).
            if (!condition.empty()) {
                exec("UPDATE " + table +
                         " SET filter_flag = (rowid IN (SELECT value FROM json_each(?1))) WHERE subject_id "
                         "= ?2" + restriction + " AND filter_flag IS NOT (rowid IN (SELECT value FROM json_each(?1)))",
                     {passingRowsOf(subjectId, condition, table, restriction), subjectId});
            } else {
                exec("UPDATE " + table + " SET filter_flag = 1 WHERE subject_id = ?" + restriction +
                         " AND filter_flag IS NOT 1",
                     {subjectId});
            }
            const std::int32_t filtered =
                count("SELECT count(*) FROM ApplMain WHERE subject_id = ? AND filter_flag = 1", {subjectId});
            exec("UPDATE ArcSubjectTree SET cnt_total = ?,cnt_filtered = ?,status = ? WHERE subject_id = ?",
                 {total, filtered, total > 0 ? 0 : 2, subjectId});
            scope.commit();
        });
        return {};
    } catch (const std::exception& e) {
        // The scope has undone the flags. A failure that also ended the
        // caller's transaction must end the caller's work too.
        if (nested && !gConn->inTransaction()) throw;
        silentExit(nested);
        return {false, e.what()};
    }
}

}  // namespace

FilterResult ApplyFilter(std::int32_t subjectId) {
    return applyFilterOver(subjectId, std::string());
}

FilterResult ApplyFilterToStaged(std::int32_t subjectId, StagingTable staged) {
    return applyFilterOver(subjectId, withTable(" AND appl_num IN (SELECT appl_num FROM {T})", staged));
}

FilterResult ApplyFilterToRowsAfter(std::int32_t subjectId, std::int64_t lastOldRow) {
    // NOT INDEXED leaves the row-number range as the only way in: the
    // subject's indexes would have the database visit all its rows.
    return applyFilterOver(subjectId, " AND rowid > " + std::to_string(lastOldRow), "ApplMain NOT INDEXED");
}

namespace {

std::function<void()>& filledObserver() {
    thread_local std::function<void()> observer;
    return observer;
}

// Tells the observer, if any, that a fill has ended, however it ended;
// the outermost only, when one fill runs another.
class FillEnd {
public:
    FillEnd() { ++depth(); }
    ~FillEnd() {
        if (--depth() > 0) return;
        if (const std::function<void()>& observer = filledObserver()) observer();
    }
    FillEnd(const FillEnd&) = delete;
    FillEnd& operator=(const FillEnd&) = delete;

private:
    static int& depth() {
        thread_local int fills = 0;
        return fills;
    }
};

}  // namespace

std::string patentKindNameSql(const std::string& column, velt::db::Params& params) {
    // No name is a code, so the names are those that updates of the copied
    // rows, one code after the other, would give.
    std::string sql = "CASE " + column;
    for (const auto& entry : kClassNames) {
        sql += std::string(" WHEN '") + entry.code + "' THEN ?";
        params.push_back(SqlQuote(LoadResString(entry.nameId)));
    }
    return sql + " ELSE " + column + " END";
}

void setWorkingCopyFilledObserver(std::function<void()> observer) {
    filledObserver() = std::move(observer);
}

void FillApplMainTemp(std::int32_t subjectId) {
    const FillEnd told;
    fillQuietly([subjectId] { RefillApplMainTemp(subjectId); });
}

VELT_GCC12_UNINITIALIZED_FALSE_ALARM_BEGIN
void RefillApplMainTemp(std::int32_t subjectId) {
    const FillEnd told;
    WorkScope scope(connection());
    {
        exec("DELETE FROM ApplMainTemp");
        // Each class code is written as its name as the rows go in: an
        // UPDATE per code afterwards read every copied row (their long texts
        // included) once per code.
        velt::db::Params params;
        const std::string patentClass = patentKindNameSql("patent_class", params);
        std::string values;
        for (const schema::Column& column : schema::applMainColumns())
            values += (values.empty() ? "" : ",") + (column.name == "patent_class" ? patentClass : column.name);
        params.push_back(subjectId);
        // Row by row through one prepared statement: the table's numbering
        // trigger would make one INSERT ... SELECT collect every row, texts
        // and all, in a temporary table before writing any.
        std::string marks;
        for (std::size_t i = 0; i < schema::applMainColumns().size(); ++i) marks += i ? ",?" : "?";
        execForEachRow("SELECT " + values + " FROM ApplMain WHERE subject_id = ? AND filter_flag = 1 ORDER BY rowid",
                       params, "INSERT INTO ApplMainTemp(" + applMainColumnList() + ") VALUES(" + marks + ")", {});
    }
    scope.commit();
}
VELT_GCC12_FALSE_ALARMS_END

bool FillApplMainTempKeys(std::int32_t subjectId) {
    const FillEnd told;
    return fillQuietly([subjectId] {
        exec("DELETE FROM ApplMainTemp");
        // The rows come numbered 1, 2, ... in the order they go in, the
        // numbers the table's trigger gives rows without one in an emptied
        // table; the trigger then runs no statement per row.
        exec(
            "INSERT INTO ApplMainTemp(root_id,subject_id,appl_num,reg_num,seq) "
            "SELECT root_id,subject_id,appl_num,reg_num,row_number() OVER (ORDER BY rowid) FROM ApplMain "
            "WHERE subject_id = ? AND filter_flag = 1 ORDER BY rowid",
            {subjectId});
    });
}

}  // namespace velt::mgr::intake
