#include "datamgr/core/charts/WorkTableUse.h"

#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ModuleState.h"

#include <optional>
#include <vector>

namespace velt::mgr::charts {

namespace {

WorkTableUse*& threadUse() {
    thread_local WorkTableUse* use = nullptr;
    return use;
}

// Makes `use` the thread's while it lives.
class Using {
public:
    explicit Using(WorkTableUse& use) : m_previous(threadUse()) { threadUse() = &use; }
    ~Using() { threadUse() = m_previous; }
    Using(const Using&) = delete;
    Using& operator=(const Using&) = delete;

private:
    WorkTableUse* m_previous;
};

}  // namespace

// Marks the use's run as the one under the write lock while it lives.
class WorkTableUse::LockedRun {
public:
    LockedRun(WorkTableUse& use, bool locked) : m_use(use) { m_use.m_locked = locked; }
    ~LockedRun() { m_use.m_locked = false; }
    LockedRun(const LockedRun&) = delete;
    LockedRun& operator=(const LockedRun&) = delete;

private:
    WorkTableUse& m_use;
};

namespace {

bool sameBuild(const WorkTableBuild& a, const WorkTableBuild& b) {
    return a.subjectId == b.subjectId && a.stamp == b.stamp;
}

}  // namespace

void WorkTableUse::note(const std::string& table, const WorkTableBuild& build) {
    const auto found = m_builds.find(table);
    if (found != m_builds.end() && !sameBuild(found->second, build) && !m_locked) m_disturbed = true;
    m_builds[table] = build;
}

bool WorkTableUse::unchanged(velt::db::Connection& conn) const {
    // Under the write lock nobody else rebuilds anything: what changed, the
    // run changed itself.
    if (m_locked) return true;
    if (m_disturbed) return false;
    if (m_builds.empty()) return true;
    const std::map<std::string, WorkTableBuild> last = lastWorkTableBuilds(conn);
    for (const auto& [table, build] : m_builds) {
        const auto found = last.find(table);
        if (found == last.end() || !sameBuild(found->second, build)) return false;
    }
    return true;
}

bool WorkTableUse::recordsHold(velt::db::Connection& conn) const {
    if (m_locked) return true;
    for (const auto& [table, build] : m_builds) {
        const std::optional<WorkTableBuild> held = heldWorkTable(conn, table);
        if (!held || !sameBuild(*held, build)) return false;
    }
    return true;
}

void WorkTableUse::restore(velt::db::Connection& conn) {
    std::vector<std::pair<std::string, std::int32_t>> rebuild;
    const std::map<std::string, WorkTableBuild> last =
        m_builds.empty() ? std::map<std::string, WorkTableBuild>() : lastWorkTableBuilds(conn);
    for (auto& [table, build] : m_builds) {
        const auto found = last.find(table);
        if (found != last.end() && found->second.subjectId == build.subjectId)
            build = found->second;
        else
            rebuild.emplace_back(table, static_cast<std::int32_t>(build.subjectId));
    }
    for (const auto& [table, subject] : rebuild) {
        m_builds.erase(table);
        BuildWorkTable(table, subject, 1);
    }
    m_disturbed = false;
}

void WorkTableUse::restoreCurrent(velt::db::Connection& conn) {
    // Each table is left holding the current rows of its subject before the
    // work reads: one rebuilt by another program for the same subject is
    // taken as it is, one that another subject's rebuild, or a write to the
    // subject's patents, left other rows is rebuilt. The work's builders
    // then find every table as noted here, unless somebody writes after this.
    std::vector<std::pair<std::string, std::int32_t>> rebuild;
    for (auto& [table, build] : m_builds) {
        const std::optional<WorkTableBuild> held = heldWorkTable(conn, table);
        if (held && held->subjectId == build.subjectId)
            build = *held;
        else
            rebuild.emplace_back(table, static_cast<std::int32_t>(build.subjectId));
    }
    for (const auto& [table, subject] : rebuild) {
        // The builder notes its build in the running work's use. Outside a
        // run the table's build is taken, but only when it holds the
        // subject: another program may have rebuilt it for its own subject
        // right after, and the check must then find it moved.
        BuildWorkTable(table, subject, 1);
        if (currentWorkTableUse() == this) continue;
        const std::optional<WorkTableBuild> held = heldWorkTable(conn, table);
        if (held && held->subjectId == subject) m_builds[table] = *held;
    }
    // The rebuilds above are the run's own.
    m_disturbed = false;
}

WorkTableUse* currentWorkTableUse() {
    return threadUse();
}

void noteWorkTableBuild(const std::string& table, const WorkTableBuild& build) {
    if (WorkTableUse* use = threadUse()) use->note(table, build);
}

WorkTablesMoved::WorkTablesMoved()
    : velt::db::DbError("다른 프로그램이 분석용 작업 테이블을 다른 주제로 다시 만들었습니다. 다시 시도하십시오.") {}

void checkWorkTablesInUse(velt::db::Connection& conn) {
    const WorkTableUse* use = threadUse();
    if (use && (!use->unchanged(conn) || !use->recordsHold(conn))) throw WorkTablesMoved();
}

void runOnSteadyWorkTables(velt::db::Connection& conn, WorkTableUse& use, UseCheck check,
                           const std::function<void()>& work) {
    if (threadUse() == &use) {
        work();
        return;
    }
    for (int run = 0;; ++run) {
        const bool locked = run == kUnlockedRuns;
        Using using_(use);
        std::optional<WorkScope> unit;
        if (locked) unit.emplace(conn);
        WorkTableUse::LockedRun lockedRun(use, locked);
        if (check == UseCheck::InStore)
            use.restoreCurrent(conn);
        else
            use.restore(conn);
        if (!locked) {
            try {
                work();
            } catch (const WorkTablesMoved&) {
                closeSharedRsIfOpen();
                continue;
            }
            if (check == UseCheck::InStore || use.unchanged(conn)) return;
            continue;
        }
        work();
        unit->commit();
        return;
    }
}

}  // namespace velt::mgr::charts
