#include "datamgr/navigator/NavigatorRows.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/navigator/NavigatorRecords.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/RowStream.h"
#include "shared/PatentFields.h"

#include <algorithm>
#include <exception>

namespace velt::mgr::navigator {

namespace {

constexpr int kFields = velt::fields::kPatentFieldCount;

std::string fieldsOf(const char* table) {
    std::string list;
    for (const auto& field : velt::fields::kPatentFields) list += std::string(",") + table + "." + field.column;
    return list;
}

// The fields of grid rows ?1..?2 of subject ?3: from the working copy where
// it holds the record, else from the subject under the listed rowid; either
// only while the row under that rowid is still of the listed number (the
// subject's, in the subject). Another tool that lays ApplMain out again
// moves the records under other rowids, and a record the working copy took
// after that lies under its new rowid, which the list may give another
// number.
const std::string& rowsQuery() {
    static const std::string kSql =
        "SELECT o.pos" + fieldsOf("e") +
        " FROM NavigatorOrder o, ApplMainTemp e WHERE o.pos BETWEEN ?1 AND ?2 AND e.rowid = o.src"
        " AND e.appl_num = o.appl_num"
        " UNION ALL SELECT o.pos" +
        fieldsOf("a") +
        " FROM NavigatorOrder o, ApplMain a WHERE o.pos BETWEEN ?1 AND ?2 AND a.rowid = o.src"
        " AND a.subject_id = ?3 AND a.appl_num = o.appl_num"
        " AND NOT EXISTS (SELECT 1 FROM ApplMainTemp x WHERE x.rowid = o.src AND x.appl_num = o.appl_num)"
        " ORDER BY 1";
    return kSql;
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void NavigatorRows::reset(std::int32_t subjectId, std::int32_t rows) {
    m_subjectId = subjectId;
    m_rows = std::max(0, rows);
    forget();
}

void NavigatorRows::forget() noexcept {
    m_blocks.clear();
}

VELT_GCC12_UNINITIALIZED_FALSE_ALARM_BEGIN
std::vector<NavigatorRows::ReadRow> NavigatorRows::readRows(int first, int last) {
    std::vector<ReadRow> out;
    velt::db::RowStream rows(sharedConn().conn(), rowsQuery(), {first, last, m_subjectId});
    while (rows.next()) {
        ReadRow row;
        row.row = static_cast<int>(rows.value(0).toInt64());
        row.values.resize(kFields);
        row.isNull.resize(kFields);
        for (int f = 0; f < kFields; ++f) {
            if (rows.isNull(f + 1)) {
                row.isNull[static_cast<std::size_t>(f)] = 1;
            } else if (rows.isText(f + 1)) {
                row.values[static_cast<std::size_t>(f)] = std::string(rows.text(f + 1));
            } else {
                row.values[static_cast<std::size_t>(f)] = rows.value(f + 1).toString();  // a number in a text column
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}
VELT_GCC12_FALSE_ALARMS_END

bool NavigatorRows::relocate(int row) {
    velt::db::Connection& conn = sharedConn().conn();
    const velt::db::Variant number = conn.scalar("SELECT appl_num FROM NavigatorOrder WHERE pos = ?", {row});
    if (number.isNull() || number.isEmpty()) return false;
    // The working copy's record of the number first (an edited record the
    // subject lost keeps its edits), then the subject's; one that another
    // row of the same number lists already is passed over, so that a number
    // held twice shows both records. A rowid the list gives another number
    // is no reason to pass a record over: after another tool laid ApplMain
    // out again, the records of the list trade rowids among themselves.
    const velt::db::Variant found =
        conn.scalar("SELECT rowid FROM ApplMainTemp WHERE appl_num = ?1 AND rowid NOT IN "
                    "(SELECT src FROM NavigatorOrder WHERE src IS NOT NULL AND appl_num = ?1) "
                    "UNION ALL SELECT rowid FROM (SELECT rowid FROM ApplMain WHERE subject_id = ?2 AND appl_num = ?1 "
                    "AND rowid NOT IN (SELECT src FROM NavigatorOrder WHERE src IS NOT NULL AND appl_num = ?1) "
                    "ORDER BY rowid) LIMIT 1",
                    {number, m_subjectId});
    if (found.isNull() || found.isEmpty()) return false;
    conn.execute("UPDATE NavigatorOrder SET src = ? WHERE pos = ?", {found, row});
    return true;
}

void NavigatorRows::readBlock(Block& block, int first) {
    block.first = first;
    block.count = std::min(kBlockRows, m_rows - first + 1);
    block.cells.assign(static_cast<std::size_t>(block.count) * kFields, QString());
    block.cut.assign(block.cells.size(), 0);
    std::vector<ReadRow> rows = readRows(first, first + block.count - 1);
    // Rows the answer lacks were stored again under another rowid: found
    // by their number once more where possible.
    std::vector<int> missing;
    for (int row = first, i = 0; row < first + block.count; ++row) {
        if (i < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(i)].row == row) {
            while (i < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(i)].row == row) ++i;
            continue;
        }
        missing.push_back(row);
    }
    for (int row : missing) {
        if (relocate(row)) {
            std::vector<ReadRow> again = readRows(row, row);
            rows.insert(rows.end(), again.begin(), again.end());
        } else {
            // Gone from the subject: the number alone.
            ReadRow keyOnly;
            keyOnly.row = row;
            keyOnly.values.resize(kFields);
            keyOnly.isNull.assign(kFields, 1);
            const velt::db::Variant number =
                sharedConn().conn().scalar("SELECT appl_num FROM NavigatorOrder WHERE pos = ?", {row});
            if (!number.isNull() && !number.isEmpty()) {
                keyOnly.values[0] = number.toString();
                keyOnly.isNull[0] = 0;
            }
            rows.push_back(std::move(keyOnly));
        }
    }
    std::string buffer;
    for (const ReadRow& row : rows) {
        const int r = row.row - first;
        if (r < 0 || r >= block.count) continue;
        for (int f = 0; f < kFields; ++f) {
            const std::size_t at = static_cast<std::size_t>(r) * kFields + static_cast<std::size_t>(f);
            if (!block.cells[at].isEmpty()) continue;  // the first record of a number twice in the copy
            if (row.isNull[static_cast<std::size_t>(f)]) continue;
            QString shown = fromUtf8(cellText(f + 1, row.values[static_cast<std::size_t>(f)], buffer));
            if (shown.size() > kShownCharacters) {
                shown.truncate(kShownCharacters);
                shown.squeeze();
                block.cut[at] = 1;
            }
            block.cells[at] = std::move(shown);
        }
    }
}

const NavigatorRows::Block* NavigatorRows::blockOf(int row) {
    if (row < 1 || row > m_rows) return nullptr;
    const int first = (row - 1) / kBlockRows * kBlockRows + 1;
    for (Block& block : m_blocks)
        if (block.first == first) {
            block.lastUse = ++m_clock;
            return &block;
        }
    Block* slot = nullptr;
    if (static_cast<int>(m_blocks.size()) < kBlocksKept) {
        slot = &m_blocks.emplace_back();
    } else {
        slot = &*std::min_element(m_blocks.begin(), m_blocks.end(),
                                  [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
    }
    try {
        readBlock(*slot, first);
    } catch (const std::exception&) {
        slot->first = 0;
        return nullptr;
    }
    slot->lastUse = ++m_clock;
    return slot;
}

QString NavigatorRows::shownText(int row, int col) {
    if (col == 0) return QString::number(row);
    if (col < 1 || col > kFields) return {};
    const Block* block = blockOf(row);
    if (!block) return {};
    return block->cells[static_cast<std::size_t>(row - block->first) * kFields + static_cast<std::size_t>(col - 1)];
}

QString NavigatorRows::text(int row, int col) {
    if (col == 0) return QString::number(row);
    if (col < 1 || col > kFields) return {};
    const Block* block = blockOf(row);
    if (!block) return {};
    const std::size_t at = static_cast<std::size_t>(row - block->first) * kFields + static_cast<std::size_t>(col - 1);
    if (!block->cut[at]) return block->cells[at];
    // A long text is read whole for the one cell asked for.
    try {
        const std::vector<ReadRow> rows = readRows(row, row);
        if (rows.empty() || rows.front().isNull[static_cast<std::size_t>(col - 1)]) return {};
        std::string buffer;
        return fromUtf8(cellText(col, rows.front().values[static_cast<std::size_t>(col - 1)], buffer));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace velt::mgr::navigator
