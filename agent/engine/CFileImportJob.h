#pragma once
// The import of files saved from another patent service into a subject: the
// chosen files and folders are collected, each file is read as the chosen
// service's saved form, the job is analysed and the main program told.

#include "agent/engine/CAgentJob.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velt::agent {

class CSearchEngine;

// What the import shows while it runs: the conversion-progress dialog in the
// agent, a double in the tests. Called on the thread that runs the import.
class IImportProgress {
public:
    // File `nCurrent` of `nTotal` (from 1) is being read.
    virtual void ShowProgress(int nTotal, int nCurrent, const std::string& strPath) = 0;
    // The data manager analyses what was read.
    virtual void ShowAnalysing() = 0;
    // The user asked to stop: the import ends after the file at hand.
    virtual bool IsCancelled() = 0;

protected:
    ~IImportProgress() = default;
};

class CFileImportJob : public CAgentJob {
public:
    // The file pattern of the file selection when the user did not change it.
    static constexpr const char* kAllFiles = "*.*";
    // The summary of records that were no patent (no application number),
    // shown once at the end of an import that skipped any: the heading, one
    // line per file ("%s" its path, "%d" the count) and, beyond
    // kSkippedFileLines files, a last line for the rest ("%d" files).
    static constexpr const char* kSkippedHeading =
        "출원번호가 없어 특허로 볼 수 없는 레코드는 가져오지 않았습니다.";
    static constexpr const char* kSkippedFileLine = "%s : %d건 건너뜀";
    static constexpr const char* kSkippedMoreLine = "그 밖의 파일 %d개";
    static constexpr int kSkippedFileLines = 15;

    // `files`: the chosen files and folders (full paths; folders without a
    // trailing "/"); `strPattern` is applied inside the folders.
    CFileImportJob(std::int32_t nJobId, std::int32_t nSubjectId, std::string strSiteName,
                   std::vector<std::string> files, std::string strPattern, IImportProgress* pProgress,
                   CSearchEngine& engine);

    // The whole import under a new job id of the subject (none: the user is
    // told and nothing is read). The main program gets WM_VELT_MAIN_JOB_DONE
    // in every case.
    void Run() override;
    // Stops the collecting of files and the import after the file at hand.
    void Cancel() override { m_bStop = true; }

    // The files the import reads, in that order: per chosen path in order,
    // a folder's matching files with its subfolders' (ordered by size), a
    // file as it is; paths that do not exist are passed over.
    static std::vector<std::string> CollectFiles(const std::vector<std::string>& paths, const std::string& pattern,
                                                 const std::atomic<bool>* pStop = nullptr);

    // The summary text of the skipped records: per file its path and count.
    static std::string SkippedSummary(const std::vector<std::pair<std::string, int>>& skipped);

    // What the last run did (for the caller and the tests).
    std::int32_t m_nImportJobId = 0;
    std::int32_t m_nPatentCount = 0;
    int m_nFilesRead = 0;
    // Files with records that were no patent, and how many of them.
    std::vector<std::pair<std::string, int>> m_skippedRecords;

private:
    std::vector<std::string> m_pFiles;
    std::string m_strSiteName;
    std::string m_strFilePattern;
    IImportProgress* m_pProgress;
    CSearchEngine& m_engine;
    std::atomic<bool> m_bStop{false};
};

}  // namespace velt::agent
