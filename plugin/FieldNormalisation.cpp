/*
 * Rewrites the text already held in the output buffers, reading and writing it through
 * FieldBuffers. NormalizeFields drives the work: dates go through NormalizeDate, the priority text
 * through NormalizePriorities, which calls NormalizeDate for its entries, and serial numbers are
 * padded and joined with country and year. The buffers are the state these steps share, so order
 * matters: a date must have its final form before the number that borrows its year is built.
 */
#include "plugin/FieldNormalisation.h"

#include "platform/text/AsciiText.h"
#include "plugin/FieldBuffers.h"
#include "plugin/Utf8Text.h"
#include "shared/VeltPlugin.h"

#include <array>
#include <optional>
#include <vector>

namespace velt::nolk {

namespace {

using velt::text::parseLeadingInt;
using velt::text::trimAsciiSpace;

constexpr std::string_view kYearMark = "년";
constexpr std::string_view kPriorityNumLabel = "우선권번호:";
constexpr std::string_view kPriorityDateLabel = "우선권주장일:";
constexpr std::size_t kSerialWidth = 7;

// Reads tokens the way the C library's strtok does, with the scan position
// kept here: leading delimiters are skipped, a token ends at the next
// delimiter, which is consumed; none once the text is used up.
class WordScanner {
public:
    explicit WordScanner(std::string_view text) : m_text(text) {}
    std::optional<std::string_view> Next(std::string_view delimiters) {
        while (m_pos < m_text.size() && delimiters.find(m_text[m_pos]) != std::string_view::npos) ++m_pos;
        if (m_pos >= m_text.size()) return std::nullopt;
        const std::size_t begin = m_pos;
        while (m_pos < m_text.size() && delimiters.find(m_text[m_pos]) == std::string_view::npos) ++m_pos;
        const std::string_view token = m_text.substr(begin, m_pos - begin);
        // Stepping over the delimiter lets the next call use another delimiter set without meeting
        // this character again.
        if (m_pos < m_text.size()) ++m_pos;
        return token;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// A number below 10 gets a "0" in front; others are written plainly.
std::string TwoDigits(std::int32_t value) {
    std::string out;
    if (value < 10) out += '0';
    out += std::to_string(value);
    return out;
}

// Matches a month abbreviation anywhere in the word, case-sensitively, so "Sept" and "September"
// both give 9. A word without one gives 0, which NormalizeDate rejects as a month.
std::int32_t MonthOfWord(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (word.find(kMonths[i]) != std::string_view::npos) return static_cast<std::int32_t>(i + 1);
    return 0;
}

// country + year of `date` (its first four characters) + "-" + serial.
std::string CountryYearSerial(std::string_view country, std::string_view date, std::string_view serial) {
    std::string out(country);
    // An empty date adds nothing here, so "US" and "0123456" then give "US-0123456".
    out += CharSlice(date, 0, 4);
    out += '-';
    out += serial;
    return out;
}

std::string RemoveAll(std::string_view text, char c) {
    std::string out;
    for (const char x : text)
        if (x != c) out += x;
    return out;
}

}  // namespace

std::string NormalizeDate(std::string_view input) {
    if (input.empty()) return {};
    const std::string_view text = trimAsciiSpace(input);
    std::int32_t year = 0, month = 0, day = 0;
    if (FindText(text, kYearMark) != std::string_view::npos) {
        // Lengths and offsets count characters, not bytes: "2001년05월12일" has 11 characters, with
        // the month at offset 5 and the day at offset 8.
        if (CharCount(text) != 11) return {};
        year = parseLeadingInt(CharSlice(text, 0, 4));
        month = parseLeadingInt(CharSlice(text, 5, 2));
        day = parseLeadingInt(CharSlice(text, 8, 2));
    } else if (text.find('-') != std::string_view::npos) {
        if (CharCount(text) != 10) return {};
        year = parseLeadingInt(CharSlice(text, 0, 4));
        month = parseLeadingInt(CharSlice(text, 5, 2));
        day = parseLeadingInt(CharSlice(text, 8, 2));
    } else if (text.find(',') == std::string_view::npos) {
        std::string digits;
        // Six characters are taken as a date without its century: "990512" becomes "19990512" and
        // ends as 1999-05-12.
        if (CharCount(text) == 6) digits = "19";
        digits += text;
        if (CharCount(digits) < 8) return {};
        year = parseLeadingInt(CharSlice(digits, 0, 4));
        month = parseLeadingInt(CharSlice(digits, 4, 2));
        day = parseLeadingInt(CharSlice(digits, 6, 2));
    } else {
        // The whole trimmed text is read, however long.
        WordScanner scanner(text);
        // The delimiter set changes between calls: "Sept. 12, 2001" is read as "Sept", " 12" and "
        // 2001". A missing token falls back to empty text.
        const std::optional<std::string_view> word = scanner.Next(" .");
        month = word ? MonthOfWord(*word) : 0;
        day = parseLeadingInt(scanner.Next(",").value_or(std::string_view()));
        year = parseLeadingInt(scanner.Next(",").value_or(std::string_view()));
    }
    // One range check serves all four forms, including a month word that was not recognised and
    // came back as 0.
    if (month < 1 || month > 12 || day < 1) return {};
    return std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
}

// Brings both input shapes into one text whose entries each end in "$", then parses that text in a
// single loop. Countries "US|JP", numbers "123|456" and dates "1999-05-12|2000-01-02" become "US
// 123 1999-05-12$JP 456 2000-01-02$", which yields the numbers "US0000123$JP0000456" and the dates
// "1999-05-12$2000-01-02".
std::pair<std::string, std::string> NormalizePriorities(std::string_view p) {
    // 1. Countries, numbers and dates parts, by their labels.
    std::string_view countries;
    std::size_t from = 0;
    if (const std::size_t at = FindText(p, kPriorityNumLabel); at != std::string_view::npos) {
        countries = p.substr(0, at);
        from = at + kPriorityNumLabel.size();
    }
    std::string_view numbers;
    // With neither label present the whole text stays in dates and the other two parts are empty.
    // The loop over countries then does nothing, and the text reaches step 4 split by its own "$"
    // signs.
    std::string_view dates = p;
    // Searching from the end of the number label keeps at - from from going below zero.
    if (const std::size_t at = FindText(p, kPriorityDateLabel, from); at != std::string_view::npos) {
        numbers = p.substr(from, at - from);
        dates = p.substr(at + kPriorityDateLabel.size());
    }

    // 2. The three "|" lists side by side, driven by the countries.
    std::string joined;
    std::size_t c = 0, n = 0, d = 0;
    for (std::size_t bar; (bar = countries.find('|', c)) != std::string_view::npos; c = bar + 1) {
        std::string entry(countries.substr(c, bar - c));
        // The number and date positions move only when their own list has another bar. Whatever
        // remains of each list goes to the last entry, built after the loop.
        if (const std::size_t next = numbers.find('|', n); next != std::string_view::npos) {
            entry += ' ';
            entry += numbers.substr(n, next - n);
            n = next + 1;
        }
        if (const std::size_t next = dates.find('|', d); next != std::string_view::npos) {
            entry += ' ';
            entry += dates.substr(d, next - d);
            d = next + 1;
        }
        joined += trimAsciiSpace(entry);
        joined += '$';
    }
    joined += countries.substr(c);
    joined += ' ';
    joined += numbers.substr(n);
    joined += ' ';
    joined += dates.substr(d);
    joined += '$';

    // 3. No "|" or line ends; pairs of blanks made single in one pass.
    joined = RemoveAll(RemoveAll(RemoveAll(joined, '|'), '\r'), '\n');
    joined = ReplaceAll(joined, "  ", " ");

    // 4. One entry per "$" (what follows the last "$" is no entry).
    std::string numberList, dateList;
    // A flag decides on the separator, not a test for an empty list, because the first date may be
    // empty: "" followed by "1999-05-12" must give "$1999-05-12" to stay aligned with the numbers.
    bool first = true;
    for (std::size_t pos = 0, dollar; (dollar = joined.find('$', pos)) != std::string::npos; pos = dollar + 1) {
        const std::string_view entry = trimAsciiSpace(std::string_view(joined).substr(pos, dollar - pos));

        std::string country;
        // A country in brackets wins, so "(US) 123 1999-05-12" gives "US"; without a complete pair
        // the first two characters are taken.
        const std::size_t open = entry.find('(');
        const std::size_t close = open == std::string_view::npos ? open : entry.find(')', open);
        if (close != std::string_view::npos)
            country = entry.substr(open + 1, close - open - 1);
        else
            country = CharSlice(entry, 0, 2);

        // The last word is the date, and what lies between the first and the last blank is the
        // number with its inner blanks removed: "US 09 123456 1999-05-12" gives "09123456" and
        // "1999-05-12".
        const std::size_t lastSpace = entry.rfind(' ');
        const std::string date =
            NormalizeDate(lastSpace == std::string_view::npos ? entry : entry.substr(lastSpace + 1));

        const std::size_t firstSpace = entry.find(' ');
        std::string number;
        if (firstSpace != std::string_view::npos && lastSpace > firstSpace)
            number = RemoveAll(trimAsciiSpace(entry.substr(firstSpace + 1, lastSpace - firstSpace - 1)), ' ');
        // Padding comes before the test for zeros below, so a missing number turns into "0000000"
        // and is caught there.
        number = PadWithZeros(number, kSerialWidth);

        if (!first) {
            numberList += '$';
            dateList += '$';
        }
        first = false;
        // Five zeros in a row mark a number too short to use, and the entry is then kept as it
        // stands. "12" pads to "0000012" and is caught, while "123" pads to "0000123" and is used.
        if (number.find("00000") != std::string::npos)
            numberList += entry;
        else
            numberList += country + number;
        dateList += date;
    }
    return {numberList, dateList};
}

void NormalizeFields(char* const* fields, const std::int32_t* sizes) {
    const FieldBuffers buffers(fields, sizes);
    const std::string country = buffers.Read(VELT_FIELD_CountryCode);

    buffers.Write(VELT_FIELD_AppDate, NormalizeDate(buffers.Read(VELT_FIELD_AppDate)));

    // Reads back the date rewritten just above, whose first four characters are now the year:
    // "US", "1999-05-12" and "123456" give "US1999-0123456".
    buffers.Write(VELT_FIELD_AppNum, CountryYearSerial(country, buffers.Read(VELT_FIELD_AppDate),
                                                       PadWithZeros(buffers.Read(VELT_FIELD_AppNum), kSerialWidth)));

    // Both lists come from the PriorityNum buffer, so they are computed before that buffer is
    // overwritten. Text already in the PriorityDate buffer is replaced without being read.
    const auto [priorityNumbers, priorityDates] = NormalizePriorities(buffers.Read(VELT_FIELD_PriorityNum));
    buffers.Write(VELT_FIELD_PriorityNum, priorityNumbers);
    buffers.Write(VELT_FIELD_PriorityDate, priorityDates);

    buffers.Write(VELT_FIELD_PublicDate, NormalizeDate(buffers.Read(VELT_FIELD_PublicDate)));

    {
        const std::string publicNum = buffers.Read(VELT_FIELD_PublicNum);
        // Only the part after the first dash is the serial: "2001-12345" gives "0012345".
        const std::size_t dash = publicNum.find('-');
        const std::string serial =
            PadWithZeros(dash == std::string::npos ? publicNum : publicNum.substr(dash + 1), kSerialWidth);
        // A serial that already contains the country code is written without the prefix, so the
        // code does not appear twice.
        if (country.empty() || FindText(serial, country) != std::string_view::npos)
            buffers.Write(VELT_FIELD_PublicNum, serial);
        else
            buffers.Write(VELT_FIELD_PublicNum,
                          CountryYearSerial(country, buffers.Read(VELT_FIELD_PublicDate), serial));
    }

    {
        std::string ipc = buffers.Read(VELT_FIELD_IPC);
        // All three separators become "$" first, so a mixed run of them is uniform when the last
        // replacement looks for a long run.
        ipc = ReplaceAll(ipc, " ", "$");
        ipc = ReplaceAll(ipc, ",", "$");
        ipc = ReplaceAll(ipc, "\n", "$");
        buffers.Write(VELT_FIELD_IPC, ReplaceAll(ipc, "$$$$$$$$$$$$$", "$"));
    }

    {
        // The copy is made in this same statement because the trimmed view points into the
        // temporary string returned by Read.
        const std::string patentClass(trimAsciiSpace(buffers.Read(VELT_FIELD_PatentClass)));
        std::string written = patentClass;
        // For "WO" and "EP" the first letter decides, so "A1" gives "11" and "B1" gives "21"; a
        // class that fits no case is written back trimmed.
        if (patentClass == "[PNK]")
            written = "11";
        else if ((country == "WO" || country == "EP") && !patentClass.empty() && patentClass.front() == 'A')
            written = "11";
        else if ((country == "WO" || country == "EP") && !patentClass.empty() && patentClass.front() == 'B')
            written = "21";
        buffers.Write(VELT_FIELD_PatentClass, written);
    }
}

}  // namespace velt::nolk
