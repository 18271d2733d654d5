#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velt::com {

// A 128-bit class or interface id, laid out as the registry writes it:
// {Data1-Data2-Data3-Data4[0..1]-Data4[2..7]}.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    // Reads "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without the
    // surrounding braces, hexadecimal digits of either case. Anything else
    // (blanks, a single brace, wrong length or grouping) gives nothing.
    static constexpr std::optional<GUID> parse(std::string_view text);

    // "{0CFABC7C-01C1-465E-825D-30E7FA227771}": braces, upper case.
    std::string toString() const;

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    friend constexpr std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};

namespace detail {
constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace detail

constexpr std::optional<GUID> GUID::parse(std::string_view text) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    std::uint8_t bytes[16] = {};
    int n = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = detail::hexDigit(text[i]);
        const int lo = detail::hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    GUID g;
    g.Data1 =
        (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int k = 0; k < 8; ++k) g.Data4[k] = bytes[8 + k];
    return g;
}

// Ids written in code: "{25F15857-57A2-4FE5-B431-8BE71C9F57C8}"_guid. A
// malformed literal does not compile. Outside velt::com bring it in with
// `using namespace velt::com::literals;`.
inline namespace literals {
consteval GUID operator""_guid(const char* text, std::size_t size) {
    const std::optional<GUID> g = GUID::parse(std::string_view(text, size));
    if (!g) throw "malformed GUID literal";
    return *g;
}
}  // namespace literals

}  // namespace velt::com

template <>
struct std::hash<velt::com::GUID> {
    std::size_t operator()(const velt::com::GUID& g) const noexcept;
};
