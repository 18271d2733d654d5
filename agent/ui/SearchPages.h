#pragma once
// The internet search window: its tabs view with the general, field and
// number search pages, the progress dialog of a result-page fetch, and the
// site list control of the pages.

#include "agent/engine/IFetchStatusWnd.h"
#include "agent/engine/ISearchTargetWnd.h"
#include "agent/ui/AgentWindows.h"
#include "agent/ui/QueryHistory.h"

#include <QDialog>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace velt::agent {
class CSearchEngine;
class CSearchSite;
}

namespace velt::agent::ui {

class CXTFlatComboBox;

// One site's field-search conditions: 0 the page (filled by the result
// list), then four lines of operator, field index (decimal) and value (line
// 1 has no operator: indexes 1, 2; then 3-5, 6-8, 9-11).
using CSearchFieldSet = std::array<std::string, 12>;

// What the search pages hand a search to: the result list view.
class ISearchResultView {
public:
    virtual ~ISearchResultView() = default;
    // The job the search window was opened on and the database file that
    // was open then (empty: the file open at each step), which its
    // downloads go to whatever file is opened meanwhile.
    virtual void SetJob(std::int32_t nJobId, const std::string& strDatabase) = 0;
    // General (bNumber false, queries URL-encoded) or number search.
    virtual int StartSearch(std::int32_t nSubjectId, const std::vector<std::string>& names,
                            const std::vector<std::string>& queries, bool bNumber) = 0;
    // Field search: 12 texts per site.
    virtual int StartFieldSearch(std::int32_t nSubjectId, const std::vector<std::string>& names,
                                 const std::vector<CSearchFieldSet>& fieldSets) = 0;
};

// Commands to the agent's main window (5001, 5002, 5003) go through here: to
// the main window when there is one. Tests put a recorder in place.
void SendToMainFrame(int nCommand);
void SetMainFrameSink(std::function<void(int)> sink);

// The agent's text `id` with one placeholder filled.
std::string FilledText(int id, std::string_view placeholder, std::string_view value);

// The message for a search while the result list is missing from the build.
std::string MissingResultsText();

// The search window's lines when no page lists a site (no site of the site
// files has a plug-in that serves a search): each site the files describe
// for searching whose plug-in is missing or unfit (PluginProblemText), then
// what to do, in steps: the folder whose site files take a site and what
// each file holds, the folder its plug-in goes into (those of the site list
// in use), and the restart that reads them. Every folder stands on a line
// of its own.
std::string NoSiteText();

// Why a site has no working plug-in: the file not found (with the folders
// looked in), not loaded (with the loader's reason), of another layout, or
// lacking entry points (named); the file or each folder on a line of its
// own. Empty for a usable site.
std::string PluginProblemText(const CSearchSite& site);

// Why a site's search sent nothing: its plug-in (named by its file) made no
// search address, so the site can neither be searched nor its result page
// opened.
std::string NoSearchUrlText(const std::string& site);

// The paid site, searched in the paid-site browser only.
inline constexpr const char* kPaidSiteName = "DELPHION";
// The message for "유료 사이트 검색" when the site files hold no paid site
// with a home page: what is missing, and what to do in steps as in
// NoSiteText. Empty when the paid site is set up.
std::string PaidSiteMissingText();

// The search window's line while a ticked site of the page in view has a
// search rule whose detail addresses hold no patent number
// (CSearchSiteList::HoldsNoPatentNumber): each hit of its downloads would
// fetch the same page. "%s": the sites; empty when there is none.
std::string NoPatentNumberWarning(const std::vector<std::string>& sites);
inline constexpr const char* kNoPatentNumberText =
    "%s: 내려받기가 모든 건에 같은 한 페이지를 받습니다. search_url.cfg의 PATENT_NUM_PRE를 고치십시오.";
// Why, in the line's tooltip (after the sites, before the file's path).
inline constexpr const char* kNoPatentNumberDetail =
    "검색 주소 규칙에 PATENT_NUM_PRE(상세 주소에서 특허번호 앞의 글)가 없어, 결과 목록의 첫 링크가 모든 건의 "
    "상세 주소가 됩니다.";

// Opens an address in the desktop's browser; only http and https addresses
// are opened. When no browser could be started (none is set up, or the
// desktop's opener fails later), a box says so and shows the address to be
// copied. False when nothing was opened.
bool OpenInExternalBrowser(const std::string& url);

// The list of sites on the general and number search pages. It remembers
// the row under the last left-button press (-1 below the rows, 0 before any
// press) and, before its rows scroll, asks its page to end a cell edit
// (command 1001).
class CEditListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CEditListCtrl(QWidget* parent = nullptr);
    int m_nClickedRow = 0;
    int m_nClickedColumn = -1;
    // Row count and cells, as the pages use them.
    int GetItemCount() const { return topLevelItemCount(); }
    std::string GetItemText(int row, int column) const;
    void SetItemText(int row, int column, const std::string& text);
    bool GetCheck(int row) const;
    void SetCheck(int row, bool bOn);
    // The cell's rectangle in the coordinates of `target`.
    QRect CellRect(int row, int column, QWidget* target) const;
signals:
    void command(int nId);
    void clicked(int nRow, int nColumn);        // every left press, rows or not
    void doubleClicked(int nRow, int nColumn);  // on a row
protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// The progress dialog of one result-page fetch: the top line given, the
// fetch state, the seconds since it opened, and "취소", which cancels the
// fetch. Escape does nothing.
class CSearchProgressDlg : public QDialog, public IFetchStatusWnd {
    Q_OBJECT
public:
    CSearchProgressDlg(const std::string& strText, QWidget* parent, CSearchEngine* engine = nullptr);
    ~CSearchProgressDlg() override;
    void OnFetchStatus(int nStatusCode) override;
    // The fetch has ended: hidden, the timer stopped.
    void Close();
    void OnTimer();
    void OnCancel();
    std::string StateText() const;
    std::string SecondsText() const;
    int m_nSeconds = 0;
    int m_bCancelled = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CSearchEngine& Engine() const;
    CSearchEngine* m_engine;
    QLabel* m_top = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_seconds = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
};

// What the general and number search pages share: a list of sites with a
// text per site edited in place over a drop-down of the site's history, the
// site's examples, and the histories kept per subject and site.
class CQuerySearchPage : public QWidget {
    Q_OBJECT
public:
    ~CQuerySearchPage() override;

    void SetSubject(std::int32_t nJobId, std::int32_t nSubjectId);
    void SetResultView(ISearchResultView* view) { m_pResultView = view; }
    void LoadHistory();
    void RecordQuery(int row, const std::string& text);
    void SaveHistory();
    void OnSearch();
    void OnClear();
    void OnClose();
    // Ends a cell edit, keeping the combo box's text (bKeep) or not.
    void EndCellEdit(bool bKeep = true);
    void OnSiteClick(int row, int column);
    void OnSiteDblClk(int row, int column);
    void OnSiteChanged();
    void OnQueryEditChanged();
    // The ticked sites whose rule of this page's search would download one
    // page for every hit.
    std::vector<std::string> SitesWithoutPatentNumber() const;

    CEditListCtrl* m_list = nullptr;
    QPlainTextEdit* m_examples = nullptr;
    QPlainTextEdit* m_queryEdit = nullptr;
    CXTFlatComboBox* m_combo = nullptr;
    QPushButton* m_search = nullptr;  // disabled while the page lists no site
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<CQueryHistory> m_history;  // per row
    std::vector<std::string> m_examplesByRow;
    std::vector<std::string> m_collectedNames;
    std::vector<std::string> m_collectedQueries;
    int m_nEditRow = -2;
    int m_nEditColumn = -2;
    std::int32_t m_nJobId = 0;
    std::int32_t m_nSubjectId = 0;
    std::string m_strDatabase;  // the file open when the subject was set

protected:
    CQuerySearchPage(HistoryTable table, bool bNumber, QWidget* parent);
    void Build(int textLabelId, int column2Id);
    void AddSiteRow(const std::string& name, const std::string& description, std::string examples);
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The texts as searched: URL-encoded queries, or numbers with single blanks.
    virtual bool PrepareTexts(std::vector<std::string>& texts) = 0;
    HistoryTable m_table;
    bool m_bNumber;
    ISearchResultView* m_pResultView = nullptr;

private:
    void StartCellEdit(int row, bool bRefill);
    void CommandFromCombo(int nId);
    bool m_bSettingEdit = false;
};

// The general search page: sites with a QUICK or SPECIAL search address.
class CGeneralSearchDlg : public CQuerySearchPage {
    Q_OBJECT
public:
    explicit CGeneralSearchDlg(QWidget* parent = nullptr);
    void FillSiteList();
    static std::string ExamplesOf(const std::string& site);

protected:
    bool PrepareTexts(std::vector<std::string>& texts) override;
};

// The number search page: sites with a NUMBER search address.
class CNumberSearchDlg : public CQuerySearchPage {
    Q_OBJECT
public:
    explicit CNumberSearchDlg(QWidget* parent = nullptr);
    void FillSiteList();
    void SetTarget(std::int32_t nJobId, std::int32_t nSubjectId) { SetSubject(nJobId, nSubjectId); }
    static std::string ExamplesOf(const std::string& site);
    // Trimmed, every run of blanks made one blank.
    static std::string CollapseSpaces(const std::string& text);
    QPlainTextEdit* m_help = nullptr;

protected:
    bool PrepareTexts(std::vector<std::string>& texts) override;
};

// The field search page: up to four conditions per ticked site, each a
// field of the site and a value, joined by the operators the site knows.
class CFieldSearchDlg : public QWidget {
    Q_OBJECT
public:
    explicit CFieldSearchDlg(QWidget* parent = nullptr);
    void SetSubject(std::int32_t nJobId, std::int32_t nSubjectId);
    void SetResultView(ISearchResultView* view) { m_pResultView = view; }
    void SetJobText(const std::string& text);
    void FillSiteList();
    void ShowSiteFields(int row);
    void SaveRowFields(int row);
    void ShowRowFields(int row);
    std::string DescribeQuery() const;
    void EnableBuilder(bool bOn);
    void OnSiteClick(int row);
    void OnSiteDblClk(int row, int column);
    void OnSearch();
    void OnClear();
    // The current row's description from the builder (the focus left).
    void RefreshCurrentRow();
    int RowCount() const;
    // The ticked sites whose field search would download one page for every
    // hit.
    std::vector<std::string> SitesWithoutPatentNumber() const;

    QTreeWidget* m_list = nullptr;
    QGroupBox* m_group = nullptr;
    std::array<QComboBox*, 4> m_fieldCombos{};  // 1062, 1064, 1063, 1065
    std::array<QComboBox*, 4> m_opCombos{};     // none (line 1), 1066, 1067, 1068
    std::array<QLineEdit*, 4> m_valueEdits{};   // 1045, 1046, 1047, 1048
    QComboBox* m_op1 = nullptr;                 // 1066 shown on line 1's row
    QPushButton* m_search = nullptr;            // disabled while the page lists no site
    std::vector<std::vector<std::string>> m_fieldNames;  // per row
    std::vector<CSearchFieldSet> m_sets;                 // per row
    std::vector<std::string> m_collectedNames;
    std::vector<CSearchFieldSet> m_collectedSets;
    int m_nCurrentRow = -1;
    std::int32_t m_nJobId = 0;
    std::int32_t m_nSubjectId = 0;
    std::string m_strDatabase;  // the file open when the subject was set

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ISearchResultView* m_pResultView = nullptr;
};

// The tabs view: the subject's title line over the three pages.
class CWebSearchingView : public QWidget {
    Q_OBJECT
public:
    explicit CWebSearchingView(QWidget* parent = nullptr);
    void SetSubject(std::int32_t nJobId, std::int32_t nSubjectId, const std::string& strSubjectName);
    void SelectPage(int index);
    void SetJobText(const std::string& text);
    void SetResultView(ISearchResultView* view);
    int CurrentPage() const;
    // Shows the no-site lines over the empty site list (the same place on
    // every page) when none of the three pages lists a site.
    void UpdateNoSiteLine();
    // Shows, or hides, the line of NoPatentNumberWarning for the ticked sites
    // of the page in view; run when a tick or the page changes.
    void UpdateSiteWarning();

    QLabel* m_title = nullptr;
    std::array<QLabel*, 3> m_noSite{};  // one per page, in its site list's rows
    QLabel* m_siteWarning = nullptr;
    QTabWidget* m_tabs = nullptr;
    CGeneralSearchDlg* m_general = nullptr;
    CFieldSearchDlg* m_field = nullptr;
    CNumberSearchDlg* m_number = nullptr;
    std::string m_strSubjectName;
    std::int32_t m_nJobId = 0;
    std::int32_t m_nSubjectId = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The search window: 650 x 530, fixed; the tabs view or the result list.
// Closing only hides it.
class CSearchWnd : public QWidget, public ISearchWnd, public ISearchTargetWnd {
    Q_OBJECT
public:
    CSearchWnd();
    ~CSearchWnd() override;
    void ShowView(int nView, int nPage) override;
    void SetJobText(const std::string& strText) override;
    void ShowForeground() override;
    ISearchTargetWnd* GetSearchTarget() override { return this; }
    void SetSubject(std::int32_t nJobId, std::int32_t nSubjectId, const std::string& strSubjectName) override;

    CWebSearchingView* m_pSearchView = nullptr;
    QWidget* m_pResultView = nullptr;
    QWidget* m_pCurrentView = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace velt::agent::ui
