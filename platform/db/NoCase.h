#pragma once
#include <cstddef>
#include <string_view>

namespace velt::db {

// Text comparison the way the database compares keys: ASCII letters folded to
// one case, every other byte compared as it is (SQLite's NOCASE collation, and
// near enough Jet's comparison for the codes and names the system stores). C++
// code that pairs values with database keys compares with these.

constexpr char asciiLower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool asciiEqualNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// Strict weak order for ordered containers keyed like a NOCASE column.
struct AsciiNoCaseLess {
    using is_transparent = void;
    constexpr bool operator()(std::string_view a, std::string_view b) const noexcept {
        std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char x = static_cast<unsigned char>(asciiLower(a[i]));
            unsigned char y = static_cast<unsigned char>(asciiLower(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

}  // namespace velt::db
