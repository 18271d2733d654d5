/*
 * Trims, rounds, measures, parses and splits texts without shared state; results go out by return
 * value or into the caller's arguments. The item splitter also serves the query tokenizer, which
 * glues the words between two operators together again. Blank tests go through vbTrim, so a text
 * of tabs does not count as blank.
 */
#include "datamgr/core/global/TextHelpers.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/Utf8.h"

#include <cmath>
#include <cstdlib>

namespace velt::mgr {

std::string vbTrim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Works from the floor, so negative values need no case of their own: 2.5 gives 2, 3.5 gives 4,
// and -2.5 has floor -3, which is odd, and gives -2.
double roundHalfEven(double value) {
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the bit form 10xxxxxx and are skipped, so a two-byte
        // letter counts once.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

bool readTypedNumber(std::string_view text, double& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    auto isDigit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };

    skipBlanks();
    std::string digits;  // the number without group separators, for strtod
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        digits += text[i];
        ++i;
        skipBlanks();
    }
    bool anyDigit = false;
    // Commas are dropped wherever they stand in the integer part: "1,234" and "12,34" both read as
    // 1234. After the decimal point a comma is refused.
    while (i < n && (isDigit(i) || text[i] == ',')) {
        if (text[i] != ',') {
            digits += text[i];
            anyDigit = true;
        }
        ++i;
    }
    if (i < n && text[i] == '.') {
        digits += '.';
        ++i;
        while (isDigit(i)) {
            digits += text[i];
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t k = i + 1;
        // strtod does not know the D exponent, so both letters become "e": "1d3" is read as 1e3,
        // which is 1000.
        std::string exponent = "e";
        if (k < n && (text[k] == '+' || text[k] == '-')) {
            exponent += text[k];
            ++k;
        }
        if (!isDigit(k)) return false;
        while (isDigit(k)) {
            exponent += text[k];
            ++k;
        }
        digits += exponent;
        i = k;
    }
    skipBlanks();
    if (i != n) return false;
    value = std::strtod(digits.c_str(), nullptr);
    // An overflow such as "1e999" becomes infinity and is refused here, after value has been
    // written; use value only when the result is true.
    return std::isfinite(value);
}

int splitItems(std::vector<std::string>& items, std::string_view text, char separator) {
    if (vbTrim(text).empty()) return 0;
    int count = 0;
    std::string current;
    auto store = [&] {
        if (items.size() <= static_cast<std::size_t>(count)) items.resize(count + 1);
        items[count] = current;
        ++count;
        current.clear();
    };
    // Runs one step past the end so that the last item is stored too: "a||b" gives "a", "", "b",
    // and "a|" gives "a", "".
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        if (pos < text.size() && text[pos] != separator)
            current += text[pos];
        else
            store();
        // Stops at the limit; the rest of the text is dropped.
        if (count >= kMaxSplitItems) break;
    }
    return count;
}

int LastSeparatorPos(std::string_view text) {
    // Positions count characters, as every other position of the data
    // manager does; a malformed run counts as one character.
    int position = 0;
    int last = 0;
    // Steps by whole characters: in "é b" the blank is at position 2, although it is the third
    // byte.
    for (std::size_t pos = 0; pos < text.size();) {
        const velt::text::Utf8Step step = velt::text::readUtf8(text, pos);
        ++position;
        if (text[pos] == ' ' || text[pos] == ',') last = position;
        pos += step.length;
    }
    return last;
}

void TokenizeQuery(std::vector<std::string>& tokens, std::string_view text, int& count) {
    std::vector<std::string> words;
    const int wordCount = splitItems(words, text, ' ');
    if (wordCount == 0) {
        count = 0;
        return;
    }
    auto put = [&](int k, std::string value) {
        if (tokens.size() <= static_cast<std::size_t>(k)) tokens.resize(k + 1);
        tokens[k] = std::move(value);
    };
    // A lone word is an operand even when it reads AND, OR or NOT.
    if (wordCount == 1) {
        put(0, std::string(text));
        count = 1;
        return;
    }
    std::string operand;
    int k = 0;
    for (int w = 0; w < wordCount; ++w) {
        const std::string upper = velt::text::asciiUpper(words[w]);
        // Operators match in any case but are stored as typed: "red car and blue" gives "red car",
        // "and", "blue" and count 3. An operator with no words before it gets an empty operand,
        // which keeps operands at even indexes: "NOT x" gives "", "NOT", "x".
        if (upper == "AND" || upper == "OR" || upper == "NOT") {
            put(k, vbTrim(operand));
            put(k + 1, words[w]);
            k += 2;
            operand.clear();
        } else {
            operand += ' ';
            operand += words[w];
        }
    }
    put(k, vbTrim(operand));
    count = k + 1;
}

}  // namespace velt::mgr
