#pragma once
// The agent's one path into the analysis database: patents, the end of a
// job, a job's description and the compaction go to the data manager; two
// small facts of the job log are read directly, and the entries of the jobs
// whose hits wait for their analysis (shared/PendingAnalyses.h) are written
// and read directly.

#include "agent/engine/HeldNotes.h"
#include "platform/db/DataSourceRegistry.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velt::agent {

class CPatentFields;

// No state but the jobs this process works on and the notes of its passes
// (under a lock): every call
// is complete in itself and may run on any thread (the job worker, the
// user-interface thread, the compaction thread). Each
// data-manager call initialises the component runtime on the calling thread,
// creates the data manager's object, makes one call and releases it; when
// the object cannot be created a message box (OK) names the operation. The
// data manager's own message texts are never shown. Reads open a connection
// of their own for that read only.
//
// Job and subject ids are 32-bit; statuses are the data manager's 16-bit
// ones, widened.
//
// Each file has its own jobs: a job is known by its id and the database file
// it began on. Every call of a job goes to that file: the job's thread holds
// a pin of the data source for the job's run (JobFile), which the data
// manager and the reads here follow; the file registered meanwhile (another
// database opened by the main program) is not the job's. Before each unit of
// a job's work the file under the name is compared with the file the job
// was entered in (device and inode): another file put in its place ends the
// job, which then writes into neither.
class CPatentDBAdapter {
public:
    CPatentDBAdapter() = default;
    virtual ~CPatentDBAdapter() = default;

    // The database file the calling thread works on: on a job's thread the
    // file the job began on, elsewhere the file registered now; empty when
    // none is registered.
    static std::string CurrentDatabase();
    // The file registered now (the one the main program has open), on any
    // thread; empty when none is registered.
    static std::string OpenInMainProgram();

    // What InsertPatent gives for fields that hold no patent.
    static constexpr int kNotAPatent = -1;
    // What InsertPatent gives when the job's file has been replaced (another
    // file under its name, or an older copy written over it in place):
    // nothing of the job is written any more.
    static constexpr int kFileReplaced = -2;

    // Hands one patent of job `nJobId` to the data manager as a staged hit
    // and returns the data manager's status: 1 stored, 4 a database error; 0
    // when the data manager could not be reached, `nJobId` is below 1 (no
    // hit is ever staged under such an id) or the job could not be entered
    // in the file (BeginJob: the hit is not staged); kFileReplaced when the
    // file under the job's name is no longer the file the job was entered in
    // (before the hit, or after it: a hit that may have gone into the file
    // put in its place is no stored hit); kNotAPatent, without reaching
    // the data manager, when the application number holds no digit other
    // than 0 (CPatentFields::HasApplicationNumber: the page or record was no
    // patent, and a blank patent must never be counted as one). For the sites "JPO_TEXT" and
    // "IPDL" the numbers, dates, country, IPC and FI texts (fields 0-4, 9,
    // 11-16 and 26) are first turned from full-width to ASCII digits and
    // capitals, in the caller's buffers. Fields 4 (CountryCode), 10
    // (TechCode) and 17 (Importance) are not passed. `strExtra` goes as the
    // first reserve text (the saved-file import's "1" for a whole ZUNO file).
    int InsertPatent(const std::string& strSiteName, std::int32_t nJobId, CPatentFields& fields,
                     const std::string& strExtra);

    // Turns the job's staged hits into patents of its subject and records its
    // counts: 1 done, -1 nothing staged, 2 a database error, 0 when the data
    // manager could not be reached. The jobs waiting for a later analysis
    // are analysed first (AnalysePendingJobs); the job is no longer this
    // process's afterwards.
    int AnalyseRawData(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                       const std::string& strMissingReason);

    // True for an outcome of AnalyseRawData that stored nothing although
    // the job's hits may be staged (2 or 0: the analysis gave up, another
    // program holding the database past the wait, say): the analysis leaves
    // the database as it was, and the hits wait in the raw-hit table.
    static bool AnalysisGaveUp(int nStatus) { return nStatus == 2 || nStatus == 0; }

    // The start of a job that stages hits (a download, a file import): the
    // job becomes this process's own (no pass of this process analyses it),
    // its lock in the database file is taken (JobFileLock.h: no pass of
    // another agent analyses it while this process lives), and it is entered
    // in the file as running (shared/PendingAnalyses.h) with its estimate
    // and description, and marked as started for good. InsertPatent stages
    // no hit of the job before the entry is in the file: when it cannot be
    // written now (another program holds the write lock past the wait), each
    // hit tries again first, and a hit that finds it still unwritten is not
    // staged (it would have met the same lock). The job ends with StoreJob,
    // or DropJob when it is cancelled; a job InsertPatent meets first is
    // begun there, without estimate or description.
    //
    // What the start found: Entered, or why the file takes no job. A file
    // that this user may only read (ReadOnly), one whose file system keeps
    // no record locks (NoLock: without the job's lock another agent would
    // take the job for one left running) and a missing file end the job
    // before it begins (CloseJob is done). Busy: another program held the
    // write lock past the wait; the job is still this process's and each
    // hit tries again.
    enum class JobStart { Entered, ReadOnly, NoLock, Busy, NoFile, NotAnalysisFile, NotEntered };
    JobStart BeginJob(std::int32_t nJobId, std::int32_t nEstimated, const std::string& strDescription);
    // The sentence the user is told for a start that is not Entered, of
    // the job's file `strDatabase` (why it cannot be written there).
    static std::string JobStartText(JobStart start, const std::string& strDatabase);

    // Texts of the job's ends that write nothing.
    static constexpr const char* kNoJobLockText =
        "데이터베이스 파일이 있는 곳의 파일 시스템이 파일 잠금을 지원하지 않아 작업을 시작하지 않았습니다.\n"
        "잠금 없이 내려받으면 다른 에이전트가 이 작업을 멈춘 작업으로 여겨 중간에 저장할 수 있습니다.\n"
        "데이터베이스 파일을 이 컴퓨터의 디스크에 복사해 그 파일을 여십시오.";
    static constexpr const char* kBusyAtStartText =
        "다른 프로그램이 데이터베이스를 오래 쓰고 있어 작업을 시작하지 못했습니다.\n아무것도 내려받지 않았습니다.";
    static constexpr const char* kNoFileText = "데이터베이스 파일이 없어 작업을 시작하지 못했습니다.";
    // A folder, an empty file, a file of another kind or a database of
    // another program under the job's name: nothing is fetched and nothing
    // is written into it.
    static constexpr const char* kNotAnalysisFileText =
        "작업의 데이터베이스 파일이 이 프로그램의 분석 데이터베이스가 아니어서 작업을 시작하지 못했습니다.\n"
        "아무것도 내려받지 않았고, 그 파일에는 아무것도 쓰지 않았습니다.";
    static constexpr const char* kFileReplacedText =
        "작업하는 동안 데이터베이스 파일이 바뀌었습니다. 같은 이름으로 다른 파일이 놓였습니다.\n"
        "그래서 작업을 멈추었고, 이 작업에서 받은 특허는 어느 파일에도 더 저장하지 않았습니다.\n"
        "데이터베이스 파일은 프로그램이 열어 두고 있는 동안 바꾸지 마십시오. 필요하면 다시 내려받으십시오.";
    // The same end where no file is under the name any more (deleted or
    // moved away).
    static constexpr const char* kFileGoneText =
        "작업하는 동안 데이터베이스 파일이 지워졌거나 다른 곳으로 옮겨졌습니다.\n"
        "그래서 작업을 멈추었고, 이 작업에서 받은 특허는 어느 파일에도 더 저장하지 않았습니다.\n"
        "데이터베이스 파일은 프로그램이 열어 두고 있는 동안 지우거나 옮기지 마십시오. 필요하면 다시 내려받으십시오.";
    // The same end where the log beside the file (-wal, -shm) was removed
    // or replaced while the agent had it open: what the job wrote since is
    // in a log no other program sees, and is never copied into the file.
    static constexpr const char* kLogRemovedText =
        "작업하는 동안 데이터베이스 파일 옆의 로그 파일(-wal, -shm)이 지워졌거나 바뀌었습니다.\n"
        "그래서 작업을 멈추었고, 이 작업에서 받은 특허는 더 저장하지 않았습니다. 이미 받은 특허도 파일에 없을 수 "
        "있습니다.\n"
        "프로그램이 데이터베이스 파일을 열어 두고 있는 동안 그 옆의 -wal, -shm 파일을 지우지 마십시오. 필요하면 다시 "
        "내려받으십시오.";
    // The same end where the file is still under the name but an older copy
    // was written over it in place (a backup put back with cp): the hits
    // the job had put into it are gone from it.
    static constexpr const char* kContentLostText =
        "작업하는 동안 데이터베이스 파일의 내용이\n"
        "이 프로그램 밖에서 바뀌었습니다.\n"
        "파일 위에 백업 등 다른 파일이 복사된 듯합니다.\n"
        "이 작업에서 파일에 넣어 둔 특허가 사라져\n"
        "작업을 멈추었고, 받은 특허는 저장하지 않았습니다.\n"
        "프로그램이 파일을 열어 둔 동안 덮어쓰지 마십시오.\n"
        "필요하면 다시 내려받으십시오.";
    // The same end where the file can no longer be read for damage (a copy
    // written over it while its log still held commits).
    static constexpr const char* kFileDamagedText =
        "작업하는 동안 데이터베이스 파일이 손상되었습니다.\n"
        "열어 둔 파일 위에 다른 파일이 복사된 듯합니다.\n"
        "그래서 작업을 멈추었고,\n"
        "이 작업에서 받은 특허는 저장하지 않았습니다.\n"
        "파일을 여는 프로그램을 모두 닫고\n"
        "백업에서 되살린 뒤 다시 내려받으십시오.";
    // The end's text for a job whose file was replaced or is gone.
    static const char* FileChangedText(const std::string& strDatabase);
    // True when what is under the name is for certain no analysis database:
    // a folder or another non-file, a file SQLite does not take for a
    // database (an empty one included), or a database without the subjects
    // and the job log. Reads it only (nothing is written into it). A file that
    // cannot be read here at all is left to the other checks.
    static bool NotAnalysisFile(const std::string& strDatabase);

    // The reason (in Korean) why the job's last hit that was not stored was
    // refused by the database; empty when no hit was.
    std::string StoreFailure(std::int32_t nJobId) const;

    // True when the file under the job's name is no longer the file the job
    // was entered in (kFileReplaced).
    bool JobFileReplaced(std::int32_t nJobId);

    // The end of a job cancelled before its analysis: its entry goes (its
    // hits are left to the clean-up of abandoned hits, as the user cancelled
    // them) and the job is no longer this process's. When the entry cannot
    // be removed now, the next pass removes it.
    void DropJob(std::int32_t nJobId);

    // The end of a job that the agent's own end stopped (a signal, the
    // session's end, the tray's "종료."), not the user's cancel: its entry
    // stays in the file as running and its lock is given back, so that the
    // next pass (the next agent's start) takes it for one left running,
    // stores its hits and names them, as after a kill.
    void InterruptJob(std::int32_t nJobId);

    // The end of a job whose file was replaced: nothing is written into any
    // file, the lock is given back and the job is no longer this process's.
    void ForsakeJob(std::int32_t nJobId);

    // True when the job has started in the database file (BeginJob), as far
    // as the file can be read: a reservation of such a job never runs again.
    bool HasJobStarted(std::int32_t nJobId);

    // What became of a finished job's hits (StoreJob).
    enum class JobStored {
        Stored,         // patents of the subject, the description recorded
        NothingStaged,  // the job left no hit to analyse
        KeptInFile,     // not stored; the hits wait in the database file, entered for a later analysis
        NotStored,      // not stored, and nothing is kept (nothing collected)
        SubjectGone,    // not stored: the job's subject was deleted meanwhile; its hits go with the clean-up
        FileReplaced,   // not stored: another file has taken the job's file's name, or its content went back
                        // or broke under the job (FileChangedText says which); nothing more was written
    };
    // What the job tells the user when its subject was deleted ("%%job%%",
    // "%%count%%": the job id and the hits it had collected).
    static constexpr const char* kSubjectGoneText =
        "작업 %%job%%의 주제가 작업하는 동안 삭제되어, 받은 특허 %%count%%건을 저장하지 않았습니다.";
    // The end of a finished (not cancelled) job: first the jobs waiting for
    // their analysis, then the job's entry is marked as ended with its
    // counts and description, and its hits are analysed, which removes the
    // entry when it stores them; the description is recorded with them.
    // When the analysis gives up the entry stays, so that the hits are
    // analysed again at the agent's next start or before its next job and
    // no clean-up removes them. When the mark cannot be written (another
    // program holding the write lock past the wait; the analysis, which
    // would wait as long again, is not tried then) the job stays this
    // process's, its lock held, and the next pass marks and analyses it; an
    // agent that ends before leaves the job to the next agent's start, which
    // stores it and says so. Either way the hits and their entry are in the
    // file: no job is kept in this process's memory only. An analysis that
    // gives up while the entry is gone and no hit of the job is left (another
    // agent's analysis stored them) is a stored job. A job whose subject is
    // gone is kept nowhere. Any thread.
    // For KeptInFile, `pKeptReason` (when given) gets why (ReasonText).
    JobStored StoreJob(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                       const std::string& strDescription, std::string* pKeptReason = nullptr);
    // What the job tells the user when its hits are kept so: the head, the
    // one reason the analysis gave up (ReasonText), and what becomes of them.
    static constexpr const char* kAnalysisKeptHead = "수집한 특허를 데이터베이스에 저장하지 못했습니다.";
    static constexpr const char* kAnalysisKeptTail =
        "수집한 특허는 지워지지 않고 데이터베이스에 보관되며, 에이전트가 다음 작업을 할 때나 다시 시작할 때 다시 "
        "저장합니다.";
    static std::string KeptText(const std::string& strReason);

    // A job a pass met that the user is told of: its id, its subject's name,
    // the hits it had staged and, for one not stored, why; for a copy's job
    // whose own file still holds it under the name it was entered under (and
    // stores it when it is the file open), that name.
    struct JobNote {
        std::int32_t jobId = 0;
        std::string subject;
        std::int64_t hits = 0;
        std::string reason;
        std::string heldBy{};  // a copy's job: the original that stores it when opened
        // A copy's job: the file it began on, by the name it had then, where
        // that is not this file's own name (a copy put in its place).
        std::string original{};
    };
    // What the passes since the last TakePassNotes did.
    struct PassNotes {
        int stored = 0;                  // jobs stored
        std::vector<JobNote> recovered;  // left running by an agent that is gone, stored now
        std::vector<JobNote> failing;    // not stored: left running and failed now, or failing at a start
        std::vector<JobNote> copied;     // entries a copy of another file carried, taken out with their hits
        std::vector<JobNote> unclear;    // entries of another inode not to be told apart now, left with their hits
    };

    // Analyses the jobs waiting for their analysis in the registered
    // database, oldest first: first the jobs of this process whose end could
    // not be marked are marked (or their entry removed, when cancelled),
    // then every entered job that no live agent works on (this process's
    // claims, the other processes' locks in the file) is analysed under its
    // lock. A job left running by an agent that is gone (interrupted) is a
    // note of `recovered` when it is stored; when its analysis gives up it is
    // marked as ended (the user is told now) and is a note of `failing`, as
    // is any job that fails in a pass at the agent's start (`bStart`): a job
    // that keeps failing is named at every start. A pass goes on after a job
    // whose analysis failed (an error of that job stops no other) and stops
    // when the failure was the write lock held past the wait (the others
    // would wait as long), and when `stop` becomes true between two jobs; a
    // job whose subject is gone leaves the entries (its hits then go with the
    // clean-up). A running entry that names another file than the one under
    // the name is a copy's only where that is certain (CopiedEntryRule.h):
    // it is then taken out with the job's hits here, a note of `copied` when
    // it had any; where it cannot be told it is left with its hits, a note of
    // `unclear` at a start; otherwise it is this file's own job left running.
    // One pass at a time in the process: a call while another
    // thread's pass runs returns at once. Returns the number of jobs stored;
    // the notes are kept for TakePassNotes. Shows nothing.
    int AnalysePendingJobs(const std::atomic<bool>* stop = nullptr, bool bStart = false);
    // The notes of the passes since the last call, cleared.
    PassNotes TakePassNotes();

    // The texts the user is shown for the notes (TellPassNotes).
    static constexpr const char* kRecoveredHead =
        "에이전트가 작업을 마치기 전에 끝나서 저장하지 못했던 특허를\n데이터베이스에 저장했습니다.";
    static constexpr const char* kFailingHead =
        "데이터베이스에 저장하지 못한 특허가 있습니다.\n수집한 특허는 지워지지 않고 데이터베이스에 보관되며,\n"
        "에이전트가 다음 작업을 할 때나 다시 시작할 때 다시 저장합니다.";
    static std::string RecoveredText(const std::vector<JobNote>& notes);
    static std::string FailingText(const std::vector<JobNote>& notes);
    static constexpr const char* kCopiedHead =
        "이 데이터베이스 파일은 다른 파일에서 작업하는 동안 만든 복사본입니다.\n"
        "아래 작업은 그 파일의 작업이어서, 복사본에 함께 들어온 그 작업의 특허는 이 파일에 저장하지 않고 지웠습니다.";
    // Before the original's name: below the head's first line where every
    // job is of one known original, else below each job whose original is
    // known.
    static constexpr const char* kCopiedOriginalLabel = "원래 파일: ";
    // Below a job whose own file still holds it, above that file's name.
    static constexpr const char* kCopiedHeldByText =
        "이 작업의 특허는 작업을 시작한 데이터베이스 파일에 그대로 있어, 그 파일을 열면 그 파일에 저장됩니다:";
    static std::string CopiedText(const std::vector<JobNote>& notes);
    static constexpr const char* kUnclearHead =
        "에이전트의 작업 기록을 읽지 못해, 아래 작업이 이 데이터베이스 파일의 작업인지\n"
        "다른 파일에서 작업하는 동안 만든 복사본에 들어온 작업인지 알 수 없습니다.\n"
        "수집한 특허는 지우지도 저장하지도 않고 데이터베이스에 그대로 두었습니다.";
    static std::string UnclearText(const std::vector<JobNote>& notes);
    // The reason the user is told for an analysis that gave up with
    // `nStatus` and the data manager's description.
    static std::string ReasonText(int nStatus, const std::string& strDescription);

    // The jobs this process works on or whose end it still has to mark (of
    // any file), and forgetting them with their locks given back (tests: the
    // agent's end).
    std::vector<std::int32_t> OpenJobs() const;
    void ForgetOpenJobs();

    // Records the job's description; always 1 (a failure is not reported).
    int UpdateJobDesc(std::int32_t nJobId, const std::string& strDescription);

    // Has the data manager compact the database file in place. Reports
    // nothing: when the file's write lock cannot be had it stays as it was.
    void CompactDB(const std::string& strPath, const std::string& strConnect);

    // The name of the subject of the job; empty when the job or its subject
    // has no row, or the database cannot be read.
    std::string GetSubjectName(std::int32_t nJobId);

    // The subject id and description of the job; false, the outputs
    // unchanged, when the job has no row or the database cannot be read.
    bool GetJobInfo(std::int32_t nJobId, std::int32_t& nSubjectId, std::string& strDescription);

private:
    // A job: the database file it began on, and its id there.
    using JobKey = std::pair<std::string, std::int32_t>;
    static JobKey KeyOf(std::int32_t nJobId) { return {CurrentDatabase(), nJobId}; }

    // A job this process works on (BeginJob to its end), or whose end it
    // has still to write into the file.
    enum class PendingEnd { None, MarkEnded, Remove };
    // The read connection of a job's checks of its content, kept for the
    // job's run: opening the file parses its whole schema, too much for
    // each hit.
    struct CheckConnection;
    struct OpenJob {
        std::int32_t estimated = 0;
        std::int32_t collected = 0;
        std::string description;
        bool locked = false;   // its lock in the file is held
        std::string fileId;    // the file whose description holds the lock (DatabaseFileId)
        std::string token;     // its entry's own token (NewEntryToken)
        bool entered = false;  // its entry is in the file
        std::string storeFailure;  // why its last hit was not stored
        PendingEnd pendingEnd = PendingEnd::None;
        std::int64_t staged = 0;         // hits staged through this process
        std::int64_t firstRowid = 0;     // the row of its first staged hit; 0 not known
        std::int64_t lastRowid = 0;      // the row of its last staged hit found; 0 none
        std::int64_t located = 0;        // hits staged up to that one
        bool contentLost = false;        // the file's content went back or broke under it
        std::shared_ptr<CheckConnection> checks;
    };
    int Analyse(std::int32_t nJobId, std::int32_t nEstimated, std::int32_t nCollected,
                const std::string& strMissingReason, std::string* pDescription = nullptr);
    // Marks the job as this process's (false when it is already) and clears
    // the mark.
    bool Claim(const JobKey& key);
    void Release(const JobKey& key);
    // The open job, made (claimed) when this process has none yet;
    // m_keptMutex held.
    OpenJob& OpenJobLocked(const JobKey& key);
    // Enters the open job as running when it is not yet.
    JobStart EnsureEntered(const JobKey& key);
    bool FileReplaced(const JobKey& key);
    // True when the file under the job's name is still its file but no
    // longer holds what the job put into it: its entry or its last staged
    // hit is gone (an older copy written over the file in place), or the
    // file cannot be read for damage. Found once, the job's entry is taken
    // out (no later pass stores part of its hits) and the job's end says so.
    // With `bCountAll` every hit the job staged is counted in the file too
    // (the end's check, before the analysis).
    bool ContentLost(const JobKey& key, bool bCountAll = false);
    // Counts the hit just staged, for ContentLost.
    // The job's check connection (made at its first use); none when the job
    // is not this process's.
    std::shared_ptr<CheckConnection> ChecksOf(const JobKey& key);
    void NoteStaged(const JobKey& key);
    void NoteStoreFailure(const JobKey& key, std::string reason);
    // The job is no longer this process's: its lock given back, its claim
    // cleared.
    void CloseJob(const JobKey& key);
    // The same for a job that ended or was given up (not one the agent's end
    // interrupted): recorded first (CopiedEntryRule.h) where its end is in
    // its file or its file was put aside.
    void EndJob(const JobKey& key);
    // Writes the ends the open jobs of `database` could not write; false
    // when the write lock was held past the wait.
    bool WritePendingEnds(const std::string& database);

    mutable std::mutex m_keptMutex;
    std::map<JobKey, OpenJob> m_open;  // jobs this process works on
    std::set<JobKey> m_analysing;      // jobs this process works on or analyses now
    PassNotes m_notes;                       // of the passes since the last TakePassNotes
    std::mutex m_passMutex;                  // one pass at a time
};

// The agent's adapter.
extern CPatentDBAdapter g_dbAdapter;

// What the main program is told at the end of a job that was analysed:
// WM_VELT_MAIN_JOB_KEPT when its hits are kept unstored, else
// WM_VELT_MAIN_JOB_DONE.
unsigned JobEndNotice(CPatentDBAdapter::JobStored outcome);

// Tells the user of the notes of the passes (g_dbAdapter.TakePassNotes):
// one box for the jobs stored that an agent had left running, one for the
// jobs not stored, each job with its subject, its count and, when not
// stored, why. With `bNotifyMain` the main program is told
// WM_VELT_MAIN_JOB_DONE when any job was stored, so that its tree shows
// them. Any thread: the boxes are shown by the user-interface thread while
// the caller goes on (no job waits for a person to answer them).
void TellPassNotes(bool bNotifyMain);


// Holds the calling thread on a job's database file (the data source's pin)
// while it lives: the job's calls go to that file whatever is registered
// meanwhile. An empty file pins nothing.
class JobFile {
public:
    explicit JobFile(const std::string& database);
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;

private:
    velt::db::DataSourcePin m_pin;
};

}  // namespace velt::agent
