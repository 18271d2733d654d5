#pragma once
// The fixture base of every data-manager test: a private working folder
// ($VELT_HOME), message boxes and modal forms answered by a script, a new
// analysis database registered as the data source velt2, the calling
// thread's module state started afresh (and again at the end), and helpers
// that arrange subjects, jobs and patents on a connection of the test's own
// and read back what the procedures wrote.
//
// A test of a part with needs of its own derives from it (ChartsTest,
// IntakeTest, MergeTest) and adds only those.

#include "datamgr/core/db/Database.h"
#include "platform/db/Connection.h"
#include "platform/db/Variant.h"
#include "platform/forms/Testing.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velt::testsupport {

using Row = std::vector<velt::db::Variant>;
using Rows = std::vector<Row>;
// The database's missing value, as tables of expected rows write it.
inline const velt::db::Variant N = velt::db::Variant::null();
// Columns of a patent row beyond root_id, subject_id and appl_num.
using Fields = std::vector<std::pair<std::string, velt::db::Variant>>;

// A patent row on any connection (also on another database file): filter_flag
// 1 unless the fields give it.
void insertPatent(velt::db::Connection& conn, std::int32_t subjectId, std::int32_t rootId, const std::string& applNum,
                  const Fields& fields = {});

// Rows as readable text for failure messages: one line per row, " | "
// between values.
std::string describe(const Rows& rows);

// Every row a statement reads on any connection, each with all its columns.
Rows readRows(velt::db::Connection& conn, const std::string& sql, const velt::db::Params& params = {});

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's own connection to the analysis database (opened again after
    // closeTestConnection), for arranging rows and checking results.
    velt::db::Connection& db();
    void closeTestConnection() { m_db.reset(); }
    const std::filesystem::path& dbPath() const { return m_dbPath; }
    const TestHome& home() const { return m_home; }

    // A subject row (status 2) below `parent`; its id.
    std::int32_t addSubject(const std::string& name, std::int32_t parent = 1);
    // An ArcJobLog row of the subject; its id.
    std::int32_t addJob(std::int32_t subjectId, const std::string& jobType = "Agent");
    // A patent of the subject in the tree of `rootId`.
    void addPatent(std::int32_t subjectId, std::int32_t rootId, const std::string& applNum, const Fields& fields = {});

    Rows rows(const std::string& sql, const velt::db::Params& params = {});
    velt::db::Variant value(const std::string& sql, const velt::db::Params& params = {});
    std::int64_t count(const std::string& sql, const velt::db::Params& params = {});
    // Every row of every table, for "nothing changed" checks.
    std::string dumpDatabase();
    // The texts of the message boxes shown so far.
    std::vector<std::string> messageTexts() const;

    TestHome m_home;
    velt::forms::testing::Script m_script;

private:
    std::filesystem::path m_dbPath;
    std::optional<velt::db::Connection> m_db;
};

}  // namespace velt::testsupport
