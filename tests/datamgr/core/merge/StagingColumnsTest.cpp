// The staging column list: the columns every writer of a new staged record
// fills, against the working copy's own columns.
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/merge/StagingColumns.h"
#include "tests/support/DataManagerTest.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace velt::mgr::test {
namespace {

using velt::db::Variant;
using velt::testsupport::N;
using velt::testsupport::Rows;

// Adds nothing of its own to the shared database fixture; the name only groups these tests.
class StagingColumnsTest : public velt::testsupport::DataManagerTest {};

TEST_F(StagingColumnsTest, ListNamesThirtySixColumnsOfTheWorkingCopyOnce) {
    std::set<std::string> table;
    // Both sides are collected into sorted sets, which is also what set_difference below requires
    // of its inputs.
    for (const auto& column : velt::mgr::schema::applMainColumns()) table.insert(column.name);
    std::set<std::string> listed;
    for (const char* column : velt::mgr::kStagingColumns) {
        EXPECT_TRUE(table.count(column)) << column;
        // insert() reports false in second when the name is already there, so a repeated column
        // fails here by name, not just as a wrong total further down.
        EXPECT_TRUE(listed.insert(column).second) << column << " twice";
    }
    EXPECT_EQ(listed.size(), 36u);
    std::set<std::string> rest;
    std::set_difference(table.begin(), table.end(), listed.begin(), listed.end(), std::inserter(rest, rest.end()));
    // The ten columns no staging writer fills. With the 36 listed ones they make up the whole
    // table, so a new table column fails this check until it is either listed or added here.
    EXPECT_EQ(rest, (std::set<std::string>{"citations_us", "citations_other", "site_from", "origin_num", "rv1",
                                           "code_subject", "url", "filter_flag", "state", "seq"}));
    EXPECT_EQ(velt::mgr::stagingColumnIndex("root_id"), 0u);
    EXPECT_EQ(velt::mgr::stagingColumnIndex("drawing_file"), 35u);
    // A name outside the list yields the list's length, one past the last valid index 35. Callers
    // that index with the result must therefore pass a listed name.
    EXPECT_EQ(velt::mgr::stagingColumnIndex("seq"), velt::mgr::kStagingColumnCount);
}

TEST_F(StagingColumnsTest, StagedRowsLeaveTheOtherColumnsEmptyAndAreNumbered) {
    for (const char* number : {"KR1", "KR2"}) {
        // One value per listed column, in list order, all starting as null, so that only the two
        // set below carry data.
        velt::db::Params values(velt::mgr::kStagingColumnCount, Variant::null());
        values[velt::mgr::stagingColumnIndex("appl_num")] = Variant(std::string(number));
        values[velt::mgr::stagingColumnIndex("title")] = Variant(std::string("제목"));
        db().execute(velt::mgr::stagingInsertSql(), values);
    }
    EXPECT_EQ(rows("SELECT appl_num, title, citations_us, site_from, url, filter_flag, state FROM ApplMainTemp "
                   "ORDER BY seq"),
              (Rows{{Variant(std::string("KR1")), Variant(std::string("제목")), N, N, N, N, N},
                    {Variant(std::string("KR2")), Variant(std::string("제목")), N, N, N, N, N}}));
    // Two inserts must get neighbouring seq values. The difference is tested because the first
    // number itself may be anything.
    EXPECT_EQ(count("SELECT max(seq) - min(seq) FROM ApplMainTemp"), 1);
}

}  // namespace
}  // namespace velt::mgr::test
