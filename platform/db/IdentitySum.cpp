#include "platform/db/IdentitySum.h"

#include <sqlite3.h>

#include <cstring>

namespace velt::db {

namespace {

// The finaliser of SplitMix64: every bit of the input moves about half the
// bits of the output.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// FNV-1a over the bytes, then mixed: texts of any length to 64 bits.
std::uint64_t hashBytes(const unsigned char* data, int size) {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (int i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001B3ULL;
    }
    return mix(h ^ static_cast<std::uint64_t>(size));
}

std::uint64_t hashValue(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    switch (type) {
        case SQLITE_INTEGER:
            return mix(static_cast<std::uint64_t>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            return mix(bits ^ 0x5555555555555555ULL);
        }
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_value_text(v);
            return hashBytes(text, sqlite3_value_bytes(v));
        }
        case SQLITE_BLOB: {
            const auto* blob = static_cast<const unsigned char*>(sqlite3_value_blob(v));
            return mix(hashBytes(blob, sqlite3_value_bytes(v)) ^ 0xAAAAAAAAAAAAAAAAULL);
        }
        default:
            return mix(0x3C3C3C3C3C3C3C3CULL);
    }
}

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* sum = static_cast<std::uint64_t*>(sqlite3_aggregate_context(ctx, sizeof(std::uint64_t)));
    if (!sum) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // Each argument by its place and type, so that ("1", 2) and (1, "2")
    // or (a, b) and (b, a) hash apart.
    std::uint64_t h = 0x243F6A8885A308D3ULL;
    for (int i = 0; i < argc; ++i)
        h = mix(h ^ (hashValue(argv[i]) + static_cast<std::uint64_t>(sqlite3_value_type(argv[i])) * 0x9E3779B9ULL +
                     static_cast<std::uint64_t>(i)));
    *sum += h;
}

void finish(sqlite3_context* ctx) {
    auto* sum = static_cast<std::uint64_t*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_int64(ctx, sum ? static_cast<sqlite3_int64>(*sum) : 0);
}

}  // namespace

void registerIdentitySum(sqlite3* db) {
    sqlite3_create_function_v2(db, "identity_sum", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                               nullptr, nullptr, step, finish, nullptr);
}

}  // namespace velt::db
