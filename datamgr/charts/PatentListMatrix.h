#pragma once
// The matrices whose cells name the patents behind them (technology by
// year, technology by applicant, applicant by year). No widgets: the
// builders share it.
//
// Layout of the current table (row, col, val), with H heading columns and
// N chosen column keys:
//   row 0        cols 0 .. H-1 the heading text, cols H .. H+N-1 the keys
//   rows 1 .. M  one per (row key, column key, application number): the
//                row key cut into the heading columns, the application
//                number in the column whose key equals the row's column key
//                (the first such column; keys compare without regard to
//                ASCII case, as the database compares them), every other
//                cell NULL
// A result without rows gives one row per chosen row key instead, with its
// heading cells and NULL elsewhere. Every cell of the grid exists; values
// are stored through SqlQuote (trimmed, NULL when empty). The grid view
// keeps the first H columns fixed and merges equal neighbouring heading
// cells, so the builders hand the rows over grouped by row key.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/CodeLevels.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/charts/RowInserter.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velt::db {
class Connection;
}

namespace velt::mgr::charts {

// The number of heading columns of a code matrix: the level's number (1 to
// 5) for IPC, technology code and US class, 1 for the codes without levels.
std::int16_t codeHeadingColumns(const CodeLevel& codes);

// The heading text of a code matrix, the same in each heading column:
// "IPC" + string 1212 "분류" (IPC분류), string 1170 "기술분류", "USCode",
// string 1316 "중요도코드", string 1317 "기술특성".
std::string codeHeadingText(TechScheme scheme);

// A code cut into the heading columns of its level (characters count from
// 1; a part past the end of a shorter code is empty):
//   IPC               1 | 2-3 | 4 | 5-8 | the whole code, as many as H
//   technology code   one character per column, 1 .. H
//   US class          up to and with the first "/" (empty without one) |
//                     the whole code
//   importance, value the whole code
std::vector<std::string> codeHeadingParts(const CodeLevel& codes, const std::string& code);

// Collects the matrix's rows and writes them into a current table whose
// rows were emptied (inside storeChart's unit of work). The builders read
// the rows before the previous chart is kept (storeChart's read step), so
// that their reading meets a page cache not yet filled by that copy, and
// write them after it: the head row, then one row per addRow, or the empty
// result's rows. Throws velt::db::DbError from write().
class PatentListWriter {
public:
    // The most heading columns a matrix has (IPC down to its full symbol).
    static constexpr std::size_t kMaxHeadingColumns = 5;

    // Throws std::invalid_argument for more heading columns than that.
    PatentListWriter(const std::string& table, const std::vector<std::string>& headings,
                     const std::vector<std::string>& columnKeys);

    // The next row: its heading cells, and the application number under
    // the column of `columnKey` (nowhere when no column has the key).
    void addRow(const std::vector<std::string>& heading, const std::string& columnKey, const std::string& applNum);
    // A row with its heading cells only.
    void addEmptyRow(const std::vector<std::string>& heading);
    // Writes the head row and the rows added, in their order.
    void write(velt::db::Connection& conn) const;

    std::int64_t rows() const { return static_cast<std::int64_t>(m_rows.size()); }

private:
    struct Row {
        std::size_t heading;      // index into m_headings
        std::int64_t column;      // -1: the number under no column
        velt::db::Variant value;  // the number as stored
    };
    void addRow(const std::vector<std::string>& heading, std::int64_t column, const std::string& applNum);

    std::string m_table;
    std::vector<velt::db::Variant> m_head;  // the head row's values
    std::size_t m_headingCount;
    std::unordered_map<std::string, std::int64_t> m_columns;  // folded key -> first column
    // The stored values of each heading met, and the last one's texts:
    // rows come sorted by code, so most rows repeat the heading before them.
    std::vector<std::vector<velt::db::Variant>> m_headings;
    std::vector<std::string> m_lastHeading;
    std::vector<Row> m_rows;
};

// ASCII letters in lower case, other bytes as they are: how the database
// compares texts (COLLATE NOCASE).
std::string foldAsciiCase(std::string text);

// The counts of the radar charts that share these axes (applicants by
// technology, technology by year), keyed by (row key, column key), both
// folded (foldAsciiCase).
using PairCounts = std::map<std::pair<std::string, std::string>, std::int64_t>;

// Their cells, in this order: (i, 0) the label of row item i, (0, j) the
// key of column item j, then (i, j) the count of the pair as text, "0"
// when there is none; no cell (0, 0). Items count from 1 in list order.
std::vector<ChartCell> countMatrixCells(const ChartChoice& rows, const ChartChoice& columns, const PairCounts& counts);

}  // namespace velt::mgr::charts
