/*
 * Checks the 128-bit id type: reading its text form, writing it back, comparing and hashing. Text
 * goes through GUID::parse at run time or through the literal suffix at compile time, and both
 * must give the same value.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <unordered_set>

using velt::com::GUID;
using namespace velt::com::literals;

namespace {

// Being constexpr, a malformed literal stops the build. The assertions below also fix the layout:
// three numbers first, then eight bytes in the order they are written, starting with the fourth
// group.
constexpr GUID kAgentMgrAlias = "{61FB7A65-0222-451D-9C9A-2030052BCC9F}"_guid;
static_assert(kAgentMgrAlias.Data1 == 0x61FB7A65 && kAgentMgrAlias.Data2 == 0x0222 && kAgentMgrAlias.Data3 == 0x451D);
static_assert(kAgentMgrAlias.Data4[0] == 0x9C && kAgentMgrAlias.Data4[7] == 0x9F);

struct ParseCase {
    const char* name;
    const char* text;
    // The one form toString writes: braces and upper-case digits, whatever form was read.
    const char* canonical;  // nullptr: must be refused
};
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class GuidParse : public testing::TestWithParam<ParseCase> {};

TEST_P(GuidParse, ReadsOrRefuses) {
    const ParseCase& c = GetParam();
    const std::optional<GUID> g = GUID::parse(c.text);
    // Refused texts end here, because the checks below dereference the result.
    if (!c.canonical) {
        EXPECT_FALSE(g.has_value()) << c.text;
        return;
    }
    ASSERT_TRUE(g.has_value()) << c.text;
    EXPECT_EQ(g->toString(), c.canonical);
    EXPECT_EQ(GUID::parse(g->toString()), g);  // round trip
}

// Braces are optional but must come as a pair, and either letter case is read. The refused cases
// each break one rule. SignInGroup matters because common number-reading functions accept a
// leading plus sign, so the digits have to be checked one by one.
INSTANTIATE_TEST_SUITE_P(
    Texts, GuidParse,
    testing::Values(
        ParseCase{"Braced", "{0CFABC7C-01C1-465E-825D-30E7FA227771}", "{0CFABC7C-01C1-465E-825D-30E7FA227771}"},
        ParseCase{"Bare", "25F15857-57A2-4FE5-B431-8BE71C9F57C8", "{25F15857-57A2-4FE5-B431-8BE71C9F57C8}"},
        ParseCase{"LowerCase", "{c65a9143-ef8a-412a-b76f-0689e83a48ac}", "{C65A9143-EF8A-412A-B76F-0689E83A48AC}"},
        ParseCase{"AllZero", "00000000-0000-0000-0000-000000000000", "{00000000-0000-0000-0000-000000000000}"},
        ParseCase{"AllOnes", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
        ParseCase{"Empty", "", nullptr},
        ParseCase{"OpeningBraceOnly", "{0CFABC7C-01C1-465E-825D-30E7FA227771", nullptr},
        ParseCase{"ClosingBraceOnly", "0CFABC7C-01C1-465E-825D-30E7FA227771}", nullptr},
        ParseCase{"BracesSwapped", "}0CFABC7C-01C1-465E-825D-30E7FA227771{", nullptr},
        ParseCase{"OneDigitShort", "{0CFABC7C-01C1-465E-825D-30E7FA22777}", nullptr},
        ParseCase{"OneDigitLong", "0CFABC7C-01C1-465E-825D-30E7FA2277711", nullptr},
        ParseCase{"NotHex", "{0CFABC7G-01C1-465E-825D-30E7FA227771}", nullptr},
        ParseCase{"HyphenMoved", "{0CFABC7C0-1C1-465E-825D-30E7FA227771}", nullptr},
        ParseCase{"NoHyphens", "{0CFABC7C01C1465E825D30E7FA227771}", nullptr},
        ParseCase{"Blanks", " 0CFABC7C-01C1-465E-825D-30E7FA227771 ", nullptr},
        ParseCase{"SignInGroup", "{+CFABC7C-01C1-465E-825D-30E7FA227771}", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Guid, LiteralEqualsParsedText) {
    // Lower case and no braces here, upper case and braces in the literal: the value must not
    // depend on the spelling.
    EXPECT_EQ(GUID::parse("61fb7a65-0222-451d-9c9a-2030052bcc9f"), kAgentMgrAlias);
}

TEST(Guid, EqualIdsHashAlikeAndOrderIsTotal) {
    const GUID a = "{25F15857-57A2-4FE5-B431-8BE71C9F57C8}"_guid;
    const GUID b = "{25F15857-57A2-4FE5-B431-8BE71C9F57C9}"_guid;  // last byte differs
    const GUID c = "{25F15858-57A2-4FE5-B431-8BE71C9F57C8}"_guid;  // first group differs
    EXPECT_NE(a, b);
    // The two ids agree up to the last byte, C8 against C9, so the comparison must reach the end.
    EXPECT_LT(a, b);
    EXPECT_LT(a, c);
    // The fourth entry is a in lower case, so four insertions leave three ids. That holds only if
    // equal ids also hash alike.
    std::unordered_set<GUID> ids{a, b, c, *GUID::parse("25f15857-57a2-4fe5-b431-8be71c9f57c8")};
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.count(*GUID::parse("{25F15857-57A2-4FE5-B431-8BE71C9F57C9}")), 1u);
}

}  // namespace
