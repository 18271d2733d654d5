#pragma once
// The agent's windows that the main window creates on request but that are
// built apart (the search window, the paid-site browser, the site-selection
// dialog): their interfaces as the main window uses them, and the list that
// makes them. A window kind with no maker is missing from this build: the
// requests for it show a message naming it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velt::agent {
class ISearchTargetWnd;
}

namespace velt::agent::ui {

// The internet search window (hidden until a request shows it).
class ISearchWnd {
public:
    virtual ~ISearchWnd() = default;
    // View 1 the search pages, 2 the result list; page -1 keeps the page.
    // The window is raised, shown normal and focused.
    virtual void ShowView(int nView, int nPage) = 0;
    // The field-search page shows the text of a job.
    virtual void SetJobText(const std::string& strText) = 0;
    // Brings the window to the foreground, shown normal.
    virtual void ShowForeground() = 0;
    // The search pages that take a job and its subject.
    virtual ISearchTargetWnd* GetSearchTarget() = 0;
};

// The paid-site browser.
class IPaidSiteBrowser {
public:
    virtual ~IPaidSiteBrowser() = default;
    virtual void SetSubjectId(std::int32_t nSubjectId) = 0;
    // Raised and shown normal.
    virtual void ShowBrowser(bool bShow) = 0;
};

// The site-selection dialog of the file import (mode 0) and of the ZUNO
// import (mode 1), modeless.
class ISiteSelectDlg {
public:
    virtual ~ISiteSelectDlg() = default;
    virtual void SetTarget(std::int32_t nJobId, std::int32_t nSubjectId) = 0;
    // Raised and shown normal (centred when it first shows).
    virtual void ShowRaised() = 0;
};

struct AgentWindowMakers {
    std::function<std::unique_ptr<ISearchWnd>()> searchWnd;
    std::function<std::unique_ptr<IPaidSiteBrowser>()> paidSiteBrowser;
    std::function<std::unique_ptr<ISiteSelectDlg>(int nMode)> siteSelectDlg;
};

// The makers of this build, from RegisterAgentWindows (AgentWindowList.cpp).
const AgentWindowMakers& AgentWindows();
// For tests: replaces the makers (an empty maker: the window is missing).
void SetAgentWindows(AgentWindowMakers makers);

// Names of the windows, for the message about a missing one.
inline constexpr const char* kSearchWndName = "특허정보 인터넷 검색";
inline constexpr const char* kPaidSiteBrowserName = "유료 사이트 검색";
inline constexpr const char* kSiteSelectDlgName = "파일 가져오기 사이트 선택";
// "%s": the window's name.
inline constexpr const char* kMissingWindowText = "\"%s\" 창은 이 버전의 에이전트에 아직 없습니다.";

}  // namespace velt::agent::ui
