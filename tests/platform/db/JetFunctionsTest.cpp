/*
 * Evaluates SQL expressions over a Connection and compares the results, or the error texts, with
 * those Jet gives. A table of cases drives one parameterized test, which puts each expression
 * behind SELECT and checks either a value or a message. Those cases share one database, opened
 * once for the suite, which they can do because none of them writes. The remaining tests use the
 * functions inside DELETE, INSERT and SELECT statements, each in a database of its own.
 */
#include "platform/db/Connection.h"

#include "TempFolder.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <regex>
#include <string>

using namespace velt::db;
using velt::db::test::TempFolder;

namespace {

// One Jet expression evaluated by SQLite: the value it gives, or the error
// text it raises.
struct JetCase {
    // Becomes part of the gtest name, so it has to be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // Stands alone after SELECT with no table behind it, so it can use literals and function calls
    // but no columns.
    const char* expr;
    // Compared only when `error` is null.
    Variant expected;
    // Null in the rows that expect a value, which can therefore leave it out; otherwise the whole
    // message the expression has to raise.
    const char* error = nullptr;
};

// Fills the `expected` place of a row that expects an error, so that the error text lands in the
// fourth member. The value itself is never compared.
Variant err() {
    return Variant();
}

// These texts are compared in full with what(), so a change of wording in the functions fails the
// cases that use them.
const char* const kNull = "Invalid use of Null";
const char* const kBadCall = "Invalid procedure call or argument";
const char* const kMismatch = "Type mismatch";
const char* const kOverflow = "Overflow";

// Some rows differ only in the rounding rule: CInt(2.5) goes to the even neighbour, 2, while
// Format(2.5, '0') rounds away from zero, to 3. InStr's start skips characters but its result
// still counts from the first one: in '가a가a' a search from 3 finds the letter at 4. Val('&HFFFF')
// reads four hex digits as a signed 16-bit number, 65535 - 65536 = -1. A Null text mostly gives
// Null back, whereas CStr, CInt and a Null start for Mid raise an error.
const JetCase kCases[] = {
    // Mid: 1-based, counted in characters.
    {"mid_ascii", "Mid('abcdef', 2, 3)", "bcd"},
    {"mid_to_end", "Mid('abcdef', 4)", "def"},
    {"mid_korean", "Mid('특허분석시스템', 3, 2)", "분석"},
    {"mid_korean_to_end", "Mid('특허분석', 2)", "허분석"},
    {"mid_start_past_end", "Mid('abc', 5)", ""},
    {"mid_length_past_end", "Mid('abc', 2, 10)", "bc"},
    {"mid_zero_length", "Mid('abc', 2, 0)", ""},
    {"mid_of_number", "Mid(12345, 2, 2)", "23"},
    {"mid_start_rounds_half_even", "Mid('abcdef', 2.5, 1)", "b"},
    {"mid_null_text", "Mid(NULL, 1, 2)", Variant::null()},
    {"mid_start_zero", "Mid('abc', 0)", err(), kBadCall},
    {"mid_negative_length", "Mid('abc', 1, -1)", err(), kBadCall},
    {"mid_null_start", "Mid('abc', NULL)", err(), kNull},
    // Left and Right, called by their quoted names.
    {"left_korean", "\"Left\"('특허분석', 2)", "특허"},
    {"left_longer_than_text", "\"Left\"('ab', 5)", "ab"},
    {"left_null", "\"Left\"(NULL, 2)", Variant::null()},
    {"left_negative", "\"Left\"('ab', -1)", err(), kBadCall},
    {"right_korean", "\"Right\"('특허분석', 2)", "분석"},
    {"right_longer_than_text", "\"Right\"('ab', 5)", "ab"},
    {"right_zero", "\"Right\"('ab', 0)", ""},
    // Len.
    {"len_korean", "Len('한글 텍스트')", 6},
    {"len_empty", "Len('')", 0},
    {"len_of_number", "Len(123)", 3},
    {"len_of_real", "Len(2.5)", 3},
    {"len_null", "Len(NULL)", Variant::null()},
    {"len_of_trimmed_blanks", "Len(Trim('   '))", 0},
    // InStr.
    {"instr_found", "InStr('H01M/10', '/')", 5},
    {"instr_absent", "InStr('H01M', '/')", 0},
    {"instr_korean", "InStr('특허분석', '분석')", 3},
    {"instr_after_korean", "InStr(2, '가a가a', 'a')", 2},
    {"instr_start_skips_first", "InStr(3, '가a가a', 'A')", 4},
    {"instr_ignores_ascii_case", "InStr('ABC', 'b')", 2},
    {"instr_empty_needle", "InStr('abc', '')", 1},
    {"instr_empty_text", "InStr('', 'a')", 0},
    {"instr_start_past_end", "InStr(5, 'abc', 'c')", 0},
    {"instr_null_text", "InStr(NULL, 'a')", Variant::null()},
    {"instr_null_needle", "InStr('a', NULL)", Variant::null()},
    {"instr_start_zero", "InStr(0, 'abc', 'a')", err(), kBadCall},
    // Trims remove blanks only.
    {"trim_blanks", "Trim('  a b  ')", "a b"},
    {"trim_keeps_tabs", "Trim(char(9) || 'a' || char(9))", "\ta\t"},
    {"trim_keeps_ideographic_space", "Trim('　가　')", "　가　"},
    {"ltrim", "LTrim('  a  ')", "a  "},
    {"rtrim", "RTrim('  a  ')", "  a"},
    {"trim_null", "Trim(NULL)", Variant::null()},
    {"trim_of_number", "Trim(5)", "5"},
    {"trim_of_real", "Trim(2.5)", "2.5"},
    {"ltrim_of_number", "LTrim(-7)", "-7"},
    {"trim_empty", "Trim('')", ""},
    {"trim_korean_between_blanks", "Trim('  특허 분석  ')", "특허 분석"},
    {"trim_keeps_what_follows_a_nul", "Len(Trim(' a' || char(0) || 'b '))", 3},
    {"rtrim_null", "RTrim(NULL)", Variant::null()},
    // Case.
    {"ucase_ascii_and_korean", "UCase('abc가')", "ABC가"},
    {"ucase_latin1", "UCase('àéþ')", "ÀÉÞ"},
    {"ucase_fullwidth", "UCase('ａｂ')", "ＡＢ"},
    {"lcase_latin1", "LCase('ÀÉ×')", "àé×"},
    {"lcase_null", "LCase(NULL)", Variant::null()},
    // Val.
    {"val_plain", "Val('2001')", 2001},
    {"val_leading_number", "Val('12abc')", 12},
    {"val_blanks_inside_number", "Val(' 1 2 3')", 123},
    {"val_tab_and_line_feed_inside", "Val(char(9) || '7' || char(10) || '8')", 78},
    {"val_decimal", "Val('3.5kg')", 3.5},
    {"val_comma_stops", "Val('1,000')", 1},
    {"val_second_point_stops", "Val('1.2.3')", 1.2},
    {"val_letters", "Val('abc')", 0},
    {"val_empty", "Val('')", 0},
    {"val_negative", "Val('-12.5')", -12.5},
    {"val_sign_then_blank", "Val('- 5')", -5},
    {"val_double_sign", "Val('--5')", 0},
    {"val_exponent", "Val('1e3')", 1000.0},
    {"val_dangling_exponent", "Val('12e')", 12},
    {"val_point_first", "Val('.5')", 0.5},
    {"val_hex", "Val('&H1F')", 31},
    {"val_hex_16bit", "Val('&HFFFF')", -1},
    {"val_octal", "Val('&O17')", 15},
    {"val_of_number", "Val(42)", 42},
    {"val_null", "Val(NULL)", Variant::null()},
    // Nz.
    {"nz_null_with_default", "Nz(NULL, 'x')", "x"},
    {"nz_null_without_default", "Nz(NULL)", ""},
    {"nz_zero_stays", "Nz(0, 5)", 0},
    {"nz_empty_text_stays", "Nz('', 'x')", ""},
    // IIf.
    {"iif_true", "IIf(1, 'a', 'b')", "a"},
    {"iif_comparison", "IIf(2 > 3, 'a', 'b')", "b"},
    {"iif_null_is_false", "IIf(NULL, 'a', 'b')", "b"},
    {"iif_numeric_text", "IIf('0', 'a', 'b')", "b"},
    {"iif_true_text", "IIf('True', 'a', 'b')", "a"},
    {"iif_other_text", "IIf('abc', 'a', 'b')", err(), kMismatch},
    // Conversions.
    {"cstr_integer", "CStr(10)", "10"},
    {"cstr_real", "CStr(2.5)", "2.5"},
    {"cstr_whole_real", "CStr(2.0)", "2"},
    {"cstr_null", "CStr(NULL)", err(), kNull},
    {"cint_half_to_even_down", "CInt(2.5)", 2},
    {"cint_half_to_even_up", "CInt(3.5)", 4},
    {"cint_negative_half", "CInt(-2.5)", -2},
    {"cint_text", "CInt('2.5')", 2},
    {"cint_max", "CInt(32767)", 32767},
    {"cint_overflow", "CInt(32768)", err(), kOverflow},
    {"cint_bad_text", "CInt('x')", err(), kMismatch},
    {"cint_null", "CInt(NULL)", err(), kNull},
    {"clng_half", "CLng(1000000.5)", 1000000},
    {"clng_overflow", "CLng(2147483648)", err(), kOverflow},
    // Dates.
    {"year_of_date", "Year('1998-03-02')", 1998},
    {"year_of_date_time", "Year('2001-12-31 23:59:59')", 2001},
    {"year_slashes_short_fields", "Year('1998/3/2')", 1998},
    {"year_of_serial", "Year(36526)", 2000},
    {"month_of_date", "Month('1998-03-02')", 3},
    {"month_of_serial", "Month(36526)", 1},
    {"year_null", "Year(NULL)", Variant::null()},
    {"year_of_year_only", "Year('1998')", err(), kMismatch},
    {"year_of_bad_day", "Year('1998-02-30')", err(), kMismatch},
    {"year_of_leap_day", "Year('2000-02-29')", 2000},
    // Format.
    {"format_zero_pad", "Format(5, '0000')", "0005"},
    {"format_zero_pad_text", "Format('12', '0000')", "0012"},
    {"format_wider_than_pattern", "Format(12345, '0000')", "12345"},
    {"format_rounds_half_away", "Format(2.5, '0')", "3"},
    {"format_negative_half_away", "Format(-2.5, '0')", "-3"},
    {"format_grouped_decimals", "Format(1234.5678, '#,##0.00')", "1,234.57"},
    {"format_carry", "Format(9.99, '0.0')", "10.0"},
    {"format_small_rounds_up", "Format(0.06, '0.0')", "0.1"},
    {"format_negative", "Format(-3.14159, '0.00')", "-3.14"},
    {"format_optional_decimals", "Format(2.5, '0.##')", "2.5"},
    {"format_non_number_unchanged", "Format('abc', '0000')", "abc"},
    {"format_year", "Format('1998-03-02', 'yyyy')", "1998"},
    {"format_date", "Format('1998-03-02 10:20:30', 'yyyy-mm-dd')", "1998-03-02"},
    {"format_compact_date", "Format('1998-3-2', 'yyyymmdd')", "19980302"},
    {"format_time_minutes", "Format('1998-03-02 10:05:09', 'hh:mm:ss')", "10:05:09"},
    {"format_serial_date", "Format(36526, 'yyyy-mm-dd')", "2000-01-01"},
    {"format_non_date_unchanged", "Format('abc', 'yyyy')", "abc"},
    {"format_null", "Format(NULL, '0000')", Variant::null()},
};

// gtest builds a new fixture object for each case, so the folder and the connection are static;
// otherwise every row of the table would create and open a database.
class JetFunctions : public ::testing::TestWithParam<JetCase> {
protected:
    // The folder comes first because the database file is created inside it.
    static void SetUpTestSuite() {
        s_dir = std::make_unique<TempFolder>();
        s_conn = std::make_unique<Connection>(*s_dir / "jet.db");
    }
    // The reverse of the set-up: the connection is closed before the folder that holds its file
    // goes.
    static void TearDownTestSuite() {
        s_conn.reset();
        s_dir.reset();
    }
    static std::unique_ptr<TempFolder> s_dir;
    static std::unique_ptr<Connection> s_conn;
};
// Both are null until SetUpTestSuite fills them, which gtest does before the first case of the
// suite runs.
std::unique_ptr<TempFolder> JetFunctions::s_dir;
std::unique_ptr<Connection> JetFunctions::s_conn;

}  // namespace

// Takes one of two paths by `error`: the message is checked when there is one, the value
// otherwise.
TEST_P(JetFunctions, GivesJetResult) {
    const JetCase& c = GetParam();
    std::string sql = std::string("SELECT ") + c.expr;
    if (c.error) {
        // Caught by hand and not with EXPECT_THROW, because the message has to be looked at as
        // well. An exception of another type is not caught here and fails the case through gtest.
        try {
            Variant v = s_conn->scalar(sql);
            // Reached only when the expression gave a value; printing that value shows what came
            // in place of the error.
            ADD_FAILURE() << c.expr << " gave " << v << " instead of an error";
        } catch (const DbError& e) {
            // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(e.what(), c.error) << c.expr;
        }
    } else {
        EXPECT_EQ(s_conn->scalar(sql), c.expected) << c.expr;
    }
}

// Names each case after its row instead of its index, so a failure or a filter points to the row
// by name.
INSTANTIATE_TEST_SUITE_P(Cases, JetFunctions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JetCase>& info) { return std::string(info.param.name); });

// Three of the six rows go: the empty text, the three blanks and the Null. The tab stays because
// Trim cuts blanks only, which leaves Len at 1, and ' 가 ' still has one character after trimming.
TEST(JetFunctionsInStatements, CleanupOfBlankNumbersRemovesOnlyBlankRows) {
    TempFolder dir;
    Connection conn(dir / "s.db");
    conn.execute("CREATE TABLE ApplMainAgt (appl_num TEXT)");
    // Bound as parameters, so the Null and the tab reach the table as they are, without quoting in
    // the SQL text.
    for (const Variant& v :
         {Variant("KR1"), Variant(""), Variant("   "), Variant::null(), Variant("\t"), Variant(" 가 ")})
        conn.execute("INSERT INTO ApplMainAgt VALUES (?)", {v});
    // The IS NULL test is needed beside Len: for a Null number Len(Trim(...)) is Null, Null < 1 is
    // not true, and the row would stay.
    EXPECT_EQ(conn.execute("DELETE FROM ApplMainAgt WHERE appl_num IS NULL OR Len(Trim(appl_num)) < 1"), 3);
    // The order of rowid is the order of insertion here, so KR1 comes first and the tab second.
    Recordset rs(conn, "SELECT appl_num FROM ApplMainAgt ORDER BY rowid");
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs[0], Variant("KR1"));
    rs.moveNext();
    EXPECT_EQ(rs[0], Variant("\t"));
}

// The text Now() stores has to have the fixed form below and also be readable by Year, which takes
// it back from the column.
TEST(JetFunctionsInStatements, NowIsLocalTimeText) {
    TempFolder dir;
    Connection conn(dir / "n.db");
    conn.execute("CREATE TABLE ArcJobLog (job_id INTEGER PRIMARY KEY AUTOINCREMENT, reg_date TEXT)");
    conn.execute("INSERT INTO ArcJobLog (reg_date) VALUES (Now())");
    std::string now = conn.scalar("SELECT reg_date FROM ArcJobLog").toString();
    // regex_match has to cover the whole text, so a fraction of a second or a zone after the
    // seconds would fail.
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << now;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // tm_year counts from 1900, hence the addition in the comparison below.
    localtime_r(&t, &tm);
    // The year can only differ when the test runs across midnight of New Year.
    EXPECT_NEAR(conn.scalar("SELECT Year(reg_date) FROM ArcJobLog").toInt64(), tm.tm_year + 1900, 1);
}

// SQLite picks a function by its name, ignoring case, and by its number of arguments. The
// one-argument Trim therefore leaves the built-in trim(text, characters) reachable, which strips
// the x's from both ends here.
TEST(JetFunctionsInStatements, SqliteBuiltinsOfOtherArgumentCountsRemain) {
    TempFolder dir;
    Connection conn(dir / "b.db");
    EXPECT_EQ(conn.scalar("SELECT trim('xxaxx', 'x')"), Variant("a"));
    EXPECT_EQ(conn.scalar("SELECT printf('%05d', 42)"), Variant("00042"));
    EXPECT_EQ(conn.scalar("SELECT instr('abc', 'c')"), Variant(3));
}
