#pragma once
// A fresh analysis database per test with the chart side's tables,
// registered as the data source velt2 and opened as the calling thread's
// shared connection; message boxes and modal forms are answered by a
// script. Helpers put patents into ApplMain and read tables back as rows of
// values.

#include "datamgr/core/charts/ChartSchema.h"
#include "datamgr/core/global/Global.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Variant.h"
#include "platform/forms/Testing.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chartstest {

using velt::db::Variant;
using Row = std::vector<Variant>;
using Rows = std::vector<Row>;

inline const Variant N = Variant::null();

// One field of a patent row: column of ApplMain and value.
using Field = std::pair<const char*, Variant>;

class ChartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        velt::mgr::resetModuleState();
        m_dbPath = m_home.file("velt21.db");
        velt::testsupport::newAnalysisDatabase(m_dbPath);
        m_db.emplace(m_dbPath);
        velt::mgr::charts::createChartTables(*m_db);
        // The filter dialog's table, read for the filter text.
        m_db->execute(
            "CREATE TABLE IF NOT EXISTS FilterItemInfo (subject_id INTEGER, "
            "where_readable TEXT COLLATE NOCASE, where_syntax TEXT COLLATE NOCASE)");
        velt::mgr::OpenDatabase();
    }
    void TearDown() override {
        velt::mgr::resetModuleState();
        m_db.reset();
    }

    velt::db::Connection& db() { return *m_db; }

    std::int32_t addSubject(const std::string& name, std::int32_t parent = 1) {
        return velt::testsupport::addSubject(db(), name, parent);
    }

    // An ApplMain row of the subject (root_id = rootId, filter_flag 1 unless
    // given).
    void addPatent(std::int32_t subjectId, std::int32_t rootId, const std::string& applNum,
                   std::vector<Field> fields = {}) {
        std::string columns = "root_id, subject_id, appl_num";
        std::string marks = "?, ?, ?";
        velt::db::Params params{rootId, subjectId, applNum};
        bool flagGiven = false;
        for (auto& [column, value] : fields) {
            columns += std::string(", ") + column;
            marks += ", ?";
            params.push_back(value);
            flagGiven = flagGiven || std::string(column) == "filter_flag";
        }
        if (!flagGiven) {
            columns += ", filter_flag";
            marks += ", 1";
        }
        db().execute("INSERT INTO ApplMain (" + columns + ") VALUES (" + marks + ")", params);
    }

    Rows rows(const std::string& sql, const velt::db::Params& params = {}) {
        velt::db::Recordset rs(db(), sql, params);
        Rows out;
        for (; !rs.eof(); rs.moveNext()) {
            Row row;
            for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
            out.push_back(std::move(row));
        }
        return out;
    }

    Variant scalar(const std::string& sql, const velt::db::Params& params = {}) { return db().scalar(sql, params); }

    // Texts of the message boxes shown so far.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : m_script.messages()) out.push_back(m.prompt);
        return out;
    }

    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;

private:
    std::filesystem::path m_dbPath;
    std::optional<velt::db::Connection> m_db;
};

}  // namespace chartstest
