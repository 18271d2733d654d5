// Loaded into the real agent (LD_PRELOAD) by the program tests, to do what a
// user does with the mouse where no message of the main program reaches:
// - in a shown site-selection dialog, the first site chosen and "확인"
//   pressed, which opens the file selection;
// - a hit's page opened from the search window's result list, which opens
//   the patent browser;
// - the reservation list, as the tray menu's "예약 현황 보기" opens it (a
//   window message of another program never runs a modal loop).
// (Neither when VELT_TEST_OPENER_ACT is "0": the library only watches.)
// With VELT_TEST_GONE_AT_ANALYSIS ("<file>|<job id>|<hits>") it deletes the
// database file at the moment the data manager is about to be called for
// that job's analysis: on the job's thread, when the data manager's agent
// object is created there and the file holds all the job's hits, that is,
// after the job's last look at its file and before the data manager
// connects for the analysis. It takes part in the creation of objects as a
// library asked before the data manager that knows no class.
// It reports the windows on screen: whenever the set of the agent's visible
// top-level windows changes, their class names, one a line, go to the file
// named by VELT_TEST_OPENER_REPORT (written whole under a new name, then
// renamed). With VELT_TEST_OPENER_LOG it also appends to that file a line
// for every window that appears ("window " and its class) and every message
// box ("box " and its text, line feeds as "\n", the moment it is shown),
// each once.
//
// The agent exports its symbols (it links with --export-dynamic), so the
// two functions of the agent called here bind to the agent's own. The
// library takes itself out of LD_PRELOAD at once, so that the browser
// engine's helper processes do not load it.

#include "agent/ui/CMainFrame.h"
#include "agent/ui/ResultListView.h"
#include "platform/com/Runtime.h"
#include "platform/db/Connection.h"
#include "shared/Velt2MgrInterfaces.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>

namespace {

std::string ClassName(const QWidget& widget) {
    const char* mangled = typeid(widget).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

bool Ends(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class Opener {
public:
    Opener(std::string report, bool act, std::string log)
        : m_report(std::move(report)),
          m_log(std::move(log)),
          m_bChoseSite(!act),
          m_bOpenedBrowser(!act),
          m_bOpenedReservations(!act) {}

    void Tick() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        std::set<std::string> shown;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible()) continue;
            const std::string name = ClassName(*widget);
            shown.insert(name);
            Log(widget, name);
            if (!m_bChoseSite && Ends(name, "::CSiteSelectDlg")) ChooseFirstSite(*widget);
        }
        if (!m_bOpenedBrowser) OpenPatentBrowser();
        if (!m_bOpenedReservations) OpenReservations();
        if (shown != m_shown) {
            m_shown = shown;
            Report();
        }
    }

    // A box the moment it is shown, however soon it is closed again (the
    // agent's end closes the boxes up): a box shown is a note given.
    void LogShownBox(QWidget* widget) {
        if (qobject_cast<QMessageBox*>(widget)) Log(widget, ClassName(*widget));
    }

private:
    void ChooseFirstSite(QWidget& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>();
        if (!list || list->topLevelItemCount() == 0) return;
        list->setCurrentItem(list->topLevelItem(0));
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (!button->isDefault()) continue;
            m_bChoseSite = true;
            // Queued: the file selection then runs its own modal loop, and
            // this timer keeps ticking inside it.
            QMetaObject::invokeMethod(button, [button] { button->click(); }, Qt::QueuedConnection);
            return;
        }
    }

    void OpenPatentBrowser() {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!widget->inherits("velt::agent::ui::CSearchResultListView")) continue;
            m_bOpenedBrowser = true;
            auto* view = static_cast<velt::agent::ui::CSearchResultListView*>(widget);
            QMetaObject::invokeMethod(
                view, [view] { view->OpenPatentBrowser("about:blank", std::string()); }, Qt::QueuedConnection);
            return;
        }
    }

    void OpenReservations() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (ClassName(*widget) != "velt::agent::ui::CMainFrame") continue;
            m_bOpenedReservations = true;
            auto* frame = static_cast<velt::agent::ui::CMainFrame*>(widget);
            QMetaObject::invokeMethod(
                frame, [frame] { frame->OnCommand(velt::agent::ui::CMainFrame::ID_SHOW_RESERVATIONS); },
                Qt::QueuedConnection);
            return;
        }
    }

    // Each window and box once, in the order they appear.
    void Log(QWidget* widget, const std::string& name) {
        if (m_log.empty()) return;
        std::string line = "window " + name;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            std::string text = box->text().toStdString();
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                text.replace(at, 1, "\\n");
            line = "box " + text;
        }
        if (!m_logged.insert(std::make_pair(static_cast<const void*>(widget), line)).second) return;
        std::ofstream out(m_log, std::ios::binary | std::ios::app);
        out << line << '\n';
    }

    void Report() const {
        const std::string temp = m_report + ".new";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            for (const std::string& name : m_shown) out << name << '\n';
        }
        std::rename(temp.c_str(), m_report.c_str());
    }

    std::string m_report;
    std::string m_log;
    std::set<std::pair<const void*, std::string>> m_logged;
    std::set<std::string> m_shown;
    bool m_bChoseSite;
    bool m_bOpenedBrowser;
    bool m_bOpenedReservations;
};

// VELT_TEST_GONE_AT_ANALYSIS, read once; the file goes once.
struct GoneAtAnalysis {
    std::filesystem::path file;
    std::int32_t job = 0;
    std::int64_t hits = 0;
    bool done = false;
    std::mutex mutex;
};
GoneAtAnalysis& Gone() {
    static GoneAtAnalysis gone;
    return gone;
}

velt::com::HRESULT BeforeTheDataManager(const velt::com::GUID& clsid, const velt::com::GUID&, void**) {
    GoneAtAnalysis& gone = Gone();
    if (clsid != CLSID_VeltAgentMgr) return velt::com::CLASS_E_CLASSNOTAVAILABLE;
    std::lock_guard lock(gone.mutex);
    if (gone.done || gone.job == 0) return velt::com::CLASS_E_CLASSNOTAVAILABLE;
    try {
        velt::db::Connection conn(gone.file, velt::db::OpenMode::ReadOnly);
        if (conn.scalar("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {gone.job}).toInt64() < gone.hits)
            return velt::com::CLASS_E_CLASSNOTAVAILABLE;
    } catch (const std::exception&) {
        return velt::com::CLASS_E_CLASSNOTAVAILABLE;
    }
    gone.done = true;
    std::error_code ignored;
    std::filesystem::remove(gone.file, ignored);
    return velt::com::CLASS_E_CLASSNOTAVAILABLE;
}

void StartGoneAtAnalysis() {
    const char* value = std::getenv("VELT_TEST_GONE_AT_ANALYSIS");
    if (!value) return;
    const std::string text = value;
    const std::size_t first = text.find('|');
    const std::size_t second = text.find('|', first + 1);
    if (first == std::string::npos || second == std::string::npos) return;
    GoneAtAnalysis& gone = Gone();
    gone.file = text.substr(0, first);
    gone.job = std::atoi(text.substr(first + 1, second - first - 1).c_str());
    gone.hits = std::atoll(text.substr(second + 1).c_str());
    // Before the agent registers the data manager, so that it is asked
    // first.
    velt::com::registerServer("GoneAtAnalysis", &BeforeTheDataManager);
}

// Hands every widget shown to the opener (the boxes are logged at once,
// not at the next tick).
class ShowWatcher : public QObject {
public:
    ShowWatcher(std::shared_ptr<Opener> opener, QObject* parent) : QObject(parent), m_opener(std::move(opener)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            m_opener->LogShownBox(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::shared_ptr<Opener> m_opener;
};

void StartOpener() {
    StartGoneAtAnalysis();
    const char* report = std::getenv("VELT_TEST_OPENER_REPORT");
    if (!report) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    const char* act = std::getenv("VELT_TEST_OPENER_ACT");
    const char* log = std::getenv("VELT_TEST_OPENER_LOG");
    auto opener = std::make_shared<Opener>(report, !(act && std::string(act) == "0"), log ? log : "");
    QObject::connect(timer, &QTimer::timeout, [opener] { opener->Tick(); });
    timer->start(100);
    QCoreApplication::instance()->installEventFilter(new ShowWatcher(opener, QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartOpener)

__attribute__((constructor)) static void LeavePreload() {
    ::unsetenv("LD_PRELOAD");
}
