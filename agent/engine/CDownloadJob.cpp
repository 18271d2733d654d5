#include "agent/engine/CDownloadJob.h"

#include "platform/db/Connection.h"

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CMultiLangConv.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CPatentFields.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/CSiteQuery.h"
#include "agent/engine/IJobStateWnd.h"
#include "platform/db/Connection.h"
#include "platform/db/FileIdentity.h"
#include "platform/forms/MsgBox.h"
#include "platform/net/Session.h"
#include "platform/text/Convert.h"
#include "platform/text/Replace.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace velt::agent {

namespace {

// A reply to a log-in is read up to this many bytes and dropped.
constexpr std::size_t kLoginReplyBytes = 1024000;

}  // namespace

CDownloadJob::CDownloadJob(IJobStateWnd* pStateWnd, std::int32_t nJobId, std::int32_t nSubjectId,
                           std::vector<std::string> siteNames, std::vector<std::string> urlTemplates,
                           std::vector<CDownloadRequest> requests)
    : CAgentJob(nJobId, kDownload, nSubjectId),
      m_nSiteCount(static_cast<std::int32_t>(requests.size())),
      m_pSiteNames(std::move(siteNames)),
      m_pUrlTemplates(std::move(urlTemplates)),
      m_pRequests(std::move(requests)),
      m_pStateWnd(pStateWnd),
      m_strDatabase(CPatentDBAdapter::CurrentDatabase()),
      m_pFailCounts(m_pRequests.size(), 0),
      m_pFailLists(m_pRequests.size()) {
    if (m_pSiteNames.size() != m_pRequests.size() || m_pUrlTemplates.size() != m_pRequests.size())
        throw std::invalid_argument("a download job needs one DB name, template and request per site");
    // Every request that reaches a job carries its site query.
    for (CDownloadRequest& request : m_pRequests)
        if (!request.m_pSiteQuery) request.m_pSiteQuery = std::make_unique<CSiteQuery>();
}

CDownloadJob::CDownloadJob(IJobStateWnd* pStateWnd, std::int32_t nJobId, std::int32_t nSubjectId,
                           std::vector<std::string> siteNames, std::vector<std::string> urlTemplates,
                           std::vector<CDownloadRequest> requests, std::string strLoginQuery)
    : CDownloadJob(pStateWnd, nJobId, nSubjectId, std::move(siteNames), std::move(urlTemplates),
                   std::move(requests)) {
    m_strLoginQuery = std::move(strLoginQuery);
    net::SessionOptions options;
    options.userAgent = "VELT";
    m_hSession = std::make_unique<net::Session>(options);
}

CDownloadJob::~CDownloadJob() = default;

CSearchEngine& CDownloadJob::Engine() const {
    return m_pJobManager ? m_pJobManager->GetEngine() : g_engineDownload;
}

void CDownloadJob::SendState(const std::string& strText) {
    if (m_pStateWnd) m_pStateWnd->OnJobStateText(m_nJobId, strText);
}

void CDownloadJob::Login() {
    if (!m_hSession || m_strLoginQuery.empty()) return;
    net::RequestOptions options;
    options.maxBytes = kLoginReplyBytes;
    options.cancel = &m_loginCancel;
    // The reply is dropped: only the session's cookies matter.
    m_hSession->get(m_strLoginQuery, options);
}

void CDownloadJob::Interrupt() {
    m_bInterrupted = true;
    Cancel();
}

void CDownloadJob::Cancel() {
    m_bCancel = 1;
    m_loginCancel.cancel();
    CSearchEngine& engine = Engine();
    engine.CancelDetailFetch();
    engine.CancelFetch();
}

std::int32_t CDownloadJob::EstimateCount() const {
    std::int32_t total = 0;
    for (const CDownloadRequest& request : m_pRequests) {
        switch (request.m_nDownloadType) {
            case CDownloadRequest::kDownloadChosen:
                total += static_cast<std::int32_t>(request.m_pIndexes.size());
                break;
            case CDownloadRequest::kDownloadAll:
            case CDownloadRequest::kDownloadRange:
                if (request.m_nToIndex != 0) total += request.m_nToIndex - request.m_nFromIndex + 1;
                break;
            default:
                break;
        }
    }
    return total;
}

std::string CDownloadJob::Describe() const {
    std::string description;
    for (const CDownloadRequest& request : m_pRequests) {
        const CSiteQuery& q = *request.m_pSiteQuery;
        // The query went to the site URL-encoded in the site's code page.
        const std::string query = velt::text::toUtf8(UrlDecode(q.m_strCurQuery),
                                                     CSearchEngine::SiteCodePage(q.m_strCurDbName),
                                                     velt::text::OnError::Replace);
        description += q.m_strCurDbName + "(" + query + ")";
    }
    return description;
}

void CDownloadJob::Run() {
    // Every call of the run goes to the job's own file.
    const JobFile file(m_strDatabase);
    m_pFields = std::make_unique<CPatentFields>();
    m_nEstimated = EstimateCount();
    m_nCurCount = 1;
    m_nCollected = 0;
    m_nStoreFailed = 0;
    m_bReplaced = false;
    m_strDescription.clear();
    // The job is in the file before its first hit, with what it is to bring
    // and its description, so that its hits are never taken for abandoned
    // ones and an agent that finds it left running stores them. A file that
    // takes no job is said before anything is fetched.
    const CPatentDBAdapter::JobStart start = g_dbAdapter.BeginJob(m_nJobId, m_nEstimated, Describe());
    switch (start) {
        case CPatentDBAdapter::JobStart::Entered:
            break;
        case CPatentDBAdapter::JobStart::ReadOnly:
        case CPatentDBAdapter::JobStart::NoLock:
        case CPatentDBAdapter::JobStart::NoFile:
        case CPatentDBAdapter::JobStart::NotAnalysisFile:
            // Trying again cannot help: no hit is offered again.
            EndUnstored(CPatentDBAdapter::JobStartText(start, CPatentDBAdapter::CurrentDatabase()));
            return;
        default:
            // Held by another program past the wait: the hits are offered
            // again, for a later try.
            g_dbAdapter.ForsakeJob(m_nJobId);
            if (m_bCancel) {
                EndUnstored(std::string());
                return;
            }
            TellUserLater(start == CPatentDBAdapter::JobStart::Busy ? std::string(CPatentDBAdapter::kBusyAtStartText)
                                                                    : CPatentDBAdapter::JobStartText(
                                                                          start, CPatentDBAdapter::CurrentDatabase()),
                          velt::forms::vbExclamation);
            HandleFailures(true);
            EndUnstored(std::string());
            return;
    }
    // A cancel that came before the run stands: the flag is only ever set.
    if (!m_bCancel) Login();

    for (int j = 0; j < m_nSiteCount && !Stopped(); ++j) {
        const CDownloadRequest& request = m_pRequests[j];
        switch (request.m_nDownloadType) {
            case CDownloadRequest::kDownloadChosen:
                DownloadSelected(j);
                break;
            case CDownloadRequest::kDownloadAll:
            case CDownloadRequest::kDownloadRange:
                DownloadRange(j);
                break;
            default:
                break;
        }
    }
    m_strDescription = Describe();
    // Why the database refused hits, before the job's end forgets it.
    const std::string storeFailure = g_dbAdapter.StoreFailure(m_nJobId);

    if (m_bReplaced) {
        g_dbAdapter.ForsakeJob(m_nJobId);
        EndUnstored(CPatentDBAdapter::FileChangedText(m_strDatabase));
        return;
    }
    SendState(LoadResString(145));
    // Once the analysis has begun a cancel stops nothing: the job ends as
    // its analysis went.
    const bool analysed = !m_bCancel;
    if (!analysed && m_bInterrupted) {
        // The agent ends, not the user's cancel: the hits stay in the file
        // with the job's entry, for the next start to store and name.
        g_dbAdapter.InterruptJob(m_nJobId);
        if (m_pStateWnd) m_pStateWnd->OnJobStateDone(m_nJobId);
        m_pFields.reset();
        return;
    }
    CPatentDBAdapter::JobStored stored = CPatentDBAdapter::JobStored::NotStored;
    if (analysed) {
        std::string keptReason;
        stored = g_dbAdapter.StoreJob(m_nJobId, m_nEstimated, m_nCollected, m_strDescription, &keptReason);
        // Hits that could not be stored stay staged, and the user is told
        // why, where they are kept and when they are stored.
        if (stored == CPatentDBAdapter::JobStored::KeptInFile)
            TellUserLater(CPatentDBAdapter::KeptText(keptReason), velt::forms::vbExclamation);
    } else {
        g_dbAdapter.DropJob(m_nJobId);
    }
    // Jobs stored or failing before this one's own analysis.
    TellPassNotes(false);
    if (stored == CPatentDBAdapter::JobStored::FileReplaced) {
        EndUnstored(CPatentDBAdapter::FileChangedText(m_strDatabase));
        return;
    }
    if (stored == CPatentDBAdapter::JobStored::SubjectGone) {
        std::string text = CPatentDBAdapter::kSubjectGoneText;
        velt::text::replaceAll(text, "%%job%%", std::to_string(m_nJobId));
        velt::text::replaceAll(text, "%%count%%", std::to_string(m_nCollected));
        EndUnstored(text);
        return;
    }
    // Hits the database refused are no failed downloads: the user hears why.
    if (analysed && m_nStoreFailed > 0) {
        std::string text = kStoreFailedText;
        velt::text::replaceAll(text, "%%count%%", std::to_string(m_nStoreFailed));
        TellUserLater(text + (storeFailure.empty() ? std::string() : "\n" + storeFailure), velt::forms::vbExclamation);
    }
    HandleFailures();
    // The main program shows another file now: the user hears where this
    // job's hits are, since they are not in the file before them.
    if (stored == CPatentDBAdapter::JobStored::Stored) {
        const std::string open = CPatentDBAdapter::OpenInMainProgram();
        if (open.empty() || !velt::db::sameFile(open, m_strDatabase)) {
            std::string text = kStoredInItsFileText;
            velt::text::replaceAll(text, "%%job%%", std::to_string(m_nJobId));
            velt::text::replaceAll(text, "%%subject%%", SubjectInJobsFile());
            velt::text::replaceAll(text, "%%count%%", std::to_string(m_nCollected));
            velt::text::replaceAll(text, "%%file%%", m_strDatabase);
            velt::text::replaceAll(text, "%%open%%", open.empty() ? std::string("(없음)") : open);
            TellUserLater(text, velt::forms::vbInformation);
        }
    }
    if (m_pStateWnd) m_pStateWnd->OnJobStateDone(m_nJobId);
    m_pFields.reset();

    const velt::win::HWND main = velt::win::FindWindow(velt::kMainWindowClass);
    if (main) velt::win::PostMessage(main, analysed ? JobEndNotice(stored) : velt::WM_VELT_MAIN_JOB_CANCELED, 1, 0);
}

std::string CDownloadJob::SubjectInJobsFile() const {
    // Read in the job's file itself: the data source names the file open now.
    try {
        velt::db::Connection conn(m_strDatabase, velt::db::OpenMode::ReadOnly);
        return conn
            .scalar("SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?", {m_nSubjectId})
            .toString();
    } catch (const std::exception&) {
        return {};
    }
}

void CDownloadJob::EndUnstored(const std::string& strWhy) {
    if (!strWhy.empty()) TellUserLater(strWhy, velt::forms::vbExclamation);
    if (m_pStateWnd) m_pStateWnd->OnJobStateDone(m_nJobId);
    m_pFields.reset();
    if (const velt::win::HWND main = velt::win::FindWindow(velt::kMainWindowClass))
        velt::win::PostMessage(main, velt::WM_VELT_MAIN_JOB_CANCELED, 1, 0);
}

void CDownloadJob::DownloadSelected(int j) {
    switch (m_pRequests[j].m_nDetailNumType) {
        case CDownloadRequest::kDetailByOrdinal:
            DownloadSelectedByOrdinal(j);
            break;
        case CDownloadRequest::kDetailByList:
            DownloadSelectedByList(j);
            break;
        default:
            break;
    }
}

void CDownloadJob::DownloadRange(int j) {
    switch (m_pRequests[j].m_nDetailNumType) {
        case CDownloadRequest::kDetailByOrdinal:
            if (m_pRequests[j].m_pSiteQuery->m_strCurDbName == "IPDL")
                DownloadRangeIpdl(j);
            else
                DownloadRangeByOrdinal(j);
            break;
        case CDownloadRequest::kDetailByList:
            DownloadRangeByList(j);
            break;
        default:
            break;
    }
}

bool CDownloadJob::IsFailure(const std::string& page) const {
    // "canceled" without a cancel of this job cannot be a page either.
    return page == CHttpFetchWnd::kNotFound || page == CHttpFetchWnd::kError || page == CHttpFetchWnd::kTimeout ||
           page == CHttpFetchWnd::kCanceled;
}

void CDownloadJob::CountFailed(int j, std::int32_t nHit) {
    ++m_pFailCounts[j];
    m_pFailLists[j] += std::to_string(nHit) + ",";
}

bool CDownloadJob::StorePage(int j, std::string page) {
    if (!Engine().ParseDetailPatent(m_pSiteNames[j], std::move(page), m_pFields->Pointers(), m_pFields->Sizes()))
        return false;
    // Only a stored hit counts as collected.
    const int status =
        g_dbAdapter.InsertPatent(m_pRequests[j].m_pSiteQuery->m_strCurDbName, m_nJobId, *m_pFields, std::string());
    if (status == CPatentDBAdapter::kFileReplaced) m_bReplaced = true;
    if (status == 1) {
        ++m_nCollected;
        return true;
    }
    if (status != CPatentDBAdapter::kNotAPatent && status != CPatentDBAdapter::kFileReplaced) ++m_nStoreFailed;
    return false;
}

bool CDownloadJob::DownloadHit(int j, std::int32_t nHit, const Fetch& first, const Fetch& second) {
    if (m_bCancel) return false;
    m_pFields->Clear();
    std::string text = LoadResString(141);
    velt::text::replaceAll(text, "%%curcount%%", std::to_string(m_nCurCount));
    velt::text::replaceAll(text, "%%dbcount%%", std::to_string(m_nEstimated));
    velt::text::replaceAll(text, "%%dbname%%", m_pRequests[j].m_pSiteQuery->m_strCurDbName);
    SendState(text);

    bool stored = false;
    std::string page;
    bool fetched = false;
    // A cancel between two fetches is seen before the next one starts (a
    // fetch window forgets a cancel that came before its fetch began).
    if (m_bCancel) return false;
    if (first) {
        page = first();
        if (m_bCancel) return false;
        fetched = !IsFailure(page);
    }
    if (!fetched && second) {
        if (m_bCancel) return false;
        page = second();
        if (m_bCancel) return false;
        fetched = !IsFailure(page);
    }
    if (fetched) stored = StorePage(j, std::move(page));
    if (m_bReplaced) return false;
    if (!stored) CountFailed(j, nHit);
    ++m_nCurCount;
    return true;
}

void CDownloadJob::DownloadRangeByOrdinal(int j) {
    const CDownloadRequest& request = m_pRequests[j];
    const std::string& site = m_pSiteNames[j];
    const std::string& urlTemplate = m_pUrlTemplates[j];
    for (std::int32_t i = request.m_nFromIndex; i <= request.m_nToIndex; ++i) {
        const Fetch fetch = [&, i] { return Engine().FetchDetailByHit(site, urlTemplate, i); };
        if (!DownloadHit(j, i, fetch, fetch)) return;
    }
}

void CDownloadJob::DownloadSelectedByOrdinal(int j) {
    const CDownloadRequest& request = m_pRequests[j];
    const std::string& site = m_pSiteNames[j];
    const std::string& urlTemplate = m_pUrlTemplates[j];
    for (const std::int32_t i : request.m_pIndexes) {
        const Fetch fetch = [&, i] { return Engine().FetchDetailByHit(site, urlTemplate, i); };
        if (!DownloadHit(j, i, fetch, fetch)) return;
    }
}

void CDownloadJob::DownloadRangeIpdl(int j) {
    const CDownloadRequest& request = m_pRequests[j];
    const std::vector<std::string>& links = request.m_pSiteQuery->m_pLinks;
    for (std::int32_t i = request.m_nFromIndex; i <= request.m_nToIndex; ++i) {
        // A request read back from the reservations file has no links: its
        // hits fail rather than fetch an empty address.
        const bool known = i >= 1 && static_cast<std::size_t>(i) <= links.size();
        if (!DownloadIpdlHit(j, i, known ? links[static_cast<std::size_t>(i) - 1] : std::string())) return;
    }
}

bool CDownloadJob::DownloadIpdlHit(int j, std::int32_t nHit, const std::string& strLink) {
    if (m_bCancel) return false;
    m_pFields->Clear();
    std::string text = LoadResString(141);
    velt::text::replaceAll(text, "%%curcount%%", std::to_string(m_nCurCount));
    velt::text::replaceAll(text, "%%dbcount%%", std::to_string(m_nEstimated));
    velt::text::replaceAll(text, "%%dbname%%", m_pRequests[j].m_pSiteQuery->m_strCurDbName);
    SendState(text);

    // Each address is fetched a second time when the first try fails; its
    // pages declare no charset more often than not and are EUC-JP.
    bool cancelled = false;
    auto fetchTwice = [&](const std::string& url, std::string& page) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_bCancel) {
                cancelled = true;
                return false;
            }
            page = Engine().FetchUrl(url, nullptr, velt::text::Encoding::EucJp);
            if (m_bCancel) {
                cancelled = true;
                return false;
            }
            if (!IsFailure(page)) return true;
        }
        return false;
    };

    bool stored = false;
    std::string page;
    if (!strLink.empty() && fetchTwice(strLink, page)) {
        static constexpr std::string_view kFrameMarker = "<FRAME NAME=\"tjitemcnt\" SRC=\"";
        const std::size_t start = page.find(kFrameMarker);
        const std::size_t from = start == std::string::npos ? start : start + kFrameMarker.size();
        // The address ends at its closing quote (or, unquoted, at the tag's
        // end): the quote is no part of it.
        const std::size_t end = from == std::string::npos ? from : page.find_first_of("\">", from);
        if (end != std::string::npos) {
            const std::string frameUrl = Engine().GetIpdlHost() + page.substr(from, end - from);
            std::string frame;
            if (fetchTwice(frameUrl, frame)) {
                // The page is text by now (decoded from EUC-JP); what is left
                // of its conversion is the squeezing of blank runs.
                velt::text::replaceAll(frame, "    ", " ");
                stored = StorePage(j, std::move(frame));
            }
        }
    }
    if (cancelled || m_bReplaced) return false;
    if (!stored) CountFailed(j, nHit);
    ++m_nCurCount;
    return true;
}

int CDownloadJob::FetchListPage(int nPage, CSiteQuery& q) {
    q.m_nPage = nPage;
    CSearchEngine& engine = Engine();
    int total = q.m_nTotal;
    int count = 0;
    switch (q.m_nSearchType) {
        case 0:
            count = engine.SearchQuick(q.m_strCurDbName, q.m_strCurQuery, nPage, total, q.m_pNumbers, q.m_pTitles,
                                       q.m_pLinks, Session());
            break;
        case 2:
            count = engine.SearchNumber("NUMBER", q.m_strCurDbName, q.m_strCurQuery, nPage, total, q.m_pNumbers,
                                        q.m_pTitles, q.m_pLinks, nullptr);
            break;
        default:
            count = engine.SearchAdvanced(q.m_strCurDbName, q.m_pSearchFields, nPage, total, q.m_pNumbers,
                                          q.m_pTitles, q.m_pLinks, Session());
            break;
    }
    q.m_nTotal = total;
    q.m_nCount = count;
    return count;
}

void CDownloadJob::DownloadRangeByList(int j) {
    const CDownloadRequest& request = m_pRequests[j];
    DownloadByList(j, request.m_nFromIndex, request.m_nToIndex, nullptr);
}

void CDownloadJob::DownloadSelectedByList(int j) {
    std::vector<std::int32_t> chosen = m_pRequests[j].m_pIndexes;
    if (chosen.empty()) return;
    std::sort(chosen.begin(), chosen.end());
    // The first and last chosen numbers bound the walk, whatever range the
    // request carries (one read back from the reservations file has none).
    DownloadByList(j, chosen.front(), chosen.back(), &chosen);
}

void CDownloadJob::DownloadByList(int j, std::int32_t from, std::int32_t to,
                                  const std::vector<std::int32_t>* chosen) {
    const CSearchSiteList* list = AgentSiteList();
    const CSearchSite* site = list ? list->FindSite(m_pSiteNames[j]) : nullptr;
    if (!site) return;
    const std::int32_t g = site->GetRuleList().Values().m_nNumPerPage;
    if (g <= 0 || from < 1 || to < from) return;

    CSiteQuery& q = *m_pRequests[j].m_pSiteQuery;
    const std::string& siteName = m_pSiteNames[j];
    const std::string& urlTemplate = m_pUrlTemplates[j];
    const bool delphion = !chosen && siteName == "DELPHION";
    std::string home;
    if (delphion) {
        const CSearchSite* delphionSite = list->FindSite("DELPHION");
        if (delphionSite) home = delphionSite->GetHomePageUrl();
    }

    std::size_t nextChosen = 0;
    std::int32_t r = from;
    for (std::int32_t page = (from - 1) / g + 1;; ++page) {
        q.m_pNumbers.assign(static_cast<std::size_t>(g), std::string());
        q.m_pTitles.assign(static_cast<std::size_t>(g), std::string());
        q.m_pLinks.assign(static_cast<std::size_t>(g), std::string());
        std::string text = LoadResString(148);
        velt::text::replaceAll(text, "%%curcount%%", std::to_string(m_nCurCount));
        velt::text::replaceAll(text, "%%dbcount%%", std::to_string(m_nEstimated));
        SendState(text);
        if (m_bCancel) return;
        const int count = FetchListPage(page, q);
        if (m_bCancel) return;

        const std::int32_t base = (page - 1) * g;
        const std::int32_t start = page == (from - 1) / g + 1 ? (from - 1) - base : 0;
        const bool lastPage = page * g >= to;
        // The positions this page should hold; those the page could not give
        // (a failed fetch, a shorter list, no number) fail without a fetch.
        const std::int32_t end = lastPage ? to - base : g;
        for (std::int32_t k = start; k < end; ++k) {
            ++r;
            const std::int32_t hit = base + k + 1;
            if (chosen) {
                if (nextChosen >= chosen->size() || hit != (*chosen)[nextChosen]) continue;
                ++nextChosen;
            }
            const bool listed = k < count;
            const std::string number = listed ? q.m_pNumbers[static_cast<std::size_t>(k)] : std::string();
            const std::string link = listed ? q.m_pLinks[static_cast<std::size_t>(k)] : std::string();
            Fetch byNumber;
            if (!number.empty())
                byNumber = [&, number] { return Engine().FetchDetail(siteName, urlTemplate, number, Session()); };
            Fetch first = byNumber;
            if (delphion) {
                first = nullptr;
                if (listed && !link.empty())
                    first = [&, link] { return Engine().FetchDetailUrl(siteName, home + link, Session()); };
            }
            if (!DownloadHit(j, hit, first, byNumber)) return;
        }
        q.m_pNumbers.clear();
        q.m_pTitles.clear();
        q.m_pLinks.clear();
        if (lastPage || r > to) return;
    }
}

}  // namespace velt::agent
