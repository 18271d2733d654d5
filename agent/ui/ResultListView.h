#pragma once
// The search result list: searches every chosen site in turn off the
// user-interface thread, shows each site's hits page by page, opens a hit
// in the patent browser, and queues or reserves the download of chosen
// hits, all hits or a range per site.

#include "agent/engine/CDownloadRequest.h"
#include "agent/engine/ISearchResultOwner.h"
#include "agent/ui/SearchPages.h"

#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace velt::agent {
class CJobMangerWnd;
class CReservationWnd;
class CSearchEngine;
class CSearchResultThread;
}  // namespace velt::agent

namespace velt::agent::ui {

class CPatentBrowserFrame;

// One site's hits.
class CHitListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CHitListCtrl(QWidget* parent = nullptr);
    // Command 40000: the hit's detail address goes to the view (30001).
    void OnOpenHit();
    std::string m_strSiteName;
    std::string m_strDetailTemplate;
    int m_nTotal = 0;
    int m_nClickedRow = -1;
    int m_nPage = 1;
    QMenu* m_menu = nullptr;
signals:
    void openAddress(const std::string& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class CSearchResultListView : public QWidget, public ISearchResultView, public ISearchResultOwner {
    Q_OBJECT
public:
    explicit CSearchResultListView(QWidget* parent = nullptr);
    ~CSearchResultListView() override;

    void SetJob(std::int32_t nJobId, const std::string& strDatabase) override;
    // Said when 내려받기 or 예약 finds the file the window was opened on gone.
    static constexpr const char* kSubjectFileGoneText =
        "이 검색 창의 주제 \"%%subject%%\"가 있던 데이터베이스 파일이 없습니다.\n%%file%%\n"
        "다른 주제에 넣지 않도록 내려받지 않았습니다. 주 프로그램에서 주제를 다시 골라 검색해 주십시오.";
    int StartSearch(std::int32_t nSubjectId, const std::vector<std::string>& names,
                    const std::vector<std::string>& queries, bool bNumber) override;
    int StartFieldSearch(std::int32_t nSubjectId, const std::vector<std::string>& names,
                         const std::vector<CSearchFieldSet>& fieldSets) override;
    static std::string MakeLinkTemplate(const std::string& site, bool bQuick, const std::string& link);

    SearchResultData& GetSearchData() override { return m_block; }
    void OnSearchResult(int nOutcome) override;

    void RebuildSiteLists();
    void SearchPage(int page);
    void ShowPage();
    void OnNextPage();
    void OnSiteClick(int row);
    void OnDownload();
    void OnReserve();
    // The file the window was opened on is there (or none was recorded);
    // otherwise says so and gives false.
    bool SubjectFileHere() const;
    void SetManner(int manner);
    void OnRangeChanged();
    void ShowManner(int row);
    bool SaveManner(int row);
    std::string MakeDetailTemplate(const std::string& link) const;
    std::string MakeCurrentSearchUrl() const;
    // Opens the current search's address in the desktop's browser; says so
    // when the site's plug-in makes no address.
    void OpenCurrentSearchPage();
    // The box saying that the current site's plug-in made no search address.
    void ShowNoSearchUrl();
    // Opens a hit of `site` at `url` in the patent browser.
    void OpenPatentBrowser(const std::string& url, const std::string& site);

    // Tests: the engine, the job manager, the reservations and the browser.
    void SetEngine(CSearchEngine* engine) { m_engine = engine; }
    void SetJobManager(CJobMangerWnd* manager) { m_manager = manager; }
    void SetReservationWnd(CReservationWnd* reservations) { m_reservations = reservations; }
    void SetBrowserOpener(std::function<void(const std::string&)> opener) { m_openBrowser = std::move(opener); }
    bool IsSearching() const { return m_thread != nullptr && m_bFetching; }

    // Controls.
    QLabel* m_title = nullptr;        // 1051
    QTreeWidget* m_siteList = nullptr;  // 1057
    QLabel* m_siteLabel = nullptr;    // 1058
    QLabel* m_rangeLabel = nullptr;   // 1083
    QRadioButton* m_radioChosen = nullptr;
    QRadioButton* m_radioAll = nullptr;
    QRadioButton* m_radioRange = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_again = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_reserve = nullptr;

    // The site table and the site in view.
    std::vector<std::string> m_names;
    std::vector<std::string> m_queries;
    std::vector<CSearchFieldSet> m_fieldSets;
    std::vector<CDownloadRequest> m_requests;
    std::vector<CHitListCtrl*> m_hitLists;
    std::int32_t m_nSubjectId = 0;
    std::int32_t m_nJobId = 0;
    std::string m_strDatabase;     // the file of the subject (empty: the file open)
    std::string m_strSubjectName;  // as the window shows it
    int m_nSearchType = 0;
    int m_nCurrentRow = -1;
    int m_nShownRow = -1;
    std::string m_strCurrentSite;
    std::string m_strCurrentQuery;
    CSearchFieldSet m_fieldTexts;
    int m_nCurrentPage = 1;
    int m_nSiteTotal = 0;
    int m_nManner = 3;
    bool m_bReturnOnFail = false;
    int m_nAnsweredRow = -1;  // the last site of the chain whose first page brought hits
    std::string m_strDetailTemplate;
    std::unique_ptr<CSearchProgressDlg> m_progress;
    std::unique_ptr<CPatentBrowserFrame> m_browser;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSearchEngine& Engine() const;
    int PageSize() const;
    int MaxPage() const;
    void ShowHitList(int row);
    // The download range label (1083) for a site of `total` hits; empty
    // when it has none.
    void ShowRange(int total);
    void MoveToNextSite();
    void BuildRequests(std::vector<std::string>& names, std::vector<std::string>& templates,
                       std::vector<CDownloadRequest>& requests) const;
    int StartChain(std::int32_t nSubjectId, const std::vector<std::string>& names);

    SearchResultData m_block;
    std::unique_ptr<CSearchResultThread> m_thread;
    bool m_bFetching = false;
    bool m_bShowingManner = false;
    CSearchEngine* m_engine = nullptr;
    CJobMangerWnd* m_manager = nullptr;
    CReservationWnd* m_reservations = nullptr;
    std::function<void(const std::string&)> m_openBrowser;
};

}  // namespace velt::agent::ui
