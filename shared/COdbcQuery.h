#pragma once
// Runs one ad-hoc statement at a time against a data source and hands every
// value back as text. The main program and the search agent both use it for
// their few direct reads of the analysis database. Each object has its own
// connection, so it works while other connections are closed or busy.
//
// Results follow the call-level interface the callers were written for:
// 0 success, 100 no more rows, -1 an error, -2 no statement (the connection
// failed). Values never go into the statement's text: pass them as
// parameters. One object per query, used by one thread.

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

// One value of the current row already read.
struct COdbcColumnValue {
    QString m_strValue;
    int m_nColumn = 0;  // 1-based
    int m_nCType = 99;
};

class COdbcQuery {
public:
    static constexpr int SQL_SUCCESS = 0;
    static constexpr int SQL_SUCCESS_WITH_INFO = 1;
    static constexpr int SQL_ERROR = -1;
    static constexpr int SQL_INVALID_HANDLE = -2;
    static constexpr int SQL_NO_DATA_FOUND = 100;
    // A value is read into a buffer of this size: at most one byte less arrives.
    static constexpr int kValueBufferBytes = 8192;
    // The error text is kept in a buffer of this size.
    static constexpr int kErrorBufferBytes = 511;

    // The callers' login: the data source "velt2" as user "Admin". Database
    // files carry no password, so the password is empty.
    static constexpr const char* kDataSource = "velt2";
    static constexpr const char* kUser = "Admin";
    static constexpr const char* kPassword = "";

    // Connects at once; a failed connection shows no message and leaves the
    // object without a statement, so every later call fails.
    COdbcQuery(const QString& strDsn, const QString& strUser, const QString& strPassword);
    ~COdbcQuery();
    COdbcQuery(const COdbcQuery&) = delete;
    COdbcQuery& operator=(const COdbcQuery&) = delete;

    void Init();
    int Connect(const char* dataSource, const char* user, const char* password);

    // Runs the statement (after resetting the previous one). Shows nothing;
    // callers treat anything but 0 as a failure.
    int Execute(const char* sql, const velt::db::Params& params = {});
    // Runs a query and hands its rows to `row` one at a time as they are
    // read, without keeping the result: for reads of thousands of long rows
    // that only pass through. Each row holds columns 1 to nCols as GetColumn
    // gives them; `row` may move the texts out and returns false to stop.
    // The result is Execute's; a failure while reading gives SQL_ERROR (with
    // its text in GetErrorText) and shows nothing. The current result of an
    // earlier Execute is dropped first.
    using RowSink = std::function<bool(std::vector<QString>& values)>;
    int ExecuteRows(const char* sql, int nCols, const RowSink& row, const velt::db::Params& params = {});
    // A value as GetColumn gives it, from the database's text of it.
    static QString ColumnText(std::string_view value);
    // Moves to the next row: 0 on a row, 100 after the last one; a failure
    // shows the error text (titled with the program's title) unless quiet.
    int Fetch();
    // Column nColumn (from 1) of the current row as text: NULL as "", at most
    // 8191 bytes as code page 949 counts them (cut at a character), trailing
    // white space removed. Read once
    // per row and then served from the cache. A column that does not exist,
    // or a read without a current row, gives "".
    QString GetColumn(int nColumn);
    // The number (from 1) of the first result column named exactly
    // strColumn (upper and lower case distinct, trailing blanks of the
    // column's name ignored) whose table is strTable, any table when
    // strTable is empty; 0 when there is none or no statement has run.
    int FindColumnByName(const QString& strColumn, const QString& strTable);
    // GetColumn of FindColumnByName; "" when that gives 0.
    QString GetColumnByName(const QString& strColumn, const QString& strTable);
    // Drops the statement and its result and makes a new one on the same
    // connection; also closes the cursor when a caller is done.
    void ResetStatement();

    void ShowError();
    QString GetErrorText() const;

    void ClearColumnCache();
    void AddColumnCache(int nColumn, const QString& strValue);
    int FindColumnCache(int nColumn) const;
    COdbcColumnValue* GetColumnCacheEntry(int nColumn);

    bool IsConnected() const { return m_hstmt; }

    std::string m_pszSql;  // the text last passed to Execute
    std::string m_pszError;
    bool m_bQuiet = false;

private:
    void SetError(const std::string& text);

    std::unique_ptr<velt::db::Connection> m_hdbc;
    bool m_hstmt = false;          // a statement exists (the connection succeeded)
    velt::db::Recordset m_result;  // the statement last executed, read forward as Fetch moves
    bool m_bHasResult = false;
    std::int64_t m_nRow = -1;  // current row, -1 before the first Fetch
    std::vector<std::unique_ptr<COdbcColumnValue>> m_arrColumns;
};
