/*
 * Holds the pending reservations, mirrors them to a file and hands them to the job manager once
 * their start time has come. OnCreate() reads the file and starts the timer; every tick runs
 * CheckDue(), which takes the due entries off the list and puts back those that cannot run yet. A
 * change of the list happens under m_lock and raises m_revision; a successful save records the
 * revision it wrote, and the two numbers together tell whether the file is behind. The lock is
 * released before database lookups, message boxes and job starts.
 */
#include "agent/engine/CReservationWnd.h"

#include "agent/engine/AgentClock.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/ReservationFile.h"
#include "platform/base/FileWriting.h"
#include "platform/base/WorkingFolder.h"
#include "platform/db/FileIdentity.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Replace.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace velt::agent {

namespace {

// Reservation numbers of this run, reservations read from the file included.
std::atomic<std::int32_t> g_nNextReservationId{0};

// The error_code form does not throw: a lookup that fails gives false, so a database on an
// unreachable drive is treated like one that is gone.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string FilledText(std::string text, std::int32_t jobId, const std::string& subject, const std::string& file,
                       const std::string& open) {
    velt::text::replaceAll(text, "%%job%%", std::to_string(jobId));
    velt::text::replaceAll(text, "%%subject%%", subject);
    velt::text::replaceAll(text, "%%file%%", file);
    velt::text::replaceAll(text, "%%open%%", open.empty() ? std::string("(없음)") : open);
    return text;
}

// Fills in local time without leading zeros: 7 March, 09:05 gives 3, 7, 9 and 5. tm_mon counts
// from 0, hence the + 1.
std::string FillTime(std::string text, std::time_t time) {
    std::tm tm{};
    localtime_r(&time, &tm);
    velt::text::replaceAll(text, "%%month%%", std::to_string(tm.tm_mon + 1));
    velt::text::replaceAll(text, "%%day%%", std::to_string(tm.tm_mday));
    velt::text::replaceAll(text, "%%hour%%", std::to_string(tm.tm_hour));
    velt::text::replaceAll(text, "%%min%%", std::to_string(tm.tm_min));
    return text;
}

}  // namespace

CReservationWnd::CReservationWnd() = default;

CReservationWnd::~CReservationWnd() {
    // The timer goes first, so that no tick can call into the object while it is being torn down.
    m_timer.reset();
    bool unsaved = false;
    {
        std::lock_guard lock(m_lock);
        unsaved = m_revision != m_savedRevision;
    }
    if (unsaved) SaveReservations();
    // Only after the save: emptying the list earlier would write a file without reservations.
    RemoveAll();
}

void CReservationWnd::SetFolder(std::filesystem::path folder) {
    std::lock_guard lock(m_lock);
    m_folder = std::move(folder);
}

std::filesystem::path CReservationWnd::GetFilePath() const {
    std::filesystem::path folder;
    {
        std::lock_guard lock(m_lock);
        folder = m_folder;
    }
    // workingFolder() may throw where there is no such folder, so both saving and loading call
    // this method inside a try.
    if (folder.empty()) folder = velt::workingFolder();
    return folder / kFileName;
}

// The pointer is not owned, and CheckDue() goes on using it after releasing the lock, so the
// manager has to outlive a running check. While it is null, due reservations simply stay on the
// list.
void CReservationWnd::SetJobManager(CJobMangerWnd* pJobManager) {
    std::lock_guard lock(m_lock);
    m_pJobManager = pJobManager;
}

void CReservationWnd::OnCreate() {
    LoadReservations();
    // A QTimer fires in the thread that created it, so OnCreate() belongs on a thread with a Qt
    // event loop. The file is read before the timer starts, and the first check already sees the
    // stored reservations.
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(kCheckIntervalMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { OnTimer(kCheckTimerId); });
    m_timer->start();
}

void CReservationWnd::OnTimer(int nTimerId) {
    if (nTimerId == kCheckTimerId) CheckDue();
}

bool CReservationWnd::AddReservation(std::time_t timeFrom, std::time_t timeTo, std::int32_t nJobId,
                                     std::int32_t nSubjectId, const std::vector<std::string>& siteNames,
                                     const std::vector<std::string>& urlTemplates,
                                     const std::vector<CDownloadRequest>& requests, const std::string& strDatabase) {
    if (nJobId < 1) {
        velt::forms::MsgBox(CJobMangerWnd::kNoJobIdText);
        return false;
    }
    // The three arrays run in parallel, entry i of each being for the same site. Unequal lengths
    // are turned down before anything has changed.
    if (siteNames.size() != requests.size() || urlTemplates.size() != requests.size()) return false;
    auto reservation = std::make_unique<CReservation>();
    reservation->m_timeFrom = timeFrom;
    reservation->m_timeTo = timeTo;
    reservation->m_nJobId = nJobId;
    reservation->m_nSubjectId = nSubjectId;
    reservation->m_nSiteCount = static_cast<std::int32_t>(requests.size());
    reservation->m_pSiteNames = siteNames;
    reservation->m_pUrlTemplates = urlTemplates;
    reservation->m_pRequests = requests;
    // The file is fixed now, because a job id has a meaning only within its own database: if
    // another file is registered by the start time, the job still goes to this one.
    reservation->m_strDatabase = strDatabase.empty() ? CPatentDBAdapter::CurrentDatabase() : strDatabase;
    Insert(std::move(reservation));
    // A failed save is told to the user but does not undo the reservation: it stays on the list,
    // and the next save tries again.
    SaveReservationsOrTell();
    return true;
}

// With keepNumber the reservation returns under its old number, which m_toldFileGone and callers
// may still refer to. It goes in front of the first entry that starts later, so one for 10:00
// lands behind another for 10:00 and ahead of one for 12:00.
bool CReservationWnd::Insert(std::unique_ptr<CReservation> reservation, bool keepNumber) {
    std::lock_guard lock(m_lock);
    if (!keepNumber) reservation->m_nId = g_nNextReservationId++;
    ++m_revision;
    auto it = m_list.begin();
    while (it != m_list.end() && (*it)->m_timeFrom <= reservation->m_timeFrom) ++it;
    m_list.insert(it, std::move(reservation));
    return true;
}

bool CReservationWnd::RemoveReservation(std::int32_t nNumber) {
    std::list<std::unique_ptr<CReservation>> removed;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_list.begin(); it != m_list.end();) {
            // The successor is taken before the splice, which moves the node itself: stepping on
            // from it afterwards would walk through the other list. The removed entries are freed
            // only when the method returns, outside the lock.
            auto next = std::next(it);
            if ((*it)->m_nId == nNumber) removed.splice(removed.end(), m_list, it);
            it = next;
        }
        if (!removed.empty()) ++m_revision;
    }
    if (removed.empty()) return false;
    SaveReservationsOrTell();
    return true;
}

bool CReservationWnd::SetReservationTime(std::int32_t nNumber, std::time_t timeFrom, std::time_t timeTo) {
    {
        std::lock_guard lock(m_lock);
        const auto found = std::find_if(m_list.begin(), m_list.end(),
                                        [nNumber](const auto& reservation) { return reservation->m_nId == nNumber; });
        if (found == m_list.end()) return false;
        (*found)->m_timeFrom = timeFrom;
        (*found)->m_timeTo = timeTo;
        ++m_revision;
    }
    SaveReservationsOrTell();
    return true;
}

int CReservationWnd::GetCount() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_list.size());
}

std::uint64_t CReservationWnd::GetRevision() const {
    std::lock_guard lock(m_lock);
    return m_revision;
}

// Both ends of a range count: a request for 11 to 20 gives 10, and with a second one that lists
// three indexes the total is 13.
std::int32_t CReservationWnd::CountPatents(const std::vector<CDownloadRequest>& requests) {
    std::int32_t total = 0;
    for (const CDownloadRequest& request : requests) {
        if (request.m_nDownloadType == CDownloadRequest::kDownloadAll ||
            request.m_nDownloadType == CDownloadRequest::kDownloadRange)
            total += request.m_nToIndex - request.m_nFromIndex + 1;
        else
            total += static_cast<std::int32_t>(request.m_pIndexes.size());
    }
    return total;
}

std::string CReservationWnd::FormatTimeText(std::time_t time) {
    return FillTime(LoadResString(201), time);
}

bool CReservationWnd::GetReservationText(int nPosition, std::int32_t& nNumber, std::time_t& timeFrom,
                                         std::string& strSummary, std::string& strDetail) const {
    // The fields needed are copied under the lock and the texts are built without it, so a slow
    // database lookup holds up no other thread. Positions shift as reservations come and go; the
    // number handed back is what identifies the entry later.
    CReservation copy;
    {
        std::lock_guard lock(m_lock);
        if (nPosition < 0 || static_cast<std::size_t>(nPosition) >= m_list.size()) return false;
        const CReservation& r = **std::next(m_list.begin(), nPosition);
        copy.m_nId = r.m_nId;
        copy.m_timeFrom = r.m_timeFrom;
        copy.m_nJobId = r.m_nJobId;
        copy.m_pRequests = r.m_pRequests;
        copy.m_strDatabase = r.m_strDatabase;
    }
    nNumber = copy.m_nId;
    timeFrom = copy.m_timeFrom;
    std::string summary = LoadResString(196);
    {
        // The subject of the job id in the file the reservation is of.
        const JobFile file(copy.m_strDatabase);
        velt::text::replaceAll(summary, "%%subject%%", g_dbAdapter.GetSubjectName(copy.m_nJobId));
    }
    velt::text::replaceAll(summary, "%%count%%", std::to_string(CountPatents(copy.m_pRequests)));
    std::string detail = LoadResString(203);
    velt::text::replaceAll(detail, "%%time%%", FormatTimeText(copy.m_timeFrom));
    velt::text::replaceAll(detail, "%%abs%%", summary);
    for (const CDownloadRequest& request : copy.m_pRequests) detail += "\r\n" + request.GetSummaryText();
    strSummary = std::move(summary);
    strDetail = std::move(detail);
    return true;
}

void CReservationWnd::CheckDue() {
    const std::time_t now = AgentNow();
    std::list<std::unique_ptr<CReservation>> due;
    CJobMangerWnd* manager = nullptr;
    {
        std::lock_guard lock(m_lock);
        manager = m_pJobManager;
        if (!manager) return;
        // Due entries leave the list in one step under the lock, so no second check can start them
        // too. From here on each must be started, dropped or put back by Insert().
        for (auto it = m_list.begin(); it != m_list.end();) {
            auto next = std::next(it);
            if ((*it)->m_timeFrom <= now) due.splice(due.end(), m_list, it);
            it = next;
        }
        if (!due.empty()) ++m_revision;
    }
    // A tick with nothing due ends here and leaves the file unwritten.
    if (due.empty()) return;
    const std::string registered = CPatentDBAdapter::CurrentDatabase();
    std::vector<std::string> told;
    for (auto& r : due) {
        if (!r->m_strDatabase.empty() && !FileExists(r->m_strDatabase)) {
            // Not run where its job id means another job: it waits for its
            // file, and the user hears of it once.
            bool tell = false;
            {
                std::lock_guard lock(m_lock);
                // insert() reports true only the first time a number is added, so later ticks keep
                // the reservation waiting without repeating the message.
                tell = m_toldFileGone.insert(r->m_nId).second;
            }
            if (tell) told.push_back(FilledText(kFileGoneText, r->m_nJobId, std::string(), r->m_strDatabase, registered));
            // Insert() takes ownership and leaves r null, so the message has to be built before
            // this line.
            Insert(std::move(r), true);
            continue;
        }
        // Nothing of the job may touch a file of another kind (opening it
        // to read the job would make an empty file a database).
        if (!r->m_strDatabase.empty() && CPatentDBAdapter::NotAnalysisFile(r->m_strDatabase)) {
            bool tell = false;
            {
                std::lock_guard lock(m_lock);
                tell = m_toldFileGone.insert(r->m_nId).second;
            }
            if (tell)
                told.push_back(FilledText(kNotAnalysisFileText, r->m_nJobId, std::string(), r->m_strDatabase, registered));
            Insert(std::move(r), true);
            continue;
        }
        // Everything of the job goes to the file the reservation was made
        // on, which the job keeps from here on.
        const JobFile file(r->m_strDatabase);
        // A reservation whose job has started ran once: the file listed it
        // still only because its save after the start failed (a full disk).
        if (g_dbAdapter.HasJobStarted(r->m_nJobId)) continue;
        // The first request's login query decides for the whole job: if it is empty, or there are
        // no requests, the job is added as an ordinary download.
        const std::string login = r->m_pRequests.empty() ? std::string() : r->m_pRequests.front().m_strLoginQuery;
        const bool queued =
            login.empty()
                ? manager->AddDownloadJob(r->m_nJobId, r->m_nSubjectId, r->m_pSiteNames, r->m_pUrlTemplates,
                                          r->m_pRequests)
                : manager->AddReservedJob(r->m_nJobId, r->m_nSubjectId, r->m_pSiteNames, r->m_pUrlTemplates,
                                          r->m_pRequests, login);
        // A queue that has stopped takes nothing: the reservation stays and is
        // saved with the others.
        if (!queued) {
            Insert(std::move(r), true);
            continue;
        }
        if (!r->m_strDatabase.empty() && !velt::db::sameFile(r->m_strDatabase, registered))
            told.push_back(FilledText(kOtherFileText, r->m_nJobId, g_dbAdapter.GetSubjectName(r->m_nJobId),
                                      r->m_strDatabase, registered));
    }
    // One save covers the whole batch. Until it succeeds the file still lists reservations whose
    // jobs are already queued, which is the case the HasJobStarted() check above catches after a
    // restart.
    SaveReservationsOrTell();
    // Said while the jobs run: nobody need be there to answer.
    for (const std::string& text : told) TellUserLater(text, velt::forms::vbInformation);
}

velt::FileFailure CReservationWnd::SaveReservations() const {
    // One writer at a time, each writing the list as it is when its turn
    // comes: two threads never share the temporary file, and an older list
    // never replaces a newer one.
    std::lock_guard saving(m_saveLock);
    std::string bytes;
    std::uint64_t revision = 0;
    {
        std::lock_guard lock(m_lock);
        std::vector<const CReservation*> all;
        for (const auto& r : m_list) all.push_back(r.get());
        bytes = FormatReservations(all);
        // Read under the same lock as the list, so bytes and revision describe one state. If
        // revision 7 is being written while a change makes it 8, m_savedRevision becomes 7 and the
        // list still counts as unsaved.
        revision = m_revision;
    }
    std::filesystem::path path;
    try {
        path = GetFilePath();
    } catch (const std::exception&) {
        // No working folder: nothing can be written, and nothing is said.
        return {};
    }
    velt::FileFailure failure = velt::writeFileWhole(path, bytes, velt::FileAccess::OwnerOnly);
    // A failed write leaves m_savedRevision behind, and the destructor then tries once more.
    if (!failure) {
        std::lock_guard lock(m_lock);
        m_savedRevision = revision;
    }
    return failure;
}

// Callers release m_lock first: the save takes m_saveLock and then m_lock, and a thread taking
// them the other way round could deadlock with it.
void CReservationWnd::SaveReservationsOrTell() const {
    if (const velt::FileFailure failure = SaveReservations())
        velt::forms::MsgBox(std::string(kNotSavedText) + "\n" + failure.reason(), velt::forms::vbExclamation);
}

void CReservationWnd::LoadReservations() {
    RemoveAll();
    std::filesystem::path path;
    try {
        path = GetFilePath();
    } catch (const std::exception&) {
        return;
    }
    // The list is the file's (none: no reservation), unless the file held
    // blocks it could not take.
    const auto readWhole = [this] {
        // Marks the list as equal to the file. This is skipped for a damaged file: RemoveAll() has
        // already raised m_revision, so the list counts as unsaved even if no block could be read,
        // and the destructor writes it out.
        std::lock_guard lock(m_lock);
        m_savedRevision = m_revision;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        readWhole();
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (bytes.empty()) {
        readWhole();
        return;
    }
    ReservationFileContent content = ParseReservations(bytes);
    // Entries from the file get fresh numbers, so a number is good only within one run.
    for (CReservation& r : content.reservations) Insert(std::make_unique<CReservation>(std::move(r)));
    if (!content.damaged()) {
        readWhole();
        return;
    }
    const std::filesystem::path kept = path.parent_path() / kDamagedFileName;
    // The file as it was read is kept only where the copy is whole; the
    // user is not told of a copy that is not there.
    if (const velt::FileFailure failure = velt::copyFileWhole(path, kept, velt::FileAccess::OwnerOnly)) {
        velt::forms::MsgBox(std::string(kDamagedNotKeptText) + "\n" + failure.reason());
    } else {
        std::string text = kDamagedFileText;
        velt::text::replaceAll(text, "%s", kept.string());
        velt::forms::MsgBox(text);
    }
}

void CReservationWnd::RemoveAll() {
    // Declared before the lock guard and therefore destroyed after it: the reservations are freed
    // once m_lock is open again.
    std::list<std::unique_ptr<CReservation>> removed;
    std::lock_guard lock(m_lock);
    removed.swap(m_list);
    ++m_revision;
}

}  // namespace velt::agent
