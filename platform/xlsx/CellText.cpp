/*
 * Turns the numbers of workbook cells into text and decides from a number format whether a number
 * stands for a date or time. The functions keep no state and do not call one another, so a caller
 * asks isDateFormat itself and then picks the conversion. Input that cannot be converted gives "0"
 * for a plain number and an empty result for a date.
 */
#include "platform/xlsx/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velt::xlsx {

std::string formatNumber(double value) {
    // Negative zero also equals 0, so "-0" is never written.
    if (value == 0 || !std::isfinite(value)) return "0";
    // %.15G is VB's rule exactly: 15 significant digits, trailing zeros
    // dropped, scientific when the exponent is below -4 or 15 and above.
    char buf[64];
    // to_chars ignores the locale, which printf would not. It writes a lower-case exponent,
    // "1e+15", hence the loop below.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc()) return "0";
    std::string out(buf, end);
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long long z, int* y, unsigned* m, unsigned* d) {
    // Counts from 0000-03-01, so the leap day falls at the end of a year. Day 0 becomes 719468:
    // era 4, doe 135080, yoe 369, doy 306, mp 10, which gives 1 January, and the year 1969 goes up
    // to 1970.
    z += 719468;
    // Division truncates towards zero; the shift makes it round down for days before the epoch.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = int(yy + (*m <= 2));
}

constexpr long long kDays1899_12_30 = -25569;  // days from 1970-01-01
constexpr long long kDays1904_01_01 = -24107;
constexpr double kLastSerial1900 = 2958466;  // 10000-01-01
// 1904-01-01 is serial 1462 in the 1900 system, so the same last day comes that much earlier.
constexpr double kLastSerial1904 = kLastSerial1900 - 1462;

}  // namespace

std::optional<std::string> serialDateText(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0) return std::nullopt;
    if (serial >= (date1904 ? kLastSerial1904 : kLastSerial1900)) return std::nullopt;
    // Rounding before the split lets a late time carry into the next day instead of showing
    // 24:00:00. 1.5 gives 129600 seconds: day 1 and 43200 seconds, "1900-01-01 12:00:00".
    long long seconds = std::llround(serial * 86400.0);
    long long days = seconds / 86400;
    const long long secs = seconds % 86400;
    // Tested again because rounding can reach the limit: 2958465.999999 becomes day 2958466.
    if (days >= (long long)(date1904 ? kLastSerial1904 : kLastSerial1900)) return std::nullopt;

    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
    if (!date1904 && days == 0) return std::string(time);

    int y;
    unsigned m, d;
    if (!date1904 && days == 60) {
        // The day that the 1900 system counts for Lotus 1-2-3's sake.
        y = 1900, m = 2, d = 29;
    } else {
        // Serials after the invented day 60 are one ahead of the calendar, so only those below it
        // need the extra 1: 59 gives 1900-02-28 and 61 gives 1900-03-01.
        long long epochDays;
        if (date1904)
            epochDays = kDays1904_01_01 + days;
        else if (days < 60)
            epochDays = kDays1899_12_30 + 1 + days;
        else
            epochDays = kDays1899_12_30 + days;
        civilFromDays(epochDays, &y, &m, &d);
    }
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", y, m, d);
    std::string out(date);
    if (secs != 0) out.append(" ").append(time);
    return out;
}

bool isDateFormat(int numFmtId, std::string_view code) {
    if (code.empty())
        return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47) ||
               (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 50 && numFmtId <= 58);
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        switch (c) {
            case ';':
                return false;  // the first section decides
            // Quoted text is skipped whole, so the m in 0.00"m" does not count; a missing closing
            // quote means no date.
            case '"': {
                const size_t close = code.find('"', i + 1);
                if (close == std::string_view::npos) return false;
                i = close;
                break;
            }
            case '\\':
            case '_':
            case '*':
                ++i;  // the next character is literal or a filler
                break;
            case '[': {
                const size_t close = code.find(']', i + 1);
                if (close == std::string_view::npos) return false;
                const std::string_view inside = code.substr(i + 1, close - i - 1);
                // Elapsed hours, minutes or seconds: [h], [mm], [ss] ...
                if (!inside.empty() && inside.find_first_not_of(inside[0]) == std::string_view::npos) {
                    const char k = char(inside[0] | 0x20);
                    if (k == 'h' || k == 'm' || k == 's') return true;
                }
                i = close;
                break;
            }
            default:
                // Setting bit 0x20 folds capitals to lower case. "General" has none of the five
                // letters and stays a number.
                switch (c | 0x20) {
                    case 'y':
                    case 'm':
                    case 'd':
                    case 'h':
                    case 's':
                        return true;
                    default:
                        break;
                }
        }
    }
    return false;
}

}  // namespace velt::xlsx
