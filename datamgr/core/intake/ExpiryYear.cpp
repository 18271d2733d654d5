/*
 * Works out an expiry year by picking the term rules for country, kind and filing date and taking
 * the earliest year they give. yearOfDate turns each date into a year or the sentinel
 * kNoExpiryYear, which passes through the additions unchecked; earliest then discards whatever
 * lies at or above it. The rules therefore need no test for missing dates.
 */
#include "datamgr/core/intake/ExpiryYear.h"

#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/intake/Utf8Chars.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace velt::mgr::intake {

namespace {

// The smallest of the year not determined and the terms. A term built on a
// missing year (5000 plus its addend) never lowers it.
int earliest(std::initializer_list<int> terms) {
    // Starting from the sentinel also caps the result: with no announcement or registration year,
    // {5012, 2000, 5012} gives 2000, and {5020} gives 5000.
    int year = kNoExpiryYear;
    for (int term : terms) year = std::min(year, term);
    return year;
}

}  // namespace

int yearOfDate(std::string_view date) {
    const std::vector<std::string_view> chars = utf8Characters(date);
    double value = 0;
    if (!readTypedNumber(joinCharacters(chars, 0, 4), value)) return kNoExpiryYear;
    const double year = roundHalfEven(value);
    // Years are 16-bit values; one beyond that range is no year at all.
    if (year < std::numeric_limits<std::int16_t>::min() || year > std::numeric_limits<std::int16_t>::max())
        return kNoExpiryYear;
    return static_cast<int>(year);
}

int ExpiryYear(std::string_view applNum, std::string_view patentClass, std::string_view applDate,
               std::string_view annoDate, std::string_view regDate) {
    const int yA = yearOfDate(applDate);
    const int yN = yearOfDate(annoDate);
    const int yR = yearOfDate(regDate);

    const std::vector<std::string_view> numChars = utf8Characters(applNum);
    const std::string country = joinCharacters(numChars, 0, 2);
    const std::vector<std::string_view> classChars = utf8Characters(patentClass);
    // A class shorter than two characters gives an empty kind, which matches no branch and ends at
    // kNoExpiryYear.
    const std::string_view kind = classChars.size() >= 2 ? classChars[1] : std::string_view();
    // Text comparison by character code, as the dates are stored.
    const std::string_view d = applDate;

    if (country == "KR") {
        if (kind == "1") {
            if (d <= "1987-06-30") return earliest({yN + 12, yA + 15, yR + 12});
            // Filed 1988-05-10, announced 1991, registered 1992: min(2006, 2004) = 2004. The
            // filing year plays no part in this range. A cut-off day itself belongs to the earlier
            // range.
            if (d <= "1990-08-31") return earliest({yN + 15, yR + 12});
            if (d <= "1996-06-30") return earliest({yN + 15, yA + 20});
            return earliest({yA + 20});
        }
        if (kind == "2") {
            if (d <= "1990-08-31") return earliest({yN + 10, yA + 12, yR + 10});
            // Filed 1995-03-02, announced 1997, registered 1998: min(2007, 2010, 2008) = 2007.
            if (d <= "1996-06-30") return earliest({yN + 10, yA + 15, yR + 10});
            if (d <= "1999-06-30") return earliest({yA + 15});
            return earliest({yA + 10});
        }
    } else if (country == "JP") {
        if (kind == "1") {
            if (d <= "1995-06-30") return earliest({yN + 15, yA + 20});
            return earliest({yA + 20});
        }
        if (kind == "2") {
            if (d <= "1995-06-30") return earliest({yN + 10, yA + 15});
            return earliest({yA + 6});
        }
    } else if (country == "US") {
        if (kind == "1") {
            // Only the registration year counts here, so without a registration date the sum is
            // 5017 and the result stays undetermined, even if the filing year is known.
            if (d <= "1995-06-07") return earliest({yR + 17});
            return earliest({yA + 20});
        }
    }
    return kNoExpiryYear;
}

std::string expiryYearText(int year) {
    return year == kNoExpiryYear ? std::string() : std::to_string(year);
}

}  // namespace velt::mgr::intake
