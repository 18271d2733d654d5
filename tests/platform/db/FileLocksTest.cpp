// Whether another process has a database open, as the kernel's list of
// locks tells it: the end's compaction runs only where none has.
#include "platform/db/FileLocks.h"

#include "TempFolder.h"
#include "platform/db/Connection.h"
#include "tests/support/OtherTool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace velt::db;
using velt::db::test::TempFolder;

// A lock of one byte far beyond SQLite's, of an open description: as the
// agent holds its jobs.
bool lockDescription(int fd) {
    // The braces zero the whole struct, which matters for l_pid: the kernel refuses an open
    // description lock unless it is 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The shift is done in off_t because 1 << 40 does not fit in an int. A lock may lie past the
    // end of the file, so the file does not grow.
    lock.l_start = off_t{1} << 40;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Another process that opens `file` and takes a lock on it (flock, or a
// lock of its open description) until the object goes.
class OtherLocker {
public:
    // Returns only after the child has reported one byte, "l" for locked or "f" for failed, so the
    // lock is in place before the caller looks. If a pipe cannot be made, no child is started and
    // locked() stays false.
    OtherLocker(const fs::path& file, bool flockIt) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_stop) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(m_stop[1]);
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            const bool locked = fd >= 0 && (flockIt ? ::flock(fd, LOCK_SH) == 0 : lockDescription(fd));
            if (::write(ready[1], locked ? "l" : "f", 1) != 1) ::_exit(2);
            char c;
            // Blocks until the parent closes its end of m_stop. The child closed its own copy of
            // that end above; otherwise this read would never see the end of the pipe.
            while (::read(m_stop[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_stop[0]);
        char said = 0;
        // The parent's write end is already closed, so a child that dies early gives a read of 0
        // and m_locked false, not a hang.
        m_locked = ::read(ready[0], &said, 1) == 1 && said == 'l';
        ::close(ready[0]);
    }
    ~OtherLocker() {
        ::close(m_stop[1]);
        // Must come after the close above, which is what lets the child exit; waiting first would
        // hang. Once the child is reaped, its lock is gone too.
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    bool locked() const { return m_locked; }

private:
    int m_stop[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_locked = false;
};

TEST(FileLocks, AnotherProcessIsSeenByItsLocksOnTheFileOrItsIndex) {
    TempFolder dir;
    const fs::path db = dir / "분석.db";
    {
        // The inner scope closes this connection, so the rows start with no holder of the file.
        Connection conn(db);
        conn.execute("CREATE TABLE t (n)");
        conn.execute("INSERT INTO t VALUES (1)");
    }
    const struct {
        const char* what;
        bool open;
        // Makes the state; what it returns lives while the row is looked at.
        std::function<std::shared_ptr<void>()> make;
    } rows[] = {
        {"nothing open", false, [] { return std::shared_ptr<void>(); }},
        {"this process's connection, in a read", false,
         [&] {
             auto conn = std::make_shared<Connection>(db);
             conn->begin();
             conn->scalar("SELECT count(*) FROM t");
             // Shares ownership with conn, so the connection and its open read last as long as the
             // row's state.
             return std::shared_ptr<void>(conn, conn.get());
         }},
        {"a lock of an open description of this process", false,
         [&] {
             // The kernel lists such a lock without the owner's process id, so the id alone cannot
             // show that it is this process's own.
             const int fd = ::open(db.c_str(), O_RDWR | O_CLOEXEC);
             EXPECT_TRUE(lockDescription(fd));
             return std::shared_ptr<void>(new int(fd), [](void* p) {
                 ::close(*static_cast<int*>(p));
                 delete static_cast<int*>(p);
             });
         }},
        {"another program that read and keeps the file open", true,
         [&] {
             // The read is over by the time of the check, yet true is expected: an idle connection
             // counts as open.
             auto other = std::make_shared<velt::testsupport::OtherToolHolding>(
                 db, dir.path(), "db.execute('SELECT count(*) FROM t').fetchone()", "");
             EXPECT_TRUE(other->ready());
             return std::shared_ptr<void>(other, other.get());
         }},
        {"another program in a write transaction", true,
         [&] {
             auto other = std::make_shared<velt::testsupport::OtherToolHolding>(
                 db, dir.path(), "db.execute('BEGIN IMMEDIATE')\ndb.execute('INSERT INTO t VALUES (2)')",
                 "db.execute('ROLLBACK')");
             EXPECT_TRUE(other->ready());
             return std::shared_ptr<void>(other, other.get());
         }},
        {"another program's flock", true,
         [&] {
             auto other = std::make_shared<OtherLocker>(db, true);
             EXPECT_TRUE(other->locked());
             return std::shared_ptr<void>(other, other.get());
         }},
        {"another program's lock of an open description", true,
         [&] {
             auto other = std::make_shared<OtherLocker>(db, false);
             EXPECT_TRUE(other->locked());
             return std::shared_ptr<void>(other, other.get());
         }},
        {"another program that ended", false,
         [&] {
             // A local object, finished before make returns, so the check meets a file whose user
             // has already gone.
             velt::testsupport::OtherToolHolding other(db, dir.path(), "db.execute('SELECT 1 FROM t').fetchone()", "");
             EXPECT_TRUE(other.ready());
             EXPECT_TRUE(other.finish());
             return std::shared_ptr<void>();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Kept in a named variable so that the locks last through the check and are released
        // before the next row makes its own.
        const std::shared_ptr<void> state = row.make();
        EXPECT_EQ(openInAnotherProcess(db), row.open);
    }
    EXPECT_FALSE(openInAnotherProcess(dir / "none.db")) << "no file";
}

}  // namespace
