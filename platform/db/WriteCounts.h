#pragma once
// Counting a connection's writes to chosen tables (Connection::countWritesTo,
// writesTo): SQLite's update hook, called for every row any statement of the
// connection writes in a rowid table. Internal to platform_db.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velt::db::detail {

struct WriteCounts {
    struct Counted {
        std::string schema;
        std::string table;
        std::uint64_t writes = 0;
    };
    std::vector<Counted> tables;

    // The hook calls this for every row any statement writes, most of them
    // in tables nobody counts: the first letters (ASCII case folded) turn
    // those away before the names are compared whole.
    static bool sameFirst(std::string_view a, std::string_view b) {
        return a.empty() || ((a[0] | 0x20) == (b[0] | 0x20));
    }

    Counted* find(std::string_view schema, std::string_view table) {
        for (Counted& c : tables)
            if (c.schema.size() == schema.size() && c.table.size() == table.size() && sameFirst(c.schema, schema) &&
                sameFirst(c.table, table) &&
                sqlite3_strnicmp(c.table.data(), table.data(), static_cast<int>(table.size())) == 0 &&
                sqlite3_strnicmp(c.schema.data(), schema.data(), static_cast<int>(schema.size())) == 0)
                return &c;
        return nullptr;
    }

    // A name given as SQLite gives it (NUL-terminated) equal to `name`
    // without regard to ASCII case; `name` is not empty.
    static bool sameName(const std::string& name, const char* given) {
        return sqlite3_strnicmp(name.data(), given, static_cast<int>(name.size())) == 0 && given[name.size()] == '\0';
    }

    // SQLite's update hook: once per row written in a rowid table, millions
    // of times for a large chart (its private copy, the file's table and
    // the previous chart), nearly all in tables nobody counts. The first
    // letters of the schema and the table turn those away before any
    // length is taken or any name compared.
    static void written(void* self, int, const char* schema, const char* table, sqlite3_int64) {
        const char s = static_cast<char>(schema[0] | 0x20);
        const char t = static_cast<char>(table[0] | 0x20);
        for (Counted& c : static_cast<WriteCounts*>(self)->tables) {
            if (c.schema.empty() || c.table.empty() || (c.schema[0] | 0x20) != s || (c.table[0] | 0x20) != t) continue;
            if (sameName(c.schema, schema) && sameName(c.table, table)) {
                ++c.writes;
                return;
            }
        }
    }
};


}  // namespace velt::db::detail
