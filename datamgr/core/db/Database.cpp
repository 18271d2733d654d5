#include "datamgr/core/db/Database.h"

#include "datamgr/core/charts/ChartSchema.h"
#include "datamgr/core/intake/IntakeSchema.h"
#include "datamgr/core/merge/MergeSchema.h"

#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/forms/MsgBox.h"
#include "platform/win/Registry.h"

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

void OpenDatabase() {
    for (;;) {
        gConn = std::make_unique<MgrConnection>();
        try {
            gConn->open(velt::db::dataSourcePath(kDataSourceName));
        } catch (const std::exception&) {
            const int answer = velt::forms::MsgBox("MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!",
                                                   velt::forms::vbCritical + velt::forms::vbRetryCancel, "연결 실패");
            if (answer == velt::forms::vbRetry) continue;
            return;
        }
        gRs = std::make_unique<velt::db::Recordset>();
        gblnCurrentDb = tableAnswers(*gConn, *gRs, "SELECT count(*) FROM ApplMain") ? -1 : 0;
        return;
    }
}

void OpenDatabaseFile(const std::string& path) {
    gRsSource.reset();
    gConnSource = std::make_unique<MgrConnection>();
    try {
        gConnSource->open(path);
    } catch (const std::exception& e) {
        velt::forms::MsgBox(std::string("선택된 데이터베이스 파일에 연결할 수 없습니다 !!!") + "\n" + e.what(),
                            velt::forms::vbCritical);
        return;
    }
    gRsSource = std::make_unique<velt::db::Recordset>();
    if (tableAnswers(*gConnSource, *gRsSource, "SELECT count(*) FROM TBJUJE")) {
        gstrSourceVersion = "V10";
        return;
    }
    DetectSourceVersion();
}

void DetectSourceVersion() {
    gstrSourceVersion =
        tableAnswers(sharedConnSource(), sharedRsSource(), "SELECT count(*) FROM ApplMain") ? "V21" : "V20";
}

void GetDatabaseVersion(const std::string& path, std::string& version) {
    try {
        OpenDatabaseFile(path);
        version = gstrSourceVersion;
        gintDialogResult = version == "V21" ? 1 : -1;
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
    }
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
