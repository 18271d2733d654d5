/*
 * Checks the table function list_items, which splits a text at a separator into rows of position,
 * item and the entry at the same position of a second list, both raw and trimmed. The helpers
 * flatten the rows of a query into one string, so a case can state its whole result as a literal.
 * One table of cases covers the raw columns and another the trimmed ones, and a further test runs
 * both tables to hold the two kinds of column against each other. The remaining tests cover the
 * item limit, joins with a table and refused arguments.
 */
#include "platform/db/ListItems.h"

#include "TempFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

// "a:b=c" for every row of a query of three columns, a space between rows.
std::string describeRows(Connection& conn, const std::string& sql, const Params& params) {
    Recordset rs(conn, sql, params);
    std::string out;
    for (; !rs.eof(); rs.moveNext()) {
        if (!out.empty()) out += " ";
        // toString() throws on a Null, so a query whose columns can be Null has to replace it
        // first, as trimmedOf does with coalesce.
        out += rs.field(0).toString() + ":" + rs.field(1).toString() + "=" + rs.field(2).toString();
    }
    return out;
}

// "pos:item=paired" for every row list_items gives for the arguments.
std::string itemsOf(Connection& conn, const Variant& list, const Variant& paired, bool withPaired = true) {
    // Leaving the second list out calls the two-argument form, which is a different call from
    // passing Null for it.
    return withPaired ? describeRows(conn, "SELECT pos, item, paired FROM list_items(?, '|', ?)", {list, paired})
                      : describeRows(conn, "SELECT pos, item, paired FROM list_items(?, '|')", {list});
}

// Used by both tables of cases; only the form of `expected` differs, as itemsOf or trimmedOf
// writes it.
struct ListCase {
    const char* name;
    Variant list;
    Variant paired;
    // An empty text means that the list gives no row at all.
    const char* expected;
};

// A lone separator splits into two empty items, while an empty or blank list gives no rows. The
// first list sets the number of rows: with A|B|C beside KR|US the third item is paired with "",
// and with A|B beside four entries the last two are dropped.
const ListCase kCases[] = {
    {"null_list", Variant::null(), "KR", ""},
    {"empty_list", "", "KR", ""},
    {"blanks_only", "   ", "KR", ""},
    {"separators_only_give_empty_items", "|", "", "1:= 2:="},
    {"empty_items_kept_untrimmed", " A || B ", "", "1: A = 2:= 3: B ="},
    {"paired_by_position_shorter_padded", "A|B|C", "KR|US", "1:A=KR 2:B=US 3:C="},
    {"paired_longer_cut", "A|B", "KR|US|JP|DE", "1:A=KR 2:B=US"},
    {"paired_null", "A|B", Variant::null(), "1:A= 2:B="},
    {"paired_blank_gives_nothing", "A|B", "  ", "1:A= 2:B="},
    {"paired_untrimmed", "A", " 2000-03-15 ", "1:A= 2000-03-15 "},
    {"korean_items", "삼성전자|엘지", "KR|KR", "1:삼성전자=KR 2:엘지=KR"},
    {"other_separators_are_text", "A$B, C", "", "1:A$B, C="},
};

class ListItemsTest : public ::testing::TestWithParam<ListCase> {
protected:
    // Declared before the connection, so it is created earlier and destroyed later than the
    // database opened in it.
    TempFolder folder;
    Connection conn{folder / "list.db"};
};

TEST_P(ListItemsTest, SplitsAsTheSystemsSplitterDoes) {
    const ListCase& c = GetParam();
    EXPECT_EQ(itemsOf(conn, c.list, c.paired), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListItemsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// "pos:trimmed=paired_trimmed", NULL shown as "-".
std::string trimmedOf(Connection& conn, const Variant& list, const Variant& paired) {
    // The dash keeps Null apart from an empty text, which would print as nothing; a trimmed column
    // that gave '' instead of Null would show up.
    return describeRows(conn,
                        "SELECT pos, coalesce(trimmed, '-'), coalesce(paired_trimmed, '-') FROM list_items(?, '|', ?)",
                        {list, paired});
}

// Items that trim to nothing keep their row and position: 'A||  |B' beside ' |  ||JP' gives four
// rows, with Null for items 2 and 3 and for the first three paired entries, so B still meets JP at
// 4.
const ListCase kTrimmedCases[] = {
    {"blanks_cut_at_both_ends", " A |B  |  C", " KR|US |", "1:A=KR 2:B=US 3:C=-"},
    {"empty_and_blank_items_are_null", "A||  |B", " |  ||JP", "1:A=- 2:-=- 3:-=- 4:B=JP"},
    {"inner_blanks_kept", " Kim  Lee | O'Brien ", " 2000-03-15 ", "1:Kim  Lee=2000-03-15 2:O'Brien=-"},
    {"only_blanks_are_cut", "\tA \t| \nB", "", "1:\tA \t=- 2:\nB=-"},
    {"paired_missing", "A|B", Variant::null(), "1:A=- 2:B=-"},
    {"korean_items", " 삼성 전자 |엘지 ", "KR | KR", "1:삼성 전자=KR 2:엘지=KR"},
};

// Adds nothing but a name of its own, so that its tests are instantiated with kTrimmedCases and
// not with kCases.
class ListItemsTrimmedTest : public ListItemsTest {};

TEST_P(ListItemsTrimmedTest, GivesTheItemsTrimmedAndEmptyAsNull) {
    const ListCase& c = GetParam();
    EXPECT_EQ(trimmedOf(conn, c.list, c.paired), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListItemsTrimmedTest, ::testing::ValuesIn(kTrimmedCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// The trimmed columns are exactly what the statements wrote before them,
// NULLIF(Trim(x), ''), for every list of both tables.
TEST_F(ListItemsTrimmedTest, AgreeWithTrimOfTheRawColumns) {
    // As a TEST_F this has no parameter to ask for, so it goes through the cases itself, in one
    // database.
    std::vector<ListCase> all(std::begin(kCases), std::end(kCases));
    all.insert(all.end(), std::begin(kTrimmedCases), std::end(kTrimmedCases));
    for (const ListCase& c : all) {
        // IS NOT compares Null like a value. With <> a Null on either side would give Null, and a
        // row where only one side is Null would not be counted.
        const Variant differing = conn.scalar(
            "SELECT count(*) FROM list_items(?, '|', ?) WHERE trimmed IS NOT NULLIF(Trim(item), '') "
            "OR paired_trimmed IS NOT NULLIF(Trim(paired), '')",
            {c.list, c.paired});
        EXPECT_EQ(differing, Variant(0)) << c.name;
    }
}

class ListItemsLimitsTest : public ::testing::Test {
protected:
    TempFolder folder;
    Connection conn{folder / "list.db"};
};

// At most 99 items: the 99th ends at the 99th separator and the rest of the
// text is dropped, also from the paired list.
TEST_F(ListItemsLimitsTest, KeepsAtMost99Items) {
    std::string list;
    // Builds N1|N2|...|N120, so each item tells its position. std::string("N") makes the + a
    // string addition, as two C strings cannot be added.
    for (int i = 1; i <= 120; ++i) list += (i > 1 ? "|" : "") + std::string("N") + std::to_string(i);
    // The aggregates give a single row, which is read without moving. The CASE is Null at every
    // other position and max skips Nulls, so the third column is the item at 99.
    Recordset rs(conn, "SELECT count(*), max(pos), max(CASE WHEN pos = 99 THEN item END) FROM list_items(?, '|', ?)",
                 {list, list});
    EXPECT_EQ(rs.field(0), Variant(99));
    EXPECT_EQ(rs.field(1), Variant(99));
    EXPECT_EQ(rs.field(2), Variant("N99"));
}

// Without the second list every item stands beside ""; the function joins
// each row of a table with its own items, in list order.
TEST_F(ListItemsLimitsTest, JoinsEachRowWithItsOwnItems) {
    conn.execute("CREATE TABLE t (id INTEGER, names TEXT)");
    conn.execute("INSERT INTO t VALUES (1, 'A|B'), (2, NULL), (3, 'C')");
    // The list argument comes from the current row of t. Row 2 has a Null list and so no items,
    // and the join leaves it out.
    Recordset rs(conn, "SELECT t.id, s.item, s.paired FROM t, list_items(t.names, '|') s ORDER BY t.id, s.pos");
    std::vector<std::string> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.push_back(rs.field(0).toString() + rs.field(1).toString() + "[" + rs.field(2).toString() + "]");
    EXPECT_EQ(rows, (std::vector<std::string>{"1A[]", "1B[]", "3C[]"}));
    // The empty Variant is only a placeholder: with `false` it is not passed to the query.
    EXPECT_EQ(itemsOf(conn, "X|Y", Variant(), false), "1:X= 2:Y=");
}

// The separator has to be exactly one character, so both a longer text and Null make the statement
// fail.
TEST_F(ListItemsLimitsTest, RefusesASeparatorOfOtherThanOneCharacter) {
    EXPECT_THROW(conn.scalar("SELECT count(*) FROM list_items('A|B', '||')"), DbError);
    EXPECT_THROW(conn.scalar("SELECT count(*) FROM list_items('A|B', NULL)"), DbError);
    // The list itself is required.
    EXPECT_THROW(conn.scalar("SELECT count(*) FROM list_items()"), DbError);
}

}  // namespace
