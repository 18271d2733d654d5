#pragma once
// A fresh analysis database per test, registered as the data source velt2
// in a temporary working folder, with the calling thread's module state
// started afresh and message boxes answered by a script. Helpers arrange
// subjects, patents and codes with the test's own connection and read back
// what the procedures wrote.

#include "platform/db/Connection.h"
#include "platform/db/Variant.h"
#include "platform/forms/Testing.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mergetest {

// Column values of a patent row beyond root_id, subject_id and appl_num.
using Fields = std::vector<std::pair<std::string, velt::db::Variant>>;

// Makes a database of the current layout with every table the merge reads
// (the intake's tables and the chart tables that keep rows per subject
// included).
void makeAnalysisDatabase(const std::filesystem::path& file);

// Subject and patent rows on any connection (also on a source file).
std::int32_t insertSubject(velt::db::Connection& conn, const std::string& name, std::int32_t parent,
                           std::optional<std::int64_t> cntTotal = std::nullopt);
void insertPatent(velt::db::Connection& conn, std::int32_t root, std::int32_t subject, const std::string& applNum,
                  const Fields& fields = {});

class MergeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    velt::db::Connection& db() {
        if (!m_db) m_db.emplace(m_dbPath, velt::db::OpenMode::MustExist);
        return *m_db;
    }
    // Lets go of the test's own connection (it opens again on next use).
    void closeTestConnection() { m_db.reset(); }
    const std::filesystem::path& dbPath() const { return m_dbPath; }
    const velt::testsupport::TestHome& folder() const { return m_home; }

    std::int32_t addSubject(const std::string& name, std::int32_t parent,
                            std::optional<std::int64_t> cntTotal = std::nullopt) {
        return insertSubject(db(), name, parent, cntTotal);
    }
    // A patent of the subject, and the same row in each ancestor below the
    // root of all subjects, as the store steps keep them.
    void addPatentWithAncestors(std::int32_t subject, const std::string& applNum, const Fields& fields = {});
    void addPatent(std::int32_t root, std::int32_t subject, const std::string& applNum, const Fields& fields = {}) {
        insertPatent(db(), root, subject, applNum, fields);
    }

    velt::db::Variant value(const std::string& sql, const velt::db::Params& params = {});
    std::int64_t count(const std::string& sql, const velt::db::Params& params = {});
    // The application numbers of a subject's ApplMain rows, sorted.
    std::vector<std::string> numbersOf(std::int32_t subject);

    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;

private:
    std::filesystem::path m_dbPath;
    std::optional<velt::db::Connection> m_db;
};

}  // namespace mergetest
