#pragma once
// A fresh analysis database per test, registered as the data source velt2,
// with the calling thread's module state started afresh and message boxes
// answered by a script.

#include "datamgr/core/global/Global.h"
#include "platform/com/Runtime.h"
#include "platform/db/Connection.h"
#include "platform/forms/Testing.h"
#include "shared/Velt2MgrInterfaces.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dmtest {

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        velt::mgr::resetModuleState();
        m_dbPath = m_home.file("velt21.db");
        velt::testsupport::newAnalysisDatabase(m_dbPath);
        m_db.emplace(m_dbPath);
    }
    void TearDown() override {
        velt::mgr::resetModuleState();
        m_db.reset();
    }

    // The test's own connection to the analysis database, for arranging rows
    // and checking what the methods wrote.
    velt::db::Connection& db() { return *m_db; }
    const std::filesystem::path& dbPath() const { return m_dbPath; }
    const velt::testsupport::TestHome& home() const { return m_home; }

    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;

private:
    std::filesystem::path m_dbPath;
    std::optional<velt::db::Connection> m_db;
};

}  // namespace dmtest
