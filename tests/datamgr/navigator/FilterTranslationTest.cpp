// The translation of the filter criteria into conditions: the worked
// examples, the refusals, the reading of dates, the kind condition and the
// joining into where_syntax and where_readable.

#include "datamgr/navigator/FilterTranslation.h"

#include "datamgr/core/global/StringTable.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace velt::mgr::navigator::test {
namespace {

// Strips blanks only, so a tab or line break at either end stays. A text of blanks alone gives an
// empty string, which keeps `npos` out of the arithmetic below: for "  ab " the first and last
// positions are 2 and 3, so two characters are taken.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The condition of criterion `index` for a text, the lists on the given
// entries; the refusal's message instead when it is refused.
std::string convert(int index, const std::string& text, int numberEntry = 0, int dateEntry = 0) {
    // One criterion is filled and the rest stay empty, so whatever comes back can only stem from
    // the text at `index`.
    FilterInputs inputs;
    inputs.texts[static_cast<std::size_t>(index)] = text;
    inputs.numberEntry = numberEntry;
    inputs.dateEntry = dateEntry;
    CriterionTexts criteria;
    CriterionTexts conditions;
    // No criterion has the index -2, so the comparison in the refused branch holds only if
    // ConvertCriteria really wrote the position.
    std::int16_t refused = -2;
    std::string message;
    if (ConvertCriteria(inputs, criteria, conditions, refused, message) == kRefused) {
        // EXPECT is needed here, since the ASSERT macros return without a value and compile only
        // in functions returning void.
        EXPECT_EQ(refused, index);
        // The prefix lets one string carry either outcome, so the case tables need a single
        // expected column for conditions and refusals alike.
        return "refused: " + message;
    }
    // The criterion handed back is the typed text without its outer blanks; blanks inside it, as
    // in "solar  cell", must survive.
    EXPECT_EQ(criteria[static_cast<std::size_t>(index)], trimmed(text));
    const std::string& fragment = conditions[static_cast<std::size_t>(index)];
    // Each converted token is followed by one blank.
    if (!fragment.empty()) {
        // The closing blank has to be tested before the return below trims it away; the expected
        // texts in the tables are therefore written without it.
        EXPECT_EQ(fragment.back(), ' ') << fragment;
    }
    return trimmed(fragment);
}

// The pointers own nothing. They refer to string literals or to the two constants below, which
// live at namespace scope and are never changed, so they stay valid for the whole run.
struct ConversionCase {
    // Becomes the last part of the test's name through the lambda of each suite, so it must be
    // unique within its table and made of ASCII letters and digits, without blanks or dashes.
    const char* name;
    int index;
    const char* text;
    // Range bounds are compared as text, which explains the expected upper ends: '2000-05-03'
    // sorts after '2000', so "1995~2000" must end at '2000-12-31' to include that day. For the
    // same reason '1998-06-31' serves as a month's end although June has no such day. The expiry
    // criterion holds plain years, and its bound '2005' is left as it is.
    const char* condition;  // or "refused: " and the message
    // Selects the column that is tested. For the number, 0 gives appl_num, 3 reg_num and 4
    // priority_nums; for the date, 0 gives appl_date, 3 reg_date and 4 priority_date. Cases of
    // other criteria leave it at 0.
    int entry = 0;          // cboNum or cboDate
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, GivesTheCondition) {
    const ConversionCase& c = GetParam();
    // The entry reaches only the list that belongs to the case's criterion; the other list stays
    // on its first entry.
    const int numberEntry = c.index == kCritNumber ? c.entry : 0;
    const int dateEntry = c.index == kCritDate ? c.entry : 0;
    // `convert` returns a std::string, so this compares characters and not pointers, even though
    // the expected side is a `const char*`.
    EXPECT_EQ(convert(c.index, c.text, numberEntry, dateEntry), c.condition) << c.text;
}

// The wording is spelled out here, so a change to the message text must be repeated in this file.
// The constants must also stay above the suites that take their `c_str()`.
const std::string kFirstOperator = "refused: 처음에 연산자 AND나 OR이 올 수 없습니다";
const std::string kRepeatedOperator = "refused: 연산자는 연속하여 사용할 수 없습니다";

// An operand turns into a LIKE between two "%", and operators are copied between operands as
// typed. NOT first fills its place with `like '%%'`, which matches any title that is not null, and
// then adds `AND title not like`; a trailing AND is completed by the same filler. No parentheses
// are added, so "a or b and c" is read by SQL as a or (b and c). An inner star turns into "%" when
// the word also has a star at an end: "*H01L*21*" gives '%H01L%21%', while "H01L*21" keeps its
// star.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ConversionTest,
    ::testing::Values(
        ConversionCase{"StarAtTheEndAddsNothing", kCritTitle, "저소음*", "title like '%저소음%'"},
        ConversionCase{"Or", kCritTitle, "핸드폰 or 휴대전화", "title like '%핸드폰%' or title like '%휴대전화%'"},
        ConversionCase{"AndNot", kCritTitle, "주사 and not 바늘",
                       "title like '%주사%' and title like '%%' AND title not like '%바늘%'"},
        ConversionCase{"AndBindsTighter", kCritTitle, "a or b and c",
                       "title like '%a%' or title like '%b%' and title like '%c%'"},
        ConversionCase{"OrNot", kCritTitle, "a or not b", "title like '%a%' or title like '%%' AND title not like '%b%'"},
        ConversionCase{"BlanksInsideStay", kCritTitle, "solar  cell", "title like '%solar  cell%'"},
        ConversionCase{"QuoteDoubled", kCritAssignee, "O'Neil", "assignees like '%O''Neil%'"},
        ConversionCase{"NumberStar", kCritNumber, "KR*", "appl_num like '%KR%'"},
        ConversionCase{"NumberDashIsACharacter", kCritNumber, "US1998-500123*", "appl_num like '%US1998-500123%'"},
        ConversionCase{"InnerStarWithEndStar", kCritIpc, "*H01L*21*", "ipc like '%H01L%21%'"},
        ConversionCase{"InnerStarAloneIsLiteral", kCritIpc, "H01L*21", "ipc like '%H01L*21%'"},
        ConversionCase{"CommaIsPartOfTheOperand", kCritAssigneeCountry, "US, KR", "assignees_country like '%US, KR%'"},
        ConversionCase{"DateYearStar", kCritDate, "1995*", "appl_date like '%1995%'"},
        ConversionCase{"TrailingOperator", kCritTitle, "a AND", "title like '%a%' AND title like '%%'"},
        ConversionCase{"AndAlone", kCritTitle, "AND", kFirstOperator.c_str()},
        ConversionCase{"OrAloneLowerCase", kCritTitle, "or", kFirstOperator.c_str()},
        ConversionCase{"AndFirst", kCritTitle, "and x", kFirstOperator.c_str()},
        ConversionCase{"AndOr", kCritTitle, "a AND OR b", kRepeatedOperator.c_str()},
        ConversionCase{"OrOrWithBlanks", kCritTitle, "a or   Or b", kRepeatedOperator.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty and blank texts give no condition at all, which is not a refusal. NOT may come first,
// unlike AND and OR, but needs a word after it. Typed "%" and "_" pass through unescaped and so
// act as LIKE wildcards, whereas a quote is doubled so that the whole text remains inside the SQL
// literal. In "NOT likely" the letters "like" within the operand must not be taken for the LIKE
// that is negated.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ConversionTest,
    ::testing::Values(
        ConversionCase{"Empty", kCritTitle, "", ""}, ConversionCase{"Blank", kCritTitle, "   ", ""},
        ConversionCase{"NotFirst", kCritTitle, "NOT x", "title like '%%' AND title not like '%x%'"},
        ConversionCase{"OperatorsAsTyped", kCritTitle, "a Or b", "title like '%a%' Or title like '%b%'"},
        ConversionCase{"ParenthesesAreCharacters", kCritTitle, "(a OR b)", "title like '%(a%' OR title like '%b)%'"},
        ConversionCase{"NotNegatesTheOperatorOnly", kCritTitle, "NOT likely",
                       "title like '%%' AND title not like '%likely%'"},
        ConversionCase{"LoneStar", kCritTitle, "*", "title like '%'"},
        ConversionCase{"StarFirst", kCritTitle, "*a*b", "title like '%a%b%'"},
        ConversionCase{"PercentAndUnderscoreStayWildcards", kCritTitle, "5%_x", "title like '%5%_x%'"},
        ConversionCase{"Bracket", kCritTitle, "[a]", "title like '%[a]%'"},
        ConversionCase{"Hostile", kCritTitle, "'); DELETE FROM ApplMain; --",
                       "title like '%''); DELETE FROM ApplMain; --%'"},
        ConversionCase{"Korean", kCritInventor, "홍길동", "inventors like '%홍길동%'"},
        ConversionCase{"PriorityCountryTestsTheNumbers", kCritPriorityCountry, "US", "priority_nums like '%US%'"},
        ConversionCase{"NumberOnRegistration", kCritNumber, "10*", "reg_num like '%10%'", 3},
        ConversionCase{"NumberOnPriority", kCritNumber, "JP*", "priority_nums like '%JP%'", 4},
        ConversionCase{"HiddenFi", kCritFi, "H01", "fis like '%H01%'"},
        ConversionCase{"ExpiryYear", kCritValid, "1999", "valid_thru like '%1999%'"},
        ConversionCase{"ExpiryRange", kCritValid, "1995-2005", "valid_thru BETWEEN '1995' AND '2005'"},
        ConversionCase{"ExpiryTooManyMarks", kCritValid, "1995-2000-2005",
                       "refused: 범위는 시작값과 끝값 두 개를 ~ (또는 -) 하나로 이어서 입력하십시오 (예: 1995~2000)"},
        ConversionCase{"NotAlone", kCritTitle, "not",
                       "refused: NOT만으로는 조건이 되지 않습니다. NOT 뒤에 제외할 단어를 입력하십시오"}),
    [](const auto& info) { return std::string(info.param.name); });

// Dates are stored "YYYY-MM-DD": compact bounds are read in that form, a
// dated operand with dashes is that day or month, and an upper bound takes
// in every date it is a prefix of.
INSTANTIATE_TEST_SUITE_P(
    DateReading, ConversionTest,
    ::testing::Values(
        ConversionCase{"CompactMonth", kCritDate, "199806*", "appl_date like '%1998-06%'"},
        ConversionCase{"CompactDays", kCritDate, "19980501~19990631",
                       "appl_date BETWEEN '1998-05-01' AND '1999-06-31'"},
        ConversionCase{"YearsTakeTheLastYearWhole", kCritDate, "1995~2000",
                       "appl_date BETWEEN '1995' AND '2000-12-31'"},
        ConversionCase{"MonthsTakeTheLastMonthWhole", kCritDate, "199801~199806",
                       "appl_date BETWEEN '1998-01' AND '1998-06-31'"},
        ConversionCase{"FullDates", kCritDate, "1998-05-01~1998-12-31",
                       "appl_date BETWEEN '1998-05-01' AND '1998-12-31'"},
        ConversionCase{"YearsWithADash", kCritDate, "1995-2000", "appl_date BETWEEN '1995' AND '2000-12-31'"},
        ConversionCase{"DashedMonth", kCritDate, "1998-05", "appl_date like '%1998-05%'"},
        ConversionCase{"DashedDay", kCritDate, "1998-5-1", "appl_date like '%1998-05-01%'"},
        ConversionCase{"CompactDay", kCritDate, "19980501", "appl_date like '%1998-05-01%'"},
        ConversionCase{"NotBeforeARange", kCritDate, "not 1995~2000",
                       "appl_date like '%%' AND appl_date NOT BETWEEN '1995' AND '2000-12-31'"},
        ConversionCase{"RangesJoined", kCritDate, "1990~1991 or 2000",
                       "appl_date BETWEEN '1990' AND '1991-12-31' or appl_date like '%2000%'"},
        ConversionCase{"RegistrationDate", kCritDate, "2001*", "reg_date like '%2001%'", 3},
        ConversionCase{"PriorityDate", kCritDate, "1995~1996", "priority_date BETWEEN '1995' AND '1996-12-31'", 4},
        ConversionCase{"QuoteInABound", kCritDate, "a'~b", "appl_date BETWEEN 'a''' AND 'b'"},
        ConversionCase{"ThreeBounds", kCritDate, "1995~2000~2005",
                       "refused: 범위는 시작값과 끝값 두 개를 ~ (또는 -) 하나로 이어서 입력하십시오 (예: 1995~2000)"},
        ConversionCase{"MissingUpperBound", kCritDate, "1995~",
                       "refused: 범위는 시작값과 끝값 두 개를 ~ (또는 -) 하나로 이어서 입력하십시오 (예: 1995~2000)"},
        ConversionCase{"FullDateWithTooManyDashes", kCritDate, "1998-05-01-02",
                       "refused: 범위는 시작값과 끝값 두 개를 ~ (또는 -) 하나로 이어서 입력하십시오 (예: 1995~2000)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts a good criterion before the refused one and another good one after it, to pin down what the
// output arrays hold when the conversion breaks off.
TEST(ConvertCriteriaTest, StopsAtTheRefusedCriterion) {
    FilterInputs inputs;
    inputs.texts[kCritTitle] = " cell ";
    inputs.texts[kCritAssignee] = "AND x";
    inputs.texts[kCritIpc] = "H01";
    CriterionTexts criteria;
    CriterionTexts conditions;
    std::int16_t index = -1;
    std::string message;
    ASSERT_EQ(ConvertCriteria(inputs, criteria, conditions, index, message), kRefused);
    EXPECT_EQ(index, kCritAssignee);
    // The same refusal as the case "and x" in the worked examples, here compared with the string
    // table entry instead of the literal.
    EXPECT_EQ(message, LoadResString(1114));
    EXPECT_EQ(criteria[kCritTitle], "cell");
    EXPECT_EQ(trimmed(conditions[kCritTitle]), "title like '%cell%'");
    // The refused criterion's text is already stored when the refusal comes, yet its condition
    // stays empty; callers can rely on both.
    EXPECT_EQ(criteria[kCritAssignee], "AND x");
    EXPECT_EQ(conditions[kCritAssignee], "");
    EXPECT_EQ(criteria[kCritIpc], "");  // not read
    EXPECT_EQ(conditions[kCritIpc], "");
}

// A word beyond the database's limit for LIKE patterns (50,000 bytes with
// its two "%") is refused in every criterion, naming it; the longest word
// allowed gives a condition that the database runs.
TEST(ConvertCriteriaTest, RefusesAWordLongerThanTheLikePatternLimit) {
    const std::string tooLong(100000, 'a');
    // The limit has to hold for each criterion, including those whose texts may be read as
    // numbers, dates or ranges.
    for (int i = 0; i < kCriteria; ++i) {
        const std::string result = convert(i, tooLong);
        // `rfind` with position 0 can match only at the very start, so this is a test for the
        // prefix; the message goes on after these words.
        EXPECT_EQ(result.rfind("refused: 검색어 하나가 너무 깁니다", 0), 0u)
            << "criterion " << i << ": " << result.substr(0, 80);
    }
    // Nine characters are just the length of "refused: ", so these two lines check that a refusal
    // happens, not which one. The first has a short word before the long one, the second puts the
    // long text in a range bound, which would go into BETWEEN rather than LIKE.
    EXPECT_EQ(convert(kCritTitle, "x " + tooLong).substr(0, 9), "refused: ");
    EXPECT_EQ(convert(kCritDate, "1995~" + tooLong).substr(0, 9), "refused: ");

    // 49,998 characters plus the two "%" make exactly 50,000 bytes, the largest pattern still
    // accepted.
    const std::string longest(49998, 'a');
    const std::string condition = convert(kCritAbstract, longest);
    ASSERT_EQ(condition, "abstract like '%" + longest + "%'");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    char* error = nullptr;
    // The inner SELECT supplies one row with a column named abstract, so the condition runs
    // without any table. The row is needed because SQLite checks the pattern length when LIKE is
    // evaluated; whether the row matches does not matter.
    const std::string sql = "SELECT 1 FROM (SELECT 'a' AS abstract) WHERE " + condition;
    // `error` stays null on success, hence the fallback to an empty text in the message;
    // `sqlite3_free` accepts null as well.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST(ConvertCriteriaTest, ReadsOnlyTheFirst99Words) {
    std::string text;
    // With no operator among them, the 99 words form a single operand, blanks included.
    for (int i = 1; i <= 99; ++i) text += "w" + std::to_string(i) + " ";
    // If these words were read, "AND OR" would be refused as a repeated operator, so getting a
    // condition at all already shows the cut.
    text += "AND OR tail";  // words 100 to 102: neither read nor refused
    const std::string condition = convert(kCritTitle, text);
    EXPECT_EQ(condition, "title like '%" + trimmed(text.substr(0, text.find("AND OR"))) + "%'");
}

// The kind condition by the state option (rows) and the class boxes
// (columns: both, patent only, utility only, neither).
TEST(KindConditionTest, ThreeStatesByFourClassChoices) {
    // In the table the second digit of a class follows the box, 1 for patent and 2 for utility,
    // and the first digit follows the state. Published with both boxes also asks for `is null`,
    // because `like '%'` does not match a null class. None must give the same conditions as
    // Registered, and with neither box the class is compared with 'XX', a value no other cell
    // uses.
    const struct {
        PublicationState state;
        const char* conditions[4];
    } table[] = {
        {PublicationState::Published,
         {"(patent_class like '%' OR patent_class is null)",
          "(patent_class = '11' OR patent_class = '21' OR patent_class = '31')",
          "(patent_class = '12' OR patent_class = '22' OR patent_class = '32')", "(patent_class = 'XX')"}},
        {PublicationState::Announced,
         {"(patent_class = '31' OR patent_class = '32')", "(patent_class = '31')", "(patent_class = '32')",
          "(patent_class = 'XX')"}},
        {PublicationState::Registered,
         {"(patent_class = '21' OR patent_class = '22')", "(patent_class = '21')", "(patent_class = '22')",
          "(patent_class = 'XX')"}},
        {PublicationState::None,
         {"(patent_class = '21' OR patent_class = '22')", "(patent_class = '21')", "(patent_class = '22')",
          "(patent_class = 'XX')"}},
    };
    // The order of these pairs must match the order of the four conditions in each row above.
    const bool boxes[4][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& row : table)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(KindCondition(boxes[k][0], boxes[k][1], row.state), row.conditions[k])
                << "state " << static_cast<int>(row.state) << ", boxes " << k;
}

// Each test calls `build` first and then examines the members it fills. The conditions are kept as
// well as the joined text, because CountCondition works on them directly.
class WholeFilterTest : public ::testing::Test {
protected:
    // An ASSERT that fails in here leaves only this function; the calling test goes on with empty
    // `syntax` and `readable` and fails on its own comparisons.
    void build(int dateEntry) {
        FilterInputs inputs;
        inputs.texts[kCritTitle] = "solar cell";
        inputs.texts[kCritDate] = "1995*";
        inputs.dateEntry = dateEntry;
        std::int16_t index = 0;
        std::string message;
        ASSERT_EQ(ConvertCriteria(inputs, criteria, conditions, index, message), kConverted);
        // The date entry is passed a second time because it decides two things: the column during
        // the conversion, and the place and form of the date condition while joining.
        syntax = WhereSyntax(conditions, dateEntry, KindCondition(true, true, PublicationState::Published));
        // Built from the typed criteria, not from the SQL conditions, so the star of "1995*" is
        // still visible in it.
        readable = WhereReadable(criteria, criterionLabels());
    }
    CriterionTexts criteria;
    CriterionTexts conditions;
    std::string syntax;
    std::string readable;
};

TEST_F(WholeFilterTest, JoinsTheCriteriaAndTheKindCondition) {
    build(0);
    // Trimming touches only the ends, so the two blanks before the last AND are part of the
    // expected text. The parentheses around each criterion keep an `or` inside one from reaching
    // over the AND to its neighbours.
    EXPECT_EQ(trimmed(syntax),
              "(title like '%solar cell%') AND (appl_date like '%1995%')  AND (patent_class like '%' OR patent_class "
              "is null)");
    EXPECT_EQ(trimmed(readable), "명칭:solar cell   일자선택:1995*");
    // Compared without `trimmed`: the condition for counting comes without the closing blank and
    // without parentheses or the kind condition.
    EXPECT_EQ(CountCondition(conditions, kCritDate, 0), "appl_date like '%1995%'");
}

TEST_F(WholeFilterTest, PutsThePriorityDateLastAsASubSelect) {
    build(kPriorityDateEntry);
    // The priority date is looked up in ApplPriority and tied back through appl_num. The blank
    // before the inner closing parenthesis is the one that ends the converted fragment.
    EXPECT_EQ(trimmed(syntax),
              "(title like '%solar cell%') AND (appl_num IN (SELECT appl_num FROM ApplPriority WHERE priority_date "
              "like '%1995%' )) AND (patent_class like '%' OR patent_class is null)");
    EXPECT_EQ(CountCondition(conditions, kCritDate, kPriorityDateEntry),
              "appl_num IN (SELECT appl_num FROM ApplPriority WHERE priority_date like '%1995%' )");
}

TEST(WhereSyntaxTest, WithoutCriteriaIsTheKindConditionAlone) {
    CriterionTexts none;
    EXPECT_EQ(WhereSyntax(none, 0, "(patent_class = 'XX')"), "(patent_class = 'XX')");
    // Choosing the priority date without typing a date must not produce an empty sub-select or a
    // stray AND.
    EXPECT_EQ(WhereSyntax(none, kPriorityDateEntry, "(patent_class = '21')"), "(patent_class = '21')");
    EXPECT_EQ(WhereReadable(none, criterionLabels()), "");
}

TEST(CriterionLabelsTest, NamesEveryCriterion) {
    const CriterionTexts labels = criterionLabels();
    EXPECT_EQ(labels[kCritTitle], "명칭");
    EXPECT_EQ(labels[kCritNumber], "번호선택");
    EXPECT_EQ(labels[kCritDate], "일자선택");
    EXPECT_EQ(labels[kCritValid], "예상권리만료년도");
    EXPECT_EQ(labels[kCritCodeImportance], "중요도코드");
    EXPECT_EQ(labels[kCritUscode], "USCode");
    EXPECT_EQ(labels[kCritFi], "FI");
    // Covers the criteria not compared by name above, so that an index without a label is noticed;
    // the failing index is printed.
    for (int i = 0; i < kCriteria; ++i) EXPECT_FALSE(labels[static_cast<std::size_t>(i)].empty()) << i;
}

}  // namespace
}  // namespace velt::mgr::navigator::test
