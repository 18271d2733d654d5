#pragma once
// Saved evaluations: one per subject and application number, kept in
// ValueResultSmall (18 criteria), ValueResultLarge (5 groups) and
// ValueHistory (evaluator, texts, total). Every call runs on the program's
// connection and throws velt::db::DbError when a statement fails.

#include "platform/db/Connection.h"
#include "platform/db/Variant.h"
#include "shared/ValueCriteria.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::value {

// An evaluation as the window hands it over, its numbers already read.
struct EvaluationRecord {
    std::int32_t subjectId = 0;
    std::string applNum;  // as typed; stored without blanks at either end
    std::array<double, kCriterionCount> scores{};
    std::array<double, kCriterionCount> weights{};
    std::array<double, kGroupCount> groupScores{};
    std::array<double, kGroupCount> groupWeights{};
    // Stored as typed without blanks at either end; an empty text as Null.
    std::string evaluator;
    std::string comment;
    std::string opinion;
    double total = 0;
};

// Replaces the saved evaluation of the record's subject and number: the
// rows of the pair are deleted from the three tables and the new ones
// written, all in one transaction, so that a failure keeps the previous
// evaluation whole.
void saveEvaluation(velt::db::Connection& conn, const EvaluationRecord& record);

// One saved row of a criterion or group, as stored.
struct StoredItem {
    velt::db::Variant itemId;
    velt::db::Variant value;
    velt::db::Variant weight;
};

struct StoredHistory {
    velt::db::Variant evaluator;
    velt::db::Variant comment;
    velt::db::Variant opinion;
    velt::db::Variant total;
};

// What is saved for a pair; parts that are missing stay empty.
struct StoredEvaluation {
    std::optional<StoredHistory> history;
    std::vector<StoredItem> criteria;  // in the order written
    std::vector<StoredItem> groups;
};

StoredEvaluation loadEvaluation(velt::db::Connection& conn, std::int32_t subjectId, const std::string& applNum);

// One entry of the restore list.
struct RestoreEntry {
    std::int32_t subjectId = 0;
    std::string subjectName;
    std::string applNum;
};

// The saved evaluations of the patents that the connection's SubjectAppl
// holds (the subject chosen last), each once, in the order they were saved.
std::vector<RestoreEntry> listRestorable(velt::db::Connection& conn);

// Whether group scores are saved for the pair.
bool hasSavedGroupScores(velt::db::Connection& conn, std::int32_t subjectId, const std::string& applNum);

// The name of the pair's saved evaluation by which a value chart request
// names it to the main program (shared/ValueChartCells.h); nullopt when no
// group scores are saved.
std::optional<std::int64_t> savedEvaluationName(velt::db::Connection& conn, std::int32_t subjectId,
                                                const std::string& applNum);

}  // namespace velt::value
