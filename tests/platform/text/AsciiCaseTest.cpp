/*
 * Checks that case folding, comparison and the container helpers treat ASCII letters alike in
 * either case and leave other characters alone. The last test uses the helpers through standard
 * containers.
 */
#include "platform/text/AsciiCase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>

using namespace velt::text;

namespace {

TEST(AsciiCase, FoldsAsciiLettersOnly) {
    EXPECT_EQ(asciiLower("AppNum 출원 ÄZ"), "appnum 출원 Äz");
    EXPECT_EQ(asciiUpper("appl_num 가a"), "APPL_NUM 가A");
}

TEST(AsciiCase, CompareLikeTheDatabaseNoCase) {
    struct Case {
        const char* a;
        const char* b;
        // Only the sign of the result is part of the contract, so the test reduces it to -1, 0 or
        // 1 before comparing.
        int sign;
    };
    const Case cases[] = {
        {"SAMSUNG", "samsung", 0},
        {"abc", "ABD", -1},
        {"ab", "AB ", -1},
        // Letters fold to lower case, so "_" (0x5F) sorts before any letter.
        {"_x", "Ax", -1},
        {"Z", "a", 1},
        // Bytes compare unsigned: Hangul sorts after ASCII.
        {"가", "z", 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const int r = compareIgnoreAsciiCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(equalsIgnoreAsciiCase(c.a, c.b), c.sign == 0) << c.a << " vs " << c.b;
    }
}

TEST(AsciiCase, KeyedContainersPairCaseVariants) {
    std::map<std::string, int, AsciiNoCaseLess> byName{{"LG Electronics", 1}, {"Samsung", 2}};
    EXPECT_EQ(byName.count("SAMSUNG"), 1u);
    EXPECT_EQ(byName.find("lg electronics")->second, 1);

    // Hash and equality must ignore case together: equal keys with different hashes could land in
    // different buckets and not be found.
    std::unordered_set<std::string, AsciiNoCaseHash, AsciiNoCaseEqual> keys{"H01L", "G06F"};
    EXPECT_EQ(keys.count("h01l"), 1u);
    EXPECT_EQ(keys.count("g06f"), 1u);
    EXPECT_EQ(keys.count("G06"), 0u);
}

}  // namespace
