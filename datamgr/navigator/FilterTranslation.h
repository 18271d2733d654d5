#pragma once
// The translation of the filter dialog's criteria into the subject's filter
// condition, without widgets: each criterion is a short expression typed by
// the analyst (words joined by AND, OR and NOT, "*" as a wildcard, "~" or
// "-" between the ends of a date or year range) and becomes an SQL
// condition on one column of ApplMain; the criteria, the class boxes and the
// state option together become where_syntax, and the criteria alone the
// readable where_readable, which the dialog stores in FilterItemInfo.
//
// where_syntax is the only SQL text that the data manager takes from the
// database, and this translator is its only author. What the user typed
// reaches it only as quoted texts with every "'" doubled; operators are
// copied as words between the conditions; column names come from the fixed
// criterion table. "%" and "_" typed by the user keep their meaning as
// LIKE wildcards; "[" is an ordinary character. The condition is, at its
// top level, a conjunction of parenthesised terms over ApplMain's columns
// without a table prefix, reaching ApplPriority only through a sub-select
// on appl_num, so that it can stand after "... WHERE subject_id = ? AND"
// both with and without parentheses of its own.
//
// Dates are stored "YYYY-MM-DD". In the date criterion a compact date typed
// as YYYYMM or YYYYMMDD (alone or as a range bound) is read in that form, a
// dated operand with dashes (1998-05, 1998-05-01) means that month or day
// rather than a range, and an upper range bound of a year or a month takes
// in every day of it (1995~2000 ends with 2000-12-31). The expiry year
// compares its bounds as typed.
//
// Refused, with the criterion left without a condition: AND or OR first
// (1114), two of them in a row (1115), NOT alone, and a range whose marks do
// not give exactly two non-empty bounds, and a word longer than 49,998 bytes
// (beyond the database's limit for a LIKE pattern); every other text gives
// a condition.
// NOT before a range negates it (NOT BETWEEN).
//
// Pure functions of their arguments, except criterionLabels (the string
// table); any thread.

#include <array>
#include <cstdint>
#include <string>

namespace velt::mgr::navigator {

// The seventeen criteria, by index (the dialog keeps slots 0 to 17).
enum Criterion : int {
    kCritTitle = 0,
    kCritAbstract,
    kCritClaimScope,
    kCritNumber,  // its column chosen by the number list (cboNum)
    kCritDate,    // its column chosen by the date list (cboDate)
    kCritAssignee,
    kCritInventor,
    kCritValid,  // expiry year, hidden in the dialog
    kCritApplCountry,
    kCritPriorityCountry,
    kCritAssigneeCountry,
    kCritCodeTech,
    kCritCodeImportance,
    kCritCodeValue,
    kCritIpc,
    kCritUscode,
    kCritFi,  // hidden in the dialog
};
inline constexpr int kCriteria = 17;
// Slots 0 to 17 (17 unused), as strCriterion, strCondition and strLabel.
using CriterionTexts = std::array<std::string, kCriteria + 1>;

// Entries of the number and date lists; the last date entry is the
// priority date, which lives in ApplPriority.
inline constexpr int kListEntries = 5;
inline constexpr int kPriorityDateEntry = 4;

// The publication state option of the dialog (FilterInfo.kind values).
enum class PublicationState : int {
    None = 0,
    Published = 1,   // chkKind1 "공개"
    Registered = 2,  // chkKind2 "등록"
    Announced = 4,   // chkKind3 "공고"
};

// How MakeRangeCondition reads its operands: as dates of the stored form
// (the date criterion) or as typed (the expiry year).
enum class RangeReading { Dates, Years };

// Result values of the converters and ConvertCriteria.
inline constexpr int kConverted = 1;
inline constexpr int kRefused = -1;

// Converts one criterion text into a fragment on `column` and appends it to
// `fragment`: each converted token followed by one blank (an empty text
// gives nothing). On kRefused the fragment is left as passed and `message`
// holds the refusal's text.
int MakeLikeCondition(const std::string& column, const std::string& text, std::string& fragment,
                      std::string& message);
int MakeRangeCondition(const std::string& column, const std::string& text, std::string& fragment,
                       std::string& message, RangeReading reading);

// The criteria as the dialog holds them.
struct FilterInputs {
    std::array<std::string, kCriteria> texts;  // each input box as typed
    int numberEntry = 0;                       // cboNum, 0 to 4 (-1 reads as 0)
    int dateEntry = 0;                         // cboDate, 0 to 4 (-1 reads as 0)
};

// The column that criterion `index` tests, for the chosen list entries.
std::string criterionColumn(int index, int numberEntry, int dateEntry);

// For each criterion 0 to 16 in order: strCriterion(i) := its trimmed text,
// strCondition(i) := its fragment. Returns kConverted, or kRefused with the
// refused criterion's index and message; the criteria after it are not read
// and keep what the caller put there (emptied by the dialog).
std::int16_t ConvertCriteria(const FilterInputs& inputs, CriterionTexts& strCriterion, CriterionTexts& strCondition,
                             std::int16_t& index, std::string& message);

// The criteria's names in the readable form and in refusal messages
// (strLabel): "명칭", "초록", ..., "USCode", "FI".
CriterionTexts criterionLabels();

// The condition of the class boxes and the state option.
std::string KindCondition(bool patentClass, bool utilityClass, PublicationState state);

// where_readable: "label:text   " for each criterion with a text, in order
// (untrimmed; the store trims it).
std::string WhereReadable(const CriterionTexts& strCriterion, const CriterionTexts& strLabel);

// where_syntax: " (condition) AND" per criterion with a condition (the date
// criterion on the priority date as a sub-select on ApplPriority, last),
// then " AND " and the kind condition; the kind condition alone when no
// criterion has one. Never empty (untrimmed; the store trims it).
std::string WhereSyntax(const CriterionTexts& strCondition, int dateEntry, const std::string& kindCondition);

// The condition that counting criterion `index` alone uses: its trimmed
// condition, or for the date criterion on the priority date the same
// sub-select that where_syntax holds. Empty when it has none.
std::string CountCondition(const CriterionTexts& strCondition, int index, int dateEntry);

}  // namespace velt::mgr::navigator
