#pragma once
// Searching a site and reading its pages: search addresses through the
// site's plug-in, result lists and detail pages through two fetch windows,
// and the two sites whose pages need more ("IPDL", "DELPHION").

#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/CMultiLangConv.h"
#include "platform/text/Encoding.h"
#include "shared/VeltPlugin.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velt::net {
class Session;
}

namespace velt::agent {

class CPatentFields;
class CSearchSite;
class IFetchStatusWnd;

// The agent has three engines (g_engineSearch, g_engineDownload,
// g_enginePaid), each used by one thread at a time: its own converter and two
// fetch windows, one for result lists and plain addresses, one for detail
// pages, so that each can be cancelled apart. Sites come from the agent's
// site list (AgentSiteList); a site missing there gives the empty result of
// each call (0 or the empty text) and nothing is shown.
//
// Threading: the search calls block their thread (a search-result thread, the
// job worker, or the user-interface thread for the paid-site browser).
// CancelFetch and CancelDetailFetch may be called from any thread while a
// fetch runs; SetStatusWnd on the user-interface thread. Plug-in entry points
// are called on the calling thread.
//
// Texts are UTF-8. Pages are decoded at the fetch (by their declared charset,
// else in the site's code page, SiteCodePage). A general or number search
// takes its query as it is sent to the site: URL-encoded in the site's code
// page by the caller (EncodeQuery).
class CSearchEngine {
public:
    // Result codes of a search besides the number of hits (0 or more).
    static constexpr int kCanceled = -1;  // cancelled, or an "IPDL" result that does not fit one page
    static constexpr int kFailed = -2;    // the fetch failed ("error")
    static constexpr int kTimedOut = -3;  // the fetch timed out ("timeout")
    // The site's plug-in wrote no search address: nothing was fetched.
    static constexpr int kNoSearchUrl = -4;

    // Buffer sizes of the plug-in calls, in bytes with the terminator.
    static constexpr int kSearchUrlSize = 10240;
    static constexpr int kNumberSize = 20;
    static constexpr int kTitleSize = 500;
    static constexpr int kLinkSize = 1000;

    // The address of the IPDL service host put before its result-service and
    // frame addresses ("http://host[:port]", no "/" at the end): a setting of
    // the registry stand-in under the program key, empty by default.
    static constexpr const char* kIpdlHostSetting = "IpdlHost";

    // Search values, by variable slot of the search-address rule (PAGE,
    // QUERY, TITLE, ABS, ASN, IVN, AGN, FRP, USRP, FD, CC, IPC).
    using Values = std::array<std::string, VELT_SEARCH_VAR_COUNT>;
    using Texts = std::vector<std::string>;

    CSearchEngine();
    virtual ~CSearchEngine();
    CSearchEngine(const CSearchEngine&) = delete;
    CSearchEngine& operator=(const CSearchEngine&) = delete;

    // At the agent's start, when its main frame is created (the working
    // folder holds its files by then): the fetch windows read their settings
    // and trans_tags.cfg, the engine its IPDL host. Until then the defaults
    // apply.
    void CreateFetchWindows();

    // The code page of a site's pages and queries: EUC-JP for "IPDL", CP949
    // for every other site.
    static text::Encoding SiteCodePage(std::string_view dbId);
    // A query text URL-encoded in the site's code page, as a general or
    // number search sends it.
    std::string EncodeQuery(std::string_view dbId, std::string_view utf8) const;

    // Writes the site's search address for the type ("QUICK", "ADVANCED",
    // "NUMBER", "SPECIAL") and the values into `url`, through the site's
    // GenerateSearchURL: "SPECIAL" sets value 2 to "SPECIAL" and uses the
    // QUICK slot's rule; for "IPDL" an "ADVANCED" address first turns values
    // 5, 8 and 11 into URL-encoded EUC-JP (kept for the result form); any
    // other type makes no address. A plug-in that writes nothing gives an
    // empty address. 0 when the site is not in the site list, else 1.
    int MakeSearchUrl(const std::string& site, const std::string& type, Values& values, std::string& url);

    // Result list of a general search (page from 1): the number of hits
    // written into numbers and titles (and links when given), or kCanceled,
    // kFailed, kTimedOut, or kNoSearchUrl when the plug-in made no address
    // (an empty address is never fetched). With a session (the caller's own,
    // logged in) the address is made by the SPECIAL rule and fetched
    // directly.
    int SearchQuick(const std::string& site, const std::string& query, int page, int& total, Texts& numbers,
                    Texts& titles, Texts& links, net::Session* session = nullptr);
    // The same for a field search: the 12 field texts (four triples of
    // operator, field number and value) with value 0 replaced by the page.
    // The caller's field texts are not changed. 0 when the site is not in the
    // site list (without a session: nothing is fetched).
    int SearchAdvanced(const std::string& site, const Texts& fields, int page, int& total, Texts& numbers,
                       Texts& titles, Texts& links, net::Session* session = nullptr);
    // The same for a number search; every caller gives the type "NUMBER".
    int SearchNumber(const std::string& type, const std::string& site, const std::string& query, int page, int& total,
                     Texts& numbers, Texts& titles, Texts& links, net::Session* session = nullptr);

    // Cuts a fetched result page: numbers and titles get NUM_PER_PAGE
    // entries of which the first ones (the return value) are the hits; links,
    // when given, NUM_PER_PAGE entries (empty ones included); total the
    // site's total. "IPDL" reads its total from the page and follows the
    // result form and its frame first. A page "error" gives 0.
    int FetchResultList(const std::string& site, std::string page, int& total, Texts& numbers, Texts& titles,
                        Texts* links);

    // The plug-in's entry points for the site, with its rules; 0 when the
    // site is not in the list or lacks the entry point. Counts and total are
    // set to 0 before the call. The page is never changed.
    int ParsePatentList(const std::string& site, std::string_view page, char* const* numbers, char* const* titles,
                        int numberSize, int titleSize, int& total, int& count);
    int ParsePatentLinks(const std::string& site, std::string_view page, char* const* links, int linkSize, int& count);
    // Cuts a detail page into the field buffers (each of its size in bytes,
    // terminator included), after cleaning it when the site's detail rule
    // says REMOVE_TAG (and, for "DELPHION", rewriting it first). Non-zero
    // when the page was cut.
    int ParseDetailPatent(const std::string& site, std::string page, char* const* fields, const std::int32_t* sizes);

    // The detail address of a patent number by the template: every
    // "%%PatentNum%%" becomes the number and every "&quot;" a double quote;
    // for "DELPHION" the template ends after its first placeholder and the
    // number is padded with "_" to 12 characters. Empty when the site is not
    // in the site list.
    std::string MakeDetailUrl(const std::string& site, std::string urlTemplate, std::string number) const;

    // A plain address through the result-list window (see
    // CHttpFetchWnd::FetchUrl); `fallback` decodes a page that declares no
    // charset (EUC-JP for the pages of "IPDL").
    std::string FetchUrl(const std::string& url, net::Session* session = nullptr,
                         text::Encoding fallback = text::Encoding::Cp949);
    // A detail page through the detail window: by patent number and
    // template, by hit number and template (the empty text when the site is
    // not in the site list), or by address.
    std::string FetchDetail(const std::string& site, const std::string& urlTemplate, const std::string& number,
                            net::Session* session = nullptr);
    std::string FetchDetailByHit(const std::string& site, const std::string& urlTemplate, int hit);
    std::string FetchDetailUrl(const std::string& site, const std::string& url, net::Session* session = nullptr);

    // The address that follows an "IPDL" result page holding its result form
    // (sent as a GET address); empty when the page holds no such form.
    std::string BuildIpdlFormUrl(std::string_view page) const;

    // Saved-file import (files saved from another patent service). Imports
    // one file for the job as the site's saved form: the number of records
    // parsed and stored (at least 1); 0 when the file cannot be read or
    // nothing was stored (after the message "파일에서 파싱된 데이터가
    // 없습니다."); -1 when the file is not of the site's kind (a failed
    // content check, after its message, or a WIPS file whose kind line names
    // no WIPS form). The file is decoded by the service's code page
    // (SavedFileCodePage); bytes that are no character of it are read as
    // U+FFFD and one message names the file.
    // The import job passes bShowKindMessage false: it asks about a file of
    // another kind itself, once. The message about bytes that are no
    // character comes only for a file that is imported. A record whose
    // application number holds no digit other than 0 is no patent: it is not
    // stored, and *pSkipped (when given) says how many were skipped.
    int ImportFile(std::int32_t nJobId, const std::string& site, const std::string& path,
                   bool bShowKindMessage = true, int* pSkipped = nullptr);
    // Cuts the decoded text into records by the site's record marker, parses
    // each with the site's ParseDetailPatent and stores it; the number stored,
    // or 0 after the no-data message. A piece of blanks only is no record;
    // records that are no patent are counted into *pSkipped.
    int ParseSavedRecords(std::int32_t nJobId, const std::string& site, std::string text, int* pSkipped = nullptr);
    // The content check of PELDOM, KISTI and ZUNO files; false after showing
    // string 186 for the file.
    bool CheckSavedFileKind(const std::string& text, const std::string& site, const std::string& path,
                            bool bShowMessage = true);
    // The code page of a service's saved files: EUC-JP for "JPO_TEXT", UTF-8
    // for "KISTI", CP932 for "PATOLIS", CP949 for every other.
    static text::Encoding SavedFileCodePage(std::string_view site);
    // The WIPS form a WIPS file's kind line chooses; empty for none.
    static std::string ChooseWipsSite(std::string_view kind);

    // The status window of the result-list window (user-interface thread).
    void SetStatusWnd(IFetchStatusWnd* pStatusWnd);
    // Ends the running fetch of the result-list or the detail window.
    void CancelFetch();
    void CancelDetailFetch();

    CMultiLangConv& GetConverter() { return *m_pConv; }
    CHttpFetchWnd& GetListFetch() { return *m_pListFetch; }
    CHttpFetchWnd& GetDetailFetch() { return *m_pDetailFetch; }
    const std::string& GetIpdlText(int index) const;  // 0, 1 or 2
    // The IPDL service host (kIpdlHostSetting) put before its frame addresses.
    const std::string& GetIpdlHost() const { return m_ipdlHost; }

private:
    static const CSearchSite* FindSite(std::string_view site);
    // One record of a saved file: parsed into the fields, tidied and stored;
    // the adapter's status (1 stored, CPatentDBAdapter::kNotAPatent for a
    // record without application number), 0 when the parser refused it.
    int StoreSavedRecord(std::int32_t nJobId, const CSearchSite& site, const std::string& siteName,
                          std::string_view record, CPatentFields& fields);
    int SearchResult(const std::string& site, const std::string& pageText, int& total, Texts& numbers, Texts& titles,
                     Texts& links);
    // Fetches the search address and cuts its page (SearchResult); an empty
    // address fetches nothing.
    int SearchUrl(const std::string& site, const std::string& url, net::Session* session, int& total, Texts& numbers,
                  Texts& titles, Texts& links);

    std::unique_ptr<CMultiLangConv> m_pConv;
    std::unique_ptr<CHttpFetchWnd> m_pListFetch;
    std::unique_ptr<CHttpFetchWnd> m_pDetailFetch;
    // The three field texts of the last "IPDL" field search, URL-encoded
    // EUC-JP.
    std::string m_strIpdlText1;
    std::string m_strIpdlText2;
    std::string m_strIpdlText3;
    std::string m_ipdlHost;
};

// The agent's engines: the search window's (its search-result threads, the
// result list, the number search, the file import), the download jobs' (the
// job worker) and the paid-site browser's (the user-interface thread). Built
// before main; usable once CreateFetchWindows has run for each.
extern CSearchEngine g_engineSearch;
extern CSearchEngine g_engineDownload;
extern CSearchEngine g_enginePaid;

}  // namespace velt::agent
