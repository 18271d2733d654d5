#pragma once
// The function ordered_place(n, key, tiebreak, counted) of
// Connection::executeInOrder: it numbers the rows a statement gives in the
// order it gives them, and stops the statement at a row that breaks that
// order (see Connection.h). Internal to platform_db.

#include <sqlite3.h>

#include <array>
#include <string>

namespace velt::db::detail {

struct OrderedPlaces {
    static constexpr int kCounts = 4;
    struct Count {
        bool started = false;
        bool nullKey = false;
        std::string key;  // the last row's key (text)
        sqlite3_int64 tiebreak = 0;
        sqlite3_int64 last = 0;  // the last place given
    };
    std::array<Count, kCounts> counts;
    bool running = false;
    bool outOfOrder = false;

    void start() {
        counts = {};
        running = true;
        outOfOrder = false;
    }

    // ordered_place(n, key, tiebreak, counted), as SQLite calls it.
    static void call(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    static void destroy(void* self) { delete static_cast<OrderedPlaces*>(self); }
};

// Makes ordered_place a function of `db`'s statements with counts of its
// own, which SQLite deletes with the handle. Throws DbError.
OrderedPlaces* makeOrderedPlaces(sqlite3* db);

}  // namespace velt::db::detail
