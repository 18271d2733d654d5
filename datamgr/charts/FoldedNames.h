#pragma once
// Names compared as the database compares them (SQLite's NOCASE): ASCII
// letters without regard to case, every other byte as it is. For the hash
// maps that group or look up names in our own code, by a view of the text
// SQLite holds, with no copy.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace velt::mgr::charts {

inline char foldedChar(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        std::size_t h = 14695981039346656037ull;
        for (char c : text) h = (h ^ static_cast<unsigned char>(foldedChar(c))) * 1099511628211ull;
        return h;
    }
};

struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldedChar(x) == foldedChar(y); });
    }
};

// The order of ORDER BY on a NOCASE column: bytes compared unsigned after
// folding, a text before the longer texts it begins.
inline bool foldedLess(std::string_view a, std::string_view b) noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(foldedChar(x)) < static_cast<unsigned char>(foldedChar(y));
    });
}

}  // namespace velt::mgr::charts
