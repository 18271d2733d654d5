/*
 * Runs one patent search over a list of sites and shows the hits site by site, then turns the
 * ticked sites into a download job or a reservation. StartSearch or StartFieldSearch resets the
 * state and fetches page 1 of the first site; SearchPage starts a thread, OnSearchResult takes its
 * outcome, and a finished first page leads on to the next site, so the chain is driven by answers
 * and not by a loop. The site rows, names, queries or field sets, requests and hit lists are
 * parallel and share one row index. The download choice controls are shared by the sites, so a
 * site's choice must be saved with SaveManner before ShowManner loads another's.
 */
#include "agent/ui/ResultListView.h"

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchResultThread.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/CSiteQuery.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CMainFrame.h"
#include "agent/ui/CReservationDlg.h"
#include "agent/ui/PatentBrowser.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/forms/ModalDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/AsciiText.h"
#include "platform/text/Replace.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>

namespace velt::agent::ui {

namespace {

constexpr int kOpenHit = 40000;
// Caps the label alone: a total of 1200 is shown as 500, while SaveManner still checks a typed
// range against the full 1200.
constexpr int kRangeLabelCap = 500;

const CSearchSite* FindSite(const std::string& name) {
    const CSearchSiteList* sites = AgentSiteList();
    return sites ? sites->FindSite(name) : nullptr;
}

// The search-address rule of a search type (0 quick, 1 field, 2 number).
const SearchUrlValues& UrlRule(const CSearchSite& site, int searchType) {
    if (searchType == 2) return site.GetRuleNumber().Values();
    if (searchType == 1) return site.GetRuleAdvanced().Values();
    return site.GetRuleQuick().Values();
}

// The link with its patent number replaced by the placeholder: the piece
// from the start marker to the end of the end marker, or to the end of the
// link when the end marker is empty (or, when `openEnd`, when no end marker
// follows).
std::string LinkTemplate(const CSearchSite& site, const SearchUrlValues& rule, const std::string& link, bool openEnd) {
    const std::string& pre = rule.m_strPatentNumPre;
    const std::string& post = rule.m_strPatentNumPost;
    std::string out;
    // Without a start marker the link is kept as it is, so the result has no placeholder in it.
    if (pre.empty()) {
        out = link;
    } else {
        const std::size_t start = link.find(pre);
        if (start == std::string::npos) return {};
        // An empty end marker means the number runs to the end of the link
        // (".../detail/pn/1020200000001"): found at once, it would leave the
        // number in the template behind the placeholder.
        const std::size_t end = post.empty() ? std::string::npos : link.find(post, start + pre.size());
        std::string piece, with;
        if (post.empty() || end == std::string::npos) {
            // An end marker that is set but not found makes the link unusable unless openEnd lets
            // the number run to the end of the link.
            if (!post.empty() && !openEnd) return {};
            piece = link.substr(start);
            with = pre + "%%PatentNum%%";
        } else {
            // With start marker "pn=", end marker "&" and link "x?pn=123&y=1", start is 2 and end
            // is 8, so the piece is the 7 characters "pn=123&" and the result is
            // "x?pn=%%PatentNum%%&y=1". Both markers stay in the template; just the number between
            // them goes.
            piece = link.substr(start, end + post.size() - start);
            with = pre + "%%PatentNum%%" + post;
        }
        out = link;
        text::replaceAll(out, piece, with);
    }
    // The prefix completes links that a site gives without their leading part. It is added to an
    // empty link too when no start marker is set, so a non-empty template doesn't prove that a
    // link was found.
    const std::string& prefix = site.GetRuleList().Values().m_strUrlPrefix;
    return prefix.empty() ? out : prefix + out;
}

std::string Decimal(int value) {
    return std::to_string(value);
}

}  // namespace

// ---------------------------------------------------------------- hit list

CHitListCtrl::CHitListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderLabels({ResText(137), ResText(138), ResText(139), QString()});
    setColumnWidth(0, 60);
    setColumnWidth(1, 120);
    setColumnWidth(2, 500);
    setColumnHidden(3, true);  // the hit's link
    header()->setStretchLastSection(false);
    m_menu = new QMenu(this);
    m_menu->addAction(ResText(159))->setData(kOpenHit);
    connect(m_menu, &QMenu::triggered, this, [this](QAction*) { OnOpenHit(); });
}

// A right click notes its row in m_nClickedRow before the menu opens: popup() returns at once, and
// OnOpenHit reads the row later, when the menu entry is chosen. Right-clicking blank space sets -1
// and shows no menu.
void CHitListCtrl::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        m_nClickedRow = index.isValid() ? index.row() : -1;
        if (m_nClickedRow != -1) m_menu->popup(event->globalPosition().toPoint());
    } else if (event->button() == Qt::LeftButton && index.isValid()) {
        setCurrentItem(topLevelItem(index.row()));
    }
}

void CHitListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Must be set before OnOpenHit, which takes its row from here. A double click on blank space
    // gives -1 and opens nothing.
    m_nClickedRow = index.isValid() ? index.row() : -1;
    QTreeWidget::mouseDoubleClickEvent(event);
    OnOpenHit();
}

void CHitListCtrl::OnOpenHit() {
    const QTreeWidgetItem* item = topLevelItem(m_nClickedRow);
    const CSearchSite* site = FindSite(m_strSiteName);
    if (m_nClickedRow < 0 || !item || !site) return;
    std::string url = item->text(3).toStdString();
    // A link stored with the hit wins. Otherwise the address is built from the site's detail
    // template and a number chosen by the site's link type: for hit 12, type 2 passes "12" from
    // the first column, type 1 passes the patent number from the second, and other types pass an
    // empty number.
    if (url.empty()) {
        const int kind = site->GetRuleList().Values().m_nLinkNumType;
        const std::string number =
            kind == 2 ? item->text(0).toStdString() : kind == 1 ? item->text(1).toStdString() : std::string();
        url = g_engineSearch.MakeDetailUrl(m_strSiteName, m_strDetailTemplate, number);
    }
    emit openAddress(url);
}

// ---------------------------------------------------------------- view

CSearchResultListView::CSearchResultListView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IDD_131"));
    setFont(AgentDialogFont());
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("1051"));
    m_title->setGeometry(10, 6, 620, 16);

    m_siteList = new QTreeWidget(this);
    m_siteList->setObjectName(QStringLiteral("1057"));
    m_siteList->setGeometry(10, 26, 624, 110);
    m_siteList->setRootIsDecorated(false);
    m_siteList->setUniformRowHeights(true);
    m_siteList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_siteList->setAllColumnsShowFocus(true);
    m_siteList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_siteList->setHeaderLabels({ResText(135), ResText(136), ResText(160)});
    m_siteList->setColumnWidth(0, 100);
    m_siteList->setColumnWidth(1, 110);
    m_siteList->setColumnWidth(2, 125);
    // Mouse presses in a Qt item view arrive at its viewport, so a filter on the tree itself would
    // miss the clicks that eventFilter turns into OnSiteClick.
    m_siteList->viewport()->installEventFilter(this);
    connect(m_siteList, &QTreeWidget::itemDoubleClicked, this, [this] { OpenCurrentSearchPage(); });

    m_siteLabel = new QLabel(this);
    m_siteLabel->setObjectName(QStringLiteral("1058"));
    m_siteLabel->setGeometry(10, 142, 300, 16);
    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("1083"));
    m_rangeLabel->setGeometry(330, 142, 304, 16);
    m_rangeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* group = new QGroupBox(ResText(169), this);
    group->setObjectName(QStringLiteral("1102"));
    group->setGeometry(10, 408, 430, 52);
    m_radioChosen = new QRadioButton(ResText(162), group);
    m_radioChosen->setObjectName(QStringLiteral("1024"));
    m_radioChosen->setGeometry(12, 22, 70, 20);
    m_radioAll = new QRadioButton(ResText(161), group);
    m_radioAll->setObjectName(QStringLiteral("1025"));
    m_radioAll->setGeometry(86, 22, 70, 20);
    m_radioRange = new QRadioButton(ResText(163), group);
    m_radioRange->setObjectName(QStringLiteral("1026"));
    m_radioRange->setGeometry(160, 22, 70, 20);
    // Lets an empty field through as well as digits, and sets no upper bound; SaveManner checks
    // for both before a range is used.
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    m_from = new QLineEdit(group);
    m_from->setObjectName(QStringLiteral("1027"));
    m_from->setGeometry(234, 21, 80, 22);
    m_from->setValidator(digits);
    auto* tilde = new QLabel(QStringLiteral("~"), group);
    tilde->setGeometry(318, 21, 12, 22);
    m_to = new QLineEdit(group);
    m_to->setObjectName(QStringLiteral("1028"));
    m_to->setGeometry(334, 21, 80, 22);
    m_to->setValidator(digits);
    m_radioRange->setChecked(true);

    const auto button = [&](const char* id, int textId, const QRect& place) {
        auto* b = new QPushButton(ResText(textId), this);
        b->setObjectName(QLatin1String(id));
        b->setGeometry(place);
        return b;
    };
    m_next = button("1031", 171, QRect(534, 414, 100, 28));
    m_again = button("1029", 172, QRect(10, 474, 130, 30));
    m_download = button("1023", 173, QRect(394, 474, 110, 30));
    m_reserve = button("1032", 191, QRect(514, 474, 120, 30));
    m_next->setEnabled(false);

    connect(m_next, &QPushButton::clicked, this, &CSearchResultListView::OnNextPage);
    connect(m_again, &QPushButton::clicked, this,
            [] { SendToMainFrame(static_cast<int>(CMainFrame::ID_SHOW_SEARCH_PAGES)); });
    connect(m_download, &QPushButton::clicked, this, &CSearchResultListView::OnDownload);
    connect(m_reserve, &QPushButton::clicked, this, &CSearchResultListView::OnReserve);
    // The numbers are the download manners used throughout: 1 the ticked hits, 2 all hits, 3 a
    // range. clicked is sent for user clicks and not for setChecked, so ShowManner can switch the
    // buttons without coming back through SetManner.
    connect(m_radioChosen, &QRadioButton::clicked, this, [this] { SetManner(1); });
    connect(m_radioAll, &QRadioButton::clicked, this, [this] { SetManner(2); });
    connect(m_radioRange, &QRadioButton::clicked, this, [this] { SetManner(3); });
    // Unlike clicked, textChanged is also sent when the code calls setText. That is why
    // OnRangeChanged has to test m_bShowingManner.
    connect(m_from, &QLineEdit::textChanged, this, &CSearchResultListView::OnRangeChanged);
    connect(m_to, &QLineEdit::textChanged, this, &CSearchResultListView::OnRangeChanged);
}

CSearchResultListView::~CSearchResultListView() {
    // The fetch is cancelled before the thread object is released, so that the release does not
    // meet a fetch still under way. The engine's status window is cleared last because it may be
    // m_progress, which is destroyed with this view.
    if (m_thread) Engine().CancelFetch();
    m_thread.reset();
    Engine().SetStatusWnd(nullptr);
}

CSearchEngine& CSearchResultListView::Engine() const {
    return m_engine ? *m_engine : g_engineSearch;
}

// Gives 0 for an unknown site and for a negative setting. SearchPage converts the value to
// std::size_t for vector lengths, where -1 would become a huge number; with 0 no hit slots are
// made and the next-page button stays off.
int CSearchResultListView::PageSize() const {
    const CSearchSite* site = FindSite(m_strCurrentSite);
    return site ? std::max(site->GetRuleList().Values().m_nNumPerPage, 0) : 0;
}

// A result of 0 means no page limit, both here for an unknown site and in the tests of OnNextPage
// and OnSiteClick.
int CSearchResultListView::MaxPage() const {
    const CSearchSite* site = FindSite(m_strCurrentSite);
    return site ? site->GetRuleList().Values().m_nMaxPage : 0;
}

void CSearchResultListView::SetJob(std::int32_t nJobId, const std::string& strDatabase) {
    m_nJobId = nJobId;
    m_strDatabase = strDatabase;
    // Has to be in place before the subject name is read, so that the name comes from the file
    // this window was opened on.
    const JobFile file(m_strDatabase);
    m_strSubjectName = g_dbAdapter.GetSubjectName(nJobId);
    m_title->setText(Qs(FilledText(131, "%%subject%%", m_strSubjectName)));
}

bool CSearchResultListView::SubjectFileHere() const {
    std::error_code error;
    // No file name counts as present. The error_code overload keeps a failing file check from
    // throwing; such a failure is treated like a missing file.
    if (m_strDatabase.empty() || std::filesystem::is_regular_file(m_strDatabase, error)) return true;
    std::string text = kSubjectFileGoneText;
    velt::text::replaceAll(text, "%%subject%%", m_strSubjectName);
    velt::text::replaceAll(text, "%%file%%", m_strDatabase);
    forms::MsgBox(text, forms::vbExclamation);
    return false;
}

// The query at index i belongs to the site at index i, so lists of different lengths are refused
// with 0 before any state changes. A result of 1 means the first search has been started, not that
// it has answered.
int CSearchResultListView::StartSearch(std::int32_t nSubjectId, const std::vector<std::string>& names,
                                       const std::vector<std::string>& queries, bool bNumber) {
    if (names.empty() || queries.size() != names.size()) return 0;
    m_queries = queries;
    m_fieldSets.clear();
    m_nSearchType = bNumber ? kSearchNumber : kSearchGeneral;
    m_strCurrentQuery = queries[0];
    return StartChain(nSubjectId, names);
}

int CSearchResultListView::StartFieldSearch(std::int32_t nSubjectId, const std::vector<std::string>& names,
                                            const std::vector<CSearchFieldSet>& fieldSets) {
    if (names.empty() || fieldSets.size() != names.size()) return 0;
    m_fieldSets = fieldSets;
    // Field searches read m_fieldSets; the empty queries just keep m_queries as long as the site
    // list, in place of those of an earlier search.
    m_queries.assign(names.size(), std::string());
    m_nSearchType = kSearchField;
    m_fieldTexts = fieldSets[0];
    return StartChain(nSubjectId, names);
}

int CSearchResultListView::StartChain(std::int32_t nSubjectId, const std::vector<std::string>& names) {
    // While this is true no site has brought hits, and a failed or cancelled search leads back to
    // the search pages. ShowPage clears it with the first hits, MoveToNextSite at the end of the
    // chain.
    m_bReturnOnFail = true;
    m_nAnsweredRow = -1;
    m_nCurrentPage = 1;
    m_nShownRow = -1;
    m_nSubjectId = nSubjectId;
    m_names = names;
    // Relies on the callers having refused an empty list. The site and row must be set before
    // RebuildSiteLists and SearchPage, which read them.
    m_strCurrentSite = names[0];
    m_nCurrentRow = 0;
    RebuildSiteLists();
    SearchPage(1);
    return 1;
}

void CSearchResultListView::RebuildSiteLists() {
    // Deleting a list also takes it out of this parent widget and ends its signal connection, so
    // nothing refers to the old lists once the vector is cleared.
    for (CHitListCtrl* list : m_hitLists) delete list;
    m_hitLists.clear();
    m_requests.clear();
    m_siteList->clear();
    for (const std::string& name : m_names) {
        auto* item = new QTreeWidgetItem({Qs(name), QString(), QString()});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        m_siteList->addTopLevelItem(item);
        CDownloadRequest request;
        // A site starts with the range 1 to 1, which ShowManner puts in the controls when the
        // site's first hits arrive.
        request.m_nDownloadType = CDownloadRequest::kDownloadRange;
        request.m_nFromIndex = 1;
        request.m_nToIndex = 1;
        const CSearchSite* site = FindSite(name);
        request.m_nDetailNumType = site ? site->GetRuleList().Values().m_nLinkNumType : 0;
        m_requests.push_back(std::move(request));
        auto* hits = new CHitListCtrl(this);
        hits->setGeometry(m_siteLabel->x(), m_siteLabel->geometry().bottom() + 3,
                          m_rangeLabel->geometry().right() - m_siteLabel->x() + 1, 240);
        hits->hide();
        // The site name is read when the signal fires and not when it is connected: it is still
        // empty here and is filled in by ShowPage. Capturing the list is sound because the
        // connection ends with it.
        connect(hits, &CHitListCtrl::openAddress, this,
                [this, hits](const std::string& url) { OpenPatentBrowser(url, hits->m_strSiteName); });
        m_hitLists.push_back(hits);
    }
    ShowHitList(m_nCurrentRow);
    // The labels and the next page of the search before are of sites and
    // hits that are gone; a search that fails must not leave them standing.
    m_siteLabel->setText(Qs(FilledText(140, "%%dbname%%", "")));
    ShowRange(0);
    m_next->setEnabled(false);
}

void CSearchResultListView::ShowRange(int total) {
    m_rangeLabel->setText(total > 0 ? Qs(FilledText(185, "%%to%%", Decimal(std::min(total, kRangeLabelCap))))
                                    : QString());
}

// Shows and enables the list of one row and hides the others. m_nShownRow then tells OnSiteClick
// whose download choice is in the controls; a row outside the lists leaves them all hidden.
void CSearchResultListView::ShowHitList(int row) {
    for (std::size_t i = 0; i < m_hitLists.size(); ++i) {
        const bool shown = static_cast<int>(i) == row;
        m_hitLists[i]->setVisible(shown);
        m_hitLists[i]->setEnabled(shown);
    }
    m_nShownRow = row;
}

void CSearchResultListView::SearchPage(int page) {
    // The former thread object goes before m_block is replaced, as the block holds the data of the
    // fetch it belonged to.
    m_thread.reset();
    const int size = PageSize();
    m_block = SearchResultData{};
    m_block.m_strDbName = m_strCurrentSite;
    m_block.m_nPage = page;
    // One slot is made for a hit of the page, and ShowPage shows no more hits than there are
    // slots, whatever count the site reports.
    m_block.m_astrNumbers.assign(static_cast<std::size_t>(size), std::string());
    m_block.m_astrTitles.assign(static_cast<std::size_t>(size), std::string());
    if (page == 1) {
        // Links get slots on page 1, where the first of them gives the site's detail template. On
        // later pages the vector stays empty, so ShowPage compares its length before reading a
        // link.
        m_block.m_astrLinks.assign(static_cast<std::size_t>(size), std::string());
        if (QTreeWidgetItem* item = m_siteList->topLevelItem(m_nCurrentRow)) {
            m_siteList->setCurrentItem(item);
            // Ticking the row marks the site for download as soon as it is searched. BuildRequests
            // still leaves it out if no hits were listed.
            item->setCheckState(0, Qt::Checked);
        }
    }
    if (m_nSearchType == kSearchField) m_block.m_astrFields.assign(m_fieldTexts.begin(), m_fieldTexts.end());
    else m_block.m_strQuery = m_strCurrentQuery;

    m_thread = std::make_unique<CSearchResultThread>(this, m_nSearchType, Engine());
    // The query is stored for page 1 alone, so fetching further pages leaves the search in the
    // request as it was.
    if (page == 1 && m_nCurrentRow >= 0 && m_nCurrentRow < static_cast<int>(m_requests.size())) {
        // The search that a later download repeats.
        auto query = std::make_unique<CSiteQuery>(size);
        query->m_strCurDbName = m_block.m_strDbName;
        query->m_strCurQuery = m_block.m_strQuery;
        query->m_pSearchFields = m_block.m_astrFields;
        query->m_nPage = page;
        query->m_nSearchType = m_nSearchType;
        m_requests[static_cast<std::size_t>(m_nCurrentRow)].m_pSiteQuery = std::move(query);
    }

    std::string text = LoadResString(133);
    text::replaceAll(text, "%%dbname%%", m_strCurrentSite);
    text::replaceAll(text, "%%page%%", Decimal(page));
    // Destroys the old dialog first; the assignment by itself would build the new one while the
    // old one still existed.
    m_progress.reset();
    m_progress = std::make_unique<CSearchProgressDlg>(text, nullptr, &Engine());
    m_bFetching = true;
    m_thread->Start();
    const QPoint centre = mapToGlobal(rect().center());
    m_progress->move(centre - QPoint(m_progress->width() / 2, m_progress->height() / 2));
    Engine().SetStatusWnd(m_progress.get());
    // Keeps the user from starting another search, changing the site or asking for a download
    // during the fetch. OnSearchResult enables the window again before it looks at the outcome, so
    // each way out of it leaves the window usable.
    window()->setEnabled(false);
    m_progress->show();
}

void CSearchResultListView::OnSearchResult(int nOutcome) {
    m_bFetching = false;
    window()->setEnabled(true);
    Engine().SetStatusWnd(nullptr);
    const bool cancelled = m_progress && m_progress->m_bCancelled;
    // Takes back the page number that OnNextPage had already advanced, both in the view and in the
    // site's list: cancelling the fetch of page 3 returns to 2. On page 1 it stays at 1.
    const auto stepBack = [this] {
        m_nCurrentPage = std::max(m_nCurrentPage - 1, 1);
        if (m_nCurrentRow >= 0 && m_nCurrentRow < static_cast<int>(m_hitLists.size()))
            m_hitLists[static_cast<std::size_t>(m_nCurrentRow)]->m_nPage = m_nCurrentPage;
    };
    // These outcomes end the chain, as no further site is started from here. Of them, 2 is an
    // error or, with the cancel flag set, a cancelled fetch that needs no message; 3 gets its own
    // wording; 4 means there was no address to search.
    if (nOutcome == 2 || nOutcome == 3 || nOutcome == 4) {
        m_thread.reset();
        if (nOutcome == 2 && cancelled) {
            stepBack();
        } else if (nOutcome == 4) {
            // Nothing was sent, and the site's page cannot be opened either:
            // no address to open.
            if (m_progress) m_progress->Close();
            ShowNoSearchUrl();
        } else {
            if (m_progress) m_progress->Close();
            const bool error = nOutcome == 2;
            if (forms::MsgBox(LoadResString(error ? 236 : 237), forms::vbYesNo | forms::vbQuestion,
                              LoadResString(error ? 238 : 239)) == forms::vbYes)
                OpenCurrentSearchPage();
        }
        // Drops the prepared slots, so that the lists of a failed page cannot be taken for hits.
        m_block.m_astrNumbers.clear();
        m_block.m_astrTitles.clear();
        m_block.m_astrLinks.clear();
        RaiseWindow(window());
        if (m_bReturnOnFail) {
            SendToMainFrame(static_cast<int>(CMainFrame::ID_SHOW_SEARCH_PAGES));
        } else if (m_nCurrentPage == 1 && m_nAnsweredRow >= 0 && m_nAnsweredRow != m_nCurrentRow) {
            // The chain stopped at a site after one that answered: that
            // site's hits come back into view, as if its row were chosen.
            OnSiteClick(m_nAnsweredRow);
        }
        return;
    }
    if (m_block.m_nResult > 0) {
        ShowPage();
        return;
    }
    // The search ran but brought no hits. Unlike a failure this doesn't end the chain: after the
    // question and the "0" in the site's row, the next site is searched.
    if (m_progress) m_progress->Close();
    if (cancelled) {
        stepBack();
        if (m_bReturnOnFail) SendToMainFrame(static_cast<int>(CMainFrame::ID_SHOW_SEARCH_PAGES));
        return;
    }
    if (forms::MsgBox(LoadResString(181), forms::vbYesNo | forms::vbQuestion) == forms::vbYes) OpenCurrentSearchPage();
    if (QTreeWidgetItem* item = m_siteList->topLevelItem(m_nCurrentRow)) item->setText(1, QStringLiteral("0"));
    // A later page without hits stops here, because the chain had already moved on when page 1 was
    // shown.
    if (m_nCurrentPage == 1) MoveToNextSite();
}

void CSearchResultListView::MoveToNextSite() {
    const int next = m_nCurrentRow + 1;
    if (next >= static_cast<int>(m_names.size())) {
        // The chain has run through. From now on a failed or cancelled next page keeps this view
        // open instead of going back to the search pages.
        m_bReturnOnFail = false;
        return;
    }
    m_nCurrentRow = next;
    ShowHitList(next);
    // Site, query or field set, and page must be those of the new row before SearchPage runs,
    // since it builds the block and the stored request from them.
    m_strCurrentSite = m_names[static_cast<std::size_t>(next)];
    if (m_nSearchType == kSearchField) m_fieldTexts = m_fieldSets[static_cast<std::size_t>(next)];
    else m_strCurrentQuery = m_queries[static_cast<std::size_t>(next)];
    m_nCurrentPage = 1;
    SearchPage(1);
}

void CSearchResultListView::ShowPage() {
    if (m_progress) m_progress->Close();
    RaiseWindow(window());
    const int total = std::max(m_block.m_nTotal, 0);
    CHitListCtrl* hits = m_hitLists[static_cast<std::size_t>(m_nCurrentRow)];
    if (QTreeWidgetItem* item = m_siteList->topLevelItem(m_nCurrentRow)) item->setText(1, Qs(Decimal(total)));
    hits->m_nTotal = total;
    const int size = PageSize();
    // Trusts the reported count no further than the slots made in SearchPage; a page size of 0
    // therefore shows nothing.
    const int count = std::min(m_block.m_nResult, static_cast<int>(m_block.m_astrNumbers.size()));
    if (count > 0) {
        // A site has answered: a later site's failure keeps its hits in view.
        m_bReturnOnFail = false;
        if (m_nCurrentPage == 1) m_nAnsweredRow = m_nCurrentRow;
        ShowRange(total);
        // With 20 hits a page, page 3 starts at index 40 and its hits are numbered 41 onwards.
        const int first = (m_nCurrentPage - 1) * size;
        const bool ipdl = m_strCurrentSite == "IPDL";
        for (int i = 0; i < count; ++i) {
            auto* item = new QTreeWidgetItem({Qs(Decimal(first + i + 1)), Qs(m_block.m_astrNumbers[static_cast<std::size_t>(i)]),
                                              Qs(m_block.m_astrTitles[static_cast<std::size_t>(i)]), QString()});
            // For this one site the hit's own link is kept in the hidden column, where OnOpenHit
            // and BuildRequests pick it up. For the others the column stays empty and the address
            // is made from the template.
            if (ipdl && static_cast<std::size_t>(i) < m_block.m_astrLinks.size())
                item->setText(3, Qs(m_block.m_astrLinks[static_cast<std::size_t>(i)]));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            // If an earlier page came back short, the index would lie beyond the end of the list,
            // and Qt ignores such an insert. The limit appends the hit instead.
            hits->insertTopLevelItem(std::min(first + i, hits->topLevelItemCount()), item);
        }
        if (QTreeWidgetItem* top = hits->topLevelItem(first)) hits->scrollToItem(top, QAbstractItemView::PositionAtTop);
        ShowManner(m_nCurrentRow);
    }
    // The label, template and total belong to the site as a whole and were set with its first
    // page, so a later page ends here and does not restart the chain.
    if (m_nCurrentPage != 1) {
        m_bReturnOnFail = false;
        return;
    }
    m_siteLabel->setText(Qs(FilledText(140, "%%dbname%%", m_strCurrentSite)));
    // The first hit's link stands for those of the whole site. It has to be read before
    // m_astrLinks is cleared below.
    m_strDetailTemplate = MakeDetailTemplate(m_block.m_astrLinks.empty() ? std::string() : m_block.m_astrLinks[0]);
    m_nSiteTotal = total;
    m_next->setEnabled(size > 0 && total >= size);
    m_block.m_astrLinks.clear();
    // Kept on the list because the view's own copies are overwritten by the next site in the
    // chain; OnOpenHit, OnSiteClick and BuildRequests read them from here.
    hits->m_strSiteName = m_strCurrentSite;
    hits->m_strDetailTemplate = m_strDetailTemplate;
    ShowHitList(m_nCurrentRow);
    // Must come last: it changes the current row and site, on which the steps above depend.
    MoveToNextSite();
}

// With 45 hits at 20 a page, the first click finds 45 - 40 = 5 hits beyond page 2, so the button
// stays on and page 2 is fetched. The second finds 45 - 60 below zero and turns the button off,
// but 45 - 40 = 5 still allows page 3. With a page limit of 2 the first click already turns it
// off.
void CSearchResultListView::OnNextPage() {
    const int size = PageSize();
    const int limit = MaxPage();
    const int next = m_nCurrentPage + 1;
    // Noted before the fetch, so that the list resumes at the right page when its site is chosen
    // again; a cancelled fetch sets it back.
    if (m_nCurrentRow >= 0 && m_nCurrentRow < static_cast<int>(m_hitLists.size()))
        m_hitLists[static_cast<std::size_t>(m_nCurrentRow)]->m_nPage = next;
    if (m_nSiteTotal - size * next <= 0 || (limit > 0 && next + 1 > limit)) m_next->setEnabled(false);
    if (m_nSiteTotal - size * m_nCurrentPage > 0 && (limit == 0 || next <= limit)) {
        m_nCurrentPage = next;
        SearchPage(next);
    }
}

void CSearchResultListView::OnSiteClick(int row) {
    // The controls still hold the choice of the list on view, so it is saved before they are
    // loaded for the new row. If its range is refused, the highlight, which the click has already
    // moved, is put back and the site stays.
    if (m_nShownRow >= 0 && !SaveManner(m_nShownRow)) {
        if (QTreeWidgetItem* item = m_siteList->topLevelItem(m_nCurrentRow)) m_siteList->setCurrentItem(item);
        return;
    }
    m_nCurrentRow = row;
    // A click below the last row leaves no site current. The list stays visible but disabled, and
    // m_nShownRow keeps its value, so its choice is still saved at the next click.
    if (row < 0 || row >= static_cast<int>(m_names.size())) {
        m_nCurrentRow = -1;
        m_siteLabel->setText(Qs(FilledText(140, "%%dbname%%", "")));
        ShowRange(0);
        m_strCurrentSite.clear();
        m_strCurrentQuery.clear();
        if (m_nShownRow >= 0) m_hitLists[static_cast<std::size_t>(m_nShownRow)]->setEnabled(false);
        return;
    }
    ShowManner(row);
    // Set before PageSize and MaxPage are called further down, as both look up the site by this
    // name.
    m_strCurrentSite = m_names[static_cast<std::size_t>(row)];
    m_siteLabel->setText(Qs(FilledText(140, "%%dbname%%", m_strCurrentSite)));
    if (m_nSearchType == kSearchField) m_fieldTexts = m_fieldSets[static_cast<std::size_t>(row)];
    else m_strCurrentQuery = m_queries[static_cast<std::size_t>(row)];
    ShowHitList(row);
    const CHitListCtrl* hits = m_hitLists[static_cast<std::size_t>(row)];
    m_nSiteTotal = hits->m_nTotal;
    // The range this site's hits allow, not that of the site fetched last.
    ShowRange(hits->topLevelItemCount() > 0 ? m_nSiteTotal : 0);
    // Page, total and template come back from the list, so OnNextPage goes on from where this site
    // was left and not from the site viewed before.
    m_nCurrentPage = hits->m_nPage;
    m_strDetailTemplate = hits->m_strDetailTemplate;
    m_siteList->setCurrentItem(m_siteList->topLevelItem(row));
    // The button offers a next page exactly when the site has one left.
    const int size = PageSize();
    const int limit = MaxPage();
    // For 45 hits at 20 a page, page 2 leaves 5 and the button is on; page 3 gives -15 and it is
    // off.
    m_next->setEnabled(size > 0 && m_nSiteTotal - size * m_nCurrentPage > 0 &&
                       !(limit > 0 && m_nCurrentPage + 1 > limit));
    m_nShownRow = row;
}

// Notes the manner and describes it in the site's row. The request itself is not changed until
// SaveManner runs.
void CSearchResultListView::SetManner(int manner) {
    if (m_bShowingManner) return;
    m_nManner = manner;
    QTreeWidgetItem* item = m_siteList->topLevelItem(m_nCurrentRow);
    if (manner == 1 && item) item->setText(2, ResText(162));
    if (manner == 2 && item) item->setText(2, ResText(161));
    if (manner == 3) OnRangeChanged();
}

void CSearchResultListView::OnRangeChanged() {
    // Without this test, ShowManner's setText on the first field would write a range to the row
    // while the second field still held the previous site's value.
    if (m_bShowingManner) return;
    // Typing in either field selects the range manner, whichever button was on before.
    m_nManner = 3;
    if (QTreeWidgetItem* item = m_siteList->topLevelItem(m_nCurrentRow))
        item->setText(2, QStringLiteral("%1 (%2~%3)")
                             .arg(ResText(163), Qs(TrimBlanks(m_from->text().toStdString())),
                                  Qs(TrimBlanks(m_to->text().toStdString()))));
    m_radioRange->setChecked(true);
}

// Loads a row's stored choice into the shared controls. For manners 1 and 2 the range fields keep
// the text they had, as they play no part there.
void CSearchResultListView::ShowManner(int row) {
    if (row < 0 || row >= static_cast<int>(m_requests.size())) return;
    const CDownloadRequest& request = m_requests[static_cast<std::size_t>(row)];
    m_nManner = request.m_nDownloadType;
    m_bShowingManner = true;
    if (m_nManner == 1) m_radioChosen->setChecked(true);
    else if (m_nManner == 2) m_radioAll->setChecked(true);
    else if (m_nManner == 3) {
        m_radioRange->setChecked(true);
        m_from->setText(Qs(Decimal(request.m_nFromIndex)));
        m_to->setText(Qs(Decimal(request.m_nToIndex)));
    }
    m_bShowingManner = false;
}

// Copies the controls into the row's request. It returns false just when a range is missing or
// wrong, after telling the user, and the callers then stop; a row outside the requests has nothing
// to save and counts as success.
bool CSearchResultListView::SaveManner(int row) {
    if (row < 0 || row >= static_cast<int>(m_requests.size())) return true;
    CDownloadRequest& request = m_requests[static_cast<std::size_t>(row)];
    const CHitListCtrl* hits = m_hitLists[static_cast<std::size_t>(row)];
    request.m_nDownloadType = m_nManner;
    if (m_nManner == 1) {
        // Hits are counted from 1: ticks on the first and fifth row store the indexes 1 and 5,
        // with 1 and 5 as the range ends. With no ticks the index list is empty and the earlier
        // range ends stay.
        request.m_pIndexes.clear();
        for (int i = 0; i < hits->topLevelItemCount(); ++i)
            if (hits->topLevelItem(i)->checkState(0) == Qt::Checked) request.m_pIndexes.push_back(i + 1);
        if (!request.m_pIndexes.empty()) {
            request.m_nFromIndex = request.m_pIndexes.front();
            request.m_nToIndex = request.m_pIndexes.back();
        }
        return true;
    }
    if (m_nManner == 2) {
        request.m_nFromIndex = 1;
        // Takes the total the site reported, so hits on pages not yet fetched are included.
        request.m_nToIndex = hits->m_nTotal;
        return true;
    }
    if (m_nManner != 3) return true;
    // A site without hits has no range to check: nothing of it downloads,
    // and the user can still move on to another site.
    if (hits->m_nTotal <= 0) return true;
    const std::string from = TrimBlanks(m_from->text().toStdString());
    const std::string to = TrimBlanks(m_to->text().toStdString());
    if (from.empty() || to.empty()) {
        forms::MsgBox(LoadResString(228));
        return false;
    }
    const int first = text::parseLeadingInt(from);
    const int last = text::parseLeadingInt(to);
    // The range must satisfy 1 <= first <= last <= total. With 45 hits, 10 to 45 passes although
    // only 20 may be listed so far, while 10 to 46 and 12 to 10 are refused.
    if (last < first || first <= 0 || last <= 0 || last > hits->m_nTotal) {
        forms::MsgBox(LoadResString(229));
        return false;
    }
    request.m_nFromIndex = first;
    request.m_nToIndex = last;
    return true;
}

// Appends one entry to each of the three lists for a ticked site with hits, so they stay equal in
// length and order, as the job and the reservation take them together.
void CSearchResultListView::BuildRequests(std::vector<std::string>& names, std::vector<std::string>& templates,
                                          std::vector<CDownloadRequest>& requests) const {
    for (int row = 0; row < m_siteList->topLevelItemCount(); ++row) {
        if (m_siteList->topLevelItem(row)->checkState(0) != Qt::Checked) continue;
        const CHitListCtrl* hits = m_hitLists[static_cast<std::size_t>(row)];
        // Only hits a site really listed are downloaded and counted: a site
        // whose search failed or found nothing (its range still the 1 to 1
        // it starts with) brings none, and no failed hit of it is offered
        // again.
        if (hits->m_nTotal <= 0 || hits->topLevelItemCount() == 0) continue;
        names.push_back(m_names[static_cast<std::size_t>(row)]);
        templates.push_back(hits->m_strDetailTemplate);
        // A copy is filled in and handed over, so the row keeps its request for another download
        // or reservation.
        CDownloadRequest request = m_requests[static_cast<std::size_t>(row)];
        if (!request.m_pSiteQuery) {
            request.m_pSiteQuery = std::make_unique<CSiteQuery>();
            request.m_pSiteQuery->m_strCurDbName = names.back();
        }
        request.m_pSiteQuery->m_nSearchType = m_nSearchType;
        // This site's hits are passed with their own links, one for each listed row in list order,
        // so position i belongs to hit i + 1.
        if (names.back() == "IPDL") {
            request.m_pSiteQuery->m_pLinks.clear();
            for (int i = 0; i < hits->topLevelItemCount(); ++i)
                request.m_pSiteQuery->m_pLinks.push_back(hits->topLevelItem(i)->text(3).toStdString());
        }
        requests.push_back(std::move(request));
    }
}

void CSearchResultListView::OnDownload() {
    // The choice of the current site may still be in the controls alone; the other sites' choices
    // were saved when they were left.
    if (m_nCurrentRow >= 0 && !SaveManner(m_nCurrentRow)) return;
    std::vector<std::string> names, templates;
    std::vector<CDownloadRequest> requests;
    BuildRequests(names, templates, requests);
    if (names.empty()) return;
    CJobMangerWnd* manager = m_manager ? m_manager : g_JobManager;
    if (!manager) return;
    // The job is made in the file and subject the window was opened on,
    // whatever file the main program opened since.
    if (!SubjectFileHere()) return;
    // Stays in scope to the end of the method, so that both the job number and the new job belong
    // to this file.
    const JobFile file(m_strDatabase);
    const std::int32_t jobId = CJobMangerWnd::GetJobID(m_nSubjectId);
    // No job number: GetJobID has said why, and there is no job to show.
    if (jobId < 1) return;
    if (manager->AddDownloadJob(jobId, m_nSubjectId, names, templates, requests)) manager->ShowJobState(true);
}

void CSearchResultListView::OnReserve() {
    if (m_nCurrentRow >= 0 && !SaveManner(m_nCurrentRow)) return;
    std::vector<std::string> names, templates;
    std::vector<CDownloadRequest> requests;
    BuildRequests(names, templates, requests);
    if (names.empty()) return;
    CReservationWnd* reservations = m_reservations ? m_reservations : g_ReservationWnd;
    if (!reservations) return;
    if (!SubjectFileHere()) return;
    // The file object lives just inside this lambda, so it is gone before the dialog starts to
    // run; the dialog gets the file name as an argument instead.
    const std::int32_t jobId = [&] {
        const JobFile file(m_strDatabase);
        return CJobMangerWnd::GetJobID(m_nSubjectId);
    }();
    if (jobId < 1) return;
    CReservationDlg dialog(*reservations, jobId, m_nSubjectId, names, templates, std::move(requests), nullptr,
                           m_strDatabase);
    window()->setEnabled(false);
    forms::RunModal(dialog);
    window()->setEnabled(true);
}

// Uses the address rule of the search that found the hits, since a site may mark the number
// differently for each search type. An unknown site, or a link without the expected markers, gives
// an empty template.
std::string CSearchResultListView::MakeDetailTemplate(const std::string& link) const {
    const CSearchSite* site = FindSite(m_strCurrentSite);
    if (!site) return {};
    return LinkTemplate(*site, UrlRule(*site, m_nSearchType), link, false);
}

std::string CSearchResultListView::MakeLinkTemplate(const std::string& siteName, bool bQuick, const std::string& link) {
    const CSearchSite* site = FindSite(siteName);
    if (!site) return {};
    return LinkTemplate(*site, bQuick ? site->GetRuleQuick().Values() : site->GetRuleAdvanced().Values(), link,
                        siteName == "DELPHION");
}

// Builds the address of the current site's search at its first page, whatever page is on view. The
// field set is changed in a copy, so m_fieldTexts stays as entered, and the copy into the values
// stops at the shorter of the two arrays. The result of MakeSearchUrl is not tested: an empty
// address tells OpenCurrentSearchPage that there is nothing to open.
VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
std::string CSearchResultListView::MakeCurrentSearchUrl() const {
    CSearchEngine::Values values;
    if (m_nSearchType == kSearchField) {
        CSearchFieldSet fields = m_fieldTexts;
        fields[0] = "1";
        std::copy_n(fields.begin(), std::min(fields.size(), values.size()), values.begin());
    } else {
        values[VELT_VAR_QUERY] = m_strCurrentQuery;
        values[VELT_VAR_PAGE] = "1";
    }
    const char* type = m_nSearchType == kSearchField ? "ADVANCED" : m_nSearchType == kSearchNumber ? "NUMBER" : "QUICK";
    std::string url;
    Engine().MakeSearchUrl(m_strCurrentSite, type, values, url);
    return url;
}
VELT_GCC12_FALSE_ALARMS_END

void CSearchResultListView::OpenCurrentSearchPage() {
    const std::string url = MakeCurrentSearchUrl();
    if (url.empty()) {
        ShowNoSearchUrl();
        return;
    }
    OpenInExternalBrowser(url);
}

void CSearchResultListView::ShowNoSearchUrl() {
    forms::MsgBox(NoSearchUrlText(m_strCurrentSite), forms::vbOKOnly | forms::vbExclamation, LoadResString(238));
}

void CSearchResultListView::OpenPatentBrowser(const std::string& url, const std::string& site) {
    // A handler that has been set replaces the built-in browser completely and gets the address
    // without the site name.
    if (m_openBrowser) {
        m_openBrowser(url);
        return;
    }
    // The browser is made at the first use and then kept. It is centred that once, so later hits
    // open in it where the user has moved it.
    const bool first = !m_browser;
    if (first) {
        m_browser = std::make_unique<CPatentBrowserFrame>();
        CentreOnDesktop(m_browser.get());
    }
    m_browser->show();
    m_browser->raise();
    m_browser->Navigate(url, site);
}

bool CSearchResultListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_siteList->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = m_siteList->indexAt(mouse->position().toPoint());
            const int row = index.isValid() ? index.row() : -1;
            // Queued so that the tree handles the press first. OnSiteClick may show a message and
            // put the highlight back; run directly from the filter, the tree would move the
            // highlight again afterwards. The row is captured by value because the event is gone
            // by then.
            QMetaObject::invokeMethod(this, [this, row] { OnSiteClick(row); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velt::agent::ui
