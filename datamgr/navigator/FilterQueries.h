#pragma once
// The filter dialog's work on the database, without widgets: restoring a
// subject's stored criteria (FilterInfo), the counts of its Apply, and the
// storing of its OK (FilterInfo, FilterItemInfo and the subject's flags in
// one transaction).
//
// The conditions counted here come from the translator
// (FilterTranslation.h). Each is spliced into a count statement only when it
// is one expression, and run only as a query that can do nothing but read,
// so no text of the user's reaches the database as anything but a quoted
// value inside a condition.
//
// All on the calling thread's shared connection (gConn), which must be
// open; the record sets are the functions' own, never gRs. Errors raise
// (DbError, or CountError for the counts) to the dialog, which shows them.

#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/navigator/FilterTranslation.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velt::mgr::navigator {

// FilterInfo.class: the bit of each ticked class box.
inline constexpr int kClassPatent = 1;   // chkClass1 "특허"
inline constexpr int kClassUtility = 2;  // chkClass2 "실용"

// A subject's FilterInfo row as the dialog restores it. Without a row: both
// class boxes, "공개", every text empty, both lists on their first entry.
struct StoredCriteria {
    bool found = false;
    int classBits = kClassPatent | kClassUtility;
    PublicationState state = PublicationState::Published;
    std::array<std::string, kCriteria> texts;  // missing values read as ""
    int numberEntry = 0;  // the first number column with a value (0 when none)
    int dateEntry = 0;    // likewise of the date columns
};

// The row of the subject, read as the dialog's Load restores it: class 1,
// 2 or 3 ticks those boxes and any other value none; a kind from 1 to 7
// chooses the option of its highest bit and any other value none.
StoredCriteria ReadStoredCriteria(std::int32_t subjectId);

// The stored text of the number (date) column at a list entry (0 to 4); ""
// when the subject has no row or the value is missing.
std::string StoredNumberText(std::int32_t subjectId, int entry);
std::string StoredDateText(std::int32_t subjectId, int entry);

// What Apply counts.
struct CountRequest {
    std::int32_t subjectId = 0;
    CriterionTexts strCondition;  // the converted criteria (empty: no condition)
    int dateEntry = 0;
    bool patentClass = true;
    bool utilityClass = true;
    PublicationState state = PublicationState::Published;
    std::string whereSyntax;  // the whole filter
};

// Apply's counts, as 32-bit counts of the subject's patents.
struct FilterCounts {
    std::int32_t total = 0;
    std::array<std::int32_t, kCriteria> criteria{};  // each criterion alone (total without a condition)
    std::int32_t classCount = 0;                      // the class boxes alone
    std::int32_t kindCount = 0;                       // the state option alone
    std::int32_t filtered = 0;                        // the whole filter
};

// A count that the database refused: which one (a criterion's index, or
// kWholeFilter) and the database's reason.
class CountError : public std::runtime_error {
public:
    static constexpr int kWholeFilter = -1;
    CountError(int which, const std::string& reason) : std::runtime_error(reason), m_which(which) {}
    int which() const noexcept { return m_which; }

private:
    int m_which;
};

// The total, a count per criterion (the date criterion on the priority date
// counts the patents with at least one claim in ApplPriority that passes),
// the class count (both boxes: the total; neither: 0), the state count
// ("공개": the total) and the whole filter's count, which is the statement
// that ApplyFilter will evaluate. Throws CountError; nothing is written.
FilterCounts CountFilter(const CountRequest& request);

// What OK stores.
struct FilterToStore {
    std::int32_t subjectId = 0;
    int classBits = 0;
    PublicationState state = PublicationState::None;
    std::array<std::string, kCriteria> texts;  // the input boxes as typed
    int numberEntry = 0;
    int dateEntry = 0;
    std::string whereReadable;
    std::string whereSyntax;
};

// In one transaction: the subject's FilterInfo row and FilterItemInfo row
// replaced (texts trimmed, empty ones NULL; the number and the date text in
// the column of their list entry, NULL in the four others), then ApplyFilter
// (flags, cnt_total, cnt_filtered, status). When anything fails, also a
// condition that ApplyFilter rejects, nothing of it stays: the stored
// filter, the flags and the counts are as before and the result carries the
// reason.
velt::mgr::intake::FilterResult StoreFilter(const FilterToStore& filter);

}  // namespace velt::mgr::navigator
