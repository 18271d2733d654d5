/*
 * Adds a table-valued function, list_items, to a SQLite connection; it splits a text at a one-byte
 * separator and gives a row per piece. xBestIndex turns the call's arguments into a bit mask,
 * xFilter uses that mask to unpack them and cuts the lists into offset pairs on the cursor, and
 * xColumn reads those offsets row by row. An optional second list is cut the same way and matched
 * to the first by position, so the first list alone sets the number of rows.
 */
#include "platform/db/ListItems.h"

#include <sqlite3.h>

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velt::db {

namespace {

// Columns of the function's table; the last three are its arguments.
enum Column { kPos, kItem, kPaired, kTrimmed, kPairedTrimmed, kList, kSeparator, kPairedList };

// The column order must match enum Column, since xBestIndex and xColumn work with the numbers.
// HIDDEN lets SQLite take the last three as call arguments and leaves them out of SELECT *.
constexpr const char* kDeclaration =
    "CREATE TABLE x(pos INTEGER, item TEXT, paired TEXT, trimmed TEXT, paired_trimmed TEXT, list HIDDEN, "
    "separator HIDDEN, paired_list HIDDEN)";

// A piece without the blanks at its ends, as start and length.
std::pair<std::size_t, std::size_t> withoutBlanks(std::string_view text, std::pair<std::size_t, std::size_t> piece) {
    // Testing length first matters: an empty last piece starts at text.size(), where there is no
    // character to read. For " a " the piece {0, 3} becomes {1, 1}.
    auto [start, length] = piece;
    while (length > 0 && text[start] == ' ') ++start, --length;
    while (length > 0 && text[start + length - 1] == ' ') --length;
    return {start, length};
}

// The piece of `text` without its end blanks as the column's value: NULL
// where nothing is left.
void resultWithoutBlanks(sqlite3_context* ctx, std::string_view text, std::pair<std::size_t, std::size_t> piece) {
    const auto [start, length] = withoutBlanks(text, piece);
    if (length == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, text.data() + start, static_cast<int>(length), SQLITE_TRANSIENT);
}

// Also true for an empty text, so cut gives no pieces for an empty or NULL list.
bool blankOnly(std::string_view text) {
    for (char c : text)
        if (c != ' ') return false;
    return true;
}

// The pieces of `text` (start and length), by the rules in ListItems.h.
void cut(std::string_view text, char separator, std::vector<std::pair<std::size_t, std::size_t>>& out) {
    out.clear();
    if (blankOnly(text)) return;
    std::size_t start = 0;
    // Runs one step past the end so that the last piece is closed too. "a,,b" gives {0,1}, {2,0},
    // {3,1}, and "a," ends with the empty piece {2,0}.
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        if (pos < text.size() && text[pos] != separator) continue;
        out.emplace_back(start, pos - start);
        start = pos + 1;
        // Whatever follows the last permitted piece is dropped without an error.
        if (out.size() >= static_cast<std::size_t>(kMaxListItems)) break;
    }
}

struct Cursor {
    // Must stay the first member: SQLite holds a pointer to it, which the callbacks cast back to
    // Cursor.
    sqlite3_vtab_cursor base{};
    std::string list;
    std::string pairedList;
    // Offsets into list and pairedList, valid just as long as those strings are unchanged.
    std::vector<std::pair<std::size_t, std::size_t>> items;
    std::vector<std::pair<std::size_t, std::size_t>> paired;
    std::size_t row = 0;
};

std::string textArgument(sqlite3_value* value) {
    if (!value || sqlite3_value_type(value) == SQLITE_NULL) return {};
    const unsigned char* text = sqlite3_value_text(value);
    if (!text) return {};
    // The byte count is asked for after sqlite3_value_text, because that call may convert the
    // value and change its length.
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

int xConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(db, kDeclaration);
    if (rc != SQLITE_OK) return rc;
    auto* table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!table) return SQLITE_NOMEM;
    // SQLite and xFilter both rely on zErrMsg starting as null.
    std::memset(table, 0, sizeof(sqlite3_vtab));
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    *out = table;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* table) {
    sqlite3_free(table);
    return SQLITE_OK;
}

// The list and the separator must be given; the second list may be.
int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    int argument[3] = {-1, -1, -1};
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn < kList || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        // The argument depends on a table that this join order reads later; refusing the plan
        // makes SQLite try another order.
        if (!c.usable) return SQLITE_CONSTRAINT;
        argument[c.iColumn - kList] = i;
    }
    if (argument[0] < 0 || argument[1] < 0) return SQLITE_CONSTRAINT;
    // argvIndex counts from 1 and follows the order list, separator, second list, which xFilter
    // repeats. List and separator alone give idxNum 3; all three give 7.
    int next = 1;
    info->idxNum = 0;
    for (int k = 0; k < 3; ++k) {
        if (argument[k] < 0) continue;
        info->aConstraintUsage[argument[k]].argvIndex = next++;
        // Asks SQLite not to test the equality again: xColumn gives NULL for the argument columns,
        // so a second test would reject the rows.
        info->aConstraintUsage[argument[k]].omit = 1;
        info->idxNum |= 1 << k;
    }
    info->estimatedCost = 10;
    info->estimatedRows = 5;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new (std::nothrow) Cursor;
    if (!cursor) return SQLITE_NOMEM;
    *out = &cursor->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* base) {
    delete reinterpret_cast<Cursor*>(base);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<Cursor*>(base);
    // A join can run xFilter many times on one cursor, so the state of the previous run is cleared
    // first.
    cursor->row = 0;
    cursor->items.clear();
    cursor->paired.clear();
    int next = 0;
    sqlite3_value* list = (idxNum & 1) && next < argc ? argv[next++] : nullptr;
    sqlite3_value* separator = (idxNum & 2) && next < argc ? argv[next++] : nullptr;
    sqlite3_value* pairedList = (idxNum & 4) && next < argc ? argv[next++] : nullptr;
    const std::string sep = textArgument(separator);
    // Size is in bytes, so a NULL, empty or multi-byte separator is refused.
    if (sep.size() != 1) {
        // The table owns its message; an earlier one is freed before it is replaced.
        sqlite3_free(base->pVtab->zErrMsg);
        base->pVtab->zErrMsg = sqlite3_mprintf("list_items: the separator must be one character");
        return SQLITE_ERROR;
    }
    cursor->list = textArgument(list);
    cut(cursor->list, sep[0], cursor->items);
    // With no rows to give, the second list is not read, and an old pairedList does no harm
    // because paired is empty.
    if (!cursor->items.empty()) {
        cursor->pairedList = textArgument(pairedList);
        cut(cursor->pairedList, sep[0], cursor->paired);
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* base) {
    ++reinterpret_cast<Cursor*>(base)->row;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* base) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    return cursor->row >= cursor->items.size();
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    switch (column) {
        case kPos:
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(cursor->row + 1));
            break;
        case kItem: {
            const auto [start, length] = cursor->items[cursor->row];
            sqlite3_result_text(ctx, cursor->list.data() + start, static_cast<int>(length), SQLITE_TRANSIENT);
            break;
        }
        case kPaired: {
            if (cursor->row < cursor->paired.size()) {
                const auto [start, length] = cursor->paired[cursor->row];
                sqlite3_result_text(ctx, cursor->pairedList.data() + start, static_cast<int>(length), SQLITE_TRANSIENT);
            } else {
                // When the second list is shorter, paired is an empty text while paired_trimmed is
                // NULL: "a,b" with "x" gives these in row 2.
                sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
            }
            break;
        }
        case kTrimmed:
            resultWithoutBlanks(ctx, cursor->list, cursor->items[cursor->row]);
            break;
        case kPairedTrimmed:
            resultWithoutBlanks(ctx, cursor->pairedList,
                                cursor->row < cursor->paired.size() ? cursor->paired[cursor->row]
                                                                    : std::pair<std::size_t, std::size_t>{0, 0});
            break;
        default:
            sqlite3_result_null(ctx);
            break;
    }
    return SQLITE_OK;
}

// Same number as pos, so it is unique within one call but repeats across calls.
int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<Cursor*>(base)->row + 1);
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr;  // eponymous only: used as a function, never created
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    return m;
}

// SQLite keeps the pointer to this structure, so it must outlive the connections that use it.
const sqlite3_module kModule = makeModule();

}  // namespace

// Modules belong to one connection, so this has to run for each connection whose statements use
// list_items.
void registerListItems(sqlite3* db) {
    sqlite3_create_module(db, "list_items", &kModule, nullptr);
}

}  // namespace velt::db
