#include "datamgr/core/intake/CountryNormalisation.h"

#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/intake/Utf8Chars.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace velt::mgr::intake {

namespace {

// Codes that end an American address but can also be read as codes of other
// countries ("Palo Alto, CA"): the entry stays as it is.
constexpr std::array<std::string_view, 28> kAmbiguousStateCodes = {
    "AL", "AR", "CA", "CO", "CT", "DE", "GA", "ID", "IL", "IN", "KY", "LA", "MA", "MI",
    "MN", "MO", "MS", "MT", "NC", "NE", "NH", "NV", "PA", "PR", "SC", "TN", "VA", "VI",
};

// Country codes, with EP and WO of the European and international offices
// and the former CS and SU: the entry becomes the code.
constexpr std::array<std::string_view, 62> kCountryCodes = {
    "AT", "AU", "BB", "BC", "BE", "BF", "BJ", "BR", "CA", "CF", "CG", "CH", "CI", "CM", "CS", "CZ",
    "DE", "DK", "EP", "ES", "FI", "FR", "GA", "GB", "GN", "GR", "HU", "IE", "IL", "IT", "JP", "KP",
    "KR", "KZ", "LI", "LK", "LU", "MC", "MG", "ML", "MN", "MR", "MW", "NL", "NO", "NZ", "PL", "PT",
    "RO", "RU", "SD", "SE", "SG", "SK", "SN", "SU", "TD", "TG", "UA", "US", "VN", "WO",
};

// Further state codes of the United States: the entry becomes "US".
constexpr std::array<std::string_view, 26> kStateCodes = {
    "AZ", "CZ", "DC", "FL", "HI", "IA", "KS", "MD", "ME", "MI", "ND", "NJ", "NM",
    "NY", "OH", "OK", "OR", "RI", "SD", "TX", "UT", "VT", "WA", "WI", "WV", "WY",
};

// One-word English names in upper case, as the services write them
// (ZEALAND for New Zealand, SRILANKA in one word, CZECH and SLOVAK as
// adjectives, PCT for an international application).
constexpr std::array<std::pair<std::string_view, std::string_view>, 53> kCountryNames = {{
    {"AUSTRIA", "AT"},       {"AUSTRALIA", "AU"},   {"BARBADOS", "BB"},   {"BULGARIA", "BC"},
    {"BELGIUM", "BE"},       {"BENIN", "BJ"},       {"BRAZIL", "BR"},     {"CANADA", "CA"},
    {"CONGO", "CG"},         {"SWITZERLAND", "CH"}, {"CAMEROON", "CM"},   {"CZECHOSLOVAKIA", "CS"},
    {"CZECH", "CZ"},         {"GERMANY", "DE"},     {"DENMARK", "DK"},    {"EP", "EP"},
    {"SPAIN", "ES"},         {"FINLAND", "FI"},     {"FRANCE", "FR"},     {"GHANA", "GA"},
    {"GUINEA", "GN"},        {"GREECE", "GR"},      {"HUNGARY", "HU"},    {"IRELAND", "IE"},
    {"ISRAEL", "IL"},        {"ITALY", "IT"},       {"JAPAN", "JP"},      {"KAZAKHSTAN", "KZ"},
    {"LIECHTENSTEIN", "LI"}, {"SRILANKA", "LK"},    {"LUXEMBOURG", "LU"}, {"MONACO", "MC"},
    {"MADAGASCAR", "MG"},    {"MALI", "ML"},        {"MONGOLIA", "MN"},   {"MALAYSIA", "MR"},
    {"MALAWI", "MW"},        {"NETHERLANDS", "NL"}, {"NORWAY", "NO"},     {"ZEALAND", "NZ"},
    {"POLAND", "PL"},        {"PORTUGAL", "PT"},    {"ROMANIA", "RO"},    {"RUSSIA", "RU"},
    {"SUDAN", "SD"},         {"SWEDEN", "SE"},      {"SINGAPORE", "SG"},  {"SLOVAK", "SK"},
    {"SENEGAL", "SN"},       {"CHAD", "TD"},        {"TOGO", "TG"},       {"UKRAINE", "UA"},
    {"PCT", "WO"},
}};

// Whole texts, compared exactly.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kWholeNames = {{
    {"Republic of Korea", "KR"},
    {"United States", "US"},
    {"Viet Nam", "VN"},
}};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

std::string_view codeOfName(std::string_view upperWord) {
    for (const auto& [name, code] : kCountryNames)
        if (name == upperWord) return code;
    return {};
}

}  // namespace

std::string NormaliseCountry(std::string_view text) {
    const std::string trimmed = vbTrim(text);
    const std::vector<std::string_view> chars = utf8Characters(trimmed);
    if (chars.size() < 2) return trimmed;

    const std::string tail = joinCharacters(chars, chars.size() - 2);
    if (contains(kAmbiguousStateCodes, tail)) return trimmed;
    if (contains(kCountryCodes, tail)) return tail;
    if (contains(kStateCodes, tail)) return "US";

    // The last word: the characters after the last blank or comma.
    const int separator = LastSeparatorPos(trimmed);
    const std::string lastWord = velt::text::asciiUpper(joinCharacters(chars, static_cast<std::size_t>(separator)));
    const std::string_view code = codeOfName(lastWord);
    if (!code.empty()) return std::string(code);

    for (const auto& [name, wholeCode] : kWholeNames)
        if (trimmed == name) return std::string(wholeCode);
    return trimmed;
}

std::string NormaliseCountryList(std::string_view list) {
    std::vector<std::string> items;
    const int count = splitItems(items, list, '|');
    std::string result;
    for (int i = 0; i < count; ++i) {
        if (i > 0) result += '|';
        result += NormaliseCountry(items[i]);
    }
    return result;
}

}  // namespace velt::mgr::intake
