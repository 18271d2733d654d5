#include "datamgr/core/intake/WriteScope.h"

namespace velt::mgr::intake {

namespace {
constexpr const char* kSavepoint = "intake_scope";
}

WriteScope::WriteScope(velt::db::Connection& conn) : m_conn(conn), m_nested(conn.inTransaction()) {
    if (m_nested)
        m_conn.execute(std::string("SAVEPOINT ") + kSavepoint);
    else
        m_conn.begin();
}

WriteScope::~WriteScope() {
    if (!m_open) return;
    try {
        if (m_nested) {
            // A failed statement may have ended the caller's transaction
            // already; then there is nothing left to roll back to.
            if (m_conn.inTransaction()) {
                m_conn.execute(std::string("ROLLBACK TO ") + kSavepoint);
                m_conn.execute(std::string("RELEASE ") + kSavepoint);
            }
        } else if (m_conn.inTransaction()) {
            m_conn.rollback();
        }
    } catch (...) {
    }
}

void WriteScope::commit() {
    if (m_nested)
        m_conn.execute(std::string("RELEASE ") + kSavepoint);
    else
        m_conn.commit();
    m_open = false;
}

}  // namespace velt::mgr::intake
