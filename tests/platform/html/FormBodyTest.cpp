/*
 * Checks how the fields of a form become a urlencoded POST body and which character set is used
 * for it. One parameterized suite feeds name and value pairs to encodeFormBody and compares the
 * exact bytes. The other hands formEncoding a form's accepted charsets together with the
 * document's own and compares the Encoding chosen. The cases share no state, so they can run in
 * any order.
 */
#include "platform/html/FormBody.h"

#include <gtest/gtest.h>

#include <vector>

namespace velt::html {
namespace {

using text::Encoding;

// A field of a case: name and value as UTF-8.
struct Field {
    const char* name;
    const char* value;
};

struct BodyCase {
    // Becomes the test's name through the lambda that closes the table, so it must be unique there
    // and hold only ASCII letters, digits or underscores.
    const char* name;
    std::vector<Field> entries;
    Encoding encoding;
    const char* expected;
};

class EncodeFormBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(EncodeFormBody, WritesTheBodyAsBrowsersPostIt) {
    const BodyCase& c = GetParam();
    std::vector<FormEntry> entries;
    for (const Field& f : c.entries) entries.push_back({QString::fromUtf8(f.name), QString::fromUtf8(f.value)});
    EXPECT_EQ(encodeFormBody(entries, c.encoding).toStdString(), c.expected);
}

// A lone LF or CR grows to %0D%0A, while a CR LF pair is not doubled. A character that Cp949 lacks
// becomes a decimal reference, which is then escaped itself: U+1F600 gives &#128512; and so
// %26%23128512%3B.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeFormBody,
    ::testing::Values(
        BodyCase{"NoFields", {}, Encoding::Utf8, ""},
        BodyCase{"PairsJoined", {{"a", "1"}, {"b", "2"}}, Encoding::Utf8, "a=1&b=2"},
        BodyCase{"EmptyNameAndValue", {{"", ""}, {"x", ""}}, Encoding::Utf8, "=&x="},
        BodyCase{"BlankIsPlus", {{"q", "a b"}}, Encoding::Utf8, "q=a+b"},
        BodyCase{"SafeMarksStay", {{"k", "*-._"}}, Encoding::Utf8, "k=*-._"},
        BodyCase{"OtherMarksEncoded", {{"p", "a&b=c+d%~/?"}}, Encoding::Utf8, "p=a%26b%3Dc%2Bd%25%7E%2F%3F"},
        BodyCase{"NameEncodedToo", {{"이름 1", "v"}}, Encoding::Utf8, "%EC%9D%B4%EB%A6%84+1=v"},
        BodyCase{"HangulInUtf8", {{"user", "홍길동"}}, Encoding::Utf8, "user=%ED%99%8D%EA%B8%B8%EB%8F%99"},
        BodyCase{"HangulInCp949",
                 {{"user", "홍길동"}, {"keep", "예"}},
                 Encoding::Cp949,
                 "user=%C8%AB%B1%E6%B5%BF&keep=%BF%B9"},
        BodyCase{"LineFeedBecomesCrLf", {{"m", "a\nb"}}, Encoding::Utf8, "m=a%0D%0Ab"},
        BodyCase{"CarriageReturnBecomesCrLf", {{"m", "a\rb"}}, Encoding::Utf8, "m=a%0D%0Ab"},
        BodyCase{"CrLfStays", {{"m", "a\r\nb\r\n"}}, Encoding::Utf8, "m=a%0D%0Ab%0D%0A"},
        BodyCase{
            "CharacterOutsideCp949AsReference", {{"e", "가😀나"}}, Encoding::Cp949, "e=%B0%A1%26%23128512%3B%B3%AA"},
        BodyCase{"EmojiInUtf8", {{"e", "😀"}}, Encoding::Utf8, "e=%F0%9F%98%80"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodingCase {
    const char* name;
    std::vector<const char*> acceptCharsets;
    const char* documentCharset;
    Encoding expected;
};

class FormEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(FormEncoding, ChoosesTheCharacterSetOfTheSubmission) {
    const EncodingCase& c = GetParam();
    QStringList accepted;
    for (const char* label : c.acceptCharsets) accepted << QString::fromUtf8(label);
    EXPECT_EQ(formEncoding(accepted, QString::fromUtf8(c.documentCharset)), c.expected);
}

// The form's labels are tried in order before the document's: with iso-8859-1 and then utf-8 the
// first is passed over and Utf8 wins, although the document is EUC-KR. A document charset that
// cannot be used, as in the last two cases, ends in Utf8.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormEncoding,
    ::testing::Values(EncodingCase{"Utf8Document", {}, "UTF-8", Encoding::Utf8},
                      EncodingCase{"EucKrDocument", {}, "EUC-KR", Encoding::Cp949},
                      EncodingCase{"AcceptCharsetWins", {"euc-kr"}, "UTF-8", Encoding::Cp949},
                      EncodingCase{"FirstWritableLabel", {"iso-8859-1", "utf-8"}, "EUC-KR", Encoding::Utf8},
                      EncodingCase{"UnknownLabelsLeaveTheDocument", {"bogus"}, "EUC-KR", Encoding::Cp949},
                      EncodingCase{"Utf16SubmitsUtf8", {}, "UTF-16LE", Encoding::Utf8},
                      EncodingCase{"UnknownDocumentGivesUtf8", {}, "windows-1252", Encoding::Utf8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velt::html
