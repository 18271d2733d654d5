/*
 * Numbers the rows of a running statement and refuses a row that does not sort strictly after the
 * one before it. Each call picks one of the independent counts by its first argument, compares key
 * and tiebreak with those remembered there, then stores them for the next row. The counts belong
 * to one handle and answer only while `running` is set, which start() does after emptying them.
 */
#include "platform/db/OrderedPlaces.h"

#include "platform/db/SqliteUtil.h"

namespace velt::db::detail {

void OrderedPlaces::call(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* self = static_cast<OrderedPlaces*>(sqlite3_user_data(ctx));
    if (!self->running) {
        sqlite3_result_error(ctx, "ordered_place serves only Connection::executeInOrder", -1);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER || n < 0 || n >= kCounts) {
        sqlite3_result_error(ctx, "ordered_place: no such count", -1);
        return;
    }
    Count& count = self->counts[static_cast<std::size_t>(n)];
    const int keyType = sqlite3_value_type(argv[1]);
    const char* key = nullptr;
    int keyBytes = 0;
    if (keyType == SQLITE_TEXT) {
        key = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        if (!key) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        keyBytes = sqlite3_value_bytes(argv[1]);
    }
    const sqlite3_int64 tiebreak = sqlite3_value_int64(argv[2]);
    // A number or blob also leaves `key` null, so without this type check it would pass for a NULL
    // key.
    bool inOrder =
        (keyType == SQLITE_TEXT || keyType == SQLITE_NULL) && sqlite3_value_type(argv[2]) == SQLITE_INTEGER;
    if (inOrder && count.started) {
        // NULL first, then the texts as COLLATE NOCASE compares them.
        int cmp;
        if (!key)
            cmp = count.nullKey ? 0 : -1;
        else if (count.nullKey)
            cmp = 1;
        else {
            const int lastBytes = static_cast<int>(count.key.size());
            // Only the shared length is compared, then the shorter text sorts first: "ab" after
            // "A" gives 0, then 2 - 1 = 1, in order.
            cmp = sqlite3_strnicmp(key, count.key.c_str(), keyBytes < lastBytes ? keyBytes : lastBytes);
            if (cmp == 0) cmp = keyBytes - lastBytes;
        }
        // Equal keys need a growing tiebreak: ("a", 5) then ("A", 6) passes, a second ("A", 5)
        // does not.
        inOrder = cmp > 0 || (cmp == 0 && tiebreak > count.tiebreak);
    }
    if (!inOrder) {
        self->outOfOrder = true;
        sqlite3_result_error(ctx, "ordered_place: a row came out of order", -1);
        return;
    }
    count.started = true;
    count.nullKey = key == nullptr;
    if (key) count.key.assign(key, static_cast<std::size_t>(keyBytes));
    count.tiebreak = tiebreak;
    // An uncounted row is still checked and remembered but uses no place: counted 1, 0, 1 gives 1,
    // NULL, 2.
    if (sqlite3_value_int64(argv[3]) != 0)
        sqlite3_result_int64(ctx, ++count.last);
    else
        sqlite3_result_null(ctx);
}


OrderedPlaces* makeOrderedPlaces(sqlite3* db) {
    // Not deterministic: the same arguments give another place. Direct
    // only: no trigger or view of the file can call it.
    auto* places = new OrderedPlaces();
    // On failure SQLite deletes the counts itself.
    if (sqlite3_create_function_v2(db, "ordered_place", 4, SQLITE_UTF8 | SQLITE_DIRECTONLY, places,
                                   OrderedPlaces::call, nullptr, nullptr, OrderedPlaces::destroy) != SQLITE_OK)
        throwSqlite(db);
    // SQLite owns the object, so the pointer must not be deleted or used after the handle closes.
    return places;
}

}  // namespace velt::db::detail
