/*
 * Collects rows in memory and writes them as multi-row INSERT statements. The constructor builds
 * the SQL text for a full batch once; add moves the values into one flat list and calls flush when
 * the batch is complete. The caller must end with flush, since destruction does not write a partly
 * filled batch.
 */
#include "datamgr/core/charts/RowInserter.h"

#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/DbError.h"

#include <algorithm>

namespace velt::mgr::charts {

namespace {

// Rows per statement: enough to spread the cost of preparing a statement,
// well below SQLite's limit of bound values per statement.
constexpr std::size_t kValuesPerStatement = 900;

}  // namespace

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
RowInserter::RowInserter(velt::db::Connection& conn, std::string table, std::vector<std::string> columns)
    : m_conn(conn), m_columnCount(columns.size()) {
    m_head = "INSERT INTO " + table + " (";
    m_rowPlaceholders = "(";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            m_head += ",";
            m_rowPlaceholders += ",";
        }
        m_head += columns[i];
        m_rowPlaceholders += "?";
    }
    m_head += ") VALUES ";
    m_rowPlaceholders += ")";
    // Two columns give 900 / 2 = 450 rows, seven give 128 (896 values). The inner max avoids a
    // division by zero, the outer keeps one row per statement beyond 900 columns.
    m_batchRows = std::max<std::size_t>(1, kValuesPerStatement / std::max<std::size_t>(1, m_columnCount));
    m_fullStatement = statement(m_batchRows);
    m_pending.reserve(m_batchRows * m_columnCount);
}
VELT_GCC12_FALSE_ALARMS_END

std::string RowInserter::statement(std::size_t rows) const {
    std::string sql = m_head;
    sql.reserve(m_head.size() + rows * (m_rowPlaceholders.size() + 1));
    for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0) sql += ",";
        sql += m_rowPlaceholders;
    }
    return sql;
}

void RowInserter::add(velt::db::Params row) {
    add(std::span<velt::db::Variant>(row));
}

void RowInserter::add(std::span<velt::db::Variant> row) {
    // Checked before any value is moved: a short row would shift the values after it into the
    // wrong columns.
    if (row.size() != m_columnCount)
        throw velt::db::DbError("RowInserter: " + std::to_string(row.size()) + " values for " +
                                std::to_string(m_columnCount) + " columns");
    for (velt::db::Variant& v : row) m_pending.push_back(std::move(v));
    ++m_pendingRows;
    if (m_pendingRows == m_batchRows) flush();
}

void RowInserter::flush() {
    if (m_pendingRows == 0) return;
    velt::db::Params values;
    // Emptied before the write, so that a throwing execute leaves no rows to be sent again.
    values.swap(m_pending);
    const std::size_t rows = m_pendingRows;
    m_pendingRows = 0;
    m_pending.reserve(m_batchRows * m_columnCount);
    m_conn.execute(rows == m_batchRows ? m_fullStatement : statement(rows), values);
}

}  // namespace velt::mgr::charts
