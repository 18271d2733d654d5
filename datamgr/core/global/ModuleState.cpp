#include "datamgr/core/global/ModuleState.h"

#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/VbError.h"

#include <ctime>
#include <stdexcept>

namespace velt::mgr {

thread_local std::unique_ptr<MgrConnection> gConn;
thread_local std::unique_ptr<velt::db::Recordset> gRs;
thread_local std::string gstrSQL;
thread_local std::int16_t gblnCurrentDb = 0;

thread_local std::unique_ptr<MgrConnection> gConnSource;
thread_local std::unique_ptr<velt::db::Recordset> gRsSource;
thread_local std::string gstrSourceVersion;

thread_local std::int16_t gintDialogResult = 0;
thread_local std::string gstrDialogRefusal;
thread_local std::int16_t gintChartResult = 0;

thread_local std::string gstrSourceFile;
thread_local std::int16_t gintTable1Built = 0;
thread_local std::int16_t gintTable2Built = 0;
thread_local std::int16_t gintTable3Built = 0;
thread_local std::int16_t gintPriorityBuilt = 0;

namespace {

// Living SharedConnectionUse objects of this thread, per shared connection.
thread_local int gUses[2] = {0, 0};

int& usesOf(SharedConnection which) {
    return gUses[which == SharedConnection::Analysis ? 0 : 1];
}

}  // namespace

SharedConnectionUse::SharedConnectionUse(SharedConnection which) noexcept : m_which(which) {
    ++usesOf(m_which);
}

SharedConnectionUse::~SharedConnectionUse() {
    --usesOf(m_which);
}

bool sharedConnectionReplaceable(SharedConnection which) {
    if (usesOf(which) > 0) return false;
    const MgrConnection* conn = (which == SharedConnection::Analysis ? gConn : gConnSource).get();
    return !conn || (!conn->inUse() && !conn->inTransaction());
}

velt::db::Recordset& sharedRs() {
    if (!gRs) throw VbError(kErrObjectNotSet, kObjectNotSetText);
    return *gRs;
}

velt::db::Recordset& sharedRsSource() {
    if (!gRsSource) throw VbError(kErrObjectNotSet, kObjectNotSetText);
    return *gRsSource;
}

MgrConnection& sharedConn() {
    if (!gConn) throw VbError(kErrObjectNotSet, kObjectNotSetText);
    return *gConn;
}

MgrConnection& sharedConnSource() {
    if (!gConnSource) throw VbError(kErrObjectNotSet, kObjectNotSetText);
    return *gConnSource;
}

void closeSharedRsIfOpen() {
    velt::db::Recordset& rs = sharedRs();
    if (rs.isOpen()) rs.close();
}

void resetModuleState() {
    if (usesOf(SharedConnection::Analysis) > 0 || usesOf(SharedConnection::Source) > 0)
        throw std::logic_error("the module state is reset while a shared connection is in use");
    discardProgress();
    gRs.reset();
    gConn.reset();
    gRsSource.reset();
    gConnSource.reset();
    gstrSQL.clear();
    gblnCurrentDb = 0;
    gstrSourceVersion.clear();
    gintDialogResult = 0;
    gintChartResult = 0;
    gstrDialogRefusal.clear();
    gstrSourceFile.clear();
    gintTable1Built = 0;
    gintTable2Built = 0;
    gintTable3Built = 0;
    gintPriorityBuilt = 0;
}

std::string nowText() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

}  // namespace velt::mgr
