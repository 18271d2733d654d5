#pragma once
// Inserts many rows into one table with bound values, several rows per
// statement, in the order they were added. The table and column names are
// the caller's fixed words; the values are always bound.

#include "platform/db/Connection.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace velt::mgr::charts {

class RowInserter {
public:
    RowInserter(velt::db::Connection& conn, std::string table, std::vector<std::string> columns);

    // Queues one row (one value per column, in column order) and writes the
    // queue when it is full. Throws DbError from the write; the rows of a
    // failed write are dropped, so run the inserter inside a unit of work.
    void add(velt::db::Params row);
    // The same, taking the values from the caller's array (they are moved
    // out): no list is made per row, which counts when a chart writes a
    // million cells.
    void add(std::span<velt::db::Variant> row);
    // Writes the queued rows. Call before the rows are needed.
    void flush();

private:
    std::string statement(std::size_t rows) const;

    velt::db::Connection& m_conn;
    std::string m_head;             // "INSERT INTO t (a,b) VALUES "
    std::string m_rowPlaceholders;  // "(?,?)"
    std::size_t m_columnCount;
    std::size_t m_batchRows;
    std::string m_fullStatement;
    velt::db::Params m_pending;
    std::size_t m_pendingRows = 0;
};

}  // namespace velt::mgr::charts
