/*
 * Reads numbers from text in two ways and writes doubles back as text. parseVbNumber accepts a
 * text only as a whole, while vbVal takes what it can from the front. Both copy the accepted
 * characters into a clean string without blanks or commas, which fromClean converts with
 * std::from_chars, so the locale plays no part. &H and &O numbers skip that step: their digits are
 * summed directly and radixValue gives them their sign.
 */
#include "platform/db/VbNumber.h"

#include "platform/db/Variant.h"

#include <charconv>
#include <cmath>

namespace velt::db {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no digit in this radix, so '8' ends or spoils an octal number
// while 'f' is 15 in hex.
int radixDigit(char c, int radix) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d >= 0 && d < radix ? d : -1;
}

// &H and &O numbers take the narrowest of VB's 16- and 32-bit integers that
// holds their digits, so "&HFFFF" is -1 and "&H10000" is 65536.
std::optional<VbNumber> radixValue(std::uint64_t raw) {
    VbNumber n;
    n.isInteger = true;
    // The value decides the width, not the number of digits written: "&H8000" and "&H00008000" are
    // both -32768.
    if (raw <= 0xFFFFu)
        n.integer = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
    else if (raw <= 0xFFFFFFFFu)
        n.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
    else
        return std::nullopt;
    n.real = static_cast<double>(n.integer);
    return n;
}

// Turns a cleaned numeric text (sign, digits, optional point and exponent with
// an 'e') into a number; integral forms stay exact when they fit 64 bits.
VbNumber fromClean(const std::string& clean, bool integralForm) {
    VbNumber n;
    const char* first = clean.data();
    const char* last = clean.data() + clean.size();
    // An integer too large for 64 bits is no error: "9223372036854775808" fails the integer read,
    // falls through to the double and comes back with isInteger false.
    if (integralForm) {
        const char* p = first;
        // std::from_chars accepts a leading minus but no plus.
        if (*p == '+') ++p;
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(p, last, v);
        if (ec == std::errc() && end == last) {
            n.isInteger = true;
            n.integer = v;
            n.real = static_cast<double>(v);
            return n;
        }
    }
    const char* p = first;
    if (*p == '+') ++p;
    double d = 0;
    auto [end, ec] = std::from_chars(p, last, d);
    // A text such as "1E400" is well formed but too large, so it throws here; callers of
    // parseVbNumber must expect this besides nullopt.
    if (ec == std::errc::result_out_of_range) throw VariantError("Overflow");
    n.real = d;
    return n;
}

}  // namespace

std::optional<VbNumber> parseVbNumber(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty()) return std::nullopt;

    // A bare "&H" goes on to the decimal path, which refuses it for want of a digit.
    if (s[0] == '&' && s.size() > 2) {
        int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : (s[1] == 'O' || s[1] == 'o') ? 8 : 0;
        if (radix == 0) return std::nullopt;
        std::uint64_t raw = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            int d = radixDigit(s[i], radix);
            if (d < 0) return std::nullopt;
            raw = raw * radix + d;
            // Checking after each digit also protects the sum: raw is at most 0xFFFFFFFF before
            // the next multiplication, which then fits 64 bits easily.
            if (raw > 0xFFFFFFFFu) return std::nullopt;
        }
        return radixValue(raw);
    }

    // As an example, "-1,234.5D2" is collected as "-1234.5e2" and gives -123450.
    std::string clean;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') clean += s[i++];
    bool digits = false, integral = true;
    // A comma counts only after a digit and is dropped wherever it stands, so "1,234" and "12,34"
    // both become digits without a gap; ",5" is refused.
    for (; i < s.size() && (isDigit(s[i]) || (s[i] == ',' && digits)); ++i) {
        if (s[i] == ',') continue;
        clean += s[i];
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        integral = false;
        clean += s[i++];
        for (; i < s.size() && isDigit(s[i]); ++i) {
            clean += s[i];
            digits = true;
        }
    }
    // Digits on either side of the point are enough: ".5" passes, "-" and "." do not.
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // An exponent makes the number a real even when its value is whole: "1E3" gives 1000 with
        // isInteger false.
        integral = false;
        clean += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
        bool expDigits = false;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            clean += s[i];
            expDigits = true;
        }
        if (!expDigits) return std::nullopt;
    }
    // Whatever is left over spoils the whole text, as in "12abc".
    if (i != s.size()) return std::nullopt;
    if (clean.back() == '.') clean.pop_back();  // "5." reads as 5
    return fromClean(clean, integral);
}

// Blanks are skipped after each accepted character, so "1 2 3abc" gives 123. Commas are not part
// of a number here: "1,234" gives 1.
VbNumber vbVal(std::string_view text) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    };
    skipBlanks();

    if (i + 1 < text.size() && text[i] == '&') {
        char k = text[i + 1];
        int radix = (k == 'H' || k == 'h') ? 16 : (k == 'O' || k == 'o') ? 8 : 0;
        if (radix != 0) {
            i += 2;
            std::uint64_t raw = 0;
            for (skipBlanks(); i < text.size(); ++i, skipBlanks()) {
                int d = radixDigit(text[i], radix);
                if (d < 0) break;
                raw = raw * radix + d;
                if (raw > 0xFFFFFFFFu) throw VariantError("Overflow");
            }
            // The loop has kept raw within 32 bits, so radixValue always has a result to
            // dereference. With no digits after the prefix, raw is 0 and so is the result.
            return *radixValue(raw);
        }
    }

    std::string clean;
    bool digits = false, integral = true;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        clean += text[i++];
        skipBlanks();
    }
    for (; i < text.size() && isDigit(text[i]); ++i, skipBlanks()) {
        clean += text[i];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        integral = false;
        clean += '.';
        ++i;
        for (skipBlanks(); i < text.size() && isDigit(text[i]); ++i, skipBlanks()) {
            clean += text[i];
            digits = true;
        }
    }
    if (!digits) return VbNumber{true, 0, 0};
    // The bare point goes before the exponent is appended, so "5.E2" becomes "5e2".
    if (clean.back() == '.') clean.pop_back();
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        // The exponent counts only when digits follow it; "1E" reads as 1.
        std::size_t save = i;
        std::string exp = "e";
        ++i;
        skipBlanks();
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exp += text[i++];
            skipBlanks();
        }
        bool expDigits = false;
        for (; i < text.size() && isDigit(text[i]); ++i, skipBlanks()) {
            exp += text[i];
            expDigits = true;
        }
        if (expDigits) {
            clean += exp;
            integral = false;
        } else {
            i = save;
        }
    }
    return fromClean(clean, integral);
}

// Limiting the digits to 15 hides binary rounding noise: 0.1 + 0.2 reads "0.3". The exponent form
// starts at 1E+15 and below 0.0001.
std::string vbFormatDouble(double v) {
    if (v == 0) return "0";  // also -0
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

}  // namespace velt::db
