#pragma once
// Another program on the same analysis file, as far as the shared working
// tables go: a thread with a connection of its own (the data manager's
// module state is per thread) that rebuilds tables for its own subject.
//
// OtherProgramBetween makes it do so at the moment a dialog under test has
// just left a working table for its subject and has not read it yet: the
// builders' observer of the thread under test (setWorkTableLeftObserver)
// runs the other program, and waits for it, the first `times` times a
// builder of that thread leaves `afterTable`. A builder inside a write
// transaction of the thread under test (the last, locked run of a work held
// steady) is let be: the other program would wait for that transaction
// while the thread under test waits for the other program.

#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"

#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velt::testsupport {

// Rebuilds `tables` for `subjectId` as another program; the reason of a
// failure, empty when done.
inline std::string otherProgramBuilds(const std::vector<std::string>& tables, std::int32_t subjectId) {
    std::string failure;
    std::thread([&] {
        try {
            velt::mgr::OpenDatabase();
            for (const std::string& table : tables) velt::mgr::charts::BuildWorkTable(table, subjectId, 0);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        velt::mgr::resetModuleState();
    }).join();
    return failure;
}

class OtherProgramBetween {
public:
    OtherProgramBetween(std::string afterTable, std::vector<std::string> tables, std::int32_t subjectId, int times = 1)
        : m_afterTable(std::move(afterTable)), m_tables(std::move(tables)), m_subjectId(subjectId), m_times(times) {
        velt::mgr::charts::setWorkTableLeftObserver([this](const std::string& table, std::int32_t) {
            if (table != m_afterTable || m_acted >= m_times) return;
            if (velt::mgr::sharedConn().conn().inTransaction()) return;
            ++m_acted;
            const std::string failure = otherProgramBuilds(m_tables, m_subjectId);
            if (!failure.empty()) m_failure = failure;
        });
    }
    ~OtherProgramBetween() { velt::mgr::charts::setWorkTableLeftObserver({}); }
    OtherProgramBetween(const OtherProgramBetween&) = delete;
    OtherProgramBetween& operator=(const OtherProgramBetween&) = delete;

    // How often the other program rebuilt, and the reason it last failed.
    int acted() const { return m_acted; }
    const std::string& failure() const { return m_failure; }

private:
    std::string m_afterTable;
    std::vector<std::string> m_tables;
    std::int32_t m_subjectId;
    int m_times;
    int m_acted = 0;
    std::string m_failure;
};

}  // namespace velt::testsupport
