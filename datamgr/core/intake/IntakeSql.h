#pragma once
// Statement helpers of the intake on the calling thread's shared connection
// (module state). Every statement is kept in gstrSQL while it runs, as the
// module's other procedures do, and every value is bound. Failures throw
// (DbError, VariantError, VbError) to the caller's error exit.

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <string>

namespace velt::mgr::intake {

// The thread's open connection; throws when gConn is missing or closed.
velt::db::Connection& connection();

std::int64_t exec(const std::string& sql, const velt::db::Params& params = {});
// `statement` once per row of `query` (Connection::executeForEachRow).
std::int64_t execForEachRow(const std::string& query, const velt::db::Params& queryParams, const std::string& statement,
                            const velt::db::Params& leading);
velt::db::Variant scalar(const std::string& sql, const velt::db::Params& params = {});
// A count(*) query's value as a 32-bit count.
std::int32_t count(const std::string& sql, const velt::db::Params& params = {});
void openRows(velt::db::Recordset& rs, const std::string& sql, const velt::db::Params& params = {},
              velt::db::CursorType cursor = velt::db::CursorType::Static);

// A field as text: Null and Empty read as the empty text.
std::string textOf(const velt::db::Variant& value);

}  // namespace velt::mgr::intake
