#pragma once
// The pending reservations: kept in order of their start times, started when
// due, and kept across runs in reservation.sav.

#include "agent/engine/CReservation.h"
#include "platform/base/FileWriting.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class QTimer;

namespace velt::agent {

class CJobMangerWnd;

// One instance lives as long as the agent (g_ReservationWnd of the agent's
// main window). Its creation (OnCreate, when the main window is made) reads
// reservation.sav and starts the 5-second check, which hands every due
// reservation to the job manager. The file is written whole at once after
// every change of the list (a reservation made, removed, re-timed or handed
// to the job manager), so that a crash or a power loss loses none, and once
// more at its destruction where the list holds a change the file does not
// (its save failed): an agent that ends without a change of its own writes
// nothing over what another wrote since it read the file.
//
// Reservations are numbered from a counter of the process (reservations read
// from the file included), so numbers are unique within one run; the
// reservation dialog names them by number.
//
// Threading: every operation takes the list's lock, so the user-interface
// thread (the check, the reservation dialog, the shut-down test) and the job
// worker (a reservation of failed hits) may use it at once. No call holds
// the lock while it reads the database or calls the job manager. Times come
// from AgentNow().
class CReservationWnd {
public:
    static constexpr int kCheckTimerId = 10000;
    static constexpr int kCheckIntervalMs = 5000;
    static constexpr const char* kFileName = "reservation.sav";
    static constexpr const char* kDamagedFileName = "reservation.sav.bad";
    // Shown when reservation.sav held blocks that could not be read ("%s":
    // the path the file was kept under).
    static constexpr const char* kDamagedFileText =
        "예약 파일의 일부를 읽지 못해 그 예약은 등록하지 않았습니다.\n읽은 그대로의 파일은 \"%s\"에 남겨 "
        "두었습니다.";
    // Shown, with the reason, when reservation.sav.bad cannot be written.
    static constexpr const char* kDamagedNotKeptText =
        "예약 파일의 일부를 읽지 못해 그 예약은 등록하지 않았습니다.\n읽은 그대로의 파일을 따로 남겨 두지 "
        "못했습니다.";
    // Shown, with the reason, when a change of the list cannot be saved.
    static constexpr const char* kNotSavedText =
        "예약 파일을 저장하지 못했습니다. 파일에는 바뀌기 전의 예약 목록이 그대로 남아 있어, 에이전트를 다시 "
        "시작하면 그 목록을 읽습니다.";

    CReservationWnd();
    // SaveReservations where the file lacks a change of the list, then
    // RemoveAll.
    ~CReservationWnd();
    CReservationWnd(const CReservationWnd&) = delete;
    CReservationWnd& operator=(const CReservationWnd&) = delete;

    // The folder of reservation.sav (the working folder unless set).
    void SetFolder(std::filesystem::path folder);
    std::filesystem::path GetFilePath() const;
    // The job manager that receives due reservations.
    void SetJobManager(CJobMangerWnd* pJobManager);

    // The window's creation (user-interface thread, event loop running):
    // LoadReservations, then the check every 5 seconds.
    void OnCreate();
    // Timer kCheckTimerId runs CheckDue; other ids do nothing.
    void OnTimer(int nTimerId);

    // Makes a reservation from copies of the arrays, inserts it by start
    // time (after those with the same start time) and writes the file. False,
    // with the user told, when the job id is below 1 or the arrays do not
    // hold one entry per site. The reservation is of the database file
    // `strDatabase` (empty: the file the calling thread works on,
    // CPatentDBAdapter::CurrentDatabase), where its job id was made.
    bool AddReservation(std::time_t timeFrom, std::time_t timeTo, std::int32_t nJobId, std::int32_t nSubjectId,
                        const std::vector<std::string>& siteNames, const std::vector<std::string>& urlTemplates,
                        const std::vector<CDownloadRequest>& requests, const std::string& strDatabase = {});
    // Removes every reservation with that number; writes the file when one
    // went. False when none has it (it has started meanwhile, or was
    // removed).
    bool RemoveReservation(std::int32_t nNumber);
    // Sets both times of the first reservation with that number (the list
    // keeps its order) and writes the file. False, changing nothing, when
    // none has it (it has started meanwhile, or was removed).
    bool SetReservationTime(std::int32_t nNumber, std::time_t timeFrom, std::time_t timeTo);
    int GetCount() const;
    // A count that grows with every change of the list (a reservation made,
    // removed, re-timed, started or read), so that a window showing the list
    // can tell that it is no longer the list.
    std::uint64_t GetRevision() const;
    // The reservation at a position (from 0): its number, start time, summary
    // ("주제어 "..."에서 n건") and detail (time, summary, one block per site);
    // false when there is none.
    bool GetReservationText(int nPosition, std::int32_t& nNumber, std::time_t& timeFrom, std::string& strSummary,
                            std::string& strDetail) const;
    // Patents a reservation is to bring: per site the range's size (download
    // types 2 and 3) or the number of chosen hits.
    static std::int32_t CountPatents(const std::vector<CDownloadRequest>& requests);

    // Hands every reservation whose start time has come to the job manager (a
    // reserved job when its first request has a log-in address) and removes
    // it; writes the file when one went. A reservation whose job has started
    // already (CPatentDBAdapter::HasJobStarted: the file's save after that
    // start failed, and the file read at this start still listed it) is
    // removed without running again.
    //
    // A reservation runs on the database file it was made on, whatever file
    // is registered at its time: its job id is of that file. When another
    // file is registered, the user is told (kOtherFileText) while the job
    // runs. A reservation whose file is gone stays in the list, not run,
    // and the user is told once in the agent's run (kFileGoneText); so does
    // one whose file is no analysis database (kNotAnalysisFileText), which is
    // neither fetched for nor written.
    void CheckDue();

    // "%%job%%", "%%subject%%": the reservation's job and subject;
    // "%%file%%": its file; "%%open%%": the file registered now.
    static constexpr const char* kOtherFileText =
        "예약한 작업 %%job%%(주제 \"%%subject%%\")을 예약할 때 열려 있던 데이터베이스 파일에서 실행합니다.\n"
        "받은 특허는 그 파일에 저장됩니다: %%file%%\n"
        "지금 열려 있는 데이터베이스 파일: %%open%%";
    static constexpr const char* kFileGoneText =
        "예약한 작업 %%job%%을 실행하지 않았습니다. 예약할 때 열려 있던 데이터베이스 파일이 없습니다: %%file%%\n"
        "그 파일을 다시 제자리에 두면 실행합니다. 필요 없으면 예약 현황에서 삭제하십시오.";
    static constexpr const char* kNotAnalysisFileText =
        "예약한 작업 %%job%%을 실행하지 않았습니다. 예약의 데이터베이스 파일이 이 프로그램의 분석 데이터베이스가 "
        "아닙니다: %%file%%\n"
        "아무것도 내려받지 않았고, 그 파일에는 아무것도 쓰지 않았습니다. 필요 없으면 예약 현황에서 삭제하십시오.";

    // Writes reservation.sav whole (UTF-8, readable by its owner only: a
    // paid site's log-in address carries its password) under a new name that
    // is synced and then replaces the file, so that it is always whole; the
    // folder is synced after, so that the new file is the one found after a
    // power loss. Writers on several
    // threads take turns, and the last list is the one written. Returns the
    // failure, says nothing (the changes of the list made by the user say
    // it: SaveReservationsOrTell).
    velt::FileFailure SaveReservations() const;
    // Drops every reservation and reads reservation.sav. Blocks that cannot
    // be read are passed over; the user is told and the file kept as
    // reservation.sav.bad.
    void LoadReservations();
    void RemoveAll();

    // The start time of the formatted reservation text "%%month%%월..."
    // (string 201) of a time.
    static std::string FormatTimeText(std::time_t time);

private:
    // Inserts by start time under a new number, or under its own number
    // (a due reservation the job manager did not take stays what it was).
    bool Insert(std::unique_ptr<CReservation> reservation, bool keepNumber = false);
    // SaveReservations, and a failure shown with its reason.
    void SaveReservationsOrTell() const;

    mutable std::mutex m_lock;
    // Held across a whole write (taken before m_lock, never inside it).
    mutable std::mutex m_saveLock;
    std::list<std::unique_ptr<CReservation>> m_list;
    std::uint64_t m_revision = 0;  // under m_lock
    // The revision the file holds (read whole, or written); under m_lock.
    mutable std::uint64_t m_savedRevision = 0;
    std::filesystem::path m_folder;
    CJobMangerWnd* m_pJobManager = nullptr;
    std::unique_ptr<QTimer> m_timer;
    std::set<std::int32_t> m_toldFileGone;  // reservation numbers told kFileGoneText; under m_lock
};

}  // namespace velt::agent
