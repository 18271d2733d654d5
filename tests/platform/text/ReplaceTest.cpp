/*
 * Runs replaceAll over a table of texts and checks both results: the text it edits in place and
 * the number of replacements it returns.
 */
#include "platform/text/Replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velt::text;

namespace {

TEST(Replace, EveryOccurrenceLeftToRightWithoutOverlap) {
    struct Case {
        const char* name;
        std::string text, what, with;
        // Byte offset where the search starts: with 2, the hyphen at 1 in a-b-c stays and the one
        // at 3 is replaced. An offset past the end, 9 in a-b, changes nothing.
        std::size_t from;
        std::string expected;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {"all", "a-b-c", "-", "+", 0, "a+b+c", 2},
        {"none", "abc", "x", "y", 0, "abc", 0},
        {"empty search text", "abc", "", "y", 0, "abc", 0},
        {"no overlap", "aaaa", "aa", "b", 0, "bb", 2},
        {"replacement never searched again", "ab", "a", "aa", 0, "aab", 1},
        {"removal", "<b>x<b>y", "<b>", "", 0, "xy", 2},
        {"from a position", "a-b-c", "-", "+", 2, "a-b+c", 1},
        {"from past the end", "a-b", "-", "+", 9, "a-b", 0},
        {"korean", "출원번호 출원일", "출원", "공개", 0, "공개번호 공개일", 2},
        {"case counts", "Ab ab", "ab", "x", 0, "Ab x", 1},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(replaceAll(text, c.what, c.with, c.from), c.count) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

}  // namespace
