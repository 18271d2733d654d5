/*
 * Turns a search into an address through the site's plug-in, fetches the page, and cuts it into
 * numbers, titles and links through the plug-in again. The three search calls fill a set of
 * values, let MakeSearchUrl write the address and hand it to SearchUrl, whose page text passes
 * through SearchResult to FetchResultList. An "IPDL" field search leaves three encoded texts in
 * the engine which the later cutting of links reads, so the address has to be made before the page
 * is cut. Detail pages use a fetch window of their own.
 */
#include "agent/engine/CSearchEngine.h"

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CSearchSiteList.h"
#include "platform/text/AsciiText.h"
#include "platform/text/Replace.h"
#include "platform/text/Utf8.h"
#include "platform/win/Registry.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace velt::agent {

namespace {

constexpr std::string_view kIpdl = "IPDL";
constexpr std::string_view kDelphion = "DELPHION";

// Fixed-size text buffers for a plug-in call, all emptied.
class Buffers {
public:
    // All buffers lie in one zeroed block, and each pointer marks where one starts: 3 buffers of
    // 20 bytes make 60 bytes with pointers at 0, 20 and 40. The pointers hold only while m_bytes
    // is not resized. A negative count gives no buffers, and a size below 1 becomes 1, so there is
    // room for a terminator.
    Buffers(int count, int size)
        : m_size(std::max(size, 1)),
          m_bytes(static_cast<std::size_t>(std::max(count, 0)) * static_cast<std::size_t>(m_size), '\0') {
        for (int i = 0; i < std::max(count, 0); ++i) m_pointers.push_back(m_bytes.data() + i * m_size);
    }
    char* const* Pointers() { return m_pointers.data(); }
    int Count() const { return static_cast<int>(m_pointers.size()); }
    // Text i, read no further than its buffer even without a terminator.
    std::string Text(int i) const {
        const char* p = m_pointers[static_cast<std::size_t>(i)];
        return std::string(p, strnlen(p, static_cast<std::size_t>(m_size)));
    }
    // Copies a text into buffer i, cut to the buffer on a character boundary.
    void Set(int i, std::string_view text) {
        // One byte is held back for the terminator: a buffer of 1000 bytes takes at most 999 bytes
        // of text.
        const std::string_view cut = velt::text::truncateUtf8(text, static_cast<std::size_t>(m_size) - 1);
        char* p = m_pointers[static_cast<std::size_t>(i)];
        std::memcpy(p, cut.data(), cut.size());
        p[cut.size()] = '\0';
    }

private:
    int m_size;
    std::string m_bytes;
    std::vector<char*> m_pointers;
};

}  // namespace

CSearchEngine g_engineSearch;
CSearchEngine g_engineDownload;
CSearchEngine g_enginePaid;

CSearchEngine::CSearchEngine()
    : m_pConv(std::make_unique<CMultiLangConv>()),
      m_pListFetch(std::make_unique<CHttpFetchWnd>()),
      m_pDetailFetch(std::make_unique<CHttpFetchWnd>()) {}

// The resets fix the order: both fetch windows go before the converter.
CSearchEngine::~CSearchEngine() {
    m_pListFetch.reset();
    m_pDetailFetch.reset();
    m_pConv.reset();
}

void CSearchEngine::CreateFetchWindows() {
    m_pListFetch->Create();
    m_pDetailFetch->Create();
    try {
        m_ipdlHost = velt::win::regGetString(velt::win::kVeltRegistryKey, kIpdlHostSetting, "");
    } catch (const std::exception&) {
        // With an empty host, the SRC of an "IPDL" frame is later fetched as it stands in the
        // page.
        m_ipdlHost.clear();  // no working folder: no host
    }
}

text::Encoding CSearchEngine::SiteCodePage(std::string_view dbId) {
    return dbId == kIpdl ? text::Encoding::EucJp : text::Encoding::Cp949;
}

std::string CSearchEngine::EncodeQuery(std::string_view dbId, std::string_view utf8) const {
    return m_pConv->UrlEncode(utf8, SiteCodePage(dbId));
}

// A site list that does not exist and a site that is not in it both give null, so callers need one
// test.
const CSearchSite* CSearchEngine::FindSite(std::string_view site) {
    const CSearchSiteList* sites = AgentSiteList();
    return sites ? sites->FindSite(site) : nullptr;
}

// Every index other than 0 and 1 gives the third text.
const std::string& CSearchEngine::GetIpdlText(int index) const {
    return index == 0 ? m_strIpdlText1 : index == 1 ? m_strIpdlText2 : m_strIpdlText3;
}

int CSearchEngine::MakeSearchUrl(const std::string& site, const std::string& type, Values& values, std::string& url) {
    const CSearchSite* pSite = FindSite(site);
    if (pSite == nullptr) return 0;
    const CSearchUrlRule* rule = nullptr;
    // SPECIAL and QUICK share one rule; the title value is what lets the plug-in tell them apart.
    if (type == "SPECIAL") {
        values[VELT_VAR_TITLE] = "SPECIAL";
        rule = &pSite->GetRuleQuick();
    } else if (type == "QUICK") {
        rule = &pSite->GetRuleQuick();
    } else if (type == "NUMBER") {
        rule = &pSite->GetRuleNumber();
    } else if (type == "ADVANCED") {
        // The values are encoded in place, so a second ADVANCED call with the same values would
        // encode them twice. The copies stay in the engine until the next such search, for
        // FetchResultList to put into the link buffers.
        if (site == kIpdl) {
            std::string* stored[] = {&m_strIpdlText1, &m_strIpdlText2, &m_strIpdlText3};
            const int slots[] = {VELT_VAR_IVN, VELT_VAR_USRP, VELT_VAR_IPC};
            for (int i = 0; i < 3; ++i) {
                std::string& value = values[static_cast<std::size_t>(slots[i])];
                value = m_pConv->UrlEncode(value, text::Encoding::EucJp);
                *stored[i] = value;
            }
        }
        rule = &pSite->GetRuleAdvanced();
    }

    Buffers buffer(1, kSearchUrlSize);
    // An unknown type leaves the rule null; the buffer then stays empty and the call still returns
    // 1, so callers have to look at the address as well as at the result.
    if (rule != nullptr && pSite->GetGenerateSearchURL() != nullptr) {
        std::array<const char*, VELT_SEARCH_VAR_COUNT> pointers{};
        // The pointers borrow the strings in values, which must not change until the plug-in
        // returns.
        for (std::size_t i = 0; i < values.size(); ++i) pointers[i] = values[i].c_str();
        pSite->GetGenerateSearchURL()(rule->GetView(), pointers.data(), buffer.Pointers()[0], kSearchUrlSize);
    }
    url = buffer.Text(0);
    return 1;
}

int CSearchEngine::SearchUrl(const std::string& site, const std::string& url, net::Session* session, int& total,
                             Texts& numbers, Texts& titles, Texts& links) {
    // A plug-in that answers success without an address: there is nothing
    // to fetch, and the search is no failed fetch of a page. A site not in
    // the list cannot be searched: a failure, without a fetch.
    if (url.empty()) return FindSite(site) ? kNoSearchUrl : kFailed;
    return SearchResult(site, FetchUrl(url, session, SiteCodePage(site)), total, numbers, titles, links);
}

// The fetch reports its failures as page text, so these words have to be sorted out before
// anything is parsed. In all four cases total and the lists keep what the caller passed in.
int CSearchEngine::SearchResult(const std::string& site, const std::string& pageText, int& total, Texts& numbers,
                                Texts& titles, Texts& links) {
    if (pageText.empty()) return 0;
    if (pageText == CHttpFetchWnd::kCanceled) return kCanceled;
    if (pageText == CHttpFetchWnd::kError) return kFailed;
    if (pageText == CHttpFetchWnd::kTimeout) return kTimedOut;
    return FetchResultList(site, pageText, total, numbers, titles, &links);
}

// Makes one address for most sites but two in turn for "DELPHION" without a session. The result of
// MakeSearchUrl is not tested: a site that is not in the list leaves the address empty, which
// SearchUrl turns into kFailed.
int CSearchEngine::SearchQuick(const std::string& site, const std::string& query, int page, int& total, Texts& numbers,
                               Texts& titles, Texts& links, net::Session* session) {
    Values values;
    values[VELT_VAR_QUERY] = query;
    values[VELT_VAR_PAGE] = std::to_string(page);
    std::string url;
    if (session == nullptr) {
        MakeSearchUrl(site, "QUICK", values, url);
        if (site == kDelphion) {
            // DELPHION's quick address is itself the query of its SPECIAL
            // rule, unless the query is an address already.
            if (query.find("http") == std::string::npos) values[VELT_VAR_QUERY] = url;
            MakeSearchUrl(site, "SPECIAL", values, url);
        }
    } else {
        values[VELT_VAR_QUERY] = query;
        MakeSearchUrl(site, "SPECIAL", values, url);
    }
    return SearchUrl(site, url, session, total, numbers, titles, links);
}

int CSearchEngine::SearchAdvanced(const std::string& site, const Texts& fields, int page, int& total, Texts& numbers,
                                  Texts& titles, Texts& links, net::Session* session) {
    Values values;
    // Fewer fields than slots leave the remaining values empty, and surplus fields are dropped.
    // The page number is written after the copy because it replaces whatever the caller had in
    // that slot.
    std::copy_n(fields.begin(), std::min(fields.size(), values.size()), values.begin());
    values[VELT_VAR_PAGE] = std::to_string(page);
    std::string url;
    if (session == nullptr) {
        if (MakeSearchUrl(site, "ADVANCED", values, url) == 0) return 0;
    } else {
        MakeSearchUrl(site, "SPECIAL", values, url);
    }
    return SearchUrl(site, url, session, total, numbers, titles, links);
}

// With a session the given type is ignored and the SPECIAL rule is used.
int CSearchEngine::SearchNumber(const std::string& type, const std::string& site, const std::string& query, int page,
                                int& total, Texts& numbers, Texts& titles, Texts& links, net::Session* session) {
    Values values;
    values[VELT_VAR_QUERY] = query;
    values[VELT_VAR_PAGE] = std::to_string(page);
    std::string url;
    MakeSearchUrl(site, session == nullptr ? type : std::string("SPECIAL"), values, url);
    return SearchUrl(site, url, session, total, numbers, titles, links);
}

// An early return leaves total and the lists as the caller passed them, so they are not to be read
// as this page's result. The page is taken by value because the "IPDL" steps and the cleaning
// replace it.
int CSearchEngine::FetchResultList(const std::string& site, std::string page, int& total, Texts& numbers, Texts& titles,
                                   Texts* links) {
    const CSearchSite* pSite = FindSite(site);
    if (pSite == nullptr) return 0;
    const int n = pSite->GetRuleList().Values().m_nNumPerPage;

    int ipdlTotal = 0;
    if (site == kIpdl) {
        constexpr std::string_view kTotalStart = "COLOR=\"blue\">";
        const std::size_t start = page.find(kTotalStart);
        if (start == std::string::npos) return kCanceled;
        const std::size_t from = start + kTotalStart.size();
        const std::size_t end = page.find("</FONT>", from);
        if (end == std::string::npos) return kCanceled;
        ipdlTotal = velt::text::parseLeadingInt(std::string_view(page).substr(from, end - from));
        // Only a result that fits one page is followed up: with 50 hits per page, a total of 120
        // ends here as kCanceled, while 37 goes on to the form.
        if (ipdlTotal > n) return kCanceled;
        if (ipdlTotal == 0) return 0;
        const std::string formUrl = BuildIpdlFormUrl(page);
        if (formUrl.empty()) return kCanceled;
        page = FetchUrl(formUrl, nullptr, text::Encoding::EucJp);
        constexpr std::string_view kFrame = "<FRAME NAME=\"tjktpatent\" SRC=\"";
        const std::size_t frame = page.find(kFrame);
        // Without the frame, the page that answered the form is itself parsed. A SRC without a
        // closing quote runs to the end of the page.
        if (frame != std::string::npos) {
            const std::size_t srcStart = frame + kFrame.size();
            const std::size_t srcEnd = page.find('"', srcStart);
            const std::string src =
                page.substr(srcStart, srcEnd == std::string::npos ? std::string::npos : srcEnd - srcStart);
            page = FetchUrl(m_ipdlHost + src, nullptr, text::Encoding::EucJp);
        }
    }
    // SearchResult has already dealt with this word for the first page; here it also catches a
    // failed fetch of the "IPDL" form or frame.
    if (page == CHttpFetchWnd::kError) return 0;

    // Links are cut before the cleaning below, so that the plug-in gets the page as it was
    // fetched.
    if (links != nullptr) {
        Buffers linkBuffers(n, kLinkSize);
        if (site == kIpdl) {
            const std::string* stored[] = {&m_strIpdlText1, &m_strIpdlText2, &m_strIpdlText3};
            // For "IPDL" the link buffers also carry input: the plug-in finds the three stored
            // texts in the first three. A buffer it leaves alone comes back as that entry's link.
            // With fewer than three hits per page, only the existing buffers are filled.
            for (int i = 0; i < std::min(3, linkBuffers.Count()); ++i) linkBuffers.Set(i, *stored[i]);
        }
        int linkCount = 0;
        ParsePatentLinks(site, page, linkBuffers.Pointers(), kLinkSize, linkCount);
        links->assign(static_cast<std::size_t>(linkBuffers.Count()), std::string());
        for (int i = 0; i < linkBuffers.Count(); ++i) (*links)[static_cast<std::size_t>(i)] = linkBuffers.Text(i);
    }

    Buffers numberBuffers(n, kNumberSize);
    Buffers titleBuffers(n, kTitleSize);
    if (pSite->GetRuleList().Values().m_bRemoveTag) page = m_pListFetch->CleanPage(page);
    int pluginTotal = 0;
    int count = 0;
    ParsePatentList(site, page, numberBuffers.Pointers(), titleBuffers.Pointers(), kNumberSize, kTitleSize, pluginTotal,
                    count);
    // The count comes from the plug-in and is used as an index below: with 10 buffers, 12 becomes
    // 10 and -1 becomes 0. The lists keep one entry per buffer, empty after the last hit.
    count = std::clamp(count, 0, numberBuffers.Count());
    numbers.assign(static_cast<std::size_t>(numberBuffers.Count()), std::string());
    titles.assign(static_cast<std::size_t>(titleBuffers.Count()), std::string());
    for (int i = 0; i < count; ++i) {
        numbers[static_cast<std::size_t>(i)] = numberBuffers.Text(i);
        titles[static_cast<std::size_t>(i)] = titleBuffers.Text(i);
    }
    // The "IPDL" total was read from the first page, which the form's answer has since replaced.
    total = site == kIpdl ? ipdlTotal : pluginTotal;
    return count;
}

// The plug-in writes into locals of the exact width its interface takes, copied out after the
// call. The page goes with its length, since a string_view need not end in a terminator.
int CSearchEngine::ParsePatentList(const std::string& site, std::string_view page, char* const* numbers,
                                   char* const* titles, int numberSize, int titleSize, int& total, int& count) {
    total = 0;
    count = 0;
    const CSearchSite* pSite = FindSite(site);
    if (pSite == nullptr || pSite->GetParsePatentList() == nullptr) return 0;
    std::int32_t pluginTotal = 0;
    std::int32_t pluginCount = 0;
    const int result = pSite->GetParsePatentList()(pSite->GetRuleList().GetView(), page.data(), page.size(), numbers,
                                                   titles, numberSize, titleSize, &pluginTotal, &pluginCount);
    total = pluginTotal;
    count = pluginCount;
    return result;
}

int CSearchEngine::ParsePatentLinks(const std::string& site, std::string_view page, char* const* links, int linkSize,
                                    int& count) {
    count = 0;
    const CSearchSite* pSite = FindSite(site);
    if (pSite == nullptr || pSite->GetParsePatentLinks() == nullptr) return 0;
    std::int32_t pluginCount = 0;
    const int result = pSite->GetParsePatentLinks()(pSite->GetRuleList().GetView(), page.data(), page.size(), links,
                                                    linkSize, &pluginCount);
    count = pluginCount;
    return result;
}

std::string CSearchEngine::FetchUrl(const std::string& url, net::Session* session, text::Encoding fallback) {
    return m_pListFetch->FetchUrl(url, session, fallback);
}

std::string CSearchEngine::FetchDetail(const std::string& site, const std::string& urlTemplate,
                                       const std::string& number, net::Session* session) {
    return m_pDetailFetch->FetchUrl(MakeDetailUrl(site, urlTemplate, number), session, SiteCodePage(site));
}

// The template is filled in here without MakeDetailUrl, so the "DELPHION" padding does not apply:
// "n=%%PatentNum%%" with hit 7 gives "n=7".
std::string CSearchEngine::FetchDetailByHit(const std::string& site, const std::string& urlTemplate, int hit) {
    if (FindSite(site) == nullptr) return {};
    std::string url = urlTemplate;
    velt::text::replaceAll(url, "%%PatentNum%%", std::to_string(hit));
    velt::text::replaceAll(url, "&quot;", "\"");
    return m_pDetailFetch->FetchUrl(url, nullptr, SiteCodePage(site));
}

// The site only chooses the fallback code page, so a site that is not in the list is fetched too,
// with CP949.
std::string CSearchEngine::FetchDetailUrl(const std::string& site, const std::string& url, net::Session* session) {
    return m_pDetailFetch->FetchUrl(url, session, SiteCodePage(site));
}

void CSearchEngine::SetStatusWnd(IFetchStatusWnd* pStatusWnd) {
    m_pListFetch->SetStatusWnd(pStatusWnd);
}

// This also reaches the "IPDL" form and frame fetches, which FetchResultList sends through the
// list window.
void CSearchEngine::CancelFetch() {
    m_pListFetch->Cancel();
}

void CSearchEngine::CancelDetailFetch() {
    m_pDetailFetch->Cancel();
}

}  // namespace velt::agent
