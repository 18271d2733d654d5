/*
 * Builds chart matrices in two ways: countMatrixCells returns a finished list of count cells,
 * while PatentListWriter gathers rows of patent numbers in memory and lets one statement write
 * their cells. The writer is used in order: the constructor fixes the head row and the column of
 * each key, addRow or addEmptyRow collects rows, and write sends them through temporary tables
 * into the chart table. codeHeadingColumns decides how many pieces codeHeadingParts cuts a code
 * into. Keys are folded by foldAsciiCase both when stored and when looked up, so the two sides
 * agree.
 */
#include "datamgr/charts/PatentListMatrix.h"

#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/db/Variant.h"

#include <array>
#include <stdexcept>

namespace velt::mgr::charts {

using velt::db::Variant;

namespace {

// The byte offsets of the characters of a UTF-8 text (codes are ASCII in
// practice; a Korean importance code is cut by characters all the same).
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    // A byte of the form 10xxxxxx continues a UTF-8 character, so it starts none; a Korean
    // syllable of three bytes yields one offset.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}

// Characters `from` (counted from 1) to `from + count - 1`, cut short at the
// end, empty beyond it.
std::string mid(const std::string& text, std::size_t from, std::size_t count) {
    const std::vector<std::size_t> starts = characterStarts(text);
    if (from < 1 || from > starts.size()) return {};
    const std::size_t begin = starts[from - 1];
    // Index of the first character after the piece: for mid("H04L", 2, 2), begin is 1 and last is
    // 3, which gives "04". When no character follows, the piece runs to the end of the text.
    const std::size_t last = from - 1 + count;
    const std::size_t end = last < starts.size() ? starts[last] : text.size();
    return text.substr(begin, end - begin);
}

}  // namespace

std::string foldAsciiCase(std::string text) {
    // The range is tested by hand and not with tolower, so the result does not depend on the
    // locale and the bytes of Korean characters stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<ChartCell> countMatrixCells(const ChartChoice& rows, const ChartChoice& columns, const PairCounts& counts) {
    const auto rowCount = static_cast<std::int64_t>(rows.intSelCount());
    const auto columnCount = static_cast<std::int64_t>(columns.intSelCount());
    std::vector<ChartCell> cells;
    // Row heads, column heads and counts: 2 rows by 3 columns make 2 + 3 + 6 = 11 cells.
    cells.reserve(static_cast<std::size_t>(rowCount + columnCount + rowCount * columnCount));
    for (std::int64_t i = 1; i <= rowCount; ++i) cells.push_back({i, 0, Variant(rows.strSelLabel[i - 1])});
    for (std::int64_t j = 1; j <= columnCount; ++j) cells.push_back({0, j, Variant(columns.strSelCode[j - 1])});
    for (std::int64_t i = 1; i <= rowCount; ++i) {
        // The keys of `counts` are folded, so both halves of the pair must be folded as well;
        // otherwise a code in capitals would miss its count and show "0".
        const std::string rowKey = foldAsciiCase(rows.strSelCode[i - 1]);
        for (std::int64_t j = 1; j <= columnCount; ++j) {
            const auto found = counts.find({rowKey, foldAsciiCase(columns.strSelCode[j - 1])});
            cells.push_back({i, j, Variant(found == counts.end() ? std::string("0") : std::to_string(found->second))});
        }
    }
    return cells;
}

std::int16_t codeHeadingColumns(const CodeLevel& codes) {
    // Levels count from 0, so level 3 of the IPC gives 4 heading columns. A negative level, or a
    // scheme without levels, falls through to a single column.
    if (techSchemeHasLevels(codes.family) && codes.level >= 0) return static_cast<std::int16_t>(codes.level + 1);
    return 1;
}

std::string codeHeadingText(TechScheme scheme) {
    switch (scheme) {
        case TechScheme::Ipc:
            return "IPC" + LoadResString(1212);
        case TechScheme::TechCode:
            return LoadResString(1170);
        case TechScheme::UsClass:
            return "USCode";
        case TechScheme::Importance:
            return LoadResString(1316);
        case TechScheme::TechValue:
            return LoadResString(1317);
    }
    return {};
}

std::vector<std::string> codeHeadingParts(const CodeLevel& codes, const std::string& code) {
    const std::size_t h = static_cast<std::size_t>(codeHeadingColumns(codes));
    std::vector<std::string> parts;
    switch (codes.family) {
        case TechScheme::Ipc: {
            // The five pieces are built and the first h kept, so h must not exceed 5. With h = 4,
            // "H04L0012" becomes "H", "04", "L", "0012".
            const std::string all[] = {mid(code, 1, 1), mid(code, 2, 2), mid(code, 4, 1), mid(code, 5, 4), code};
            parts.assign(all, all + h);
            break;
        }
        case TechScheme::TechCode:
            for (std::size_t k = 1; k <= h; ++k) parts.push_back(mid(code, k, 1));
            break;
        case TechScheme::UsClass: {
            const std::size_t slash = code.find('/');
            // The slash stays with the class: "370/352" gives "370/", followed by the whole code
            // when there is a second column.
            parts.push_back(slash == std::string::npos ? std::string() : code.substr(0, slash + 1));
            if (h > 1) parts.push_back(code);
            break;
        }
        case TechScheme::Importance:
        case TechScheme::TechValue:
            parts.push_back(code);
            break;
    }
    return parts;
}

// m_table is later spliced into SQL text, so it takes the name that requireChartTable returns and
// not the argument itself.
PatentListWriter::PatentListWriter(const std::string& table, const std::vector<std::string>& headings,
                                   const std::vector<std::string>& columnKeys)
    : m_table(requireChartTable(table).name), m_headingCount(headings.size()) {
    // The staging table in write has exactly the columns h0 to h4, so a sixth heading would have
    // no place to go.
    if (m_headingCount > kMaxHeadingColumns)
        throw std::invalid_argument(table + ": more than " + std::to_string(kMaxHeadingColumns) + " heading columns");
    std::int64_t col = 0;
    for (const std::string& text : headings) {
        m_head.push_back(SqlQuote(Variant(text)));
        ++col;
    }
    // `col` carries on from the headings: with 2 of them the first key gets column 2. It advances
    // even when emplace finds the key already there, so a repeated key still has its own head
    // cell, and the index in m_head remains the column number.
    for (const std::string& key : columnKeys) {
        m_columns.emplace(foldAsciiCase(key), col++);  // the first column of a key wins
        m_head.push_back(SqlQuote(Variant(key)));
    }
}

void PatentListWriter::addRow(const std::vector<std::string>& heading, const std::string& columnKey,
                              const std::string& applNum) {
    // A row whose key has no column is still added, with -1 in place of a column, so its heading
    // cells appear in the chart without the number.
    const auto found = m_columns.find(foldAsciiCase(columnKey));
    addRow(heading, found == m_columns.end() ? -1 : found->second, applNum);
}

void PatentListWriter::addEmptyRow(const std::vector<std::string>& heading) {
    addRow(heading, -1, {});
}

void PatentListWriter::addRow(const std::vector<std::string>& heading, std::int64_t column,
                              const std::string& applNum) {
    // The test for empty m_headings matters for the first row: m_lastHeading starts empty, so an
    // empty first heading would count as a repeat and the index m_headings.size() - 1 below would
    // wrap around.
    if (m_headings.empty() || heading != m_lastHeading) {
        m_lastHeading = heading;
        std::vector<Variant> values(m_headingCount, Variant::null());
        // A heading shorter than the heading columns leaves NULL in the rest, and texts beyond
        // them are dropped.
        for (std::size_t c = 0; c < m_headingCount && c < heading.size(); ++c)
            values[c] = SqlQuote(Variant(heading[c]));
        m_headings.push_back(std::move(values));
    }
    m_rows.push_back({m_headings.size() - 1, column, column < 0 ? Variant::null() : SqlQuote(Variant(applNum))});
}

void PatentListWriter::write(velt::db::Connection& conn) const {
    // Row 0 is written before the check for collected rows, so a chart to which no row was added
    // still gets its headings and keys.
    RowInserter head(conn, m_table, {"row", "col", "val"});
    const std::size_t width = m_head.size();
    for (std::size_t c = 0; c < width; ++c) {
        std::array<Variant, 3> cell{Variant(0LL), Variant(static_cast<long long>(c)), m_head[c]};
        head.add(cell);
    }
    head.flush();
    if (m_rows.empty()) return;

    // The rows, their headings and the column numbers go to private tables
    // (one row per matrix row, not per cell), and one statement writes the
    // cells, row by row and column by column, as they were added: a chart
    // of a large subject has a million cells, nearly all NULL, and binding
    // each of them cost more than the statement's own work. The tables'
    // columns have no type, so the values reach the chart as they are.
    for (const char* sql :
         {"CREATE TEMP TABLE IF NOT EXISTS PatentListRows (row INTEGER PRIMARY KEY, heading INTEGER, col INTEGER, num)",
          "CREATE TEMP TABLE IF NOT EXISTS PatentListHeadings (heading INTEGER PRIMARY KEY, h0, h1, h2, h3, h4)",
          "CREATE TEMP TABLE IF NOT EXISTS PatentListColumns (col INTEGER PRIMARY KEY)"}) {
        conn.execute(sql);
    }
    const auto emptyStaging = [&conn] {
        for (const char* table : {"PatentListRows", "PatentListHeadings", "PatentListColumns"})
            conn.execute(std::string("DELETE FROM temp.") + table);
    };
    // Temporary tables last as long as the connection, so a previous call may have created them.
    // They are emptied before filling because the keys are numbered afresh and would clash with
    // leftover rows.
    emptyStaging();
    {
        RowInserter headings(conn, "temp.PatentListHeadings", {"heading", "h0", "h1", "h2", "h3", "h4"});
        for (std::size_t h = 0; h < m_headings.size(); ++h) {
            std::array<Variant, kMaxHeadingColumns + 1> values;
            values[0] = Variant(static_cast<long long>(h));
            // Unused heading slots are filled with NULL so that the insert has a value for each of
            // its six columns; the CASE built below names just the first m_headingCount of them.
            for (std::size_t c = 0; c < kMaxHeadingColumns; ++c)
                values[c + 1] = c < m_headings[h].size() ? m_headings[h][c] : Variant::null();
            headings.add(values);
        }
        headings.flush();
        RowInserter columns(conn, "temp.PatentListColumns", {"col"});
        for (std::size_t c = 0; c < width; ++c) {
            std::array<Variant, 1> value{Variant(static_cast<long long>(c))};
            columns.add(value);
        }
        columns.flush();
        RowInserter rows(conn, "temp.PatentListRows", {"row", "heading", "col", "num"});
        long long row = 0;
        // Numbering starts at 1, as row 0 is the head row written above.
        for (const Row& r : m_rows) {
            std::array<Variant, 4> values{Variant(++row), Variant(static_cast<long long>(r.heading)),
                                          Variant(static_cast<long long>(r.column)), r.value};
            rows.add(values);
        }
        // The three inserters are flushed before the final INSERT, which reads the rows they hand
        // over.
        rows.flush();
    }
    // With 2 headings this becomes CASE k.col WHEN 0 THEN h.h0 WHEN 1 THEN h.h1 END. In the
    // statement below, columns under m_headingCount take this text, the row's own column takes the
    // number, and the others match no branch and become NULL. A column of -1 equals no k.col,
    // since those count from 0, so such a row shows no number.
    std::string heading = "CASE k.col";
    for (std::size_t c = 0; c < m_headingCount; ++c)
        heading += " WHEN " + std::to_string(c) + " THEN h.h" + std::to_string(c);
    heading += " END";
    // The loops run in the order written (CROSS JOIN), each over its
    // integer key, so the cells go in without a sort.
    conn.execute("INSERT INTO " + m_table + " (row, col, val) SELECT r.row, k.col, CASE WHEN k.col < " +
                 std::to_string(m_headingCount) + " THEN " + heading +
                 " WHEN k.col = r.col THEN r.num END FROM temp.PatentListRows r CROSS JOIN "
                 "temp.PatentListHeadings h CROSS JOIN temp.PatentListColumns k WHERE h.heading = r.heading "
                 "ORDER BY r.row, k.col");
    // Emptied again so that the connection does not go on holding a copy of a large chart's rows.
    emptyStaging();
}

}  // namespace velt::mgr::charts
