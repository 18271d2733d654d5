#include "datamgr/core/charts/ChartStore.h"

#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/charts/RowInserter.h"
#include "datamgr/core/charts/WorkTableUse.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <string>
#include <utility>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;

namespace {

ChartTableRef currentTableRef(std::string_view table) {
    ChartTableRef ref = requireChartTable(table);
    if (ref.role != ChartTableRole::Current)
        throw velt::db::DbError(std::string(table) + " is not the current table of a chart");
    return ref;
}

constexpr const char* kOwnerTable = "ChartOwner";

// A database made before owners were kept gets the table on its first
// write; reading such a database finds no owner.
void ensureOwnerTable(velt::db::Connection& conn) {
    for (const std::string& sql : createStatements(chartOwnerDefinition())) conn.execute(sql);
}

bool ownerTableExists(velt::db::Connection& conn) {
    return conn.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                       {kOwnerTable})
               .toInt64() > 0;
}

// True when every row of a previous-data table is the subject's (or there
// are none): the smallest and largest subject found by the table's index,
// and no row without a subject.
bool holdsOnlySubject(velt::db::Connection& conn, const std::string& old, std::int32_t subjectId) {
    velt::db::Recordset rs(conn, "SELECT (SELECT min(subject_id) FROM " + old + "), (SELECT max(subject_id) FROM " +
                                     old + "), EXISTS (SELECT 1 FROM " + old + " WHERE subject_id IS NULL)");
    const Variant least = rs.field(0);
    const Variant most = rs.field(1);
    const bool unowned = rs.field(2).toInt64() != 0;
    rs.close();
    if (unowned) return false;
    if (least.isNull()) return true;
    return least.toInt64() == subjectId && most.toInt64() == subjectId;
}

}  // namespace

TableDef chartOwnerDefinition() {
    using velt::mgr::schema::Kind;
    return {kOwnerTable,
            {{"chart_table", Kind::Text}, {"subject_id", Kind::Integer}},
            {{"ux_ChartOwner_table", {"chart_table"}, true}}};
}

std::optional<std::int32_t> chartTableOwner(velt::db::Connection& conn, std::string_view currentTable) {
    const ChartTableRef ref = currentTableRef(currentTable);
    if (!ownerTableExists(conn)) return std::nullopt;
    const Variant owner =
        conn.scalar(std::string("SELECT subject_id FROM ") + kOwnerTable + " WHERE chart_table = ?", {ref.name});
    if (owner.isEmpty() || owner.isNull()) return std::nullopt;
    return static_cast<std::int32_t>(owner.toInt64());
}

void setChartTableOwner(velt::db::Connection& conn, std::string_view currentTable, std::int32_t subjectId) {
    const ChartTableRef ref = currentTableRef(currentTable);
    ensureOwnerTable(conn);
    conn.execute(std::string("DELETE FROM ") + kOwnerTable + " WHERE chart_table = ?", {ref.name});
    conn.execute(std::string("INSERT INTO ") + kOwnerTable + " (chart_table, subject_id) VALUES (?, ?)",
                 {ref.name, subjectId});
}

void saveChartConditions(velt::db::Connection& conn, std::string_view chartId, std::int32_t subjectId,
                         const ChartConditions& conditions) {
    const ChartFamily* family = findChartFamily(chartId);
    if (!family || family->valueChart) throw velt::db::DbError("no such table: " + std::string(chartId) + "Sum");
    const std::string sum = family->sumTable();

    std::vector<std::pair<const char*, Variant>> values;
    auto text = [&](const char* column, const std::optional<Variant>& v) {
        if (v) values.emplace_back(column, SqlQuote(*v));
    };
    text("sel1", conditions.sel1);
    text("sel2", conditions.sel2);
    text("sel3", conditions.sel3);
    text("sel4", conditions.sel4);
    text("sel5", conditions.sel5);
    text("sel_conditions", conditions.selConditions);
    text("sel_conditions1", conditions.selConditions1);
    text("op_nation", conditions.opNation);
    if (conditions.cellNum)
        values.emplace_back("cell_num", conditions.cellNum->isEmpty() ? Variant::null() : *conditions.cellNum);

    const Variant exists = conn.scalar("SELECT count(*) FROM " + sum + " WHERE subject_id = ?", {subjectId});
    if (exists.toInt64() < 1) {
        std::string columns = "subject_id";
        std::string marks = "?";
        Params params{subjectId};
        for (auto& [column, value] : values) {
            columns += std::string(",") + column;
            marks += ",?";
            params.push_back(value);
        }
        conn.execute("INSERT INTO " + sum + " (" + columns + ") VALUES (" + marks + ")", params);
        return;
    }
    std::string keep = "sel_conditions_old = sel_conditions";
    if (conditions.selConditions1) keep += ", sel_conditions1_old = sel_conditions1";
    if (conditions.cellNum) keep += ", cell_num_old = cell_num";
    conn.execute("UPDATE " + sum + " SET " + keep + " WHERE subject_id = ?", {subjectId});
    if (values.empty()) return;
    std::string set;
    Params params;
    for (auto& [column, value] : values) {
        if (!set.empty()) set += ", ";
        set += std::string(column) + " = ?";
        params.push_back(value);
    }
    params.emplace_back(subjectId);
    conn.execute("UPDATE " + sum + " SET " + set + " WHERE subject_id = ?", params);
}

namespace {

// The statements of keepPreviousChart, run in the caller's unit of work.
// A savepoint of their own inside it would save the first state of every
// page they write (the emptied previous table's pages, reused at once by
// the copy) to the statement journal, for nothing: the caller's unit of
// work takes them back as well.
void keepPreviousChartIn(velt::db::Connection& conn, const ChartTableRef& ref, std::int32_t subjectId) {
    if (ref.family->valueChart) throw velt::db::DbError(ref.name + " keeps no previous chart");
    const std::string old = ref.previousTable();
    // An entry map's previous-data table keeps the map built last with its
    // type, of one subject only. A table holding only the subject's rows is
    // emptied whole, which frees its pages at once instead of taking each
    // row out of the table and the index.
    if (ref.mapType != 0 || holdsOnlySubject(conn, old, subjectId))
        conn.execute("DELETE FROM " + old);
    else
        conn.execute("DELETE FROM " + old + " WHERE subject_id = ?", {subjectId});
    // When the subject's last chart was replaced by another subject's, what
    // its previous rows held is no longer the chart before the new one.
    // The file's current table: a builder may compute the new rows into a
    // private copy of the same name (ChartWoFrm.h).
    if (chartTableOwner(conn, ref.name) == subjectId)
        conn.execute("INSERT INTO " + old + " SELECT ? AS subject_id, * FROM main." + ref.name + " ORDER BY rowid",
                     {subjectId});
    conn.execute("DELETE FROM main." + ref.name);
    setChartTableOwner(conn, ref.name, subjectId);
}

}  // namespace

void keepPreviousChart(velt::db::Connection& conn, std::string_view currentTable, std::int32_t subjectId) {
    const ChartTableRef ref = currentTableRef(currentTable);
    WorkScope scope(conn);
    keepPreviousChartIn(conn, ref, subjectId);
    scope.commit();
}

void insertCells(velt::db::Connection& conn, std::string_view table, const std::vector<ChartCell>& cells) {
    const ChartTableRef ref = currentTableRef(table);
    RowInserter inserter(conn, ref.name, {"row", "col", "val"});
    for (const ChartCell& cell : cells)
        inserter.add(
            {Variant(static_cast<long long>(cell.row)), Variant(static_cast<long long>(cell.col)), SqlQuote(cell.val)});
    inserter.flush();
}

void insertRows(velt::db::Connection& conn, std::string_view table, const std::vector<Params>& rows) {
    const ChartTableRef ref = currentTableRef(table);
    std::vector<std::string> columns;
    for (const TableColumn& c : ref.chartColumns()) columns.push_back(c.name);
    RowInserter inserter(conn, ref.name, columns);
    for (const Params& row : rows) inserter.add(row);
    inserter.flush();
}

void storeChart(velt::db::Connection& conn, std::string_view currentTable, std::int32_t subjectId,
                const ChartConditions* conditions, const std::function<void(velt::db::Connection&)>& writeCurrent) {
    storeChart(conn, currentTable, subjectId, conditions, {}, writeCurrent);
}

namespace {

ChartComputedObserver& computedObserver() {
    thread_local ChartComputedObserver observer;
    return observer;
}

void chartComputed(velt::db::Connection& conn) {
    if (const ChartComputedObserver& observer = computedObserver()) observer(conn);
}

// A dialog's OK runs on working tables held steady: a rebuild that lands
// while the rows are computed is found by the unit of work's check, and the
// OK is run again. Without such a use, or in its run under the write lock,
// or inside a caller's transaction, the rows are computed in the unit of
// work as before. A caller that computes into a private copy of the current
// table itself (the charts without a dialog) copies its rows in with
// `writeCurrent`, which must then run in the unit of work: it holds that
// copy (PrivateTableCopies). A TEMP table of the chart's name that nobody
// holds was got rid of before.
bool computesBeforeItsUnit(velt::db::Connection& conn, const ChartTableRef& ref) {
    const WorkTableUse* use = currentWorkTableUse();
    return use && !use->inLockedRun() && !conn.inTransaction() && !holdsPrivateCopy(conn, ref.name);
}

// The rows are computed into a private copy of the current table (a TEMP
// table of the same name, which the builder's unqualified statements
// write), in one deferred transaction: the reads see the file as it stood
// at the first of them, as they did under the write lock, and writing the
// connection's TEMP tables takes no lock of the file. Then one short unit
// of work checks the working tables, saves the conditions, keeps the
// previous chart and copies the rows in.
void storeComputedFirst(velt::db::Connection& conn, const ChartTableRef& ref, std::int32_t subjectId,
                        const ChartConditions* conditions,
                        const std::function<void(velt::db::Connection&)>& readCurrent,
                        const std::function<void(velt::db::Connection&)>& writeCurrent) {
    // The scratch tables the builders stage their keys in are the
    // connection's own, whatever opened the connection last.
    usePrivateScratchTables(conn);
    PrivateTableCopies copy(conn, {ref.name});
    try {
        conn.execute("BEGIN");
        try {
            if (readCurrent) readCurrent(conn);
            if (writeCurrent) writeCurrent(conn);
            chartComputed(conn);
            closeSharedRsIfOpen();
            conn.execute("COMMIT");
        } catch (...) {
            closeSharedRsIfOpen();
            if (conn.inTransaction()) {
                try {
                    conn.execute("ROLLBACK");
                } catch (...) {
                }
            }
            throw;
        }
        WorkScope scope(conn);
        requireSubject(conn, subjectId);
        checkWorkTablesInUse(conn);
        if (conditions) saveChartConditions(conn, ref.family->chartId, subjectId, *conditions);
        keepPreviousChartIn(conn, ref, subjectId);
        // The rows go in the order of the copy's rowids without an ORDER BY
        // (the copy has no index, so it is read in that order): the plain
        // form is the one SQLite copies record by record, without taking
        // each row apart and building it again (half the time for a chart
        // of millions of cells); the emptied table numbers them from 1 as
        // before.
        conn.execute("INSERT INTO main." + ref.name + " SELECT * FROM temp." + ref.name);
        // The copy leaves the chart's name with the unit of work: a copy
        // left there would stand for the chart's table in every later
        // statement of the connection, its readers' and the next OK's
        // builders'. Renaming it takes a moment where dropping it would
        // hold the write lock for a walk over all its pages; it is dropped
        // when `copy` goes.
        copy.release();
        scope.commit();
    } catch (...) {
        // A read left open by the failing step goes before the copy is
        // dropped.
        closeSharedRsIfOpen();
        throw;
    }
}

}  // namespace

SubjectDeleted::SubjectDeleted()
    : velt::db::DbError(
          "차트를 만드는 동안 다른 곳에서 이 주제를 삭제했습니다. 삭제된 주제의 차트는 저장하지 않습니다.") {}

SubjectDeleted::SubjectDeleted(const std::string& text) : velt::db::DbError(text) {}

void requireSubject(velt::db::Connection& conn, std::int32_t subjectId, const std::string& text) {
    if (conn.scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {subjectId}).toInt64() >= 1) return;
    if (text.empty()) throw SubjectDeleted();
    throw SubjectDeleted(text);
}

void setChartComputedObserver(ChartComputedObserver observer) {
    computedObserver() = std::move(observer);
}

void storeChart(velt::db::Connection& conn, std::string_view currentTable, std::int32_t subjectId,
                const ChartConditions* conditions, const std::function<void(velt::db::Connection&)>& readCurrent,
                const std::function<void(velt::db::Connection&)>& writeCurrent) {
    const ChartTableRef ref = currentTableRef(currentTable);
    // A private copy of the chart's table that an earlier OK could not free
    // from the name would take the builders' rows in place of the file's
    // table.
    clearLeftPrivateCopy(conn, ref.name);
    if (computesBeforeItsUnit(conn, ref)) {
        storeComputedFirst(conn, ref, subjectId, conditions, readCurrent, writeCurrent);
        return;
    }
    WorkScope scope(conn);
    // Under the write lock from here on: the subject and the working tables
    // the dialog read stay as they are now, and they must be those it relied
    // on.
    requireSubject(conn, subjectId);
    checkWorkTablesInUse(conn);
    if (conditions) saveChartConditions(conn, ref.family->chartId, subjectId, *conditions);
    if (readCurrent) readCurrent(conn);
    keepPreviousChartIn(conn, ref, subjectId);
    if (writeCurrent) writeCurrent(conn);
    chartComputed(conn);
    scope.commit();
}

}  // namespace velt::mgr::charts
