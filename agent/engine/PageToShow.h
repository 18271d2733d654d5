#pragma once
// A detail page fetched for the patent browser and decoded as a download
// decodes it, so that the browser shows the text the agent stores.

#include "platform/net/CancelToken.h"

#include <string>
#include <string_view>

namespace velt::agent {

struct PageToShow {
    bool ok = false;   // a page came (no failure, no error status)
    std::string text;  // the page as DecodePage gives it: UTF-8
    std::string url;   // where it came from, after redirects
};

// Fetches `url` as a detail page of `site`: at most the fetch windows' byte
// cap, with their connect time-out and watchdog as settings give them, in
// the process's cookie session; decoded by the response's charset, else the
// page's meta tag, else the site's code page. Blocks: call it on a worker
// thread. `cancel` (may be null) ends it early; the result is then not ok.
PageToShow FetchPageToShow(const std::string& url, std::string_view site, net::CancelToken* cancel);

}  // namespace velt::agent
