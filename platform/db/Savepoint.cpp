#include "platform/db/Savepoint.h"

#include <utility>

namespace velt::db {

Savepoint::Savepoint(Connection& conn, std::string name) : m_conn(conn), m_name(std::move(name)) {
    m_conn.execute("SAVEPOINT " + m_name);
}

Savepoint::~Savepoint() {
    // After SQLite rolled back by itself (disk full, interrupted) the
    // savepoint is gone; there is nothing left to undo.
    if (!m_open || !m_conn.inTransaction()) return;
    try {
        m_conn.execute("ROLLBACK TO " + m_name);
        m_conn.execute("RELEASE " + m_name);
    } catch (...) {
    }
}

void Savepoint::release() {
    m_conn.execute("RELEASE " + m_name);
    m_open = false;
}

}  // namespace velt::db
