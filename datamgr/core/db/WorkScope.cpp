#include "datamgr/core/db/WorkScope.h"

#include "datamgr/core/global/WriterWait.h"

#include <atomic>

namespace velt::mgr {

namespace {

std::string nextSavepointName() {
    static std::atomic<unsigned long> counter{0};
    return "work_scope_" + std::to_string(++counter);
}

}  // namespace

WorkScope::WorkScope(velt::db::Connection& conn) : m_conn(conn) {
    if (m_conn.inTransaction()) {
        m_savepoint = nextSavepointName();
        m_conn.execute("SAVEPOINT " + m_savepoint);
    } else {
        BeginWaitingForWriters(m_conn);
    }
}

WorkScope::~WorkScope() {
    if (!m_open) return;
    try {
        // An error of the engine may already have ended the transaction.
        if (!m_conn.inTransaction()) return;
        if (m_savepoint.empty()) {
            m_conn.rollback();
        } else {
            m_conn.execute("ROLLBACK TO " + m_savepoint);
            m_conn.execute("RELEASE " + m_savepoint);
        }
    } catch (...) {
    }
}

void WorkScope::commit() {
    if (m_savepoint.empty())
        m_conn.commit();
    else
        m_conn.execute("RELEASE " + m_savepoint);
    m_open = false;
}

}  // namespace velt::mgr
