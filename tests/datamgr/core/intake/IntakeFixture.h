#pragma once
// The intake's tests: the fixture base with a three-level subject tree and
// helpers that deliver hits and analyse a job.

#include "datamgr/core/intake/SearchHitStaging.h"
#include "tests/support/DataManagerTest.h"

#include <cstdint>
#include <string>

namespace velt::mgr::intake::test {

using velt::testsupport::describe;
using velt::testsupport::Fields;
using velt::testsupport::N;
using velt::testsupport::Row;

// The subject tree below row 1:
//   Top ─ Child ─ Grandchild (the target of most jobs)
//       └ Sibling
//   Other (a second top-level subject)
struct Tree {
    std::int32_t top = 0, child = 0, grandchild = 0, sibling = 0, other = 0;
};

class IntakeTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override;

    // One hit through the agent's procedure; gives the status.
    std::int16_t deliver(std::int32_t jobId, SearchHit hit, std::string* appMsg = nullptr);
    // A hit with an application number and a title, the rest empty.
    std::int16_t deliver(std::int32_t jobId, const std::string& applNum, const std::string& title);
    // AnalyseRawData; the message starts as "caller's text".
    std::int16_t analyse(std::int32_t jobId, std::string* appMsg = nullptr);

    void setMergeType(const std::string& policy);

    Tree m_tree;
};

}  // namespace velt::mgr::intake::test
