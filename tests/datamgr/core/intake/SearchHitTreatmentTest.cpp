// What each field of a delivered hit becomes before it is stored.

#include "datamgr/core/intake/SearchHitStaging.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace velt::mgr::intake;

namespace velt::mgr::intake::test {
namespace {

using Field = std::string SearchHit::*;

// field says which of the hit's strings the row fills and checks, so one test body serves them
// all.
struct TreatmentCase {
    const char* name;
    Field field;
    std::string delivered;
    std::string stored;
};

class TreatmentTest : public ::testing::TestWithParam<TreatmentCase> {};

// Rows whose stored text equals the delivered one guard the opposite case: a treatment that spread
// to a further field, such as stars taken out of a title, would fail here.
TEST_P(TreatmentTest, StoresTreatedValue) {
    const TreatmentCase& c = GetParam();
    SearchHit hit;
    // Only this one field is filled, and only it is compared afterwards. The dot binds tighter
    // than the member-pointer operator, so this reads hit.*(c.field).
    hit.*c.field = c.delivered;
    EXPECT_EQ(treatSearchHit(hit).*c.field, c.stored);
}

// Taking out a word leaves the bars: "US$others$JP" gives "US||JP", so each country keeps its
// place in the list. The match is on the bare lower-case letters, so Brothers loses its end and
// Others stays. A priority text is emptied only if the dash is all it holds besides blanks;
// "-$KR1" merely gets its bar. IPC codes get their bars here but not their normal form: "C12N
// 15/00" keeps its blank.
INSTANTIATE_TEST_SUITE_P(
    Fields, TreatmentTest,
    ::testing::Values(
        // Lists: "$" becomes "|".
        TreatmentCase{"InventorsList", &SearchHit::inventors, "Kim$Lee$Park", "Kim|Lee|Park"},
        TreatmentCase{"AssigneeList", &SearchHit::assignee, "A Corp$B Inc", "A Corp|B Inc"},
        TreatmentCase{"IpcList", &SearchHit::ipc, "C12N 15/00$A61K 9/20", "C12N 15/00|A61K 9/20"},
        TreatmentCase{"FamiliesList", &SearchHit::families, "US1$JP2", "US1|JP2"},
        TreatmentCase{"PriorityDatesList", &SearchHit::priorityDates, "2001-01-01$2001-02-02", "2001-01-01|2001-02-02"},
        TreatmentCase{"UsCodesList", &SearchHit::usCodes, "435/6$536/23", "435/6|536/23"},
        TreatmentCase{"FiList", &SearchHit::fi, "A$B", "A|B"},
        // Fields that are not lists keep their "$".
        TreatmentCase{"TitleKeepsDollar", &SearchHit::title, "US$ 5 price", "US$ 5 price"},
        TreatmentCase{"ApplNumKeepsDollar", &SearchHit::applNum, "KR$1", "KR$1"},
        // Quotes stay as delivered: values are bound.
        TreatmentCase{"TitleWithQuote", &SearchHit::title, "Kim's cell", "Kim's cell"},
        TreatmentCase{"ApplNumWithQuote", &SearchHit::applNum, "KR10'2001", "KR10'2001"},
        // Priority numbers: a lone dash is no list.
        TreatmentCase{"PriorityDash", &SearchHit::priorityNums, "-", ""},
        TreatmentCase{"PriorityDashWithBlanks", &SearchHit::priorityNums, "  -  ", ""},
        TreatmentCase{"PriorityDashThenNumber", &SearchHit::priorityNums, "-$KR1", "-|KR1"},
        // Citations lose their stars.
        TreatmentCase{"CitationsUsStars", &SearchHit::citationsUs, "*US1$*US2", "US1|US2"},
        TreatmentCase{"CitationsOtherStars", &SearchHit::citationsOther, "*JP1$KR2*", "JP1|KR2"},
        TreatmentCase{"StarsStayElsewhere", &SearchHit::title, "*note*", "*note*"},
        // Country lists lose the word others, also inside a longer word.
        TreatmentCase{"AssigneesCountryOthers", &SearchHit::assigneesCountry, "KR$others", "KR|"},
        TreatmentCase{"AssigneesCountryTwoCodes", &SearchHit::assigneesCountry, "KR$JP", "KR|JP"},
        TreatmentCase{"InventorsCountryOthers", &SearchHit::inventorsCountry, "US$others$JP", "US||JP"},
        TreatmentCase{"OthersInsideWord", &SearchHit::assigneesCountry, "Brothers Island", "Br Island"},
        TreatmentCase{"CapitalOthersStays", &SearchHit::assigneesCountry, "Others", "Others"},
        TreatmentCase{"OthersStaysElsewhere", &SearchHit::assignee, "others", "others"}),
    [](const ::testing::TestParamInfo<TreatmentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velt::mgr::intake::test
