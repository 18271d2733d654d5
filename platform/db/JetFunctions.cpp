/*
 * Gives SQLite a set of Visual Basic style text, number and date functions. SQLite enters through
 * the call template, which turns the arguments into Variants, runs one of the fn functions and
 * hands back its result, or its exception as an SQL error; the trims first try a path without
 * Variants. Text is measured in UTF-8 characters, with positions from 1 in SQL and from 0 in the
 * helpers. Dates pass through DateTime, and numbers to be formatted through Decimal. No state is
 * kept between calls.
 */
#include "platform/db/JetFunctions.h"

#include "platform/db/DbError.h"
#include "platform/db/NoCase.h"
#include "platform/db/SqliteUtil.h"
#include "platform/db/VbNumber.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velt::db {

namespace {

const char kInvalidCall[] = "Invalid procedure call or argument";
const char kTypeMismatch[] = "Type mismatch";

// ---- characters -------------------------------------------------------------

// A character starts at every byte that is not a UTF-8 continuation byte;
// stray bytes of broken text thus count as characters of their own.
bool isCharStart(unsigned char c) {
    return (c & 0xC0) != 0x80;
}

std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += isCharStart(c);
    return n;
}

// Byte offset of character `index` (0-based); s.size() when past the end.
std::size_t byteOffset(std::string_view s, std::size_t index) {
    // In "a가b" characters start at bytes 0, 1 and 4, so index 2 gives 4.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (isCharStart(static_cast<unsigned char>(s[i]))) {
            if (seen == index) return i;
            ++seen;
        }
    }
    return s.size();
}

// The result is a view into `s` and must not outlive it. A start past the end gives an empty view,
// and a count larger than what is left, npos included, takes the whole rest.
std::string_view charSubstr(std::string_view s, std::size_t start, std::size_t count) {
    std::size_t b = byteOffset(s, start);
    std::string_view rest = s.substr(b);
    return rest.substr(0, byteOffset(rest, count));
}

// Covers ASCII, Latin-1 and full-width Latin letters, whose two cases lie 32 apart. 0xF7 and 0xD7,
// the division and multiplication signs, lie inside the Latin-1 ranges and are left out;
// characters outside the ranges come back unchanged.
char32_t caseMap(char32_t c, bool upper) {
    if (upper) {
        if (c >= U'a' && c <= U'z') return c - 32;
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
        if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
    } else {
        if (c >= U'A' && c <= U'Z') return c + 32;
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
        if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    }
    return c;
}

// Writes one to four bytes, by the size of the code point: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string changeCase(std::string_view s, bool upper) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the character; 0 marks a byte that cannot start one.
        // The length is checked against the end of the text before the following bytes are read.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k) valid = !isCharStart(static_cast<unsigned char>(s[i + k]));
        if (!valid) {  // broken byte: keep it as it is
            out += s[i++];
            continue;
        }
        // Strips the length bits from the lead byte, then adds six bits per following byte: C3 A9
        // gives 3, then 3 * 64 + 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        char32_t mapped = caseMap(cp, upper);
        if (mapped == cp)
            out.append(s.substr(i, len));
        else
            appendUtf8(out, mapped);
        i += len;
    }
    return out;
}

// Cuts the plain blank alone; tabs, line ends and full-width blanks stay. The result is a view
// into `s`.
std::string_view trimBlanks(std::string_view s, bool left, bool right) {
    std::size_t b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == ' ') ++b;
    if (right)
        while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// ---- dates ------------------------------------------------------------------

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table and must be 1 to 12; parseDateText tests it before it calls
    // here.
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Civil date of a day count since 1970-01-01 (H. Hinnant's algorithm).
void civilFromDays(long long z, int& y, int& m, int& d) {
    // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its counted year. An
    // era is 400 years, or 146097 days. For z = 0: era 4, year of era 369, day of year 306, month
    // index 10, which gives 1 January.
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a counted year that began in March, so they belong to the next
    // calendar year: 1969 becomes 1970 in the example above.
    y = static_cast<int>(yy + (m <= 2));
}

// A date serial as VB keeps dates: whole days since 1899-12-30, the fraction
// being the time of day (also for negative serials).
std::optional<DateTime> fromSerial(double serial) {
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0) return std::nullopt;  // years 100..9999
    // Truncation goes toward zero and the fraction loses its sign, so -1.25 is one day before
    // 1899-12-30 at 06:00, not at 18:00.
    double days = std::trunc(serial);
    double frac = std::fabs(serial - days);
    DateTime dt;
    // 25569 is the number of days from 1899-12-30 to 1970-01-01.
    civilFromDays(static_cast<long long>(days) - 25569, dt.year, dt.month, dt.day);
    long long secs = std::llround(frac * 86400.0);
    // Rounding to whole seconds can reach 86400, which would read as hour 24; it is held at
    // 23:59:59 of the same day instead of moving to the next.
    if (secs >= 86400) secs = 86399;
    dt.hour = static_cast<int>(secs / 3600);
    dt.minute = static_cast<int>(secs / 60 % 60);
    dt.second = static_cast<int>(secs % 60);
    return dt;
}

// Moves `i` past the digits it took, also when there were too few. A digit beyond maxDigits is
// left for the caller, and the limit keeps `v` from overflowing: callers here ask for at most
// four.
bool readInt(std::string_view s, std::size_t& i, int minDigits, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    out = v;
    return n >= minDigits;
}

// "yyyy-mm-dd", with "/" or "." as separator and an optional time
// "hh:mm[:ss]" after a blank or a "T"; blanks around the whole are allowed.
std::optional<DateTime> parseDateText(std::string_view text) {
    std::string_view s = trimBlanks(text, true, true);
    DateTime dt;
    std::size_t i = 0;
    if (!readInt(s, i, 4, 4, dt.year)) return std::nullopt;
    if (i >= s.size() || (s[i] != '-' && s[i] != '/' && s[i] != '.')) return std::nullopt;
    char sep = s[i++];
    // The second separator must equal the first: "2024-1-5" passes, "2024-1/5" does not.
    if (!readInt(s, i, 1, 2, dt.month) || i >= s.size() || s[i++] != sep) return std::nullopt;
    if (!readInt(s, i, 1, 2, dt.day)) return std::nullopt;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
        while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
        // Once anything follows the day, hours and minutes are both required. The hour may have
        // one digit, but minutes and seconds need two: "9:07" passes, "9:7" does not.
        if (!readInt(s, i, 1, 2, dt.hour) || i >= s.size() || s[i++] != ':') return std::nullopt;
        if (!readInt(s, i, 2, 2, dt.minute)) return std::nullopt;
        if (i < s.size()) {
            if (s[i++] != ':' || !readInt(s, i, 2, 2, dt.second)) return std::nullopt;
        }
        if (i != s.size()) return std::nullopt;
    }
    // The month is tested before daysInMonth uses it. Years below 100 are refused, which agrees
    // with the lower limit of fromSerial.
    if (dt.year < 100 || dt.month < 1 || dt.month > 12 || dt.day < 1 || dt.day > daysInMonth(dt.year, dt.month) ||
        dt.hour > 23 || dt.minute > 59 || dt.second > 59)
        return std::nullopt;
    return dt;
}

// The date a value stands for: a date text, or a number as a date serial.
std::optional<DateTime> dateOf(const Variant& v) {
    if (v.isNumeric()) return fromSerial(v.toDouble());
    // A text holding a bare number, such as "45000", is no date here; jetFormat makes that second
    // attempt by itself.
    if (v.isText()) return parseDateText(v.asText());
    return std::nullopt;
}

DateTime requireDate(const Variant& v) {
    std::optional<DateTime> dt = dateOf(v);
    if (!dt) throw VariantError(kTypeMismatch);
    return *dt;
}

std::string pad(int v, int width) {
    // Fills up but never cuts: pad(7, 2) gives "07" and pad(123, 2) gives "123".
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return s;
}

int dayOfYear(const DateTime& dt) {
    // For 1 March 2024 this is 1 + 31 + 29 = 61.
    int n = dt.day;
    for (int m = 1; m < dt.month; ++m) n += daysInMonth(dt.year, m);
    return n;
}

// ---- Format -----------------------------------------------------------------

bool isNumberPattern(std::string_view p) {
    // An empty pattern is neither a number nor a date pattern, so jetFormat returns the plain text
    // of the value.
    if (p.empty()) return false;
    for (char c : p)
        if (c != '0' && c != '#' && c != '.' && c != ',') return false;
    return true;
}

// One such letter anywhere is enough. formatDate also calls this with a single character, to find
// the next letter that stands for a part of the date.
bool isDatePattern(std::string_view p) {
    for (char c : p) {
        char l = asciiLower(c);
        if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's') return true;
    }
    return false;
}

// Decimal digits of |v| with the position of the decimal point: v equals
// 0.d1d2d3... times 10^pointPos. Reals are taken to 15 significant digits,
// as VB formats them.
struct Decimal {
    bool negative = false;
    std::string digits;
    int pointPos = 0;
};

// The integer 1234 gives digits "1234" with pointPos 4. The real 0.05 prints as
// 5.00000000000000e-02, which gives "500000000000000" with pointPos -1.
Decimal toDecimal(const VbNumber& n) {
    Decimal d;
    if (n.isInteger) {
        d.negative = n.integer < 0;
        // Negated as unsigned, because the smallest 64-bit integer has no positive counterpart in
        // the signed type.
        std::uint64_t mag =
            d.negative ? 0 - static_cast<std::uint64_t>(n.integer) : static_cast<std::uint64_t>(n.integer);
        d.digits = std::to_string(mag);
        d.pointPos = static_cast<int>(d.digits.size());
        return d;
    }
    d.negative = std::signbit(n.real);
    char buf[64];
    // One digit before the point and 14 after it make the 15 significant digits.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(n.real), std::chars_format::scientific, 14);
    std::string_view s(buf, ec == std::errc() ? end - buf : 0);
    std::size_t e = s.find('e');
    // Infinity and NaN are printed without an exponent and are taken as 0.
    if (e == std::string_view::npos) return Decimal{false, "0", 1};
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    int exp = 0;
    std::string_view es = s.substr(e + 1);
    // std::from_chars does not accept a leading plus sign.
    if (!es.empty() && es[0] == '+') es.remove_prefix(1);
    std::from_chars(es.data(), es.data() + es.size(), exp);
    d.pointPos = exp + 1;
    return d;
}

std::string formatNumber(const VbNumber& n, std::string_view pattern) {
    // With "#,##0.00", 1234.565 has pointPos 4 and keeps 4 + 2 digits, "123456"; the next digit is
    // 5, so they become "123457", which split into "1234" and "57" and come out as "1,234.57".
    std::size_t dot = pattern.find('.');
    std::string_view intPat = pattern.substr(0, dot);
    std::string_view fracPat = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    // A comma anywhere before the point turns on groups of three, wherever it stands; commas after
    // the point have no effect.
    bool grouping = intPat.find(',') != std::string_view::npos;
    int minInt = 0, maxFrac = 0, minFrac = 0;
    for (char c : intPat) minInt += c == '0';
    for (std::size_t i = 0; i < fracPat.size(); ++i) {
        if (fracPat[i] == '0' || fracPat[i] == '#') ++maxFrac;
        // The last "0" sets the minimum, so a "#" before it counts as well: ".#0" shows at least
        // two places.
        if (fracPat[i] == '0') minFrac = maxFrac;
    }

    Decimal d = toDecimal(n);
    // Digits of the integer and fraction parts, the fraction cut to maxFrac
    // digits with halves rounded away from zero.
    std::string intDigits, fracDigits;
    int keep = d.pointPos + maxFrac;  // significant digits kept
    std::string kept;
    bool roundUp = false;
    // A negative `keep` means the first digit lies beyond the place after the last one shown, so
    // the number rounds to zero: 0.004 with "0.0" gives -2 + 1 = -1. With keep 0 the first digit
    // can still round up, as 0.05 does to 0.1.
    if (keep >= 0) {
        kept = d.digits.substr(0, std::min<std::size_t>(keep, d.digits.size()));
        if (static_cast<std::size_t>(keep) < d.digits.size()) roundUp = d.digits[keep] >= '5';
        // Fills with zeros where the number has fewer digits than the pattern shows: 5 with "0.00"
        // becomes "500".
        kept.append(keep > static_cast<int>(kept.size()) ? keep - kept.size() : 0, '0');
    }
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            // All digits were nines, or none was kept, so the carry becomes a new first digit:
            // 9.99 with "0.0" goes from "99" to "100" and prints as "10.0".
            kept.insert(kept.begin(), '1');
        }
    }
    // kept holds the digits up to maxFrac places after the point.
    int fracStart = static_cast<int>(kept.size()) - maxFrac;
    if (fracStart > 0) {
        intDigits = kept.substr(0, fracStart);
        fracDigits = kept.substr(fracStart);
    } else {
        // The number has no integer digits; the zeros between the point and its first digit are
        // put back. 0.012 with "0.000" keeps "12" and becomes "012".
        fracDigits = std::string(-fracStart, '0') + kept;
    }
    // Drops a leading zero that the pattern did not ask for, before the padding to minInt: 0.5
    // gives ".5" with "#.0" and "0.5" with "0.0".
    std::size_t firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? std::string() : intDigits.substr(firstNonZero);
    while (static_cast<int>(fracDigits.size()) > minFrac && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');
    if (grouping && intDigits.size() > 3) {
        std::string g;
        // The first group takes what is left over from threes: seven digits have lead 1, with
        // commas before indexes 1 and 4, as in "1,234,567".
        int lead = static_cast<int>(intDigits.size()) % 3;
        for (std::size_t i = 0; i < intDigits.size(); ++i) {
            if (i > 0 && (static_cast<int>(i) - lead) % 3 == 0) g += ',';
            g += intDigits[i];
        }
        intDigits = g;
    }
    // Tested on the rounded digits, so that -0.004 with "0.00" prints "0.00" without a minus sign.
    bool nonZero = (intDigits + fracDigits).find_first_not_of("0,") != std::string::npos;
    std::string out = d.negative && nonZero ? "-" : "";
    out += intDigits;
    // The point follows the pattern and not the digits: 5 with "0.##" prints "5.".
    if (dot != std::string_view::npos) out += '.' + fracDigits;
    return out;
}

std::string formatDate(const DateTime& dt, std::string_view pattern) {
    std::string out;
    bool afterHour = false;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = asciiLower(pattern[i]);
        // A run of one letter, in either case, is one token. There is no quoting or escaping, so
        // each y, m, d, h, n or s in a pattern is replaced, also inside a word.
        std::size_t run = 1;
        while (i + run < pattern.size() && asciiLower(pattern[i + run]) == c) ++run;
        bool token = true;
        switch (c) {
            case 'y':
                // A single "y" is the day of the year, "yy" the last two digits of the year, and
                // three or more the year with four digits.
                out += run >= 3 ? pad(dt.year, 4) : run == 2 ? pad(dt.year % 100, 2) : std::to_string(dayOfYear(dt));
                break;
            case 'm': {
                // Minutes right after an hour, or right before seconds.
                std::size_t next = i + run;
                while (next < pattern.size() && !isDatePattern(pattern.substr(next, 1))) ++next;
                // In "yyyy-mm-dd hh:mm:ss" the first "mm" is followed by "d" and is the month; the
                // second comes after "hh" and is the minute.
                bool minutes = afterHour || (next < pattern.size() && asciiLower(pattern[next]) == 's');
                int v = minutes ? dt.minute : dt.month;
                out += run >= 2 ? pad(v, 2) : std::to_string(v);
                break;
            }
            case 'd':
                out += run >= 2 ? pad(dt.day, 2) : std::to_string(dt.day);
                break;
            case 'h':
                out += run >= 2 ? pad(dt.hour, 2) : std::to_string(dt.hour);
                break;
            case 'n':
                out += run >= 2 ? pad(dt.minute, 2) : std::to_string(dt.minute);
                break;
            case 's':
                out += run >= 2 ? pad(dt.second, 2) : std::to_string(dt.second);
                break;
            default:
                token = false;
                out.append(pattern.substr(i, run));
                break;
        }
        // Literal text leaves the flag alone, so the ":" in "hh:mm" does not hide the hour from
        // the "mm" after it.
        if (token) afterHour = c == 'h';
        i += run;
    }
    return out;
}

// The number test comes first, then the date test. Where the pattern is of neither kind, or the
// value does not suit it, the value's own text is returned instead of an error.
Variant jetFormat(const Variant& v, std::string_view pattern) {
    if (isNumberPattern(pattern)) {
        std::optional<VbNumber> n;
        if (v.type() == Variant::Type::Integer)
            n = VbNumber{true, v.asInt64(), static_cast<double>(v.asInt64())};
        else if (v.type() == Variant::Type::Real)
            n = VbNumber{false, 0, v.asDouble()};
        else
            n = parseVbNumber(v.toString());
        if (!n) return v.toString();
        return formatNumber(*n, pattern);
    }
    if (isDatePattern(pattern)) {
        std::optional<DateTime> dt = dateOf(v);
        // A text that is no date gets a second reading as a serial: "45000" with "yyyy-mm-dd"
        // gives 2023-03-15.
        if (!dt && v.isText()) {
            if (std::optional<VbNumber> n = parseVbNumber(v.asText()))
                dt = fromSerial(n->isInteger ? n->integer : n->real);
        }
        if (!dt) return v.toString();
        return formatDate(*dt, pattern);
    }
    return v.toString();
}

// ---- the functions ----------------------------------------------------------

using Args = std::span<const Variant>;

// Checks a position counted from 1, so callers can subtract 1 without going below zero.
std::int64_t position(const Variant& v) {
    std::int64_t p = v.toInt64();  // Null: "Invalid use of Null"
    if (p < 1) throw VariantError(kInvalidCall);
    return p;
}

// Zero is allowed and gives an empty text; a negative length is refused before it is cast to an
// unsigned size, where it would become huge.
std::int64_t length(const Variant& v) {
    std::int64_t n = v.toInt64();
    if (n < 0) throw VariantError(kInvalidCall);
    return n;
}

Variant fnMid(Args a) {
    // Start and length are checked before the text is tested for Null, so a bad position is an
    // error even for a Null text.
    std::int64_t start = position(a[1]);
    std::optional<std::int64_t> len;
    if (a.size() == 3) len = length(a[2]);
    if (a[0].isNull()) return Variant::null();
    std::string s = a[0].toString();
    // Without a third argument, npos takes everything from the start position on.
    std::size_t count = len ? static_cast<std::size_t>(*len) : std::string::npos;
    return std::string(charSubstr(s, static_cast<std::size_t>(start - 1), count));
}

Variant fnLeft(Args a) {
    std::int64_t n = length(a[1]);
    if (a[0].isNull()) return Variant::null();
    std::string s = a[0].toString();
    return std::string(charSubstr(s, 0, static_cast<std::size_t>(n)));
}

Variant fnRight(Args a) {
    std::int64_t n = length(a[1]);
    if (a[0].isNull()) return Variant::null();
    std::string s = a[0].toString();
    std::size_t total = charCount(s);
    // Limited to the character count, so that total - take cannot wrap below zero.
    std::size_t take = std::min<std::size_t>(total, static_cast<std::size_t>(n));
    return std::string(charSubstr(s, total - take, take));
}

Variant fnLen(Args a) {
    if (a[0].isNull()) return Variant::null();
    return static_cast<long long>(charCount(a[0].toString()));
}

Variant fnInStr(Args a) {
    std::int64_t start = 1;
    // The optional start comes first; dropping it from the span puts the two texts at 0 and 1 in
    // both forms of the call.
    if (a.size() == 3) {
        start = position(a[0]);
        a = a.subspan(1);
    }
    if (a[0].isNull() || a[1].isNull()) return Variant::null();
    std::string hay = a[0].toString();
    std::string needle = a[1].toString();
    std::size_t chars = charCount(hay);
    // The order matters: an empty text gives 0 even for an empty search text, which otherwise is
    // found at the start position.
    if (chars == 0 || static_cast<std::size_t>(start) > chars) return 0;
    if (needle.empty()) return Variant(static_cast<long long>(start));
    for (char& c : hay) c = asciiLower(c);
    for (char& c : needle) c = asciiLower(c);
    // The search begins at the byte of the start character, but the result counts from the
    // beginning of the text: InStr(3, "abcab", "B") finds byte 4 and returns 5.
    std::size_t from = byteOffset(hay, static_cast<std::size_t>(start - 1));
    std::size_t at = hay.find(needle, from);
    if (at == std::string::npos) return 0;
    return static_cast<long long>(charCount(std::string_view(hay).substr(0, at)) + 1);
}

Variant fnUCase(Args a) {
    return a[0].isNull() ? Variant::null() : Variant(changeCase(a[0].toString(), true));
}
Variant fnLCase(Args a) {
    return a[0].isNull() ? Variant::null() : Variant(changeCase(a[0].toString(), false));
}

Variant trimWith(const Variant& v, bool left, bool right) {
    if (v.isNull()) return Variant::null();
    std::string s = v.toString();
    return std::string(trimBlanks(s, left, right));
}
Variant fnTrim(Args a) {
    return trimWith(a[0], true, true);
}
Variant fnLTrim(Args a) {
    return trimWith(a[0], true, false);
}
Variant fnRTrim(Args a) {
    return trimWith(a[0], false, true);
}

Variant fnVal(Args a) {
    if (a[0].isNull()) return Variant::null();
    VbNumber n = vbVal(a[0].toString());
    // An integer stays an integer, so large values do not lose digits in a double.
    return n.isInteger ? Variant(static_cast<long long>(n.integer)) : Variant(n.real);
}

Variant fnNz(Args a) {
    if (!a[0].isNull()) return a[0];
    // Without a replacement argument, Null becomes an empty text.
    return a.size() == 2 ? a[1] : Variant("");
}

// Null and Empty count as false. A text is read as a number first, then as "true" or "false" in
// any case with blanks around it; any other text is a type mismatch.
bool truth(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            return false;
        case Variant::Type::Integer:
            return v.asInt64() != 0;
        case Variant::Type::Real:
            return v.asDouble() != 0;
        case Variant::Type::Text: {
            if (std::optional<VbNumber> n = parseVbNumber(v.asText()))
                return n->isInteger ? n->integer != 0 : n->real != 0;
            std::string_view t = trimBlanks(v.asText(), true, true);
            if (asciiEqualNoCase(t, "true")) return true;
            if (asciiEqualNoCase(t, "false")) return false;
            throw VariantError(kTypeMismatch);
        }
    }
    return false;
}

Variant fnIIf(Args a) {
    // SQLite has already evaluated both branches when this runs, so an error in the branch not
    // chosen still fails the statement.
    return truth(a[0]) ? a[1] : a[2];
}
Variant fnCStr(Args a) {
    return a[0].toString();
}
Variant fnCInt(Args a) {
    return Variant(static_cast<long long>(a[0].toInt16()));
}
Variant fnCLng(Args a) {
    return Variant(static_cast<long long>(a[0].toInt32()));
}

Variant fnYear(Args a) {
    return a[0].isNull() ? Variant::null() : Variant(requireDate(a[0]).year);
}
Variant fnMonth(Args a) {
    return a[0].isNull() ? Variant::null() : Variant(requireDate(a[0]).month);
}

Variant fnFormat(Args a) {
    if (a[0].isNull()) return Variant::null();
    // A Null pattern counts as an empty one, which leaves the value's plain text.
    std::string pattern = a[1].isNull() ? std::string() : a[1].toString();
    return jetFormat(a[0], pattern);
}

Variant fnNow(Args) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills a buffer of the caller; localtime shares one, which connections on other
    // threads could overwrite.
    localtime_r(&t, &tm);
    char buf[32];
    // Local time, in a form that parseDateText reads back, so Year and Month can take the result.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(buf);
}

void setResult(sqlite3_context* ctx, const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            sqlite3_result_null(ctx);
            break;
        case Variant::Type::Integer:
            sqlite3_result_int64(ctx, v.asInt64());
            break;
        case Variant::Type::Real:
            sqlite3_result_double(ctx, v.asDouble());
            break;
        case Variant::Type::Text:
            // SQLITE_TRANSIENT makes SQLite copy the text, as the Variant is gone once the
            // callback returns.
            sqlite3_result_text64(ctx, v.asText().data(), v.asText().size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
    }
}

// The function is a template argument, so each one gets a plain callback of its own that SQLite
// can hold. Exceptions end here, because they must not pass through SQLite's C code; bad_alloc is
// caught first, since the handler for std::exception would take it too.
template <Variant (*F)(Args)>
void call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        std::vector<Variant> args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i) args.push_back(detail::valueOf(argv[i]));
        setResult(ctx, F(args));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Trim, LTrim and RTrim of a text: the blanks cut from the text SQLite
// holds, with no copy into a Variant. The rebuilds of the working tables
// trim every item of every list, so this is the common case; other values
// take the general path, which also gives their text form.
template <bool Left, bool Right>
void callTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // The text is fetched before its byte count, since fetching it may convert the value and
        // change the count. A null pointer means SQLite ran out of memory, and the general path
        // takes over.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (text) {
            const std::string_view t =
                trimBlanks(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))), Left, Right);
            sqlite3_result_text64(ctx, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            return;
        }
    }
    if constexpr (Left && Right)
        call<fnTrim>(ctx, argc, argv);
    else if constexpr (Left)
        call<fnLTrim>(ctx, argc, argv);
    else
        call<fnRTrim>(ctx, argc, argv);
}

// SQLite checks the argument count against `argc` before it calls, which is why the fn functions
// index their arguments without testing for them.
struct Registration {
    const char* name;
    int argc;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

// A name listed with two counts is two registrations, between which SQLite chooses by the number
// of arguments. Now is the one entry not marked deterministic, as its result changes between
// calls.
const Registration kFunctions[] = {
    {"Mid", 2, call<fnMid>, true},       {"Mid", 3, call<fnMid>, true},     {"Left", 2, call<fnLeft>, true},
    {"Right", 2, call<fnRight>, true},   {"Len", 1, call<fnLen>, true},     {"InStr", 2, call<fnInStr>, true},
    {"InStr", 3, call<fnInStr>, true},   {"UCase", 1, call<fnUCase>, true}, {"LCase", 1, call<fnLCase>, true},
    {"Trim", 1, callTrim<true, true>, true},     {"LTrim", 1, callTrim<true, false>, true},
    {"RTrim", 1, callTrim<false, true>, true},
    {"Val", 1, call<fnVal>, true},       {"Nz", 1, call<fnNz>, true},       {"Nz", 2, call<fnNz>, true},
    {"IIf", 3, call<fnIIf>, true},       {"CStr", 1, call<fnCStr>, true},   {"CInt", 1, call<fnCInt>, true},
    {"CLng", 1, call<fnCLng>, true},     {"Year", 1, call<fnYear>, true},   {"Month", 1, call<fnMonth>, true},
    {"Format", 2, call<fnFormat>, true}, {"Now", 0, call<fnNow>, false},
};

}  // namespace

void registerJetFunctions(sqlite3* db) {
    for (const Registration& r : kFunctions) {
        // SQLITE_INNOCUOUS lets views and triggers of a file use the functions even when its
        // schema is not trusted; SQLITE_DETERMINISTIC allows them in indexes and lets SQLite reuse
        // a result for equal arguments.
        int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, r.name, r.argc, flags, nullptr, r.fn, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            detail::throwSqlite(db);
    }
}

}  // namespace velt::db
