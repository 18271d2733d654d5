#pragma once
// A fresh analysis database per test, registered as the data source velt2,
// the value program's forms set up, message boxes answered by a script, and
// helpers that put subjects and patents in place and drive the evaluation
// window as a user would.

#include "platform/db/Connection.h"
#include "platform/forms/Testing.h"
#include "tests/support/TestHome.h"
#include "value/ui/frmValueEvaluation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace valuetest {

// The scores of the worked example, criterion 1..18, and its criterion
// weights (group 2 and 3 weigh their last criterion 5).
inline constexpr std::array<int, 18> kExampleScores = {3, 4, 5, 2, 1, 1, 1, 2, 2, 2, 1, 2, 5, 4, 4, 3, 3, 3};
inline constexpr std::array<int, 18> kExampleWeights = {1, 1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 5, 1, 1, 1, 1, 1, 1};

class ValueTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's own connection (opened again after closeTestConnection).
    velt::db::Connection& db() {
        if (!m_db) m_db.emplace(m_dbPath);
        return *m_db;
    }
    void closeTestConnection() { m_db.reset(); }
    const std::filesystem::path& dbPath() const { return m_dbPath; }
    // The tag by which the program's requests name the test's file.
    std::uint32_t fileTag() const;

    // A new database comes with the default grades; tests that bring grades
    // of their own start from empty tables.
    void emptyGradeTables();

    std::int32_t addSubject(const std::string& name, std::int32_t parent = 1);
    // A patent of the subject in ApplMain, with a title (Null when nullopt).
    void addPatent(std::int32_t subjectId, const std::string& applNum,
                   const std::optional<std::string>& title = std::string("명칭"), int filterFlag = 1);

    // The evaluation window, loaded (not shown) as the program starts it.
    std::unique_ptr<velt::value::frmValueEvaluation> loadWindow();
    // Chooses the subject by its name and the patent by its number, as
    // clicks in the two lists do.
    void choose(velt::value::frmValueEvaluation& w, const std::string& subject, const std::string& applNum);
    // Picks the grade of each criterion whose score is given (the default
    // grades score 1..5 at positions 0..4) and sets the weights.
    void grade(velt::value::frmValueEvaluation& w, const std::array<int, 18>& scores,
               const std::array<int, 18>& weights = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

    // Counts of a pair's saved rows in the three result tables.
    std::array<std::int64_t, 3> savedRows(std::int32_t subjectId, const std::string& applNum);

    // The prompts shown since the last call (and forgets them).
    std::vector<std::string> prompts();

    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;

private:
    std::filesystem::path m_dbPath;
    std::optional<velt::db::Connection> m_db;
};

}  // namespace valuetest
