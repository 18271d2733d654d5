/*
 * Checks the string type that carries UTF-16 text between components while callers work in UTF-8.
 * The tests cover conversion both ways, the difference between a null and an empty string, buffers
 * replaced by a called function, embedded NULs, copying, and malformed text.
 */
#include "platform/com/BStr.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using velt::com::BStr;

namespace {

struct TextCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string utf8;
    std::size_t units;  // UTF-16 code units
};
// GoogleTest finds this by argument-dependent lookup and prints the short name for a parameter
// instead of its raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class BStrText : public testing::TestWithParam<TextCase> {};

TEST_P(BStrText, Utf8RoundTrip) {
    const TextCase& c = GetParam();
    const BStr s = BStr::fromUtf8(c.utf8);
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(s.length(), c.units);
    // Two bytes per unit; the terminator is not counted in either length.
    EXPECT_EQ(s.byteLength(), 2 * c.units);
    EXPECT_EQ(s.toUtf8(), c.utf8);
    ASSERT_NE(s.data(), nullptr);
    EXPECT_EQ(s.data()[c.units], u'\0');  // terminated for callers that read C strings
}

// Length counts units, not characters or UTF-8 bytes: in Supplementary, the letter takes one unit
// and the emoji a surrogate pair, so 3 in all.
INSTANTIATE_TEST_SUITE_P(Texts, BStrText,
                         testing::Values(TextCase{"Korean", "특허 분석", 5},
                                         TextCase{"Mixed", "출원인: 삼성전자(주) ABC", 16},
                                         TextCase{"Supplementary", "a😀", 3}, TextCase{"Empty", "", 0},
                                         TextCase{"Message", "Succeed in InsertSubject", 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BStr, NullAndEmptyDifferButReadAlike) {
    const BStr null;
    const BStr empty(u"");
    EXPECT_TRUE(null.isNull());
    // A null string has no buffer at all, while an empty one has a buffer holding just the
    // terminator. Comparison and conversion treat the two as equal.
    EXPECT_EQ(null.data(), nullptr);
    EXPECT_FALSE(empty.isNull());
    ASSERT_NE(empty.data(), nullptr);
    EXPECT_EQ(empty.data()[0], u'\0');
    EXPECT_TRUE(null.empty());
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(null.length(), 0u);
    EXPECT_EQ(null.toUtf8(), "");
    EXPECT_EQ(null, empty);
    EXPECT_TRUE(BStr(static_cast<const char16_t*>(nullptr)).isNull());
}

// Stand-ins for methods with in/out string parameters.
void writeMessage(BStr& lpszAppMsg) {
    lpszAppMsg = BStr::fromUtf8("Succeed in GetSubjectTitle");
}
void readNameWriteTitle(BStr& lpszName, BStr& lpszTitle) {
    lpszTitle.assignUtf8("[" + lpszName.toUtf8() + "]");
}

TEST(BStr, CalleeReplacesTheCallersBuffer) {
    // The length is that of the buffer, whatever text is in it. Conversion stops at the first NUL,
    // so the result is empty although 10000 units are allocated.
    BStr msg = BStr::allocLength(10000);
    EXPECT_EQ(msg.length(), 10000u);
    EXPECT_EQ(msg.toUtf8(), "");  // an untouched buffer reads back empty
    writeMessage(msg);
    EXPECT_EQ(msg.toUtf8(), "Succeed in GetSubjectTitle");
    EXPECT_EQ(msg.length(), 26u);

    BStr name = BStr::fromUtf8("반도체");
    BStr title = BStr::allocLength(255);
    readNameWriteTitle(name, title);
    EXPECT_EQ(name.toUtf8(), "반도체");
    EXPECT_EQ(title.toUtf8(), "[반도체]");
}

TEST(BStr, TextEndsAtTheFirstNul) {
    // The explicit 7 is needed: built from the bare literal, the view would end at the NUL after
    // three units.
    const BStr s(std::u16string_view(u"abc\0def", 7));
    EXPECT_EQ(s.length(), 7u);
    EXPECT_EQ(s.view().size(), 7u);
    EXPECT_EQ(s.toUtf8(), "abc");
}

TEST(BStr, CopiesAreIndependent) {
    BStr a = BStr::fromUtf8("출원");
    BStr b = a;
    // Changing b must leave a alone, which would fail if the copy shared its buffer.
    b.assignUtf8("등록");
    EXPECT_EQ(a.toUtf8(), "출원");
    EXPECT_EQ(b.toUtf8(), "등록");
    b = nullptr;
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(a.isNull());
}

TEST(BStr, BadTextBecomesReplacementCharacters) {
    EXPECT_EQ(BStr::fromUtf8("가\xFF").view(), u"가\uFFFD");
    // A high surrogate with no low one after it has no UTF-8 form.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // The literal is split because b is a hex digit: written in one piece, the last escape would
    // take it in.
    EXPECT_EQ(BStr(lone).toUtf8(),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
