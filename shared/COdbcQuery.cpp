/*
 * Runs SQL against a database file found by data source name and reports the outcome as ODBC-style
 * return codes, turning DbError exceptions into a code and a stored message. Rows are read in one
 * of two ways: Execute opens a result that Fetch steps through and GetColumn reads, while
 * ExecuteRows hands rows straight to a callback. Both pass their values through ColumnText, so
 * text is cut and trimmed alike. A successful Connect must come first, and each new statement
 * drops the result, row position and column cache of the one before.
 */
#include "shared/COdbcQuery.h"

#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStream.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Cp949Width.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace {

std::string TrimTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// The result of Connect is not returned here. After a failure m_hstmt stays false, so a later
// Execute answers SQL_INVALID_HANDLE and GetErrorText holds the reason.
COdbcQuery::COdbcQuery(const QString& strDsn, const QString& strUser, const QString& strPassword) {
    Init();
    Connect(strDsn.toStdString().c_str(), strUser.toStdString().c_str(), strPassword.toStdString().c_str());
}

COdbcQuery::~COdbcQuery() {
    ClearColumnCache();
}

void COdbcQuery::Init() {
    m_pszSql.clear();
    m_pszError.clear();
    m_hdbc.reset();
    m_hstmt = false;
    m_bQuiet = false;
}

void COdbcQuery::SetError(const std::string& text) {
    // One byte of the limit is left for a terminator, and the width is measured in CP949 bytes
    // rather than UTF-8 bytes.
    m_pszError = velt::text::cutToCp949Width(text, kErrorBufferBytes - 1);
}

int COdbcQuery::Connect(const char* dataSource, const char* /*user*/, const char* /*password*/) {
    try {
        const std::optional<std::filesystem::path> file = velt::db::findDataSource(dataSource);
        if (!file) {
            SetError(std::string("Data source name not found: ") + dataSource);
            return SQL_ERROR;
        }
        m_hdbc = std::make_unique<velt::db::Connection>(*file, velt::db::OpenMode::MustExist);
    } catch (const velt::db::DbError& e) {
        SetError(e.what());
        m_hdbc.reset();
        return SQL_ERROR;
    }
    // Set last, once the connection is open, because Execute and ExecuteRows dereference m_hdbc on
    // the strength of this flag.
    m_hstmt = true;
    return SQL_SUCCESS;
}

int COdbcQuery::Execute(const char* sql, const velt::db::Params& params) {
    m_pszSql.clear();
    if (m_hstmt) ResetStatement();
    m_pszSql = sql ? sql : "";
    if (!m_hstmt) return SQL_INVALID_HANDLE;
    try {
        // Callers fetch forward once: the rows are read as they fetch.
        m_result.open(*m_hdbc, m_pszSql, params, velt::db::CursorType::ForwardOnly);
    } catch (const velt::db::DbError& e) {
        SetError(e.what());
        return SQL_ERROR;
    }
    m_bHasResult = true;
    // -1 means that no row has been fetched yet; the opened result already stands on its first
    // row.
    m_nRow = -1;
    return SQL_SUCCESS;
}

int COdbcQuery::Fetch() {
    // Cached values belong to the row being left, so they go before the position changes.
    ClearColumnCache();
    int rc = SQL_SUCCESS;
    if (!m_hstmt) {
        m_pszError.clear();  // no statement, no diagnostic
        rc = SQL_INVALID_HANDLE;
    } else if (!m_bHasResult || m_result.fieldCount() == 0) {
        SetError("Invalid cursor state");
        rc = SQL_ERROR;
    } else if (m_result.eof()) {
        // An empty result also leaves the "not fetched" state. GetColumn still gives empty text,
        // because it tests for the end of the result as well.
        if (m_nRow < 0) m_nRow = 0;
        rc = SQL_NO_DATA_FOUND;
    } else {
        try {
            // The first Fetch only counts the row the result already stands on; moving here would
            // skip it.
            if (m_nRow >= 0) m_result.moveNext();
            ++m_nRow;
            if (m_result.eof()) rc = SQL_NO_DATA_FOUND;
        } catch (const velt::db::DbError& e) {
            SetError(e.what());
            rc = SQL_ERROR;
        }
    }
    // Running out of rows is a normal outcome and raises no message.
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA_FOUND && !m_bQuiet) ShowError();
    return rc;
}

QString COdbcQuery::GetColumn(int nColumn) {
    if (COdbcColumnValue* cached = GetColumnCacheEntry(nColumn)) return cached->m_strValue;
    std::string text;
    // Columns count from 1 here and from 0 in the result, so column 1 reads field 0. A column out
    // of range, a null or a missing row gives empty text, and that answer is cached too.
    if (m_bHasResult && m_nRow >= 0 && m_result.isOpen() && !m_result.eof() && nColumn >= 1 &&
        nColumn <= m_result.fieldCount()) {
        const velt::db::Variant& v = m_result.field(nColumn - 1);
        if (!v.isNull()) text = v.toString();
    }
    const QString value = ColumnText(text);
    AddColumnCache(nColumn, value);
    return value;
}

QString COdbcQuery::ColumnText(std::string_view value) {
    // The value arrives in a buffer of 8192 bytes and reads up to its first NUL.
    value = value.substr(0, value.find('\0'));
    if (value.size() <= std::size_t(kValueBufferBytes - 1)) {
        // Well-formed text is no wider than its bytes, so a value of at most
        // the buffer's bytes arrives whole; the converter tells well-formed
        // text by leaving no replacement character (a value that holds one
        // of its own is measured below, and arrives the same).
        std::string_view trimmed = value;
        while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
        QString text = QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()));
        if (!text.contains(QChar::ReplacementCharacter)) return text;
    }
    // Trimming comes after the cut, so white space that the cut leaves at the end is removed too.
    std::string_view kept = velt::text::cutToCp949Width(value, kValueBufferBytes - 1);
    while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back()))) kept.remove_suffix(1);
    return QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
}

// Streams the rows without opening m_result, so GetColumn cannot read them and a Fetch afterwards
// reports an invalid cursor state.
int COdbcQuery::ExecuteRows(const char* sql, int nCols, const RowSink& row, const velt::db::Params& params) {
    m_pszSql.clear();
    if (m_hstmt) ResetStatement();
    m_pszSql = sql ? sql : "";
    if (!m_hstmt) return SQL_INVALID_HANDLE;
    try {
        velt::db::RowStream rows(*m_hdbc, m_pszSql, params);
        // The same vector is refilled for each row, so a callback that keeps values must copy
        // them. A negative column count gives an empty vector.
        std::vector<QString> values(static_cast<size_t>(std::max(nCols, 0)));
        while (rows.next()) {
            for (int c = 0; c < nCols; ++c) {
                QString& value = values[static_cast<size_t>(c)];
                // Clearing matters because the slot still holds the previous row's value. Columns
                // requested beyond the result's width stay empty instead of failing.
                if (c >= rows.columnCount() || rows.isNull(c))
                    value.clear();
                else if (rows.isText(c))
                    value = ColumnText(rows.text(c));
                else
                    value = ColumnText(rows.value(c).toString());
            }
            // A callback that returns false ends the reading early, and the call still counts as a
            // success.
            if (!row(values)) break;
        }
    } catch (const velt::db::DbError& e) {
        SetError(e.what());
        return SQL_ERROR;
    }
    return SQL_SUCCESS;
}

// Returns the 1-based number that GetColumn expects, or 0 when nothing matches. Trailing blanks
// are ignored in the result's names but not in the arguments; an empty table name accepts the
// first column of that name.
int COdbcQuery::FindColumnByName(const QString& strColumn, const QString& strTable) {
    if (!m_hstmt || !m_bHasResult) return 0;
    const std::string column = strColumn.toStdString();
    const std::string table = strTable.toStdString();
    for (int i = 0; i < m_result.fieldCount(); ++i) {
        if (TrimTrailingBlanks(m_result.fieldName(i)) != column) continue;
        if (table.empty() || TrimTrailingBlanks(m_result.fieldTableName(i)) == table) return i + 1;
    }
    return 0;
}

QString COdbcQuery::GetColumnByName(const QString& strColumn, const QString& strTable) {
    const int nColumn = FindColumnByName(strColumn, strTable);
    return nColumn == 0 ? QString() : GetColumn(nColumn);
}

void COdbcQuery::ResetStatement() {
    if (!m_hstmt) return;
    m_result.close();
    m_bHasResult = false;
    m_nRow = -1;
    ClearColumnCache();
}

void COdbcQuery::ShowError() {
    if (m_bQuiet) return;
    const QString text = GetErrorText();
    // Empty text shows no box, which is the case when Fetch runs without a statement and has
    // cleared the message.
    if (!text.isEmpty()) velt::forms::MsgBox(text.toStdString());
}

QString COdbcQuery::GetErrorText() const {
    return QString::fromStdString(m_pszError);
}

void COdbcQuery::ClearColumnCache() {
    m_arrColumns.clear();
}

// Appends without looking for an existing entry; GetColumn searches the cache first, which keeps
// one entry per column.
void COdbcQuery::AddColumnCache(int nColumn, const QString& strValue) {
    auto entry = std::make_unique<COdbcColumnValue>();
    entry->m_nColumn = nColumn;
    entry->m_strValue = strValue;
    m_arrColumns.push_back(std::move(entry));
}

int COdbcQuery::FindColumnCache(int nColumn) const {
    for (size_t i = 0; i < m_arrColumns.size(); ++i)
        if (m_arrColumns[i]->m_nColumn == nColumn) return int(i);
    return -1;
}

// The pointer stays valid while further columns are cached, since entries are allocated
// separately, but not past the next ClearColumnCache.
COdbcColumnValue* COdbcQuery::GetColumnCacheEntry(int nColumn) {
    const int i = FindColumnCache(nColumn);
    return i < 0 ? nullptr : m_arrColumns[size_t(i)].get();
}
