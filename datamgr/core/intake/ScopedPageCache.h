#pragma once
// The page cache of one schema of a connection ("main" or "temp") held at a
// size while an object lives, and set back to the connection's own size
// after. Setting it back cannot fail the caller's work: a failure leaves the
// size as it is.

#include "platform/db/Connection.h"

#include <exception>
#include <string>

namespace velt::mgr::intake {

class ScopedPageCache {
public:
    ScopedPageCache(velt::db::Connection& conn, const char* schema, long long kib)
        : m_conn(conn),
          m_pragma(std::string("PRAGMA ") + schema + ".cache_size"),
          m_own(conn.scalar(m_pragma).toInt64()),
          m_held(-kib) {
        if (m_own != m_held) m_conn.execute(m_pragma + " = " + std::to_string(m_held));
    }
    ~ScopedPageCache() {
        try {
            if (m_own != m_held) m_conn.execute(m_pragma + " = " + std::to_string(m_own));
        } catch (const std::exception&) {
        }
    }
    ScopedPageCache(const ScopedPageCache&) = delete;
    ScopedPageCache& operator=(const ScopedPageCache&) = delete;

private:
    velt::db::Connection& m_conn;
    std::string m_pragma;
    long long m_own;
    long long m_held;
};

}  // namespace velt::mgr::intake
