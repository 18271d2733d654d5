// Country and IPC normalisation: the tables of names and codes and the order
// in which the rules are tried.

#include "datamgr/core/intake/CountryNormalisation.h"
#include "datamgr/core/intake/IpcNormalisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace velt::mgr::intake;

namespace velt::mgr::intake::test {
namespace {

struct CountryCase {
    const char* name;
    std::string input;
    std::string expected;
};

class NormaliseCountryTest : public ::testing::TestWithParam<CountryCase> {};

TEST_P(NormaliseCountryTest, GivesCode) {
    EXPECT_EQ(NormaliseCountry(GetParam().input), GetParam().expected);
}

// Many rows turn on the order of the rules: the last two characters are tried as a code before the
// last word is tried as a name. GERMANY ends in NY, which only the third list below holds, so it
// gives US; Germany ends in lower case, passes the code tests and is found by name as DE. SPAIN
// ends in IN, a code of the first list, and stays whole. A text that no rule takes loses only its
// outer blanks.
INSTANTIATE_TEST_SUITE_P(
    Rules, NormaliseCountryTest,
    ::testing::Values(
        // A city and a code.
        CountryCase{"CityAndCountryCode", "Tokyo, JP", "JP"},
        CountryCase{"AmbiguousStateStaysWhole", "Palo Alto, CA", "Palo Alto, CA"},
        CountryCase{"FurtherStateBecomesUS", "New York, NY", "US"}, CountryCase{"CodeWithBlanks", "  KR  ", "KR"},
        CountryCase{"LowerCaseCodeUnknown", "kr", "kr"}, CountryCase{"SingleLetter", " K ", "K"},
        CountryCase{"Empty", "", ""},
        // Names, decided by the last word in upper case.
        CountryCase{"NameInMixedCase", "Japan", "JP"}, CountryCase{"LastWordIsName", "Hergiswil, Switzerland", "CH"},
        CountryCase{"UnknownName", "Korea", "Korea"}, CountryCase{"ZealandForNewZealand", "New Zealand", "NZ"},
        CountryCase{"BulgariaIsBC", "Bulgaria", "BC"}, CountryCase{"MalaysiaIsMR", "Malaysia", "MR"},
        CountryCase{"PctInMixedCase", "Pct", "WO"},
        // The code tests come first and read the last two characters as
        // written: upper-case names end in a code.
        CountryCase{"UpperGermanyEndsInNY", "GERMANY", "US"}, CountryCase{"MixedGermany", "Germany", "DE"},
        CountryCase{"UpperSpainEndsInIN", "SPAIN", "SPAIN"}, CountryCase{"MixedSpain", "Spain", "ES"},
        CountryCase{"UpperCzechEndsInCH", "CZECH", "CH"}, CountryCase{"MixedCzech", "Czech", "CZ"},
        CountryCase{"UpperPctEndsInCT", "PCT", "PCT"},
        // Codes held by two lists act as codes of the first list tested.
        CountryCase{"DeIsAmbiguousState", "Berlin DE", "Berlin DE"},
        CountryCase{"MiIsAmbiguousState", "Detroit, MI", "Detroit, MI"}, CountryCase{"CzIsCountry", "Praha CZ", "CZ"},
        CountryCase{"SdIsCountry", "Khartoum SD", "SD"}, CountryCase{"FormerSovietUnion", "Moskva SU", "SU"},
        CountryCase{"ListCOnly", "Austin, TX", "US"},
        // Whole texts, exactly.
        CountryCase{"RepublicOfKorea", "Republic of Korea", "KR"}, CountryCase{"UnitedStates", "United States", "US"},
        CountryCase{"UpperUnitedStatesEndsInES", "UNITED STATES", "ES"}, CountryCase{"VietNam", "Viet Nam", "VN"},
        CountryCase{"KoreanTextKept", " 대한민국 ", "대한민국"}),
    [](const ::testing::TestParamInfo<CountryCase>& info) { return std::string(info.param.name); });

// Every entry of the rule's tables, so that a changed or lost entry shows:
// each name in mixed case (the code tests cannot take it then), and each
// code behind a city, decided by the first list that holds it.
constexpr std::pair<const char*, const char*> kNames[] = {
    {"AUSTRIA", "AT"},     {"HUNGARY", "HU"},
    {"NORWAY", "NO"},      {"AUSTRALIA", "AU"},
    {"IRELAND", "IE"},     {"ZEALAND", "NZ"},
    {"BARBADOS", "BB"},    {"ISRAEL", "IL"},
    {"POLAND", "PL"},      {"BULGARIA", "BC"},
    {"ITALY", "IT"},       {"PORTUGAL", "PT"},
    {"BELGIUM", "BE"},     {"JAPAN", "JP"},
    {"ROMANIA", "RO"},     {"BENIN", "BJ"},
    {"KAZAKHSTAN", "KZ"},  {"RUSSIA", "RU"},
    {"BRAZIL", "BR"},      {"LIECHTENSTEIN", "LI"},
    {"SUDAN", "SD"},       {"CANADA", "CA"},
    {"SRILANKA", "LK"},    {"SWEDEN", "SE"},
    {"CONGO", "CG"},       {"LUXEMBOURG", "LU"},
    {"SINGAPORE", "SG"},   {"SWITZERLAND", "CH"},
    {"MONACO", "MC"},      {"SLOVAK", "SK"},
    {"CAMEROON", "CM"},    {"MADAGASCAR", "MG"},
    {"SENEGAL", "SN"},     {"CZECHOSLOVAKIA", "CS"},
    {"MALI", "ML"},        {"CHAD", "TD"},
    {"CZECH", "CZ"},       {"MONGOLIA", "MN"},
    {"TOGO", "TG"},        {"GERMANY", "DE"},
    {"MALAYSIA", "MR"},    {"UKRAINE", "UA"},
    {"DENMARK", "DK"},     {"MALAWI", "MW"},
    {"PCT", "WO"},         {"EP", "EP"},
    {"NETHERLANDS", "NL"}, {"SPAIN", "ES"},
    {"FINLAND", "FI"},     {"FRANCE", "FR"},
    {"GHANA", "GA"},       {"GUINEA", "GN"},
    {"GREECE", "GR"},
};
// Tested first: a code held here leaves the whole text, city included. CA, DE, GA, IL and MN also
// stand in the second list and MI in the third, so testing this list after the others would change
// the result for these six.
constexpr const char* kListA[] = {
    "AL", "AR", "CA", "CO", "CT", "DE", "GA", "ID", "IL", "IN", "KY", "LA", "MA", "MI",
    "MN", "MO", "MS", "MT", "NC", "NE", "NH", "NV", "PA", "PR", "SC", "TN", "VA", "VI",
};
// Tested second: a code held here is itself the result, without the city. CZ and SD stand in the
// third list as well; since this one comes first, they do not become US.
constexpr const char* kListB[] = {
    "AT", "AU", "BB", "BC", "BE", "BF", "BJ", "BR", "CA", "CF", "CG", "CH", "CI", "CM", "CS", "CZ",
    "DE", "DK", "EP", "ES", "FI", "FR", "GA", "GB", "GN", "GR", "HU", "IE", "IL", "IT", "JP", "KP",
    "KR", "KZ", "LI", "LK", "LU", "MC", "MG", "ML", "MN", "MR", "MW", "NL", "NO", "NZ", "PL", "PT",
    "RO", "RU", "SD", "SE", "SG", "SK", "SN", "SU", "TD", "TG", "UA", "US", "VN", "WO",
};
// Tested last: a code that reaches this list gives US. MI does not get this far, as the first list
// holds it.
constexpr const char* kListC[] = {
    "AZ", "CZ", "DC", "FL", "HI", "IA", "KS", "MD", "ME", "MI", "ND", "NJ", "NM",
    "NY", "OH", "OK", "OR", "RI", "SD", "TX", "UT", "VT", "WA", "WI", "WV", "WY",
};

// The search compares text and not addresses because code is a std::string; with a const char* it
// would compare pointers. last points one past the final entry, as std::end gives it.
bool holds(const char* const* first, const char* const* last, const std::string& code) {
    return std::find(first, last, code) != last;
}

// Tries each name alone and behind a city, since the rule goes by the last word. A new name is
// covered once it is added to the table above.
TEST(NormaliseCountryTables, EveryNameInMixedCaseGivesItsCode) {
    for (const auto& [upper, code] : kNames) {
        std::string mixed = upper;
        // Lowers every letter but the first, so that the last two characters match no upper-case
        // code; even EP becomes Ep. The sum holds for A to Z only: E (69) gives e (101), but a
        // blank (32) would give @ (64), so the table's names must be single words in capitals.
        for (std::size_t i = 1; i < mixed.size(); ++i) mixed[i] = static_cast<char>(mixed[i] - 'A' + 'a');
        EXPECT_EQ(NormaliseCountry(mixed), code) << mixed;
        EXPECT_EQ(NormaliseCountry("Somewhere, " + mixed), code) << mixed;
    }
}

TEST(NormaliseCountryTables, EveryCodeBehindACityIsDecidedByTheFirstListHoldingIt) {
    // Works out the expected result from the three lists; the order of the tests is the rule
    // itself. The returns must agree on one type, hence std::string around US.
    const auto decided = [](const std::string& code) {
        const std::string text = "Springfield, " + code;
        if (holds(std::begin(kListA), std::end(kListA), code)) return text;
        if (holds(std::begin(kListB), std::end(kListB), code)) return code;
        return std::string("US");
    };
    // A code in two lists is tried twice with the same expectation: DE comes in from the first and
    // the second list and stays "Springfield, DE" both times.
    std::vector<std::string> codes(std::begin(kListA), std::end(kListA));
    codes.insert(codes.end(), std::begin(kListB), std::end(kListB));
    codes.insert(codes.end(), std::begin(kListC), std::end(kListC));
    for (const std::string& code : codes) EXPECT_EQ(NormaliseCountry("Springfield, " + code), decided(code)) << code;
    // A code alone is decided the same way.
    EXPECT_EQ(NormaliseCountry("CA"), "CA");
    // CA above is a code of the first list, so its whole text is kept, which here is the code
    // itself. SD is in the second and the third list, and the second decides.
    EXPECT_EQ(NormaliseCountry("SD"), "SD");
    EXPECT_EQ(NormaliseCountry("NJ"), "US");
}

struct CountryListCase {
    const char* name;
    std::string input;
    std::string expected;
};

class NormaliseCountryListTest : public ::testing::TestWithParam<CountryListCase> {};

TEST_P(NormaliseCountryListTest, GivesList) {
    EXPECT_EQ(NormaliseCountryList(GetParam().input), GetParam().expected);
}

// Each item between bars is treated as a country text of its own and the bars stay, so an empty
// item keeps its place. A comma does not part items: "Tokyo, JP|New York, NY" is two items and
// gives JP|US.
INSTANTIATE_TEST_SUITE_P(Lists, NormaliseCountryListTest,
                         ::testing::Values(CountryListCase{"Codes", "KR|JP|US", "KR|JP|US"},
                                           CountryListCase{"EmptyItemKept", "KR||JP", "KR||JP"},
                                           CountryListCase{"CitiesAndCodes", "Tokyo, JP|New York, NY", "JP|US"},
                                           CountryListCase{"TrailingEmptyItem", "KR|JP|", "KR|JP|"},
                                           CountryListCase{"Blank", "   ", ""}),
                         [](const ::testing::TestParamInfo<CountryListCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(NormaliseCountryList, KeepsAtMost99Items) {
    std::string list;
    // The bar goes before every item but the first, so the 150 items hold 149 bars; the expected
    // text below is built the same way and ends without a bar.
    for (int i = 0; i < 150; ++i) list += (i ? "|" : "") + std::string("Japan");
    const std::string result = NormaliseCountryList(list);
    std::string expected;
    for (int i = 0; i < 99; ++i) expected += (i ? "|" : "") + std::string("JP");
    EXPECT_EQ(result, expected);
}

// status is 1 for a code that is kept and -1 for one that is dropped; expected is not compared for
// a dropped code.
struct IpcCase {
    const char* name;
    std::string input;
    int status;
    std::string expected;  // result when kept
};

class NormaliseIpcTest : public ::testing::TestWithParam<IpcCase> {};

TEST_P(NormaliseIpcTest, GivesCode) {
    // This start value shows that a dropped code leaves the caller's string alone, so a caller
    // must look at the status before it reads the result.
    std::string result = "untouched";
    EXPECT_EQ(NormaliseIpc(GetParam().input, result), GetParam().status);
    EXPECT_EQ(result, GetParam().status > 0 ? GetParam().expected : std::string("untouched"));
}

// A kept code is the four-character subclass, a dash, the group filled with zeros to three digits,
// and the rest from the slash on: "A61K 9/20" gives A61K-009/20. A group that is empty or no
// number goes through unfilled. Counted from one, the slash must stand at the fifth place or
// later, so "A01/" is dropped. "C12-/00" has it at the fifth, but taking out the class's dash
// moves it to the fourth.
INSTANTIATE_TEST_SUITE_P(Codes, NormaliseIpcTest,
                         ::testing::Values(IpcCase{"DashBeforeGroup", "C12N-15/00", 1, "C12N-015/00"},
                                           IpcCase{"BlankBeforeGroup", "C12N 15/00", 1, "C12N-015/00"},
                                           IpcCase{"NothingBeforeGroup", "C12N15/00", 1, "C12N-015/00"},
                                           IpcCase{"DashInClass", "C12-N15/00", 1, "C12N-015/00"},
                                           IpcCase{"AlreadyNormal", "C12N-015/00", 1, "C12N-015/00"},
                                           IpcCase{"DashInClassAndBeforeGroup", "C12-N-015/00", 1, "C12N-015/00"},
                                           IpcCase{"TwoDigitGroup", "H01L21/316", 1, "H01L-021/316"},
                                           IpcCase{"OneDigitGroup", "A61K 9/20", 1, "A61K-009/20"},
                                           IpcCase{"FourDigitGroup", "G06F 1500/00", 1, "G06F-1500/00"},
                                           IpcCase{"BlanksAround", "  C12N 15/00  ", 1, "C12N-015/00"},
                                           IpcCase{"EmptyGroup", "C12N/00", 1, "C12N-/00"},
                                           IpcCase{"GroupNotANumber", "C12N1a/00", 1, "C12N-1a/00"},
                                           IpcCase{"SlashAtThree", "15/00", -1, ""},
                                           IpcCase{"SlashAtFour", "A01/", -1, ""}, IpcCase{"NoSlash", "C12N15", -1, ""},
                                           IpcCase{"Empty", "", -1, ""},
                                           // Once the class's dash is gone no group place is left: dropped
                                           // rather than failing the whole analysis.
                                           IpcCase{"DashInClassThenSlash", "C12-/00", -1, ""}),
                         [](const ::testing::TestParamInfo<IpcCase>& info) { return std::string(info.param.name); });

struct IpcListCase {
    const char* name;
    std::string input;
    int kept;
    std::string expected;
};

class NormaliseIpcListTest : public ::testing::TestWithParam<IpcListCase> {};

TEST_P(NormaliseIpcListTest, GivesKeptCodes) {
    // Unlike the rule for a single code, the list rule writes its result even when it keeps
    // nothing: AllDropped expects 0 and an empty string, not this start value.
    std::string result = "untouched";
    EXPECT_EQ(NormaliseIpcList(GetParam().input, result), GetParam().kept);
    EXPECT_EQ(result, GetParam().expected);
}

// A dropped code takes its bar with it, unlike an empty country item. In "15/00|C07H 21/00|A01"
// the first item has its slash too early and the last has none, so one code is left and no bar.
INSTANTIATE_TEST_SUITE_P(
    Lists, NormaliseIpcListTest,
    ::testing::Values(IpcListCase{"TwoCodes", "C12-N-015/00|C07H-021/00", 2, "C12N-015/00|C07H-021/00"},
                      IpcListCase{"DroppedCodeLeavesNoGap", "15/00|C07H 21/00|A01", 1, "C07H-021/00"},
                      IpcListCase{"AllDropped", "15/00|A01/", 0, ""}, IpcListCase{"Blank", "  ", 0, ""}),
    [](const ::testing::TestParamInfo<IpcListCase>& info) { return std::string(info.param.name); });

// A search hit's list: the plug-ins write a code's blank as a separator too,
// so a bare subclass and the group after it are one code; every list the
// plain rule reads comes out as it does there.
class NormaliseHitIpcListTest : public ::testing::TestWithParam<IpcListCase> {};

TEST_P(NormaliseHitIpcListTest, JoinsSubclassAndGroupAndKeepsEverythingElse) {
    std::string result = "untouched";
    EXPECT_EQ(NormaliseHitIpcList(GetParam().input, result), GetParam().kept);
    EXPECT_EQ(result, GetParam().expected);
}

// An item joins the next only if it is a bare four-character subclass and the next is a group with
// a number before its slash. "A61K|31/00||C07D" joins the first two and drops the empty item and
// C07D, which has no group: 1 kept. In "G06F||17/30" the empty item parts the halves and both are
// dropped. "G06F|1a/30" is not joined, though such a group written without a bar, as in C12N1a/00,
// is kept.
INSTANTIATE_TEST_SUITE_P(
    Lists, NormaliseHitIpcListTest,
    ::testing::Values(
        // Written with blanks and commas, as the detail pages write them.
        IpcListCase{"SubclassAndGroupWithTrailingSubclass", "A61K|31/00||C07D", 1, "A61K-031/00"},
        IpcListCase{"TwoCodesWithBlanks", "G06F|17/30||H04L|29/01", 2, "G06F-017/30|H04L-029/01"},
        IpcListCase{"BlanksAroundItems", " H01L | 21/316 |C12N|15/00", 2, "H01L-021/316|C12N-015/00"},
        IpcListCase{"GroupOfOneDigit", "A61K|9/20", 1, "A61K-009/20"},
        // Only a bare subclass takes the group after it.
        IpcListCase{"WholeCodeThenGroup", "C12N 15/00|15/00|A61K 9/20", 2, "C12N-015/00|A61K-009/20"},
        IpcListCase{"GroupAfterAnEmptyItem", "G06F||17/30", 0, ""},
        IpcListCase{"GroupThatIsNoNumber", "G06F|1a/30", 0, ""},
        IpcListCase{"SubclassOfThreeCharacters", "A61|31/00", 0, ""},
        IpcListCase{"OneGroupJoinsOnce", "G06F|17/30|18/00", 1, "G06F-017/30"},
        // The plain rule's cases, unchanged.
        IpcListCase{"TwoCodes", "C12-N-015/00|C07H-021/00", 2, "C12N-015/00|C07H-021/00"},
        IpcListCase{"DroppedCodeLeavesNoGap", "15/00|C07H 21/00|A01", 1, "C07H-021/00"},
        IpcListCase{"AllDropped", "15/00|A01/", 0, ""}, IpcListCase{"Blank", "  ", 0, ""},
        IpcListCase{"FormsOfOneCode", "C12N-15/00|C12N 15/00|C12N15/00|C12-N15/00|C12N-015/00|C12-N-015/00", 6,
                    "C12N-015/00|C12N-015/00|C12N-015/00|C12N-015/00|C12N-015/00|C12N-015/00"},
        IpcListCase{"OddGroups", "H01L21/316|G06F 1500/00|C12N/00|C12N1a/00", 4,
                    "H01L-021/316|G06F-1500/00|C12N-/00|C12N-1a/00"}),
    [](const ::testing::TestParamInfo<IpcListCase>& info) { return std::string(info.param.name); });

// The limit of 99 items counts a code written with a blank once: 60 such
// codes are 179 delivered items, of which the first 99 would hold only 33
// codes; joined first, 99 items hold 50 codes (and the empty items between
// them). Beyond 99 items the rest is lost, as in the plain rule.
TEST(NormaliseHitIpcList, TheLimitCountsJoinedItems) {
    std::string list;
    // The double bar puts an empty item between codes, so each code after the first adds three
    // items: 2 + 59 * 3 = 179.
    for (int i = 0; i < 60; ++i) list += (i ? "||" : "") + std::string("G06F|") + std::to_string(i + 1) + "/00";
    std::string result;
    EXPECT_EQ(NormaliseHitIpcList(list, result), 50);
    // Each code comes out 11 characters long because its group is filled to three digits: two
    // codes with their bars take 24, and the last 11 are the final code with no bar behind it.
    EXPECT_EQ(result.substr(0, 24), "G06F-001/00|G06F-002/00|");
    EXPECT_EQ(result.substr(result.size() - 11), "G06F-050/00");

    std::string plain;
    // These items are already in normal form, A01B-000/00 to A01B-009/00, and repeat every ten, so
    // the count of 99 also shows that equal codes are not merged.
    for (int i = 0; i < 120; ++i) plain += (i ? "|" : "") + std::string("A01B-00") + std::to_string(i % 10) + "/00";
    EXPECT_EQ(NormaliseHitIpcList(plain, result), 99);
    EXPECT_EQ(NormaliseIpcList(plain, result), 99);
}

}  // namespace
}  // namespace velt::mgr::intake::test
