/*
 * Reads and writes the texts kept for a subject beside its charts, and swaps a chart's current
 * rows with the subject's stored previous ones. The chart readers put a table name resolved
 * through the chart family into the statement, bind the subject id, read through the shared record
 * set and close it. The comment writer and the swap group their statements in a WorkScope that
 * they commit last, so an exception on the way leaves the tables as they were. The catch blocks
 * close the record set that the normal path did not get to close.
 */
#include "datamgr/core/charts/ChartHandler.h"

#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "platform/db/DbError.h"
#include "platform/forms/MsgBox.h"

#include <algorithm>
#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;

namespace {

velt::db::Recordset& openShared(std::string sql, const Params& params) {
    // The statement text is kept in the shared gstrSQL as well. The reference returned is to the
    // shared record set, so a caller must finish reading and close it before the next open.
    gstrSQL = std::move(sql);
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, params);
    return rs;
}

// The conditions table of a chart id ("CHT017" gives CHT017Sum).
std::string sumTableOf(const std::string& chartId) {
    // The lookup throws for an id without a conditions table: "CHT100" becomes "CHT100Sum", which
    // the family does not define. The returned name is the defined spelling, even when the id came
    // in lower case.
    const ChartTableRef ref = requireChartTable(chartId + "Sum");
    if (ref.role != ChartTableRole::Conditions) throw velt::db::DbError("no such table: " + chartId + "Sum");
    return ref.name;
}

// A stored "|" list as the readers show it.
std::string shownList(const Variant& value) {
    std::string text = value.toString();
    // "A|B|C" becomes "A,B,C".
    std::replace(text.begin(), text.end(), '|', ',');
    return text;
}

constexpr const char* kSwapOfDeletedSubject =
    "다른 곳에서 이 주제를 삭제했습니다. 삭제된 주제의 이전 차트는 불러오지 않습니다.";

void showInformation(int stringId) {
    velt::forms::MsgBox(LoadResString(stringId), velt::forms::vbInformation, kMessageTitle);
}

bool isEntryMap(const std::string& chartId) {
    // The comparison is exact, unlike the table lookup. "cht017" is not taken for an entry map
    // here, and the lookup in SwapPreviousChart then finds no table of that name.
    return chartId == "CHT017" || chartId == "CHT018" || chartId == "CHT019" || chartId == "CHT020";
}

// Charts whose condition text is empty: they keep no conditions.
bool hasNoConditionText(const std::string& chartId) {
    for (const char* id : {"CHT036", "CHT037", "CHT039", "CHT040", "CHT042", "CHT043", "CHT044"}) {
        if (chartId == id) return true;
    }
    return false;
}

// Exchanges a column with its _old partner through temp_swap. With 4 in the column and 9 in the
// partner, temp_swap takes 4, the column takes 9 and the partner takes 4. The order matters, since
// the second statement overwrites the only other copy of the current value. The caller's unit of
// work must surround the three statements; a subject without a conditions row is simply not
// touched.
void exchange(velt::db::Connection& conn, const std::string& sum, const char* column, std::int32_t subjectId) {
    const std::string old = std::string(column) + "_old";
    conn.execute("UPDATE " + sum + " SET temp_swap = " + column + " WHERE subject_id = ?", {subjectId});
    conn.execute("UPDATE " + sum + " SET " + column + " = " + old + " WHERE subject_id = ?", {subjectId});
    conn.execute("UPDATE " + sum + " SET " + old + " = temp_swap WHERE subject_id = ?", {subjectId});
}

}  // namespace

std::string GetFilterText(std::int32_t subjectId) {
    try {
        EnsureDatabase();
        velt::db::Recordset& rs =
            openShared("SELECT where_readable FROM FilterItemInfo WHERE subject_id = ? ORDER BY rowid", {subjectId});
        std::string text;
        while (!rs.eof()) {
            // Each row replaces the text of the one before, so the row with the highest rowid
            // decides the result. A NULL there gives the empty text, even if an earlier row had
            // one.
            text = NVL(rs.field(0), Variant("")).toString();
            rs.moveNext();
        }
        rs.close();
        return text;
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
        return "Error";
    }
}

void SaveChartComment(std::int32_t subjectId, const std::string& chartId, const std::string& comment) {
    try {
        EnsureDatabase();
        if (chartId.empty()) {
            showInformation(1188);
            return;
        }
        // Resolved before the unit of work begins, so an unknown chart id throws before any
        // statement has run.
        const std::string sum = sumTableOf(chartId);
        const Variant value = SqlQuote(Variant(comment));
        velt::db::Connection& conn = sharedConn().conn();
        WorkScope scope(conn);
        gstrSQL = "UPDATE " + sum + " SET comments = ? WHERE subject_id = ?";
        // A count of 0 means that the subject has no row yet. The row inserted then sets only the
        // id and the comment, so its condition columns get no value from here.
        if (conn.execute(gstrSQL, {value, subjectId}) == 0) {
            // A chart without a conditions row yet keeps its comment too.
            gstrSQL = "INSERT INTO " + sum + " (subject_id, comments) VALUES (?, ?)";
            conn.execute(gstrSQL, {subjectId, value});
        }
        scope.commit();
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
    }
}

std::string GetChartComment(std::int32_t subjectId, const std::string& chartId) {
    if (chartId.empty()) return LoadResString(1188);
    try {
        EnsureDatabase();
        velt::db::Recordset& rs =
            openShared("SELECT comments FROM " + sumTableOf(chartId) + " WHERE subject_id = ?", {subjectId});
        std::string text;
        if (!rs.eof() && !rs.field(0).isNull()) text = shownList(rs.field(0));
        rs.close();
        return text;
    } catch (const std::exception&) {
        closeSharedRsIfOpen();
        return {};
    }
}

std::string GetChartCellNum(std::int32_t subjectId, const std::string& chartId) {
    if (chartId.empty()) return LoadResString(1188);
    try {
        EnsureDatabase();
        velt::db::Recordset& rs =
            openShared("SELECT cell_num FROM " + sumTableOf(chartId) + " WHERE subject_id = ?", {subjectId});
        // Kept both when the subject has no row and when its row holds NULL, as it can after only
        // a comment was saved; a stored 0 is shown as "0".
        std::string text = " ";
        if (!rs.eof() && !rs.field(0).isNull()) text = rs.field(0).toString();
        rs.close();
        return text;
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
        return "Error";
    }
}

std::string GetConditionText(std::int32_t subjectId, const std::string& chartId) {
    if (chartId.empty()) return LoadResString(1188);
    try {
        EnsureDatabase();
        if (chartId == "CHT030" || chartId == "CHT031" || chartId == "CHT032") {
            // Strings that head the two lists: CHT030 uses 1094 and 1093, CHT031 uses 1094 and
            // 1192, CHT032 uses 1093 and 1192. Both lists must be stored; if either is NULL, the
            // text stays string 1108.
            int first = 1094;
            int second = 1093;
            if (chartId == "CHT031")
                second = 1192;
            else if (chartId == "CHT032")
                first = 1093, second = 1192;
            velt::db::Recordset& rs = openShared(
                "SELECT sel_conditions, sel_conditions1 FROM " + sumTableOf(chartId) + " WHERE subject_id = ?",
                {subjectId});
            std::string text = LoadResString(1108);
            if (!rs.eof() && !rs.field(0).isNull() && !rs.field(1).isNull())
                text = LoadResString(first) + " : " + shownList(rs.field(0)) + "  " + LoadResString(second) + " : " +
                       shownList(rs.field(1));
            rs.close();
            return text;
        }
        // Shown as one value with a range: "X", "2001" and "2010" give "X(2001~2010)". A NULL
        // bound leaves its side blank, as in "X(~2010)", but a NULL sel1 gives string 1108
        // whatever the bounds hold.
        if (chartId == "CHT010") {
            velt::db::Recordset& rs = openShared(
                "SELECT sel1, sel2, sel3 FROM " + sumTableOf(chartId) + " WHERE subject_id = ?", {subjectId});
            std::string text = LoadResString(1108);
            if (!rs.eof() && !rs.field(0).isNull())
                text = rs.field(0).toString() + "(" + NVL(rs.field(1), Variant("")).toString() + "~" +
                       NVL(rs.field(2), Variant("")).toString() + ")";
            rs.close();
            return text;
        }
        // Answered before any conditions table is read, so these charts give the empty text and
        // not string 1108.
        if (hasNoConditionText(chartId)) return {};
        velt::db::Recordset& rs =
            openShared("SELECT sel_conditions FROM " + sumTableOf(chartId) + " WHERE subject_id = ?", {subjectId});
        std::string text = LoadResString(1108);
        if (!rs.eof() && !rs.field(0).isNull()) text = shownList(rs.field(0));
        rs.close();
        return text;
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
        return "Error";
    }
}

std::int16_t SwapPreviousChart(std::int32_t subjectId, const std::string& chartId, std::string& mapType,
                               const MapTypeQuestion& askMapType) {
    try {
        EnsureDatabase();
        std::string table = chartId;
        if (isEntryMap(chartId)) {
            if (!askMapType) throw std::runtime_error("the map-type question is not available");
            // Asked before the unit of work begins, so no write is pending while the dialog waits.
            // The answer becomes part of the table name: "CHT017" with "B" gives "CHT017B", and a
            // type that forms no known table name is refused by the lookup below.
            if (!askMapType(subjectId, chartId, mapType)) return -1;
            table = chartId + mapType;
        }
        const std::optional<ChartTableRef> current = findChartTable(table);
        // Only a current table with a previous one may go on. An id such as "CHT013Old" or
        // "CHT013Sum" does name a table but has the wrong role, and the value chart has nothing to
        // swap with.
        if (!current || current->role != ChartTableRole::Current || current->family->valueChart)
            throw velt::db::DbError("no such table: " + table + "Old");
        const std::string cur = current->name;
        const std::string old = current->previousTable();

        // Checked here so that a deleted subject is reported as deleted and not as one without a
        // previous chart.
        requireSubject(sharedConn().conn(), subjectId, kSwapOfDeletedSubject);
        velt::db::Recordset& rs = openShared("SELECT count(*) FROM " + old + " WHERE subject_id = ?", {subjectId});
        const std::int64_t previousRows = rs.field(0).toInt64();
        // Closed before the message box or the writes that follow, so the count is not left open
        // during either.
        rs.close();
        if (previousRows < 1) {
            showInformation(1228);
            return -1;
        }

        // Names the chart's columns without subject_id, so that rows can move between the two
        // layouts.
        const std::string cols = columnList(current->chartColumns());
        velt::db::Connection& conn = sharedConn().conn();
        WorkScope scope(conn);
        // A subject another program deleted (with its previous charts) gets
        // no chart and no owner row: nothing would ever read or delete them.
        requireSubject(conn, subjectId, kSwapOfDeletedSubject);
        // The current rows go to the subject's previous chart only when
        // they are the subject's; another subject's chart is dropped.
        const bool ownChart = chartTableOwner(conn, cur) == subjectId;
        // Clears what the last swap left in the buffer. For subject 7 with previous rows P and
        // current rows C, P is copied to subject -1, the rows of 7 are deleted, C is filed under
        // 7, the current table is emptied and P is copied into it. The buffer is needed because P
        // must survive the deletion. Ordering by rowid keeps the rows in sequence.
        conn.execute("DELETE FROM " + old + " WHERE subject_id = -1");
        conn.execute("INSERT INTO " + old + " SELECT -1 AS subject_id, " + cols + " FROM " + old +
                         " WHERE subject_id = ? ORDER BY rowid",
                     {subjectId});
        conn.execute("DELETE FROM " + old + " WHERE subject_id = ?", {subjectId});
        // When this is skipped, the subject is left without previous rows, and a second swap stops
        // at string 1228. The insert goes by position and relies on the previous table being
        // subject_id followed by the current table's columns.
        if (ownChart)
            conn.execute("INSERT INTO " + old + " SELECT ? AS subject_id, * FROM " + cur + " ORDER BY rowid",
                         {subjectId});
        // Empties the whole table, which has no subject column to select by.
        conn.execute("DELETE FROM " + cur);
        conn.execute("INSERT INTO " + cur + " SELECT " + cols + " FROM " + old +
                     " WHERE subject_id = -1 ORDER BY rowid");
        // Has to go with the new rows: the next swap reads this owner to decide whether the
        // current rows may be filed under the subject.
        setChartTableOwner(conn, cur, subjectId);

        const ChartFamily& family = *current->family;
        // Looked up by the family's id and not by the table name, since "CHT017B" has no
        // conditions table of its own. Swapping either map therefore exchanges the conditions that
        // both maps share.
        const std::string sum = sumTableOf(family.chartId);
        if (family.exchangesSelConditions) exchange(conn, sum, "sel_conditions", subjectId);
        if (family.exchangesSelConditions1) exchange(conn, sum, "sel_conditions1", subjectId);
        if (family.exchangesCellNum) exchange(conn, sum, "cell_num", subjectId);
        // The field list keeps no patent rows: its view reads ApplMainTemp,
        // which other features refill, so the previous list is shown on the
        // subject's own filtered patents again.
        if (family.chartId == "CHT045") intake::RefillApplMainTemp(subjectId);
        // Comes after the refill too, so a failure there also undoes the exchanged rows and
        // conditions.
        scope.commit();
        return 1;
    } catch (const SubjectDeleted& e) {
        // Told after the unit of work has ended: no box waits while this
        // program holds the file's write lock.
        EndBusy();
        closeSharedRsIfOpen();
        velt::forms::MsgBox(e.what(), velt::forms::vbExclamation, kMessageTitle);
        return -1;
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
        // The same answer as for a cancelled question or a missing previous chart, so the caller
        // cannot tell these cases apart by the result.
        return -1;
    }
}

}  // namespace velt::mgr::charts
