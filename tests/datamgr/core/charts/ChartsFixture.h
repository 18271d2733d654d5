#pragma once
// The chart side's tests: the fixture base with the filter dialog's table
// (read for the filter text) and the analysis database opened as the
// calling thread's shared connection.

#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Global.h"
#include "tests/support/DataManagerTest.h"

#include <csignal>

namespace velt::mgr::charts::test {

using velt::db::Variant;
using velt::testsupport::Fields;
using Field = Fields::value_type;
using velt::testsupport::Row;
using velt::testsupport::Rows;

using velt::testsupport::N;

class ChartsTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override {
        DataManagerTest::SetUp();
        db().execute(
            "CREATE TABLE IF NOT EXISTS FilterItemInfo (subject_id INTEGER, "
            "where_readable TEXT COLLATE NOCASE, where_syntax TEXT COLLATE NOCASE)");
        velt::mgr::OpenDatabase();
    }
};

// The progress of a working table's build or refresh in a child process that
// a test kills at its second step, part of the work done: what the kill tests
// of the working tables hand to the builder.
class KillingSink : public ProgressSink {
public:
    void step() override {
        if (++m_steps == 2) ::raise(SIGKILL);
    }

private:
    int m_steps = 0;
};

}  // namespace velt::mgr::charts::test
