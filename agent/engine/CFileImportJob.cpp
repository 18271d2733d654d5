/*
 * Turns the user's chosen paths into one list of files and feeds them one by one to the search
 * engine under a job id obtained for the subject, then has the database adapter store the job and
 * posts the outcome to the main window. AddFileImportJob builds the job on the caller's stack and
 * returns only when it has ended. On the user-interface thread it moves Run to a worker and keeps
 * an event loop going, since Run's progress calls and message boxes need that thread. Cancelling
 * ends the reading early, but what was read is still handed over for storing.
 */
#include "agent/engine/CFileImportJob.h"

#include "agent/engine/AgentStrings.h"
#include "agent/engine/CFileList.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CSearchEngine.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Replace.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace velt::agent {

CFileImportJob::CFileImportJob(std::int32_t nJobId, std::int32_t nSubjectId, std::string strSiteName,
                               std::vector<std::string> files, std::string strPattern, IImportProgress* pProgress,
                               CSearchEngine& engine)
    : CAgentJob(nJobId, kFileImport, nSubjectId),
      m_pFiles(std::move(files)),
      m_strSiteName(std::move(strSiteName)),
      m_strFilePattern(std::move(strPattern)),
      m_pProgress(pProgress),
      m_engine(engine) {}

std::vector<std::string> CFileImportJob::CollectFiles(const std::vector<std::string>& paths,
                                                      const std::string& pattern, const std::atomic<bool>* pStop) {
    CFileList list;
    for (const std::string& path : paths) {
        if (pStop && pStop->load()) break;
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(status)) continue;
        if (std::filesystem::is_directory(status)) {
            std::string folder = path;
            if (folder.empty() || folder.back() != '/') folder += '/';
            // The stop flag goes along, so that a long folder search can be broken off as well;
            // what was found until then is still returned.
            list.AddFolder(folder, pattern, true, CFileList::kSizeAscending, false, pStop);
        } else {
            list.AddFile(path, CFileList::kAppend);
        }
    }
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) files.push_back(list.GetAt(i).m_strPath);
    return files;
}

std::string CFileImportJob::SkippedSummary(const std::vector<std::pair<std::string, int>>& skipped) {
    std::string text = kSkippedHeading;
    // With 17 files, 15 get a line of their own and the last line reports the remaining 2; with
    // exactly 15 there is no last line.
    const int shown = std::min(static_cast<int>(skipped.size()), kSkippedFileLines);
    for (int i = 0; i < shown; ++i) {
        std::string line = kSkippedFileLine;
        // The count first: a path may hold "%d" itself.
        velt::text::replaceAll(line, "%d", std::to_string(skipped[static_cast<std::size_t>(i)].second));
        velt::text::replaceAll(line, "%s", skipped[static_cast<std::size_t>(i)].first);
        text += "\n" + line;
    }
    if (static_cast<int>(skipped.size()) > shown) {
        std::string line = kSkippedMoreLine;
        velt::text::replaceAll(line, "%d", std::to_string(skipped.size() - static_cast<std::size_t>(shown)));
        text += "\n" + line;
    }
    return text;
}

void CFileImportJob::Run() {
    // The import's hits, analysis and job log go to the file registered at
    // its start, whatever is registered meanwhile.
    const JobFile file(CPatentDBAdapter::CurrentDatabase());
    m_nPatentCount = 0;
    m_nFilesRead = 0;
    m_skippedRecords.clear();
    m_nImportJobId = CJobMangerWnd::GetJobID(m_nSubjectId);
    CPatentDBAdapter::JobStored stored = CPatentDBAdapter::JobStored::NotStored;
    // Without a job id nothing may be staged: the user has been told.
    if (m_nImportJobId > 0) {
        // In the file before its first hit (CPatentDBAdapter::BeginJob).
        g_dbAdapter.BeginJob(m_nImportJobId, 0, m_strSiteName);
        // After a Cancel in mid-search this list may be partial; the loop below then ends before
        // its first file, because it tests the same flag.
        const std::vector<std::string> files = CollectFiles(m_pFiles, m_strFilePattern, &m_bStop);
        const int total = static_cast<int>(files.size());
        bool asked = false;
        for (int j = 0; j < total; ++j) {
            // Checked between files only, so a file being read is finished first. Leaving the loop
            // does not drop the job: StoreJob below still gets the count reached so far.
            if (m_bStop || (m_pProgress && m_pProgress->IsCancelled())) break;
            const std::string& path = files[static_cast<std::size_t>(j)];
            if (m_pProgress) m_pProgress->ShowProgress(total, j + 1, path);
            // The job asks about a file of another kind itself, once.
            int skipped = 0;
            const int result = m_engine.ImportFile(m_nImportJobId, m_strSiteName, path, false, &skipped);
            ++m_nFilesRead;
            if (skipped > 0) m_skippedRecords.emplace_back(path, skipped);
            // -1 marks a file of another kind; it must not reach the sum below, where it would
            // lower the patent count by one. Only the first such file raises the question: after a
            // yes, later ones are passed over silently; after any other answer the reading ends.
            if (result == -1) {
                if (asked) continue;
                asked = true;
                std::string message = LoadResString(186);
                velt::text::replaceAll(message, "%%filename%%", path);
                velt::text::replaceAll(message, "%%dbname%%", m_strSiteName);
                velt::forms::MsgBox(message);
                if (velt::forms::MsgBox(LoadResString(187), velt::forms::vbYesNo) != velt::forms::vbYes) break;
                continue;
            }
            m_nPatentCount += result;
        }
        if (m_pProgress) m_pProgress->ShowAnalysing();
        std::string keptReason;
        stored = g_dbAdapter.StoreJob(m_nImportJobId, m_nPatentCount, m_nPatentCount, m_strSiteName, &keptReason);
        if (stored == CPatentDBAdapter::JobStored::KeptInFile)
            velt::forms::MsgBox(CPatentDBAdapter::KeptText(keptReason), velt::forms::vbExclamation);
        // Its file replaced, gone or gone back under it: nothing was stored.
        if (stored == CPatentDBAdapter::JobStored::FileReplaced)
            velt::forms::MsgBox(CPatentDBAdapter::FileChangedText(CPatentDBAdapter::CurrentDatabase()),
                                velt::forms::vbExclamation);
        TellPassNotes(false);
    }
    // Posted before the summary box opens, so the main window hears of the end without waiting for
    // the user to close it. A run without a job id gets here too, with NotStored as its outcome.
    if (const velt::win::HWND main = velt::win::FindWindow(velt::kMainWindowClass))
        velt::win::PostMessage(main,
                               stored == CPatentDBAdapter::JobStored::FileReplaced ? velt::WM_VELT_MAIN_JOB_CANCELED
                                                                                   : JobEndNotice(stored),
                               1, 0);
    if (!m_skippedRecords.empty())
        velt::forms::MsgBox(SkippedSummary(m_skippedRecords), velt::forms::vbOKOnly | velt::forms::vbInformation);
}

std::int32_t CJobMangerWnd::AddFileImportJob(std::int32_t nJobId, std::int32_t nSubjectId,
                                             const std::string& strDbName, const std::vector<std::string>& files,
                                             const std::string& strPattern, IImportProgress* pProgress) {
    CFileImportJob job(nJobId, nSubjectId, strDbName, files, strPattern, pProgress, g_engineSearch);
    // The import reads on a thread of its own while this thread keeps
    // painting (the progress dialog) and answering the import's questions;
    // the caller returns when the import has ended.
    const bool onGuiThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!onGuiThread) {
        job.Run();
        return job.m_nImportJobId;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        job.Run();
        // Set before the quit is queued: the waiting thread leaves only once it sees this flag,
        // and the queued quit wakes its wait for events.
        done = true;
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // If the worker finishes between this test and exec, its queued quit is still delivered inside
    // the loop, so exec does not hang.
    if (!done) loop.exec();
    // The agent's end leaves the loop above early; the import's last calls
    // onto this thread (its progress, its messages) must still be served.
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // The worker may still be queuing the quit on loop when done turns true; joining keeps loop,
    // done and job alive until it is finished.
    worker.join();
    return job.m_nImportJobId;
}

}  // namespace velt::agent
