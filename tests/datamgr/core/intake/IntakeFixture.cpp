/*
 * Adds five subjects to what the base class sets up and wraps delivery and analysis, so that a
 * test gets the status as the return value and the message only if it passes a pointer for it.
 */
#include "tests/datamgr/core/intake/IntakeFixture.h"

#include "datamgr/core/intake/AnalyseRawData.h"

namespace velt::mgr::intake::test {

void IntakeTest::SetUp() {
    DataManagerTest::SetUp();
    m_tree.top = addSubject("Top", 1);
    m_tree.child = addSubject("Child", m_tree.top);
    // The quote in this name ends up in the report text that the main-window tests compare.
    m_tree.grandchild = addSubject("Grand'child", m_tree.child);
    m_tree.sibling = addSubject("Sibling", m_tree.top);
    m_tree.other = addSubject("Other", 1);
}

std::int16_t IntakeTest::deliver(std::int32_t jobId, SearchHit h, std::string* appMsg) {
    std::string msg;
    const std::int16_t status = InsertSearchResult(msg, jobId, h);
    if (appMsg) *appMsg = msg;
    return status;
}

std::int16_t IntakeTest::deliver(std::int32_t jobId, const std::string& applNum, const std::string& title) {
    SearchHit hit;
    hit.applNum = applNum;
    hit.title = title;
    return deliver(jobId, hit);
}

std::int16_t IntakeTest::analyse(std::int32_t jobId, std::string* appMsg) {
    // Text that is not empty shows whether the call replaces the message or leaves it.
    std::string msg = "caller's text";
    const std::int16_t status = AnalyseRawData(msg, jobId);
    if (appMsg) *appMsg = msg;
    return status;
}

void IntakeTest::setMergeType(const std::string& policy) {
    db().execute("UPDATE Options SET opt_value = ? WHERE name = 'merge_type'", {policy});
}

}  // namespace velt::mgr::intake::test
