#include "datamgr/core/db/Database.h"

#include "datamgr/core/charts/ChartSchema.h"
#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/db/CountryList.h"
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/IntakeSchema.h"
#include "datamgr/core/merge/MergeSchema.h"
#include "platform/base/FileWriting.h"
#include "platform/db/AccessFile.h"
#include "platform/db/BackgroundCheckpoint.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/FileIdentity.h"
#include "platform/forms/MsgBox.h"
#include "platform/win/Registry.h"
#include "shared/ValueCriteria.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>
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

// A version test on another file: whether the table answers. Only a missing
// table means "not this layout"; a file that cannot be read (damaged, cut
// short, unreadable) is no database of any version, and its error passes on.
bool sourceTableAnswers(const char* table) {
    gstrSQL = std::string("SELECT count(*) FROM ") + table;
    try {
        sharedConnSource().openRecordset(sharedRsSource(), gstrSQL);
        sharedRsSource().close();
        return true;
    } catch (const velt::db::DbError& e) {
        if (std::string_view(e.what()).rfind("no such table", 0) == 0) return false;
        throw;
    }
}

}  // namespace

std::optional<std::string> ConnectDatabase() {
    if (std::optional<ConnectFailure> failure = TryConnectDatabase()) return std::move(failure->reason);
    return std::nullopt;
}

std::optional<ConnectFailure> TryConnectDatabase() {
    // The objects stay what they are: code of the running call may refer to
    // them already (the connection left closed by a failed open, which the
    // Retry of the connection box opens again). An open connection that
    // something still uses is not reopened.
    const bool replaceable = sharedConnectionReplaceable(SharedConnection::Analysis);
    if (gConn && gConn->isOpen() && !replaceable) return ConnectFailure{kConnectionInUseText, false};
    if (!gConn) gConn = std::make_unique<MgrConnection>();
    try {
        gConn->open(velt::db::dataSourcePath(kDataSourceName));
    } catch (const velt::db::DbError& e) {
        return ConnectFailure{e.what(), e.isLogUnreadable()};
    } catch (const std::exception& e) {
        return ConnectFailure{e.what(), false};
    }
    if (!gRs)
        gRs = std::make_unique<velt::db::Recordset>();
    else if (replaceable)
        gRs->close();
    gblnCurrentDb = tableAnswers(*gConn, *gRs, "SELECT count(*) FROM ApplMain") ? -1 : 0;
    // The charts join the working tables of a whole subject (hundreds of
    // thousands of rows) and stage names in the connection's private
    // scratch tables: with SQLite's default page cache of 2 MB those joins
    // and the private tables go back to the file for most pages. The cache
    // grows only as far as the work needs it.
    try {
        gConn->conn().execute("PRAGMA main.cache_size = -" + std::to_string(kPageCacheKiB));
        gConn->conn().execute("PRAGMA temp.cache_size = -" + std::to_string(kPageCacheKiB));
    } catch (const std::exception&) {
    }
    // A database made before the working tables kept a record of what they
    // hold gets the record and its triggers now. When that cannot be done
    // (another program holds the write lock past the wait), nothing counts
    // as built and every builder rebuilds, as it always did.
    if (gblnCurrentDb == -1) {
        try {
            charts::ensureWorkTableTracking(gConn->conn());
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

namespace {

// The file that velt2 names, read again only when the registry's file has
// changed (it is replaced by a rename on every change).
std::optional<std::filesystem::path> registeredDatabase() {
    struct Seen {
        bool valid = false;
        dev_t dev = 0;
        ino_t ino = 0;
        std::int64_t mtimeNs = 0;
        off_t size = 0;
        std::optional<std::filesystem::path> file;
    };
    thread_local Seen seen;
    // A search job's thread works on the file the job began on.
    if (std::optional<std::filesystem::path> pinned = velt::db::pinnedDataSource(kDataSourceName)) return pinned;
    struct stat st {};
    if (::stat(velt::db::dataSourceRegistryFile().c_str(), &st) != 0) return std::nullopt;
    const std::int64_t mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (seen.valid && seen.dev == st.st_dev && seen.ino == st.st_ino && seen.mtimeNs == mtimeNs &&
        seen.size == st.st_size)
        return seen.file;
    try {
        seen.file = velt::db::findDataSource(kDataSourceName);
    } catch (const std::exception&) {
        seen.valid = false;
        return std::nullopt;
    }
    seen.valid = true;
    seen.dev = st.st_dev;
    seen.ino = st.st_ino;
    seen.mtimeNs = mtimeNs;
    seen.size = st.st_size;
    return seen.file;
}

}  // namespace

void FollowDataSource() {
    if (!gConn || !sharedConnectionReplaceable(SharedConnection::Analysis)) return;
    const std::optional<std::filesystem::path> registered = registeredDatabase();
    if (!registered) return;
    // The same name may lead to another file by now: one put in its place
    // (a copy renamed over it, another tool's compaction into a new file).
    // The connection then holds a file no other program finds, and nothing
    // more is written into it.
    const bool replaced = gConn->isOpen() && gConn->conn().fileReplaced();
    if (!replaced && velt::db::sameFile(*registered, gConn->file())) return;
    gRs.reset();
    gConn.reset();
}

std::optional<std::string> OpenDatabaseFile(const std::string& path) {
    // A merge still reading the file open now keeps it, and its version.
    if (gConnSource && !sharedConnectionReplaceable(SharedConnection::Source)) return std::string(kSourceInUseText);
    // No answer may outlive the file it was about: a failed open leaves no
    // version behind.
    gstrSourceVersion.clear();
    gRsSource.reset();
    if (gConnSource) gConnSource->close();
    gConnSource = std::make_unique<MgrConnection>();
    try {
        // The file is only looked at (its version, its subjects, rows to
        // merge from): it is opened read-only and left as it was.
        switch (velt::db::databaseFileKind(path)) {
            case velt::db::DatabaseFileKind::Sqlite:
                gConnSource->open(path, velt::db::OpenMode::ReadOnly);
                break;
            case velt::db::DatabaseFileKind::Jet3:
            case velt::db::DatabaseFileKind::Jet4: {
                velt::db::AccessOptions options;
                options.jet3CodePage = jet3CodePage();
                auto access = std::make_unique<velt::db::AccessFile>(path, options);
                std::vector<std::string> wanted;
                for (const std::string& table : sourceTablesToCopy())
                    if (access->findTable(table)) wanted.push_back(table);
                access->copyTables(wanted);
                gConnSource->openAccessCopy(std::move(access));
                break;
            }
            case velt::db::DatabaseFileKind::Ace:
                throw velt::db::DbError("파일 " + path +
                                        "은(는) Access 2007 이후 형식(.accdb)이라 읽을 수 없습니다. Access 97~2003 "
                                        "형식(.mdb)이나 이 시스템의 데이터베이스 파일을 선택하십시오.");
            case velt::db::DatabaseFileKind::Other:
                throw velt::db::DbError("파일 " + path +
                                        "은(는) 이 시스템의 데이터베이스 파일도 Access 데이터베이스 파일도 아닙니다.");
        }
        // The walks over the file's subject tree keep their steps in the
        // scratch tables; the connection's private ones stand in for the
        // file's own, which stay untouched.
        usePrivateScratchTables(gConnSource->conn());
        gRsSource = std::make_unique<velt::db::Recordset>();
        if (sourceTableAnswers("TBJUJE")) {
            gstrSourceVersion = "V10";
            return std::nullopt;
        }
        DetectSourceVersion();
        return std::nullopt;
    } catch (const std::exception& e) {
        gRsSource.reset();
        gConnSource->close();
        gstrSourceVersion.clear();
        return ErrorReason(e);
    }
}

const std::vector<std::string>& sourceTablesToCopy() {
    static const std::vector<std::string> tables = {
        // V21 and V20: the subject tree and the code tables.
        "ArcSubjectTree", "CodeValue", "CodeImportance", "CodeTech",
        // V21
        "ApplMain",
        // V20
        "SubjectAppl", "ApplInfo", "ApplAssignee", "ApplInventor", "ApplIpc", "ApplFamily", "ApplCitation",
        "ApplUscode", "ApplFI", "ApplPriority",
        // V10
        "TBJUJE", "TBPAMMAIN", "TBDATE", "TBDRAWING", "TBABS", "TBEC", "TBGUMTO", "TBKW", "TBRCI", "TBIV", "TBPA",
        "TBIPC", "TBANPR", "TBCITE"};
    return tables;
}

std::string jet3CodePage() {
    return velt::win::regGetString(velt::win::kVeltRegistryKey, "Jet3CodePage", velt::db::kDefaultJet3CodePage);
}

void DetectSourceVersion() {
    gstrSourceVersion = sourceTableAnswers("ApplMain") ? "V21" : "V20";
}

namespace {

std::mutex& newNameSeamMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::filesystem::path&)>& newNameSeam() {
    static std::function<void(const std::filesystem::path&)> seam;
    return seam;
}

// Sixteen hexadecimal digits from the system's random source.
std::string unforeseeableDigits() {
    std::uint64_t value = 0;
    std::size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = ::getrandom(reinterpret_cast<char*>(&value) + got, sizeof value - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw velt::db::DbError("no random numbers for a new database's name");
        got += static_cast<std::size_t>(n);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The new file of one creation, beside the database it becomes, made here
// empty and as a new file only: a name taken (a file, or a link another
// user put there in a folder others may write) is never opened, and nobody
// can foresee the name to put a link there first. Two creations of the same
// database at once (two programs, or two windows of one) never work on one
// file, nor take it from each other. Only its owner may open it while it is
// made (giveNewFileMode gives it its mode when it is whole). `made` tells
// the file from whatever another puts under its name later.
std::filesystem::path newDatabaseFileOf(const std::filesystem::path& file, struct stat& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path temp = file;
        temp += ".new-" + unforeseeableDigits();
        {
            std::function<void(const std::filesystem::path&)> seam;
            {
                std::lock_guard lock(newNameSeamMutex());
                seam = newNameSeam();
            }
            if (seam) seam(temp);
        }
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const int error = ::fstat(fd, &made) == 0 ? 0 : errno;
            ::close(fd);
            if (error == 0) return temp;
            ::unlink(temp.c_str());
            throw std::filesystem::filesystem_error("cannot make", temp,
                                                    std::error_code(error, std::generic_category()));
        }
        if (errno == ENOSPC || errno == EDQUOT) throw velt::db::DbError("database or disk is full: " + temp.string());
        if (errno != EEXIST)
            throw std::filesystem::filesystem_error("cannot make", temp,
                                                    std::error_code(errno, std::generic_category()));
    }
    throw velt::db::DbError("no free name for a new database beside " + file.string());
}

// Whether `temp` still names the file made for the creation (no link,
// nothing another put under its name since).
bool stillTheNewFile(const std::filesystem::path& temp, const struct stat& made) {
    struct stat now {};
    return ::lstat(temp.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == made.st_dev &&
           now.st_ino == made.st_ino;
}

// Gives the finished new file the mode of any new file of the user (0666
// less the umask), as the files the user makes with other programs have:
// shared the ordinary ways (a copy, a move into a team folder), it opens
// for those the umask lets read it, and SQLite gives its log and index the
// same mode. The file is reached through a descriptor that opens nothing
// (O_PATH), whose close takes no lock of SQLite's off the file, and never
// through a link; another's file under its name fails the creation.
void giveNewFileMode(const std::filesystem::path& temp, const struct stat& made) {
    const int fd = ::open(temp.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw std::filesystem::filesystem_error("cannot reach", temp, std::error_code(errno, std::generic_category()));
    struct stat reached {};
    const bool ours = ::fstat(fd, &reached) == 0 && S_ISREG(reached.st_mode) && reached.st_dev == made.st_dev &&
                      reached.st_ino == made.st_ino;
    const mode_t mode = velt::newFileMode();
    if (ours && (reached.st_mode & 07777) != mode) {
        // A file system without modes keeps its own.
        const std::string own = "/proc/self/fd/" + std::to_string(fd);
        if (::chmod(own.c_str(), mode) != 0 && errno == ENOENT && stillTheNewFile(temp, made))
            ::chmod(temp.c_str(), mode);  // no /proc: by its name, just looked at
    }
    ::close(fd);
    if (!ours) throw velt::db::DbError("the new database " + temp.string() + " was replaced by another file");
}

// Gives the finished new file the database's name while that name is free:
// a creation that finished meanwhile keeps its file, and this one fails as
// for a file that was there before.
void nameNewDatabase(const std::filesystem::path& temp, const std::filesystem::path& file, const struct stat& made) {
    // Another's file under the new file's name never takes the database's.
    if (!stillTheNewFile(temp, made))
        throw velt::db::DbError("the new database " + temp.string() + " was replaced by another file");
    int error = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without that rename: a second name, which is
        // never given over another file, and then the first goes.
        error = ::link(temp.c_str(), file.c_str()) == 0 ? 0 : errno;
        if (error == 0) {
            ::unlink(temp.c_str());
        } else if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
            // Nor with second names: the plain rename after a look.
            std::error_code ec;
            error = std::filesystem::exists(file, ec) ? EEXIST : ::rename(temp.c_str(), file.c_str()) == 0 ? 0 : errno;
        }
    }
    if (error == 0) return;
    if (error == EEXIST) throw velt::db::DbError("The database file exists already: " + file.string());
    throw std::filesystem::filesystem_error("cannot rename", temp, file,
                                            std::error_code(error, std::generic_category()));
}

}  // namespace

void CreateAnalysisDatabase(const std::filesystem::path& file, const std::vector<TableGroup>& groups) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        throw velt::db::DbError("The database file exists already: " + file.string());
    struct stat made {};
    const std::filesystem::path temp = newDatabaseFileOf(file, made);
    try {
        {
            velt::db::Connection conn(temp, velt::db::OpenMode::MustExist);
            // What the library opened by the name is the file made for it.
            if (!stillTheNewFile(temp, made))
                throw velt::db::DbError("the new database " + temp.string() + " was replaced by another file");
            velt::db::Transaction tx(conn);
            for (const std::string& sql : schema::createStatements()) conn.execute(sql);
            // The tables of the intake, the chart side and the merge belong to
            // every analysis database as well.
            intake::createIntakeTables(conn);
            charts::createChartTables(conn);
            createMergeTables(conn);
            // A new database knows the countries, so that the country charts
            // and boxes name them; a database made before keeps its list.
            fillCountryTable(conn);
            // The value evaluation's grades come with a new database.
            velt::value::fillEmptyValueGradeTables(conn);
            tx.commit();
            for (const TableGroup& group : groups) group(conn);
            // Everything goes into the file itself before it gets its name: a
            // close that cannot fold the WAL in (a disk that fills up now)
            // would leave the new file without its tables, under a name that
            // no longer matches its WAL. A checkpoint of a large commit still
            // running in the background is waited for, not taken for busy.
            const velt::db::CheckpointTurn turn(temp);
            const velt::db::Variant busy = conn.scalar("PRAGMA wal_checkpoint(TRUNCATE)");
            if (busy.isNumeric() && busy.toInt64() != 0)
                throw velt::db::DbError("the new database " + temp.string() + " could not be completed");
        }
        // The connection ran in WAL mode; its side files go with it on close.
        // The folder is synced after, so that the name outlives a power loss.
        giveNewFileMode(temp, made);
        nameNewDatabase(temp, file, made);
        velt::syncFolderOf(file);
    } catch (...) {
        // A failed close (a full disk) leaves the WAL and its index behind.
        // Whatever another put under the new file's name stays theirs.
        try {
            if (stillTheNewFile(temp, made)) velt::db::removeDatabaseFiles(temp);
        } catch (const std::exception&) {
        }
        throw;
    }
}

namespace testing {

void onNewDatabaseName(std::function<void(const std::filesystem::path& temp)> seam) {
    std::lock_guard lock(newNameSeamMutex());
    newNameSeam() = std::move(seam);
}

}  // namespace testing

void installHeldLogNotice() {
    velt::db::setHeldLogNotice([](const std::filesystem::path& file) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [text = velt::db::heldLogText(file)] {
                try {
                    velt::forms::MsgBox(text, velt::forms::vbOKOnly | velt::forms::vbExclamation);
                } catch (const std::exception&) {
                    // No user interface after all: the warning stands on
                    // standard error.
                }
            },
            Qt::QueuedConnection);
    });
}

std::string databasePassword() {
    return velt::win::regGetString(velt::win::kVeltRegistryKey, "DatabasePassword", "tarvoqe!");
}

}  // namespace velt::mgr
