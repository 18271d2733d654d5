#pragma once
// The value evaluation's criteria: 18 small criteria in 5 groups, with the
// labels the evaluation window shows, and the grades a database starts with.
// The value program lays its window out from this list; the analysis
// database is seeded from it (fillEmptyValueGradeTables), so both agree on
// the numbering that ValueItem, ValueLargeItem and the saved evaluations use.
//
// Texts are UTF-8.

#include <array>

namespace velt::db {
class Connection;
}

namespace velt::value {

inline constexpr int kCriterionCount = 18;
inline constexpr int kGroupCount = 5;
// The full score of a criterion; the ratio of a total is taken to it.
inline constexpr int kFullScore = 5;

// A small criterion: item_id 1..18 of ValueItem and ValueResultSmall.
struct Criterion {
    int itemId;
    int group;  // item_id of its group, 1..5
    const char* label;
};

// A group of criteria: item_id 1..5 of ValueLargeItem and ValueResultLarge.
struct CriterionGroup {
    int itemId;
    const char* label;
    int firstCriterion;
    int lastCriterion;
};

// The grades every criterion gets in a database whose grade table is empty.
struct DefaultGrade {
    const char* wording;
    int score;
};

const std::array<Criterion, kCriterionCount>& valueCriteria();
const std::array<CriterionGroup, kGroupCount>& valueCriterionGroups();
// In ascending score, the order in which the grade lists show them.
const std::array<DefaultGrade, 5>& defaultValueGrades();

// Seeds the grade tables of a database: when ValueItem holds no row, every
// criterion gets the default grades (item_name: the criterion's label); when
// ValueLargeItem holds no row, it gets the five groups. A table with rows is
// never changed. One write transaction, so that two programs starting at
// once on an empty database seed it once. Throws velt::db::DbError (also
// when the tables do not exist).
void fillEmptyValueGradeTables(velt::db::Connection& conn);

}  // namespace velt::value
