#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velt::text {

// Case folding of the ASCII letters only, byte by byte, as the database
// compares text (COLLATE NOCASE): other bytes, including every byte of a
// multi-byte UTF-8 character, stay as they are.

constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Negative, zero or positive as `a` sorts before, with or after `b` when
// ASCII letters are folded to lower case and bytes compare unsigned.
int compareIgnoreAsciiCase(std::string_view a, std::string_view b);

// For maps and sets keyed by text that must pair with database keys.
struct AsciiNoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareIgnoreAsciiCase(a, b) < 0; }
};
struct AsciiNoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return equalsIgnoreAsciiCase(a, b); }
};
struct AsciiNoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const;
};

}  // namespace velt::text
