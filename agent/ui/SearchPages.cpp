/*
 * Provides what the search windows share: a command path to the main frame, the Korean texts on
 * sites that cannot be searched, the opening of a web page outside the agent, a list with editable
 * cells and the progress box of a running search. The text functions ask AgentSiteList() afresh at
 * each call and fall back on default folders or file names when there is no list. Several of them
 * give an empty string when nothing is wrong, so a caller can use the text itself as the test. The
 * list does no editing: it records the clicked cell and tells its owner by signals. The progress
 * box shows states and seconds, and passes a cancel on to the search engine.
 */
#include "agent/ui/SearchPages.h"

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CSearchEngine.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/engine/PluginFiles.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CMainFrame.h"
#include "agent/ui/NoBrowserDialog.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/base/WorkingFolder.h"
#include "platform/text/Replace.h"
#include "platform/win/Shell.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace velt::agent::ui {

namespace {

// Held inside the function so that it is constructed at first use, whatever the order of static
// initialisation. The reference lets SetMainFrameSink and SendToMainFrame work on the same object;
// no lock guards it.
std::function<void(int)>& MainFrameSink() {
    static std::function<void(int)> sink;
    return sink;
}

}  // namespace

// A sink that is set takes the command in place of the main frame, never in addition to it. With
// neither a sink nor a main frame the command is dropped silently.
void SendToMainFrame(int nCommand) {
    if (MainFrameSink()) {
        MainFrameSink()(nCommand);
        return;
    }
    if (g_pMainFrame) g_pMainFrame->OnCommand(static_cast<velt::win::WPARAM>(nCommand));
}

// An empty function removes the sink, and commands go to g_pMainFrame again.
void SetMainFrameSink(std::function<void(int)> sink) {
    MainFrameSink() = std::move(sink);
}

// The placeholder is passed as it stands in the resource text, percent signs included: id 132 with
// "%%second%%" and "0" gives the text the progress box starts with.
std::string FilledText(int id, std::string_view placeholder, std::string_view value) {
    std::string text = LoadResString(id);
    text::replaceAll(text, placeholder, value);
    return text;
}

std::string MissingResultsText() {
    std::string text = kMissingWindowText;
    text::replaceAll(text, "%s", LoadResString(158));
    return text;
}

namespace {

// Asks the site list first, so that a message names the folders in use and not merely the default
// ones.
std::vector<std::filesystem::path> PluginFolders() {
    const CSearchSiteList* sites = AgentSiteList();
    return sites ? sites->GetPluginFolders() : DefaultPluginFolders();
}

// The folder that takes the site files: that of the site list in use.
std::string ConfigFolderText() {
    const CSearchSiteList* sites = AgentSiteList();
    // The result goes into a message for the user, so a folder that cannot be determined must not
    // stop the message from being built.
    try {
        return (sites ? sites->GetConfigFolder() : velt::workingFolder()).lexically_normal().string();
    } catch (const std::exception&) {
        return "$VELT_HOME";  // no working folder: its variable is named instead
    }
}

// The folder that takes a plug-in: the first plug-in folder, the agent's own.
std::string PluginFolderText() {
    // The vector may be empty, and front() on an empty vector is undefined, hence the test before
    // it.
    const std::vector<std::filesystem::path> pluginFolders = PluginFolders();
    return pluginFolders.empty() ? std::string() : pluginFolders.front().lexically_normal().string();
}

// A folder or file on a line of its own, set in under the words about it:
// a path is never broken inside its name by the words around it.
std::string Indented(const std::string& path) {
    return "      " + path;
}
std::string PathLine(const std::string& path) {
    return Indented(path) + "\n";
}

// What to do, step by step, for a site (`what`: "사이트를" or a site's name
// with its particle) with its plug-in file `pluginFile`; `homePage`: its
// search_url.cfg entry needs a HOME_PAGE_URL. Each line is short, so that
// none breaks.
std::string SiteSetupSteps(const std::string& what, const std::string& pluginFile, bool homePage) {
    // The particle comes in with `what` because 을 or 를 depends on the sound the word ends in,
    // which this function cannot tell.
    return "1. " + what + " 이 폴더의 세 설정 파일에 적으십시오.\n" + PathLine(ConfigFolderText()) +
           (homePage ? "   search_url.cfg: 검색 주소와 첫 페이지(HOME_PAGE_URL)\n" : "   search_url.cfg: 검색 주소\n") +
           "   patent_list.cfg: 결과 목록\n"
           "   detail_patent.cfg: 상세 페이지\n"
           "   적는 법은 각 파일의 첫머리에 있습니다.\n"
           "2. 플러그인 파일 " + pluginFile + "를 이 폴더에 두십시오.\n" + PathLine(PluginFolderText()) +
           "3. Orbinal을 끝냈다가(파일 → 종료) 다시 시작하십시오.\n"
           "   검색 에이전트는 시작할 때 사이트를 읽습니다.";
}

}  // namespace

// Reports the first obstacle only, in the order name, file, loading, layout, entry functions. Each
// test presumes that the ones before it passed, so the order must stay. An empty result means the
// site is usable, and NoSiteText leaves such a site out. The BEGIN and END macros belong together
// around the function.
VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
std::string PluginProblemText(const CSearchSite& site) {
    if (site.IsUsable()) return {};
    const std::string head = "사이트 " + site.GetDbId() + ": ";
    if (!IsPluginName(site.GetDbId())) return head + "이 이름으로는 플러그인 파일을 찾을 수 없습니다.";
    const std::string file = site.GetPluginFile().lexically_normal().string();
    if (file.empty()) {
        // No file was found, so the text gives the file name looked for and then each plug-in
        // folder on a line of its own.
        std::string text = head + "플러그인 파일 " + PluginFileName(site.GetDbId()) + "를 찾지 못했습니다. 찾아본 폴더:";
        for (const std::filesystem::path& folder : PluginFolders()) text += "\n" + Indented(folder.lexically_normal().string());
        return text;
    }
    if (!site.IsPluginLoaded()) {
        // The loader names the file first: it stands on its own line already.
        std::string reason = site.GetPluginError();
        // Built from the path as stored, not from the normalised `file`, since the prefix has to
        // match the loader's text character for character. rfind with position 0 tests the start
        // only: "/p/libA.so: cannot open" becomes "cannot open", while the same path further on in
        // the text is left alone.
        const std::string named = site.GetPluginFile().string() + ": ";
        if (reason.rfind(named, 0) == 0) reason.erase(0, named.size());
        return head + "플러그인 파일을 불러오지 못했습니다." + (reason.empty() ? "" : " (" + reason + ")") + "\n" +
               Indented(file);
    }
    if (!site.IsPluginLayoutMatching()) return head + "플러그인 파일이 이 에이전트와 판이 다릅니다.\n" + Indented(file);
    std::string missing;
    // Gathers the names of all absent functions, so that one message covers them. The comma goes
    // in only before a second or later name: two absent ones read "A, B".
    const auto add = [&missing](bool present, const char* name) {
        if (!present) missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
    add(site.GetGenerateSearchURL() != nullptr, VELT_ENTRY_GENERATE_SEARCH_URL);
    add(site.GetParsePatentList() != nullptr, VELT_ENTRY_PARSE_PATENT_LIST);
    add(site.GetParsePatentLinks() != nullptr, VELT_ENTRY_PARSE_PATENT_LINKS);
    add(site.GetParseDetailPatent() != nullptr, VELT_ENTRY_PARSE_DETAIL_PATENT);
    return head + "플러그인 파일에 검색에 필요한 함수가 없습니다: " + missing + "\n" + Indented(file);
}
VELT_GCC12_FALSE_ALARMS_END

std::string NoSearchUrlText(const std::string& siteName) {
    // A site that is not in the list, or has no plug-in file, still gets a file named: the one its
    // name would lead to.
    const CSearchSiteList* sites = AgentSiteList();
    const CSearchSite* site = sites ? sites->FindSite(siteName) : nullptr;
    std::string file = site ? site->GetPluginFile().lexically_normal().string() : std::string();
    if (file.empty()) file = PluginFileName(siteName);
    return "사이트 " + siteName + ": 플러그인이 검색 주소를 만들지 않았습니다.\n" + PathLine(file) +
           "주소가 없어 이 사이트는 검색할 수 없고,\n"
           "결과 페이지도 열 수 없습니다.\n"
           "search_url.cfg에 적은 이 사이트의 항목과\n"
           "플러그인을 확인하십시오.";
}

// With no site list, only the heading and the setup steps remain. Each problem ends with a line
// break, so the break before the steps leaves one empty line between the two parts.
std::string NoSiteText() {
    std::string text = "검색할 사이트가 없습니다.\n";
    // Sites the files describe for searching, whose plug-in is missing or
    // unfit: each named with the file looked for and where.
    if (const CSearchSiteList* sites = AgentSiteList()) {
        for (int i = 0; i < sites->GetCount(); ++i) {
            const CSearchSite* site = sites->GetAt(i);
            // The paid site is left out here because PaidSiteMissingText has its own words for it.
            if (!site || !site->HasSearchRule() || site->GetDbId() == kPaidSiteName || site->GetDbId() == "PAJ")
                continue;
            if (const std::string problem = PluginProblemText(*site); !problem.empty()) text += problem + "\n";
        }
    }
    return text + "\n사이트를 추가하려면:\n" + SiteSetupSteps("사이트를", "lib사이트이름.so", false);
}

// Empty when the paid site is listed and its quick rule has a home page address. Otherwise the
// text tells two cases apart: a site that is not listed gets the general sentence, a listed one
// without the address also gets the line about HOME_PAGE_URL.
std::string PaidSiteMissingText() {
    const CSearchSiteList* sites = AgentSiteList();
    const CSearchSite* site = sites ? sites->FindSite(kPaidSiteName) : nullptr;
    if (site && !site->GetRuleQuick().Values().m_strHomePageUrl.empty()) return {};
    std::string text = std::string("유료 사이트(") + kPaidSiteName + ")가 설정되어 있지 않습니다.\n";
    if (site) text += std::string("search_url.cfg의 ") + kPaidSiteName + " 항목에 HOME_PAGE_URL이 없습니다.\n";
    return text + "\n설정하려면:\n" + SiteSetupSteps(std::string(kPaidSiteName) + "을", PluginFileName(kPaidSiteName), true);
}

// Sites "A" and "B" put "A, B" in place of %s; no sites give an empty text, meaning there is
// nothing to warn about.
std::string NoPatentNumberWarning(const std::vector<std::string>& sites) {
    if (sites.empty()) return {};
    std::string names;
    for (const std::string& site : sites) names += (names.empty() ? "" : ", ") + site;
    std::string text = kNoPatentNumberText;
    text::replaceAll(text, "%s", names);
    return text;
}

// False has two meanings: the address was not valid http or https, and no box was shown, or no
// browser could be started, and the user has already been told. A caller that adds its own message
// has to keep these apart.
bool OpenInExternalBrowser(const std::string& url) {
    const QUrl address(QString::fromStdString(url));
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) return false;
    // The user asked for the page: when no browser comes, say so and give
    // the address, rather than leave the click without an answer.
    if (velt::win::openWithDefaultProgram(url, [url] { ShowNoBrowser(url); })) return true;
    // Covers a start that fails at once; the handler passed above covers a failure reported
    // through it, and holds its own copy of the address so as not to depend on this call's
    // argument.
    ShowNoBrowser(url);
    return false;
}

// ---------------------------------------------------------------- list

CEditListCtrl::CEditListCtrl(QWidget* parent) : QTreeWidget(parent) {
    // Uniform heights let Qt measure one row and use that for all, so every row has to be equally
    // high. Qt's own editing is switched off below; CellRect gives an owner the place for an edit
    // control.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // The page ends a cell edit before the rows move under it.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this](int) { emit command(1001); });
}

// A row out of range gives an empty text, the same as an empty cell.
std::string CEditListCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column).toStdString() : std::string();
}

void CEditListCtrl::SetItemText(int row, int column, const std::string& text) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, QString::fromStdString(text));
}

// The box of a row sits in column 0. A missing row or a partly checked box counts as off.
bool CEditListCtrl::GetCheck(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

// A tree item has no box until its check state is set, so this call also makes the box appear,
// even with false.
void CEditListCtrl::SetCheck(int row, bool bOn) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setCheckState(0, bOn ? Qt::Checked : Qt::Unchecked);
}

// Takes top and height from the row, left and width from the header, which already allows for
// sideways scrolling. The viewport must lie inside `target`, as mapTo requires. A cell at (120,
// 40) sized 80 by 20, in a viewport at (10, 30) of the target, gives (130, 70) with the same size.
// A missing row gives a null rectangle.
QRect CEditListCtrl::CellRect(int row, int column, QWidget* target) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return {};
    const QRect cell = visualItemRect(item);
    const int left = header()->sectionViewportPosition(column);
    const QRect inViewport(left, cell.top(), header()->sectionSize(column), cell.height());
    return QRect(viewport()->mapTo(target, inViewport.topLeft()), inViewport.size());
}

void CEditListCtrl::mousePressEvent(QMouseEvent* event) {
    int row = -1, column = -1;
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        row = index.isValid() ? index.row() : -1;
        column = index.isValid() ? index.column() : -1;
        // Stored before the base class handles the press, since that changes the selection and its
        // handlers may read the clicked cell. The clicked signal follows afterwards, when the
        // selection is up to date; a press on empty space sends -1, -1.
        m_nClickedRow = row;
        m_nClickedColumn = column;
    }
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked(row, column);
}

// Takes any mouse button, unlike the single press. On empty space the stored cell becomes -1 and
// no signal goes out.
void CEditListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    m_nClickedRow = index.isValid() ? index.row() : -1;
    m_nClickedColumn = index.isValid() ? index.column() : -1;
    QTreeWidget::mouseDoubleClickEvent(event);
    if (index.isValid()) emit doubleClicked(index.row(), index.column());
}

void CEditListCtrl::wheelEvent(QWheelEvent* event) {
    // Goes out before the base class scrolls, so that an open cell edit can end while its row is
    // still where CellRect found it.
    emit command(1001);
    QTreeWidget::wheelEvent(event);
}

// ---------------------------------------------------------------- progress

CSearchProgressDlg::CSearchProgressDlg(const std::string& strText, QWidget* parent, CSearchEngine* engine)
    : QDialog(parent), m_engine(engine) {
    // Has to come before DialogUnits, which turns the dialog units below into pixels by this font.
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(false);
    const DialogUnits du(font());
    setFixedSize(du.size(187, 95));
    setStyleSheet(QStringLiteral("QDialog { border: 2px outset gray; }"));
    // Each line is centred in the box: 7 units of margin on both sides of 173 make up the width of
    // 187.
    const auto line = [&](const char* id, int y) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(id));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(du.rect(7, y, 173, 10));
        return label;
    };
    m_top = line("1054", 24);
    m_state = line("1056", 38);
    m_seconds = line("1055", 55);
    m_cancel = new QPushButton(ResText(144), this);
    m_cancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_cancel->setGeometry(du.rect(68, 74, 50, 14));
    connect(m_cancel, &QPushButton::clicked, this, &CSearchProgressDlg::OnCancel);

    m_top->setText(QString::fromStdString(strText));
    m_nSeconds = 0;
    m_seconds->setText(QString::fromStdString(FilledText(132, "%%second%%", "0")));
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CSearchProgressDlg::OnTimer);
    m_timer->start();
    // The same text as status 30, so the box has a state to show before the first status arrives.
    m_state->setText(ResText(217));
}

CSearchProgressDlg::~CSearchProgressDlg() = default;

// A box made without an engine cancels on the global one.
CSearchEngine& CSearchProgressDlg::Engine() const {
    return m_engine ? *m_engine : g_engineSearch;
}

// Sets a label, so it must run on the user-interface thread. A code not listed returns early and
// leaves the last state standing; without that return the label would be blanked.
void CSearchProgressDlg::OnFetchStatus(int nStatusCode) {
    QString text;
    switch (nStatusCode) {
    case 30: text = ResText(217); break;
    case 31: text = QStringLiteral("Request Sent"); break;
    case 40: text = ResText(218); break;
    case 41: text = ResText(219); break;
    case 50: text = QStringLiteral("Closing Connection"); break;
    case 51: text = QStringLiteral("Connection Closed"); break;
    case 70: text = ResText(220); break;
    case 100: text = QStringLiteral("Request Complete"); break;
    default: return;
    }
    m_state->setText(text);
}

void CSearchProgressDlg::OnTimer() {
    m_seconds->setText(QString::fromStdString(FilledText(132, "%%second%%", std::to_string(m_nSeconds))));
    ++m_nSeconds;
}

// Ends the box without a cancel: the result is Accepted, m_bCancelled keeps its value and the
// engine is not told anything.
void CSearchProgressDlg::Close() {
    hide();
    m_timer->stop();
    done(QDialog::Accepted);
}

void CSearchProgressDlg::OnCancel() {
    // Set before done(), whose signals may run handlers that look at the flag. The engine is
    // reached through this object after done(), so such a handler must not delete the box on the
    // spot.
    m_bCancelled = 1;
    hide();
    m_timer->stop();
    done(QDialog::Rejected);
    Engine().CancelFetch();
}

std::string CSearchProgressDlg::StateText() const {
    return m_state->text().toStdString();
}

std::string CSearchProgressDlg::SecondsText() const {
    return m_seconds->text().toStdString();
}

void CSearchProgressDlg::keyPressEvent(QKeyEvent* event) {
    // Only the button cancels: Escape is swallowed.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject(), which hides the box while the timer and the
        // fetch run on and m_bCancelled stays unset.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSearchProgressDlg::closeEvent(QCloseEvent* event) {
    // Closing the window takes the path of a normal end, not that of OnCancel, so the fetch is not
    // cancelled by it.
    Close();
    QDialog::closeEvent(event);
}

}  // namespace velt::agent::ui
