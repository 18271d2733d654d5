/*
 * Keeps at most one database connection and passes statements, transactions and queries on to it.
 * Both ways of opening first close what was open, and the forwarding calls all go through conn(),
 * which raises the closed-object error.
 */
#include "datamgr/core/db/MgrConnection.h"

#include "datamgr/core/global/VbError.h"
#include "platform/db/AccessFile.h"

namespace velt::mgr {

MgrConnection::~MgrConnection() {
    close();
}

// Leaves m_file and the working-copy count as they are.
void MgrConnection::close() noexcept {
    m_conn.reset();
    m_access.reset();
}

void MgrConnection::open(const std::filesystem::path& file, velt::db::OpenMode mode) {
    close();
    // Set before emplace, which may throw, so file() still names the file that failed.
    m_file = file;
    m_conn.emplace(file, mode);
}

void MgrConnection::openAccessCopy(std::unique_ptr<velt::db::AccessFile> access) {
    close();
    m_file = access->path();
    m_conn.emplace(access->copyPath(), velt::db::OpenMode::ReadOnly);
    // Moved last: if emplace throws, m_access stays null.
    m_access = std::move(access);
}

velt::db::Connection& MgrConnection::conn() {
    if (!m_conn) throw VbError(kErrObjectClosed, kObjectClosedText);
    return *m_conn;
}

std::int64_t MgrConnection::execute(std::string_view sql, const velt::db::Params& params) {
    return conn().execute(sql, params);
}

velt::db::Variant MgrConnection::scalar(std::string_view sql, const velt::db::Params& params) {
    return conn().scalar(sql, params);
}

std::int64_t MgrConnection::lastInsertId() {
    return conn().lastInsertId();
}

void MgrConnection::begin() {
    conn().begin();
}

void MgrConnection::commit() {
    conn().commit();
}

void MgrConnection::rollback() {
    conn().rollback();
}

// When closed, conn() throws before rs is touched.
void MgrConnection::openRecordset(velt::db::Recordset& rs, std::string_view sql, const velt::db::Params& params) {
    rs.open(conn(), sql, params);
}

}  // namespace velt::mgr
