#pragma once
// identity_sum(a, b, ...), an aggregate registered on every Connection: the
// sum, modulo 2^64, of a 64-bit hash of each row's arguments (their types
// and values; texts by their bytes), given as a signed 64-bit integer (0
// for no row). Two sets of rows give the same sum only when they hold the
// same argument tuples, but for a chance of about 2^-64: a row whose
// values changed, or two rows that traded values, change the sum, which a
// count and a sum of the values alone do not see. Sums of parts of a set
// can be added and taken away with wrapping 64-bit arithmetic
// (identitySumAdd, identitySumSub).
//
// The hash is fixed: a sum recorded in a file is compared with one taken
// later, also by a later build. Registered as direct-only: no trigger,
// view or index of a file can name it, so no other program ever needs it.
struct sqlite3;

#include <cstdint>

namespace velt::db {

void registerIdentitySum(sqlite3* db);

inline std::int64_t identitySumAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t identitySumSub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

}  // namespace velt::db
