#include "datamgr/core/db/Database.h"

#include "datamgr/core/charts/ChartSchema.h"
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/IntakeSchema.h"
#include "datamgr/core/merge/MergeSchema.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/win/Registry.h"
#include "shared/ValueCriteria.h"

#include <system_error>

namespace velt::mgr {

namespace {

bool tableAnswers(MgrConnection& conn, velt::db::Recordset& rs, const char* sql) {
    gstrSQL = sql;
    try {
        conn.openRecordset(rs, gstrSQL);
        rs.close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<std::string> ConnectDatabase() {
    gConn = std::make_unique<MgrConnection>();
    try {
        gConn->open(velt::db::dataSourcePath(kDataSourceName));
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    gRs = std::make_unique<velt::db::Recordset>();
    gblnCurrentDb = tableAnswers(*gConn, *gRs, "SELECT count(*) FROM ApplMain") ? -1 : 0;
    return std::nullopt;
}

std::optional<std::string> OpenDatabaseFile(const std::string& path) {
    gRsSource.reset();
    gConnSource = std::make_unique<MgrConnection>();
    try {
        gConnSource->open(path);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    gRsSource = std::make_unique<velt::db::Recordset>();
    if (tableAnswers(*gConnSource, *gRsSource, "SELECT count(*) FROM TBJUJE")) {
        gstrSourceVersion = "V10";
        return std::nullopt;
    }
    DetectSourceVersion();
    return std::nullopt;
}

void DetectSourceVersion() {
    gstrSourceVersion =
        tableAnswers(sharedConnSource(), sharedRsSource(), "SELECT count(*) FROM ApplMain") ? "V21" : "V20";
}

void CreateAnalysisDatabase(const std::filesystem::path& file, const std::vector<TableGroup>& groups) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        throw velt::db::DbError("The database file exists already: " + file.string());
    std::filesystem::path temp = file;
    temp += ".new";
    std::filesystem::remove(temp, ec);
    try {
        {
            velt::db::Connection conn(temp, velt::db::OpenMode::CreateIfMissing);
            velt::db::Transaction tx(conn);
            for (const std::string& sql : schema::createStatements()) conn.execute(sql);
            // The tables of the intake, the chart side and the merge belong to
            // every analysis database as well.
            intake::createIntakeTables(conn);
            charts::createChartTables(conn);
            createMergeTables(conn);
            // The value evaluation's grades come with a new database.
            velt::value::fillEmptyValueGradeTables(conn);
            tx.commit();
            for (const TableGroup& group : groups) group(conn);
        }
        // The connection ran in WAL mode; its side files go with it on close.
        std::filesystem::rename(temp, file);
    } catch (...) {
        std::filesystem::remove(temp, ec);
        throw;
    }
}

std::string databasePassword() {
    return velt::win::regGetString(velt::win::kVeltRegistryKey, "DatabasePassword", "tarvoqe!");
}

}  // namespace velt::mgr
