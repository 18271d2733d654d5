#pragma once
// Reads of the chart dialogs and builders, through the calling thread's
// shared connection and record set gRs with the statement in gstrSQL, as
// the other procedures of the data manager read: the values are bound, the
// record set is static (its row count is exact) and is closed before the
// call returns, also when it fails. No widgets here.
//
// Errors: velt::db::DbError from the database, and whatever `row` throws.

#include "platform/db/Recordset.h"
#include "platform/db/Variant.h"

#include <functional>
#include <string>
#include <vector>

namespace velt::mgr::charts {

// Runs the query and calls `row` once per row, in the order returned.
void readRows(const std::string& sql, const velt::db::Params& params,
              const std::function<void(const velt::db::Recordset&)>& row);

// As readRows, for a query over the working tables and the connection's
// private scratch tables only: the rows are kept while those tables are
// unchanged, and a dialog opened again reads them from memory
// (KeptReads.h). A query naming any other table is read as by readRows.
void readRowsKept(const std::string& sql, const velt::db::Params& params,
                  const std::function<void(const std::vector<velt::db::Variant>&)>& row);

// The first column of the first row; Empty when the query returns no row.
velt::db::Variant readValue(const std::string& sql, const velt::db::Params& params);
// As readValue, kept as readRowsKept keeps rows.
velt::db::Variant readValueKept(const std::string& sql, const velt::db::Params& params);

// Runs a statement that returns no rows on the shared connection.
void runStatement(const std::string& sql, const velt::db::Params& params = {});

// The scratch tables in which a builder stages the chosen codes that its
// statements join (one row per code, in col_str).
enum class KeyTable { TempTb, TempTb1, TempTb2 };

// Empties the calling connection's private scratch table (made first when
// missing, ScratchTables.h) and writes one row per key, in order, as given.
void stageKeys(KeyTable table, const std::vector<std::string>& keys);

// "substr(column, 1, length)": the first characters of a column, as the
// statements write Left (a join keyword in SQLite). The column is a fixed
// word of the caller.
std::string leadingChars(const char* column, int length);

}  // namespace velt::mgr::charts
