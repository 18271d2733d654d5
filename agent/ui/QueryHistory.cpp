/*
 * Keeps the search histories of a subject and site: LoadHistory fills the list in memory,
 * RecordQuery changes it there, and SaveHistory replaces the stored rows with it. Loading and
 * saving each open a connection of their own and first make sure that the table exists. A database
 * error becomes a false return, and m_bLoaded carries the outcome of the load to the later save.
 */
#include "agent/ui/QueryHistory.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "shared/COdbcQuery.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace velt::agent::ui {

namespace {

std::optional<db::Connection> OpenDatabase() {
    try {
        const std::optional<std::filesystem::path> file = db::findDataSource(COdbcQuery::kDataSource);
        if (!file || !std::filesystem::exists(*file)) return std::nullopt;
        return db::Connection(*file, db::OpenMode::MustExist);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// A database made before the histories were kept lacks their tables.
void EnsureTable(db::Connection& conn, HistoryTable table) {
    // NOCASE lets the WHERE clauses on db_name match a site name in either case. The table name is
    // joined into the statement because SQL cannot bind a name; it comes from HistoryTableName
    // alone.
    conn.execute(std::string("CREATE TABLE IF NOT EXISTS ") + HistoryTableName(table) +
                 " (subject_id INTEGER, db_name TEXT COLLATE NOCASE, query_expr TEXT COLLATE NOCASE, reg_date TEXT)");
}

// The number in `count` digits from `at`, or -1 when the text is too short or holds anything but
// digits there: (“2004-05-01”, 5, 2) gives 5.
int Digits(const std::string& text, std::size_t at, std::size_t count) {
    if (text.size() < at + count) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

const char* HistoryTableName(HistoryTable table) {
    return table == HistoryTable::Number ? "AgtNumberQueryHistory" : "AgtQueryHistory";
}

std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool RecordQuery(CQueryHistory& history, const std::string& text, std::time_t now) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) return false;
    for (CQueryHistory::Entry& entry : history.m_entries) {
        if (entry.m_strText == trimmed) {
            entry.m_tUsed = now;
            return true;
        }
    }
    if (history.m_entries.size() < static_cast<std::size_t>(kMaxHistory)) {
        history.m_entries.push_back({trimmed, now});
        return true;
    }
    // The strict comparison below keeps the first of equal times: for the times 5, 3, 3 entry 1 is
    // replaced.
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < history.m_entries.size(); ++i)
        if (history.m_entries[i].m_tUsed < history.m_entries[oldest].m_tUsed) oldest = i;
    history.m_entries[oldest] = {trimmed, now};
    return true;
}

std::string HistoryTimeText(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    // Room for every field at an int's full width: a year past 9999 is
    // written whole, not cut.
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::time_t ParseHistoryTime(const std::string& text) {
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return 0;
    std::tm local{};
    // std::tm counts years from 1900 and months from 0: May 2004 is 104 and 4.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // as the system decides
    const std::time_t t = std::mktime(&local);
    // A failed conversion gives -1 and becomes 0 too, so an entry with an unreadable time counts
    // as the oldest and is replaced first.
    return t < 0 ? 0 : t;
}

bool LoadHistory(HistoryTable table, std::int32_t nSubjectId, const std::string& strSite, CQueryHistory& history) {
    // Emptied before anything can fail, so that no entries of an earlier subject stay behind.
    history = CQueryHistory{};
    std::optional<db::Connection> conn = OpenDatabase();
    if (!conn) return false;
    try {
        EnsureTable(*conn, table);
        // Sorting reg_date as text sorts by time, because its fields are zero-padded and run from
        // year to second.
        db::Recordset rows(*conn,
                           std::string("SELECT query_expr, reg_date FROM ") + HistoryTableName(table) +
                               " WHERE subject_id = ? AND db_name = ? ORDER BY reg_date DESC LIMIT ?",
                           {nSubjectId, strSite, kMaxHistory});
        for (; !rows.eof() && history.m_entries.size() < static_cast<std::size_t>(kMaxHistory); rows.moveNext())
            history.m_entries.push_back(
                {rows["query_expr"].toString(), ParseHistoryTime(rows["reg_date"].toString())});
    } catch (const db::DbError&) {
        // Rows read before the error go as well; a partial list must not pass for the history.
        history = CQueryHistory{};
        return false;
    }
    // Also set when no row was found: a site without a history counts as read and can be saved.
    history.m_bLoaded = true;
    return true;
}

bool SaveHistory(HistoryTable table, std::int32_t nSubjectId, const std::string& strSite,
                 const CQueryHistory& history) {
    if (!history.m_bLoaded) return false;
    std::optional<db::Connection> conn = OpenDatabase();
    if (!conn) return false;
    try {
        EnsureTable(*conn, table);
        // Opened before the DELETE, so that a failing INSERT leaves the old rows in place. A
        // loaded but empty history just deletes them.
        db::Transaction work(*conn);
        conn->execute(std::string("DELETE FROM ") + HistoryTableName(table) + " WHERE subject_id = ? AND db_name = ?",
                      {nSubjectId, strSite});
        for (const CQueryHistory::Entry& entry : history.m_entries)
            conn->execute(std::string("INSERT INTO ") + HistoryTableName(table) +
                              " (subject_id, db_name, query_expr, reg_date) VALUES (?, ?, ?, ?)",
                          {nSubjectId, strSite, entry.m_strText, HistoryTimeText(entry.m_tUsed)});
        work.commit();
    } catch (const db::DbError&) {
        return false;
    }
    return true;
}

}  // namespace velt::agent::ui
