#include "datamgr/charts/PatentListMatrix.h"

#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/db/Variant.h"

#include <array>

namespace velt::mgr::charts {

using velt::db::Variant;

namespace {

// The byte offsets of the characters of a UTF-8 text (codes are ASCII in
// practice; a Korean importance code is cut by characters all the same).
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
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
    const std::size_t last = from - 1 + count;
    const std::size_t end = last < starts.size() ? starts[last] : text.size();
    return text.substr(begin, end - begin);
}

}  // namespace

std::string foldAsciiCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<ChartCell> countMatrixCells(const ChartChoice& rows, const ChartChoice& columns, const PairCounts& counts) {
    const auto rowCount = static_cast<std::int64_t>(rows.intSelCount());
    const auto columnCount = static_cast<std::int64_t>(columns.intSelCount());
    std::vector<ChartCell> cells;
    cells.reserve(static_cast<std::size_t>(rowCount + columnCount + rowCount * columnCount));
    for (std::int64_t i = 1; i <= rowCount; ++i) cells.push_back({i, 0, Variant(rows.strSelLabel[i - 1])});
    for (std::int64_t j = 1; j <= columnCount; ++j) cells.push_back({0, j, Variant(columns.strSelCode[j - 1])});
    for (std::int64_t i = 1; i <= rowCount; ++i) {
        const std::string rowKey = foldAsciiCase(rows.strSelCode[i - 1]);
        for (std::int64_t j = 1; j <= columnCount; ++j) {
            const auto found = counts.find({rowKey, foldAsciiCase(columns.strSelCode[j - 1])});
            cells.push_back({i, j, Variant(found == counts.end() ? std::string("0") : std::to_string(found->second))});
        }
    }
    return cells;
}

std::int16_t codeHeadingColumns(const CodeLevel& codes) {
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
            const std::string all[] = {mid(code, 1, 1), mid(code, 2, 2), mid(code, 4, 1), mid(code, 5, 4), code};
            parts.assign(all, all + h);
            break;
        }
        case TechScheme::TechCode:
            for (std::size_t k = 1; k <= h; ++k) parts.push_back(mid(code, k, 1));
            break;
        case TechScheme::UsClass: {
            const std::size_t slash = code.find('/');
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

PatentListWriter::PatentListWriter(const std::string& table, const std::vector<std::string>& headings,
                                   const std::vector<std::string>& columnKeys)
    : m_table(requireChartTable(table).name), m_headingCount(headings.size()) {
    std::int64_t col = 0;
    for (const std::string& text : headings) {
        m_head.push_back(SqlQuote(Variant(text)));
        ++col;
    }
    for (const std::string& key : columnKeys) {
        m_columns.emplace(foldAsciiCase(key), col++);  // the first column of a key wins
        m_head.push_back(SqlQuote(Variant(key)));
    }
}

void PatentListWriter::addRow(const std::vector<std::string>& heading, const std::string& columnKey,
                              const std::string& applNum) {
    const auto found = m_columns.find(foldAsciiCase(columnKey));
    addRow(heading, found == m_columns.end() ? -1 : found->second, applNum);
}

void PatentListWriter::addEmptyRow(const std::vector<std::string>& heading) {
    addRow(heading, -1, {});
}

void PatentListWriter::addRow(const std::vector<std::string>& heading, std::int64_t column,
                              const std::string& applNum) {
    if (m_headings.empty() || heading != m_lastHeading) {
        m_lastHeading = heading;
        std::vector<Variant> values(m_headingCount, Variant::null());
        for (std::size_t c = 0; c < m_headingCount && c < heading.size(); ++c)
            values[c] = SqlQuote(Variant(heading[c]));
        m_headings.push_back(std::move(values));
    }
    m_rows.push_back({m_headings.size() - 1, column, column < 0 ? Variant::null() : SqlQuote(Variant(applNum))});
}

void PatentListWriter::write(velt::db::Connection& conn) const {
    RowInserter inserter(conn, m_table, {"row", "col", "val"});
    const std::size_t width = m_head.size();
    for (std::size_t c = 0; c < width; ++c) {
        std::array<Variant, 3> cell{Variant(0LL), Variant(static_cast<long long>(c)), m_head[c]};
        inserter.add(cell);
    }
    long long row = 0;
    for (const Row& r : m_rows) {
        ++row;
        const std::vector<Variant>& heading = m_headings[r.heading];
        for (std::size_t c = 0; c < width; ++c) {
            std::array<Variant, 3> cell{Variant(row), Variant(static_cast<long long>(c)),
                                        c < m_headingCount                         ? heading[c]
                                        : static_cast<std::int64_t>(c) == r.column ? r.value
                                                                                   : Variant::null()};
            inserter.add(cell);
        }
    }
    inserter.flush();
}

}  // namespace velt::mgr::charts
