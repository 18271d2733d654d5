// The rewrites after extraction: dates, numbers, priorities, IPC lists and
// patent kinds, counted in characters, written within the buffers'
// capacities.

#include "plugin/FieldNormalisation.h"
#include "tests/plugin/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace velt::nolk;
using velt::nolk::test::Outputs;

namespace {

// The form is chosen by length and shape: ten characters with dashes, or six, eight or twelve
// digits, of which twelve use just the first eight. Other text is tried as a month name, a day, a
// comma and a year.
TEST(NormalizeDate, ReadsEachForm) {
    struct Case {
        std::string text;
        const char* date;
    };
    // Ranges are checked only in part: month 13 and day 00 give an empty date, but days 31 of
    // February and 45 pass. In the month-name form the comma is required while the year is not:
    // "Jan 5," gives year 0, written without padding.
    const Case cases[] = {
        {"1999-01-05", "1999-01-05"},
        {"  2001-02-23 \r\n", "2001-02-23"},
        {"19990105", "1999-01-05"},
        {"990105", "1999-01-05"},
        {"200101051230", "2001-01-05"},
        {"0105", ""},
        {"1999.01.05", ""},
        {"1999-1-5", ""},
        {"Jan 5, 1999", "1999-01-05"},
        {"Sept. 12, 2001", "2001-09-12"},
        {"December 25, 2000", "2000-12-25"},
        {"Feb 31, 2001", "2001-02-31"},
        {"Foo 5, 1999", ""},
        {"Jan 5,", "0-01-05"},
        {"Jan 5", ""},
        {"1999년01월05일", "1999-01-05"},
        // Eleven characters as well: the blanks sit where the digits' first
        // characters would be, and numbers skip leading blanks.
        {"1999년 1월 5일", "1999-01-05"},
        {"2001년2월3일", ""},
        {"19990145", "1999-01-45"},
        {"20011302", ""},
        {"20010100", ""},
        {"", ""},
        {"   ", ""},
        // The month-name form reads the whole text, however long.
        {"Jan" + std::string(120, ' ') + "5, 1999", "1999-01-05"},
        {"Mar 7, " + std::string(150, ' ') + "2002, later text", "2002-03-07"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeDate(c.text), c.date) << '"' << c.text << '"';
}

// An unlabelled entry is split at blanks: the first part is the country, the last the date, and
// what lies between is joined, so "(DE) 197 56 123 19971217" gives "DE19756123" and "1997-12-17".
// Labelled lists are split at bars and paired by position; there the short number "11-22" is
// padded to seven characters, "0011-22".
TEST(NormalizePriorities, BuildsParallelNumberAndDateLists) {
    struct Case {
        const char* name;
        const char* text;
        const char* numbers;
        const char* dates;
    };
    const Case cases[] = {
        {"one entry without labels", "JP 2001-123456 20010105", "JP2001-123456", "2001-01-05"},
        {"labelled lists", "US|JP 우선권번호: 60/123456|11-22 우선권주장일: 19990105|19990301", "US60/123456$JP0011-22",
         "1999-01-05$1999-03-01"},
        {"bars without labels make one entry", "(US) 60/123,456 19990105|(JP) 11-22 19990301",
         "US60/123,45619990105(JP)11-22", "1999-03-01"},
        {"a $-list of entries", "JP 2001-123456 20010105$US 09/876543 20010301", "JP2001-123456$US09/876543",
         "2001-01-05$2001-03-01"},
        {"too few blanks keep the entry", "KR 19990105", "KR 19990105", "1999-01-05"},
        {"country in brackets", "(DE) 197 56 123 19971217", "DE19756123", "1997-12-17"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        const auto [numbers, dates] = NormalizePriorities(c.text);
        EXPECT_EQ(numbers, c.numbers) << c.name;
        EXPECT_EQ(dates, c.dates) << c.name;
    }
}

// Runs NormalizeFields over buffers holding `fields` (by index), the others
// empty; returns every non-empty buffer afterwards.
std::map<int, std::string> Normalize(const std::map<int, std::string>& fields, Outputs& out) {
    // Fields not named in the map stay empty, and the guards are checked after each run, so every
    // test using this helper also notices writes past a buffer.
    for (const auto& [index, text] : fields) out.Set(static_cast<std::size_t>(index), text);
    NormalizeFields(out.Pointers(), out.Sizes());
    EXPECT_TRUE(out.GuardsIntact());
    std::map<int, std::string> result;
    // Empty buffers are left out, so comparing whole maps also proves that no other field was
    // written. Looking up a left-out field with [] gives an empty string.
    for (int i = 0; i < VELT_DETAIL_OUTPUT_COUNT; ++i)
        if (!out[static_cast<std::size_t>(i)].empty()) result[i] = out[static_cast<std::size_t>(i)];
    return result;
}
// Uses fresh buffers of the default sizes; tests that need a special capacity pass their own
// Outputs.
std::map<int, std::string> Normalize(const std::map<int, std::string>& fields) {
    Outputs out;
    return Normalize(fields, out);
}

TEST(NormalizeFields, ApplicationAndPublicationNumbers) {
    using M = std::map<int, std::string>;
    // The number is built from country, year of the date, a dash and the serial padded to seven:
    // "KR", "1999", "-", "0012345". The publication number is written although no input was given
    // for it.
    EXPECT_EQ(
        Normalize({{VELT_FIELD_AppNum, "12345"}, {VELT_FIELD_CountryCode, "KR"}, {VELT_FIELD_AppDate, "19990105"}}),
        (M{{VELT_FIELD_AppNum, "KR1999-0012345"},
           {VELT_FIELD_AppDate, "1999-01-05"},
           {VELT_FIELD_CountryCode, "KR"},
           {VELT_FIELD_PublicNum, "KR-0000000"}}));
    EXPECT_EQ(Normalize({{VELT_FIELD_AppNum, "12345"}, {VELT_FIELD_CountryCode, "KR"}})[VELT_FIELD_AppNum],
              "KR-0012345");
    // Padding counts characters: a Korean serial of five characters gets two
    // zeros, not none.
    EXPECT_EQ(Normalize({{VELT_FIELD_AppNum, "가나다라마"}})[VELT_FIELD_AppNum], "-00가나다라마");

    const M publication = Normalize({{VELT_FIELD_PublicNum, "10-2001-0012345"},
                                     {VELT_FIELD_CountryCode, "KR"},
                                     {VELT_FIELD_PublicDate, "20011102"}});
    // The leading "10-" is dropped, and the country and the year of the publication date go in
    // front of the remaining "2001-0012345", so the year appears twice. A number that already
    // starts with its country, as in the next case, stays as it is.
    EXPECT_EQ(publication.at(VELT_FIELD_PublicNum), "KR2001-2001-0012345");
    EXPECT_EQ(publication.at(VELT_FIELD_PublicDate), "2001-11-02");
    EXPECT_EQ(Normalize({{VELT_FIELD_PublicNum, "KR0012345"}, {VELT_FIELD_CountryCode, "KR"}})[VELT_FIELD_PublicNum],
              "KR0012345");
    EXPECT_EQ(Normalize({{VELT_FIELD_PublicNum, "55"}})[VELT_FIELD_PublicNum], "0000055");
}

// Both numbers are written even when the page gave nothing. Without a country the application
// number keeps its dash, while the publication number has none.
TEST(NormalizeFields, EmptyBuffersGiveTheBareForms) {
    EXPECT_EQ(Normalize({}),
              (std::map<int, std::string>{{VELT_FIELD_AppNum, "-0000000"}, {VELT_FIELD_PublicNum, "0000000"}}));
}

// "A", n times c, "B".
std::string Between(std::size_t n, char c) {
    std::string text = "A";
    text.append(n, c);
    text += 'B';
    return text;
}

// Blanks, commas and line breaks each become one "$", so a comma followed by a blank gives "$$".
// Runs then shrink in groups of thirteen: 12 signs stay as they are, 13 become one, 14 become one
// plus the one left over, and 26 become two.
TEST(NormalizeFields, IpcBecomesADollarList) {
    struct Case {
        std::string ipc;
        std::string result;
    };
    const Case cases[] = {
        {"A61K 31/00, C07D", "A61K$31/00$$C07D"},
        {"B60B 19/00\nG05D 1/02", "B60B$19/00$G05D$1/02"},
        {Between(13, ' '), "A$B"},
        {Between(14, ' '), "A$$B"},
        {Between(12, ' '), Between(12, '$')},
        {Between(26, ','), "A$$B"},
    };
    for (const Case& c : cases) EXPECT_EQ(Normalize({{VELT_FIELD_IPC, c.ipc}})[VELT_FIELD_IPC], c.result) << c.ipc;
}

// Only EP, WO and US appear here with a rewritten kind: a leading A or "[PNK]" gives "11" and a
// leading B gives "21". The kind is trimmed first but its case matters, so "a1" stays. The country
// is compared untrimmed, so " EP" leaves "A1" alone.
TEST(NormalizeFields, PatentKindByCountry) {
    struct Case {
        const char* kind;
        const char* country;
        const char* result;
    };
    const Case cases[] = {
        {"B1", "EP", "21"},      {"A2", "WO", "11"},  {"B1", "KR", "B1"},   {"[PNK]", "US", "11"},
        {" [PNK] ", "WO", "11"}, {"C", "EP", "C"},    {" B2 ", "EP", "21"}, {"  X ", "KR", "X"},
        {"a1", "EP", "a1"},      {"A1", " EP", "A1"}, {"", "EP", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            Normalize({{VELT_FIELD_PatentClass, c.kind}, {VELT_FIELD_CountryCode, c.country}})[VELT_FIELD_PatentClass],
            c.result)
            << c.kind << " / " << c.country;
}

TEST(NormalizeFields, LongerValuesAreCutToTheirBuffers) {
    // "KR1999-0012345" is 14 bytes: a capacity of 15 holds it whole, 14 cuts
    // it to 13 bytes.
    Outputs fits;
    fits.Resize(VELT_FIELD_AppNum, 15);
    EXPECT_EQ(
        Normalize({{VELT_FIELD_AppNum, "12345"}, {VELT_FIELD_CountryCode, "KR"}, {VELT_FIELD_AppDate, "19990105"}},
                  fits)[VELT_FIELD_AppNum],
        "KR1999-0012345");
    Outputs cut;
    cut.Resize(VELT_FIELD_AppNum, 14);
    EXPECT_EQ(
        Normalize({{VELT_FIELD_AppNum, "12345"}, {VELT_FIELD_CountryCode, "KR"}, {VELT_FIELD_AppDate, "19990105"}},
                  cut)[VELT_FIELD_AppNum],
        "KR1999-001234");
    // A cut before a Korean character that does not fit whole: "한국1999-"
    // then the serial; capacity 9 leaves 8 bytes, and 한국 takes 6.
    Outputs korean;
    korean.Resize(VELT_FIELD_AppNum, 9);
    EXPECT_EQ(Normalize({{VELT_FIELD_AppNum, "1"}, {VELT_FIELD_CountryCode, "한국"}, {VELT_FIELD_AppDate, "19990105"}},
                        korean)[VELT_FIELD_AppNum],
              "한국19");
    Outputs koreanCut;
    // Capacity 6 leaves 5 bytes beside the terminator. 한 takes 3, and 국 would need 6 in all, so it
    // is dropped whole.
    koreanCut.Resize(VELT_FIELD_AppNum, 6);
    EXPECT_EQ(Normalize({{VELT_FIELD_AppNum, "1"}, {VELT_FIELD_CountryCode, "한국"}}, koreanCut)[VELT_FIELD_AppNum],
              "한");
    // The priority dates fill a buffer the page never filled.
    Outputs priorities;
    // Of "2001-01-05" only 7 bytes fit beside the terminator.
    priorities.Resize(VELT_FIELD_PriorityDate, 8);
    EXPECT_EQ(Normalize({{VELT_FIELD_PriorityNum, "JP 2001-123456 20010105"}}, priorities)[VELT_FIELD_PriorityDate],
              "2001-01");
}

TEST(NormalizeFields, ReadsUnterminatedBuffersOnlyWithinTheirCapacity) {
    Outputs out;
    out.Resize(VELT_FIELD_IPC, 4);
    char* ipc = out.Pointers()[VELT_FIELD_IPC];
    // All four bytes are text, so reading has to stop at the capacity. The rewritten "A$BC" then
    // loses its last character, because the output needs one byte for the terminator.
    ipc[0] = 'A';
    ipc[1] = ' ';
    ipc[2] = 'B';
    ipc[3] = 'C';  // no terminator inside the capacity
    NormalizeFields(out.Pointers(), out.Sizes());
    EXPECT_TRUE(out.GuardsIntact());
    EXPECT_EQ(out[VELT_FIELD_IPC], "A$B");
}

TEST(NormalizeFields, SkipsMissingBuffersAndZeroCapacities) {
    Outputs out;
    out.Resize(VELT_FIELD_AppNum, 0);
    // A copy of the pointer table lets one entry be null while the Outputs object keeps its own
    // pointers, and its guards can still be checked afterwards.
    std::vector<char*> pointers(out.Pointers(), out.Pointers() + VELT_DETAIL_OUTPUT_COUNT);
    pointers[VELT_FIELD_PublicNum] = nullptr;
    NormalizeFields(pointers.data(), out.Sizes());
    EXPECT_TRUE(out.GuardsIntact());
    EXPECT_EQ(out[VELT_FIELD_AppDate], "");
}

}  // namespace
