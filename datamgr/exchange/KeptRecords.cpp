/*
 * Builds the sheets of a kept workbook from two sources: rows read from ApplMainTemp, then records
 * the form still holds outside it. keptRecords brings both into the column order of
 * kExchangeColumns and passes them through recordRow, which numbers them and shows kinds by name.
 * The numbers marked for deletion go on a second sheet.
 */
#include "datamgr/exchange/KeptRecords.h"

#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/exchange/ExchangeSheet.h"
#include "platform/base/CompilerFalseAlarms.h"

#include <algorithm>

namespace velt::mgr::exchange {

namespace {

// A kind code as the exchange sheet names it; another value as stored.
std::string kindText(const std::string& code) {
    for (const PatentKind& kind : kPatentKinds)
        if (code == kind.code) return LoadResString(kind.nameId);
    return code;
}

// Expects the values in the order of kExchangeColumns. Missing trailing values become empty cells,
// so a row has 28 cells, as many as there are captions.
std::vector<std::string> recordRow(std::size_t n, const std::vector<std::string>& values) {
    std::vector<std::string> row{std::to_string(n)};
    for (std::size_t k = 0; k < kExchangeColumns.size(); ++k) {
        std::string text = k < values.size() ? values[k] : std::string();
        if (std::string(kExchangeColumns[k].column) == "patent_class") text = kindText(text);
        row.push_back(std::move(text));
    }
    return row;
}

}  // namespace

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
velt::kept::Edits keptRecords(const std::string& title, const std::string& changedWhere, const std::string& deletedSql,
                              const std::vector<HeldRecord>& held) {
    velt::kept::Sheet records{kExchangeSheetName, {kRowNumberCaption}, {}};
    std::string columns;
    for (const ExchangeColumn& c : kExchangeColumns) {
        records.captions.push_back(LoadResString(c.captionId));
        columns += (columns.empty() ? "" : ",") + std::string(c.column);
    }
    // A record the form holds stands for its row of the copy (its screen
    // is newer).
    std::vector<std::string> heldNumbers;
    // A held record without appl_num replaces no row of the copy, but it is still written further
    // down.
    for (const HeldRecord& record : held)
        if (const auto at = record.find("appl_num"); at != record.end()) heldNumbers.push_back(at->second);
    velt::db::Recordset rs;
    intake::openRows(rs, "SELECT " + columns + " FROM ApplMainTemp WHERE " + changedWhere + " ORDER BY appl_num, rowid",
                     {}, velt::db::CursorType::ForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        std::vector<std::string> values;
        for (std::size_t k = 0; k < kExchangeColumns.size(); ++k)
            values.push_back(intake::textOf(rs.field(static_cast<int>(k))));
        // The first value is the application number because appl_num heads kExchangeColumns, and
        // with it the SELECT list.
        if (std::find(heldNumbers.begin(), heldNumbers.end(), values.front()) != heldNumbers.end()) continue;
        // Numbered by the rows kept so far, so a skipped row leaves no gap: of three rows with the
        // second one held, the others get 1 and 2 and the held record gets 3.
        records.rows.push_back(recordRow(records.rows.size() + 1, values));
    }
    rs.close();
    for (const HeldRecord& record : held) {
        std::vector<std::string> values;
        for (const ExchangeColumn& c : kExchangeColumns) {
            const auto at = record.find(c.column);
            values.push_back(at == record.end() ? std::string() : at->second);
        }
        records.rows.push_back(recordRow(records.rows.size() + 1, values));
    }

    velt::kept::Sheet deleted{"삭제", {LoadResString(1083)}, {}};
    intake::openRows(rs, deletedSql, {}, velt::db::CursorType::ForwardOnly);
    for (; !rs.eof(); rs.moveNext()) deleted.rows.push_back({intake::textOf(rs.field(0))});
    rs.close();

    velt::kept::Edits edits{title, {std::move(records)}};
    // The deletion sheet is added only when it has rows; the record sheet is there even when
    // empty.
    if (!deleted.rows.empty()) edits.sheets.push_back(std::move(deleted));
    return edits;
}
VELT_GCC12_FALSE_ALARMS_END

}  // namespace velt::mgr::exchange
