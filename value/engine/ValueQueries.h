#pragma once
// The reads behind the value program's lists: subjects, the patents of a
// subject, a patent's title and the grades of the criteria. Each runs on the
// program's connection (see ValueDatabase.h for the working tables) and
// throws velt::db::DbError when its statement fails.

#include "platform/db/Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::value {

struct SubjectEntry {
    std::int32_t subjectId = 0;
    std::string name;  // empty for a subject without a name
};

// Every user subject (the root, id 1, excluded) in name order.
std::vector<SubjectEntry> listSubjects(velt::db::Connection& conn);

// The application numbers of the subject's patents in number order, from
// ApplMain or from the connection's SubjectAppl; a Null number lists as "".
std::vector<std::string> listApplNums(velt::db::Connection& conn, std::int32_t subjectId);
std::vector<std::string> listWorkingApplNums(velt::db::Connection& conn, std::int32_t subjectId);

// The title that the connection's ApplInfo holds for the number (trimmed of
// blanks at either end for the lookup); nothing when there is no such row or
// its title is Null.
std::optional<std::string> lookupTitle(velt::db::Connection& conn, const std::string& applNum);

// The criterion (1..18) or group (1..5) that a stored item_id names;
// nothing for any other value (out of range, fractional, Null, a text that
// is no number).
std::optional<int> criterionNumber(const velt::db::Variant& itemId);
std::optional<int> groupNumber(const velt::db::Variant& itemId);

// One grade of a criterion, as its list shows it.
struct GradeEntry {
    int itemId = 0;         // the criterion, 1..18
    std::string wording;    // "" for a Null wording
    std::string scoreText;  // the score as the score box shows it ("4", "4.5")
};

// The grades of every criterion 1..18, by criterion and ascending score;
// grades of equal score in the order they were stored. Rows of other
// item_ids are left out.
std::vector<GradeEntry> listGrades(velt::db::Connection& conn);

}  // namespace velt::value
