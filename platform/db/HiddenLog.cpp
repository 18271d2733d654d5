/*
 * Keeps commits out of a log that other programs cannot see, looking for one when a GuardedHandle
 * is made, before each commit and at closing. The commit hook can give SQLite just a number, so it
 * leaves its reason in m_refused, from which exec picks the error to throw.
 */
#include "platform/db/HiddenLog.h"

#include "platform/db/DatabaseFiles.h"

#include <string>
#include <utility>

namespace velt::db::detail {

DbError logHiddenError() {
    return DbError(std::string(kLogHiddenText), 0, DbError::Cause::LogHidden);
}

void closeKeepingOthersCommits(sqlite3* db, const std::filesystem::path& file) noexcept {
    if (!db) return;
    if (logHiddenFromOthers(file)) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
}

GuardedHandle::GuardedHandle(DbPtr db, std::filesystem::path file) : m_db(nullptr), m_file(std::move(file)) {
    if (logHiddenFromOthers(m_file)) throw logHiddenError();
    // Released after the check, so that a refusal leaves the handle with its DbPtr.
    m_db = db.release();
    sqlite3_commit_hook(m_db, &GuardedHandle::beforeCommit, this);
}

GuardedHandle::~GuardedHandle() {
    sqlite3_commit_hook(m_db, nullptr, nullptr);
    closeKeepingOthersCommits(m_db, m_file);
}

int GuardedHandle::beforeCommit(void* self) {
    auto* guarded = static_cast<GuardedHandle*>(self);
    guarded->m_refused = logHiddenFromOthers(guarded->m_file);
    return guarded->m_refused ? 1 : 0;
}

void GuardedHandle::exec(std::string_view sql) {
    m_refused = false;
    try {
        detail::exec(m_db, sql);
    } catch (const DbError&) {
        if (m_refused) throw logHiddenError();
        throw;
    }
}

}  // namespace velt::db::detail
