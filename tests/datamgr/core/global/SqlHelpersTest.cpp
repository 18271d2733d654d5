/*
 * Checks the Variant helpers of the data manager: comparing, preparing values to bind, splitting
 * lists, reading typed numbers, filling in defaults and looking up texts. Most depend on their
 * arguments alone. The NVL family also looks at a shared record set, so that must be open and on a
 * row before a field's own value counts. For typed numbers one function decides and returns the
 * number of the refusal text, and a second one shows that text in a box.
 */
#include "datamgr/core/global/Global.h"
#include "tests/support/DataManagerTest.h"

#include "platform/forms/Constants.h"
#include "platform/forms/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velt::db::Variant;
using namespace velt::mgr;

namespace velt::mgr::test {
namespace {

// Empty and null are different values here: empty compares as 0 and can take a default, while null
// makes a comparison fail and is refused as a number.
const Variant kEmpty;
const Variant kNull = Variant::null();

// The first value is given only when the comparison holds, equality included; otherwise the second
// is. So 5 against 5.0 gives the first both times, and a null on either side gives the second both
// times: (null, 1) gives 1 and (1, null) gives null. The chosen value comes back unconverted, so
// empty stays empty and does not become 0.
TEST(MinMaxOf, FollowVariantComparison) {
    const struct {
        const char* name;
        Variant a, b, min, max;
    } cases[] = {
        {"equal numbers give the first", Variant(5), Variant(5.0), Variant(5), Variant(5)},
        {"numbers", Variant(3), Variant(10), Variant(3), Variant(10)},
        {"reals and integers", Variant(2.5), Variant(2), Variant(2), Variant(2.5)},
        {"empty counts as 0 against 5", Variant(5), kEmpty, kEmpty, Variant(5)},
        {"0 and empty are equal", Variant(0), kEmpty, Variant(0), Variant(0)},
        {"null gives b", kNull, Variant(1), Variant(1), Variant(1)},
        {"null second gives b", Variant(1), kNull, kNull, kNull},
        {"texts by code", Variant("b"), Variant("a"), Variant("a"), Variant("b")},
        {"a number is less than a text", Variant("1"), Variant(9), Variant(9), Variant("1")},
        {"empty against a text is the empty text", kEmpty, Variant("a"), kEmpty, Variant("a")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MinOf(c.a, c.b), c.min) << c.name;
        EXPECT_EQ(MaxOf(c.a, c.b), c.max) << c.name;
    }
}

// The result is bound as a parameter and not pasted into the statement, which is why the quote in
// Tom's is not doubled. Text that is empty or only blanks becomes null, so it cannot be told from
// a missing value afterwards.
TEST(SqlQuote, GivesTheValueToBind) {
    const struct {
        const char* name;
        Variant in, out;
    } cases[] = {
        {"empty text", Variant(""), kNull},
        {"blanks", Variant("   "), kNull},
        {"null", kNull, kNull},
        {"empty value", kEmpty, kNull},
        {"outer blanks go", Variant(" ab c "), Variant("ab c")},
        {"quote stays single", Variant("Tom's"), Variant("Tom's")},
        {"a tab is not a blank", Variant("\t"), Variant("\t")},
        {"a number becomes its text", Variant(5), Variant("5")},
        {"korean", Variant(" 반도체 "), Variant("반도체")},
    };
    for (const auto& c : cases) EXPECT_EQ(SqlQuote(c.in), c.out) << c.name;
}

TEST(Splitters, VariantTextsAndTheirSeparators) {
    // Filled with a marker, so that a slot the splitter did not write can be recognised. Null and
    // empty give a count of 0 and leave the slots alone.
    std::vector<std::string> items(101, "old");
    int count = -1;
    SplitByBar(items, kNull, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(items[0], "old");
    SplitByBar(items, kEmpty, count);
    EXPECT_EQ(count, 0);
    SplitByDollar(items, Variant("a$b"), count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(items[1], "b");
    SplitByComma(items, Variant("x, y"), count);
    EXPECT_EQ(count, 2);
    // Items are not trimmed: the blank after the comma belongs to the second item.
    EXPECT_EQ(items[1], " y");
    SplitBySpace(items, Variant("w1  w2"), count);
    // Two blanks in a row enclose an empty item, so two words make three items.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(items[1], "");
    SplitByBar(items, Variant(12), count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(items[0], "12");
}

TEST(SplitPairByBar, PadsTheSecondListToTheFirst) {
    std::vector<std::string> first(101, "old");
    std::vector<std::string> second(101, "old");
    int count = -1;
    // The first list alone sets the count. The second has one item for three, so slots 1 and 2 are
    // cleared to empty text and slot 3, past the count, keeps its marker.
    SplitPairByBar(first, second, Variant("삼성|LG|현대"), Variant("KR"), count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(second[0], "KR");
    EXPECT_EQ(second[1], "");
    EXPECT_EQ(second[2], "");
    EXPECT_EQ(second[3], "old");

    SplitPairByBar(first, second, Variant("삼성"), Variant("KR|US"), count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(second[0], "KR");
    EXPECT_EQ(second[1], "US");  // the longer second list keeps its extra item

    // An empty first list gives 0 even though the second one has an item.
    SplitPairByBar(first, second, Variant(""), Variant("KR"), count);
    EXPECT_EQ(count, 0);
}

class CheckNumberInputTest : public velt::testsupport::DataManagerTest {};

TEST_F(CheckNumberInputTest, RefusesWhatIsNotASmallNumber) {
    // The length is counted in characters, blanks and sign included, and may be 8 at most. 9E+20
    // is short enough but exceeds 2147483647, so it gets the same refusal as a number that is too
    // long. Only an empty Variant takes the default; null and empty text are refused. Fractions
    // round half to even, so 2.5 gives 2 and 3.5 gives 4.
    const struct {
        const char* name;
        Variant value;
        Variant expected;
        int message;  // 0: no box
    } cases[] = {
        {"empty text", Variant(""), kEmpty, 1339},
        {"letters", Variant("abc"), kEmpty, 1339},
        {"null", kNull, kEmpty, 1339},
        {"nine digits", Variant("123456789"), kEmpty, 1340},
        {"eight digits pass", Variant("12345678"), Variant(12345678), 0},
        {"a blank counts as a character", Variant("12345678 "), kEmpty, 1340},
        {"eight characters with sign", Variant("-1234567"), Variant(-1234567), 0},
        {"blank and seven digits", Variant(" 1234567"), Variant(1234567), 0},
        {"half to even down", Variant("2.5"), Variant(2), 0},
        {"half to even up", Variant("3.5"), Variant(4), 0},
        {"group separator", Variant("1,234"), Variant(1234), 0},
        {"short exponent too big for 32 bits", Variant("9E+20"), kEmpty, 1340},
        {"a number value", Variant(15), Variant(15), 0},
        {"empty value takes the default", kEmpty, Variant(7), 0},
    };
    for (const auto& c : cases) {
        // The helper gives the refusal; the dialog's CheckNumberInput shows it.
        m_script.clearRecords();
        const NumberInput read = ReadNumberInput(c.value, Variant("7"));
        EXPECT_EQ(read.value, c.expected) << c.name;
        EXPECT_EQ(read.refusal, c.message) << c.name;
        EXPECT_TRUE(m_script.messages().empty()) << c.name;
        // The same input goes through both functions, so their values must agree; a refused input
        // gives empty in both.
        EXPECT_EQ(CheckNumberInput(c.value, Variant("7")), c.expected) << c.name;
        const auto shown = m_script.messages();
        if (c.message == 0) {
            EXPECT_TRUE(shown.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].prompt, LoadResString(c.message) + "\n") << c.name;
        EXPECT_EQ(shown[0].title, "VELT 2.1") << c.name;
        EXPECT_EQ(shown[0].icon(), velt::forms::vbInformation) << c.name;
        EXPECT_EQ(shown[0].buttonSet(), velt::forms::vbOKOnly) << c.name;
    }
}

class NvlTest : public velt::testsupport::DataManagerTest {};

TEST_F(NvlTest, DefaultsForNullAndForTheEndOfTheSharedRecordSet) {
    OpenDatabase();
    velt::db::Recordset& rs = sharedRs();
    // One row with a null, a zero and an empty text: of these only the null is replaced by the
    // default.
    sharedConn().openRecordset(rs, "SELECT NULL AS a, 0 AS b, '' AS c");
    EXPECT_EQ(NVL(rs["a"], "dflt"), Variant("dflt"));
    EXPECT_EQ(NVL(rs["b"], "dflt"), Variant(0));
    EXPECT_EQ(NVL(rs["c"], "dflt"), Variant(""));
    EXPECT_EQ(NVLField("a", 9), Variant(9));
    // Copied while the row is current. It holds 0 and not null, so when NVL gives the default for
    // it later, the position of the record set is the reason.
    const Variant field = rs["b"];
    rs.moveNext();
    ASSERT_TRUE(rs.eof());
    // At the end the default comes back without the field being read.
    EXPECT_EQ(NVL(field, "dflt"), Variant("dflt"));
    EXPECT_EQ(NVLField("b", "dflt"), Variant("dflt"));
    rs.close();
    // The shared record set is asked before the argument is looked at, so a closed one raises an
    // error even for a value already at hand.
    EXPECT_THROW(NVL(field, "dflt"), VbError);
}

TEST_F(NvlTest, SourceVariantLooksAtTheSourceRecordSet) {
    velt::testsupport::makeV20File(home().file("old.db"));
    // The result tests false when the file was opened.
    ASSERT_FALSE(OpenDatabaseFile(home().file("old.db").string()));
    velt::db::Recordset& rs = sharedRsSource();
    sharedConnSource().openRecordset(rs, "SELECT NULL AS a");
    // This variant goes by the record set of the source connection, which has to be open on a row
    // in the same way.
    EXPECT_EQ(NVLSource(rs["a"], 3), Variant(3));
    EXPECT_EQ(NVLSourceField("a", 4), Variant(4));
}

TEST(StringTable, RegistersTheDataManagerTextsByNumber) {
    EXPECT_EQ(LoadResString(1283), "같은 이름의 주제가 이미 존재합니다.");
    EXPECT_EQ(LoadResString(1284), "다른 이름을 입력하여 주제를 생성해 주십시요");
    EXPECT_EQ(LoadResString(1339), "숫자를 입력하여 주십시요");
    EXPECT_EQ(LoadResString(1340), "너무 큰 숫자를 입력하셨습니다");
    EXPECT_EQ(LoadResString(1206), "공개특허");
    EXPECT_EQ(LoadResString(1344), "공고실용");
    EXPECT_TRUE(velt::forms::hasResString(kStringModule, 1017));
    // An unknown number gives empty text and no error, so use hasResString to learn whether a text
    // exists.
    EXPECT_EQ(LoadResString(999), "");
    // Sorted and without repeated ids, as the lookup relies on.
    const auto all = dataManagerStrings();
    // A strict comparison of neighbours covers both rules: two entries with the same id would fail
    // just as a wrong order does.
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].first, all[i].first);
}

}  // namespace
}  // namespace velt::mgr::test
