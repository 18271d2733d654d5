#include "agent/engine/PageToShow.h"

#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/PageDecoding.h"
#include "platform/net/Session.h"

#include <chrono>
#include <cstdint>
#include <exception>

namespace velt::agent {

PageToShow FetchPageToShow(const std::string& url, std::string_view site, net::CancelToken* cancel) {
    net::SessionOptions options;
    options.userAgent = "VELTNOLK";
    options.connectTimeout = FetchSettingMs(CHttpFetchWnd::kConnectTimeoutSetting, CHttpFetchWnd::kDefaultConnectTimeout);
    options.totalTimeout = FetchSettingMs(CHttpFetchWnd::kWatchdogSetting, CHttpFetchWnd::kDefaultWatchdog);
    net::RequestOptions request;
    request.maxBytes = CHttpFetchWnd::kMaxPageBytes;
    request.cancel = cancel;
    net::Session session(options);
    const net::Response response = session.get(url, request);

    PageToShow page;
    page.url = response.url.empty() ? url : response.url;
    // A failed fetch, or an error page, is no page of the patent: the
    // browser then goes to the address itself and shows what the site says.
    // A page beyond the byte cap is shown as cut as a download stores it.
    if (!response.hasPage() || response.status >= 400) return page;
    page.ok = true;
    page.text = DecodePage(response.body, response.charset, CSearchEngine::SiteCodePage(site));
    return page;
}

}  // namespace velt::agent
