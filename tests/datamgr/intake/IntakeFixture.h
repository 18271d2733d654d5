#pragma once
// An analysis database for the intake's tests, registered as velt2 in a
// private working folder, with the intake's tables, a three-level subject
// tree and helpers that deliver hits and read the outcome on a connection
// of the test's own.

#include "datamgr/core/intake/SearchHitStaging.h"
#include "platform/db/Connection.h"
#include "platform/db/Variant.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velt::mgr::intake::test {

using Row = std::vector<velt::db::Variant>;

// The subject tree below row 1:
//   Top ─ Child ─ Grandchild (the target of most jobs)
//       └ Sibling
//   Other (a second top-level subject)
struct Tree {
    std::int32_t top = 0, child = 0, grandchild = 0, sibling = 0, other = 0;
};

// Columns of an ApplMain row to set; the others stay NULL.
using Fields = std::map<std::string, velt::db::Variant>;

class IntakeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::int32_t addSubject(const std::string& name, std::int32_t parent);
    std::int32_t addJob(std::int32_t subjectId);
    // An ApplMain row of the subject in the tree of `rootId`.
    void addPatent(std::int32_t subjectId, std::int32_t rootId, const std::string& applNum, Fields fields = {});

    // One hit through the agent's method; gives the status.
    std::int16_t deliver(std::int32_t jobId, SearchHit hit, std::string* appMsg = nullptr);
    // A hit with an application number and a title, the rest empty.
    std::int16_t deliver(std::int32_t jobId, const std::string& applNum, const std::string& title);
    // AnalyseRawData through its method; the message buffer starts as
    // "caller's text".
    std::int16_t analyse(std::int32_t jobId, std::string* appMsg = nullptr);

    void setMergeType(const std::string& policy);

    std::vector<Row> rows(const std::string& sql, const velt::db::Params& params = {});
    velt::db::Variant value(const std::string& sql, const velt::db::Params& params = {});
    // Every row of every table, for "nothing changed" checks.
    std::string dumpDatabase();

    std::unique_ptr<velt::testsupport::TestHome> m_home;
    std::filesystem::path m_file;
    std::unique_ptr<velt::db::Connection> m_db;  // the test's own connection
    Tree m_tree;
};

// Readable rows in failure messages.
std::string describe(const std::vector<Row>& rows);

}  // namespace velt::mgr::intake::test
