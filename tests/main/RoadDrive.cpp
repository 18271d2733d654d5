// Drives the main program the whole road a new user takes, in a real window
// (run it under Xvfb: scripts/road-drive.sh), and writes what it saw for a
// developer to look at: orbinal_road_drive <folder>.
//
// In a fresh working folder it starts the program, makes a subject and fills
// it through the intake as the search agent does (a job of a few hundred
// patents: InsertSearchResult per hit, then AnalyseRawData), tells the frame
// the job is done, enters the countries met in the code table of countries
// (a new database has none), selects the subject and, from the analysis
// tree, requests every analysis in turn. The condition dialogs are answered as a user
// would: the first entries of each list ticked, OK. Each view that opens is
// photographed, saved as HTML (with its picture) and as a workbook, and
// given a review comment; then its window is closed. At the end it shows the
// dialogs a user meets on the way (new subject, about box, the HTML save
// dialog) and photographs them.
//
// Written into <folder>: NN-<step>.png pictures, html/, xlsx/, and
// road.log with one line per analysis: its index and title, the dialog,
// whether its view opened (and which), the message boxes shown, and what the
// HTML, workbook and review steps gave.
#include "XlsxReadBack.h"
#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/frmChart028Condition.h"
#include "datamgr/charts/frmChart042Condition.h"
#include "datamgr/charts/frmChartTypeCondition.h"
#include "main/shell/CAboutDlg.h"
#include "main/shell/CAnalysisView.h"
#include "main/shell/COrbinalApp.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectDlg.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/MainFrame.h"
#include "main/views/CReportHtmlView.h"
#include "main/views/ViewClasses.h"
#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/App.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/QtTranslation.h"
#include "platform/forms/Testing.h"
#include "platform/html/Engine.h"
#include "platform/win/Shell.h"
#include "shared/ChartCatalogue.h"
#include "shared/Velt2MgrInterfaces.h"
#include "shared/WindowMessages.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using velt::com::BStr;

namespace {

std::ofstream g_log;
QString g_out;
int g_shot = 0;

void Log(const std::string& line) {
    g_log << line << "\n";
    g_log.flush();
    std::printf("%s\n", line.c_str());
}

void Settle(int ms = 150) {
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString Shot(QWidget& widget, const QString& name) {
    Settle();
    const QString file = QStringLiteral("%1/%2-%3.png").arg(g_out).arg(++g_shot, 3, 10, QChar(u'0')).arg(name);
    // A window is taken from the screen: pages drawn by the browser engine
    // are not in a widget's own grab.
    if (widget.isWindow() && widget.screen())
        widget.screen()->grabWindow(widget.winId()).save(file);
    else
        widget.grab().save(file);
    return file;
}

// ---- the intake, as the search agent does it ----

const char* kApplicants[] = {"삼성전자",       "엘지전자",        "SK하이닉스",     "Intel Corporation",
                             "Sony Corporation", "Toshiba Corp.", "한국전자통신연구원", "Micron Technology",
                             "TSMC",           "동부하이텍"};
const char* kApplicantPlaces[] = {"수원, KR", "서울, KR",   "이천, KR", "Santa Clara, US", "Tokyo, JP",
                                  "Tokyo, JP", "대전, KR", "Boise, US", "Hsinchu, TW",      "서울, KR"};
const char* kInventors[] = {"김철수", "이영희", "박민준", "최지원", "정현우", "강수진", "조성호", "윤서연",
                            "장동건", "임하늘", "한지민", "오세훈", "서민수", "신동엽", "권보아", "황정민",
                            "SMITH, John", "TANAKA, Hiroshi", "LEE, David", "WANG, Wei"};
const char* kIpc[] = {"H01L 21/316", "H01L 29/78", "G11C 11/34", "H01L 27/108", "H01L 21/8242",
                      "G11C 16/04",  "H01L 23/52", "H01L 21/027", "G06F 12/00",  "H01L 29/792"};
const char* kWords[] = {"반도체", "기판", "게이트", "전극",   "산화막", "메모리", "셀",   "트랜지스터",
                        "형성",   "방법", "소자",   "절연막", "배선",   "식각",   "증착", "채널",
                        "capacitor", "layer", "substrate", "wherein"};

std::string Words(std::mt19937& rng, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += kWords[rng() % std::size(kWords)];
    }
    return out;
}

std::string Number(int i) {
    switch (i % 5) {
        case 3:
            return "US" + std::to_string(6100000 + i);
        case 4:
            return "JP" + std::to_string(2001100000 + i);
        default:
            return "KR10" + std::to_string(2000100 + i);
    }
}

std::string Date(int year, int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, 1 + i % 12, 1 + i % 28);
    return text;
}

// Hit i of the job; patents cite earlier ones, so the citation chart has links.
std::vector<std::string> Hit(int i, std::mt19937& rng) {
    const int year = 1996 + (i * 7 + int(rng() % 5)) % 15;
    const int a = int(rng() % std::size(kApplicants));
    std::string assignee = kApplicants[a];
    std::string places = kApplicantPlaces[a];
    if (rng() % 6 == 0) {
        const int b = (a + 1 + int(rng() % 9)) % int(std::size(kApplicants));
        assignee += std::string("$") + kApplicants[b];
        places += std::string("$") + kApplicantPlaces[b];
    }
    std::string inventors, inventorPlaces;
    for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k) {
        if (k) inventors += '$', inventorPlaces += '$';
        const char* who = kInventors[(a * 2 + int(rng() % 6)) % std::size(kInventors)];
        inventors += who;
        inventorPlaces += (who[0] & 0x80) ? "KR" : "US";
    }
    std::string ipc;
    for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k) ipc += (k ? "$" : "") + std::string(kIpc[rng() % std::size(kIpc)]);
    std::string cites;
    for (int k = 0; k < 3 && i > 10; ++k) cites += (k ? "$" : "") + Number(int(rng() % unsigned(i)));
    const bool registered = i % 3 == 0;
    return {
        "http://patent.example/detail?no=" + Number(i),  // url
        Number(i),                                       // applNum
        Date(year, i),                                   // applDate
        i % 4 == 0 ? "JP" + std::to_string(300000 + i) : "-",
        i % 4 == 0 ? Date(year - 1, i) : "",
        i % 3 == 0 ? "21" : "11",                   // patentClass
        Words(rng, 6) + " " + std::to_string(i),    // title
        inventors,
        assignee,
        ipc,
        "KR10" + std::to_string(3000100 + i),  // publicNum
        Date(year + 1, i),
        "",
        "",
        registered ? "KR10" + std::to_string(5000100 + i) : "",
        registered ? Date(year + 2, i) : "",
        "US" + std::to_string(7000000 + i) + "$JP" + std::to_string(8000000 + i),  // families
        Words(rng, 60),                                                            // abstract
        "",
        cites,  // citationsOther
        Words(rng, 120),  // claims
        i % 5 == 3 ? "438/151$257/E21" : "",
        inventorPlaces,
        places,
        "",
        "", "", "", "", "",
    };
}

bool Intake(std::int32_t* subjectId, int patents) {
    velt::com::ScopedCoInitialize com;
    velt::com::ComPtr<_VeltTreeMgr> tree;
    velt::com::ComPtr<_VeltAgentMgr> agent;
    if (velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put())) ||
        velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltAgentMgr, IID__VeltAgentMgr, agent.put()))) {
        Log("intake: the data manager cannot be created");
        return false;
    }
    BStr msg = BStr::allocLength(10000);
    BStr name = BStr::fromUtf8("반도체 메모리 소자");
    std::int32_t parent = 1;
    std::int16_t status = 0;
    tree->InsertSubject(msg, *subjectId, name, parent, &status);
    Log("intake: subject " + std::to_string(*subjectId) + " status " + std::to_string(status));
    std::int32_t jobId = 0;
    tree->GetJobId(msg, jobId, *subjectId, &status);
    Log("intake: job " + std::to_string(jobId) + " status " + std::to_string(status));
    std::mt19937 rng(55);
    int stored = 0;
    for (int i = 0; i < patents; ++i) {
        std::vector<std::string> f = Hit(i, rng);
        std::vector<BStr> b;
        for (const std::string& s : f) b.push_back(BStr::fromUtf8(s));
        BStr appMsg = BStr::allocLength(255);
        std::int16_t ret = 0;
        agent->InsertSearchResult(appMsg, jobId, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10],
                                  b[11], b[12], b[13], b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21], b[22],
                                  b[23], b[24], b[25], b[26], b[27], b[28], b[29], &ret);
        if (ret == 1) ++stored;
    }
    std::int32_t estimated = patents, collected = stored;
    BStr reason = BStr::allocLength(255);
    tree.reset();
    agent->AnalyseRawData(msg, jobId, estimated, collected, reason, &status);
    Log("intake: " + std::to_string(stored) + " hits stored, analysis status " + std::to_string(status) + " (" +
        msg.toUtf8() + ")");
    return status == 1;
}

// ---- answering the condition dialogs ----

struct DialogSeen {
    std::string form;
    bool stayedOpen = false;
};

void AnswerDialog(velt::forms::Form& form, int index, DialogSeen& seen) {
    seen.form = typeid(form).name();
    Shot(form, QStringLiteral("%1-dialog").arg(index, 2, 10, QChar(u'0')));
    using namespace velt::mgr::charts;
    if (auto* citing = dynamic_cast<frmChart028Condition*>(&form)) {
        // One patent, chosen in a plain list: the last one listed.
        velt::forms::ListBox* patents = nullptr;
        for (auto* box : citing->findChildren<velt::forms::ListBox*>())
            if (!patents || box->ListCount() > patents->ListCount()) patents = box;
        if (patents && patents->ListCount() > 0) patents->setListIndex(patents->ListCount() - 1);
        citing->cmdOk_Click();
        if (form.Loaded()) {
            seen.stayedOpen = true;
            citing->cmdClose_Click();
        }
    } else if (auto* list = dynamic_cast<ChartDialogFrame*>(&form)) {
        for (int l = 0; l < list->itemListCount(); ++l) {
            velt::forms::ListBox* box = list->itemList(l).list;
            if (!box) continue;
            for (int i = 0; i < 5 && i < box->ListCount(); ++i) box->setSelected(i, true);
        }
        list->cmdOk_Click();
        if (form.Loaded()) {
            seen.stayedOpen = true;
            list->cmdClose_Click();
        }
    } else if (auto* keywords = dynamic_cast<frmChart042Condition*>(&form)) {
        keywords->Command2_Click();
        if (form.Loaded()) {
            seen.stayedOpen = true;
            keywords->cmdClose_Click();
        }
    } else if (auto* type = dynamic_cast<frmChartTypeCondition*>(&form)) {
        type->cmdOk_Click();
    } else {
        seen.stayedOpen = true;
        form.Unload();
    }
}

QString FindTitleItem(CAnalysisView& tree, const QString& title, QTreeWidgetItem** found) {
    const QList<QTreeWidgetItem*> items = tree.findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    *found = items.isEmpty() ? nullptr : items[0];
    return title;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path out = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path("road-drive"));
    const int patents = argc > 2 ? std::atoi(argv[2]) : 300;
    fs::remove_all(out);
    fs::create_directories(out / "home");
    fs::create_directories(out / "run");
    fs::create_directories(out / "html");
    fs::create_directories(out / "xlsx");
    ::chmod((out / "run").c_str(), 0700);
    ::setenv("VELT_HOME", (out / "home").c_str(), 1);
    ::setenv("VELT_RUNTIME_DIR", (out / "run").c_str(), 1);
    g_out = QString::fromStdString(out.string());
    g_log.open(out / "road.log");

    velt::html::prepareEngine();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbinal"));
    velt::forms::loadQtKoreanTranslation();
    velt::forms::initialiseFormsRuntime();
    velt::forms::App.setTitle("VELT 2");
    Velt2Mgr_Register();

    // Programs and documents are not started: the requests are recorded, and
    // a workbook is read back here.
    std::vector<velt::win::LaunchRequest> launches;
    velt::win::setLaunchHook([&launches](const velt::win::LaunchRequest& r) {
        launches.push_back(r);
        return true;
    });

    COrbinalApp app;
    if (!app.InitInstance(&orbinal::views::ViewClassOfIndex, true)) {
        Log("the program did not start");
        return 1;
    }
    CMainFrame& frame = *app.m_pMainWnd;
    Settle(500);
    Shot(frame, QStringLiteral("start"));

    std::int32_t subject = 0;
    if (!Intake(&subject, patents)) return 1;
    // The agent's message at the job's end.
    frame.WindowProc(velt::WM_VELT_MAIN_JOB_DONE, 1, 0);
    Settle(300);

    // The countries come with the new database: the country charts name
    // them without a visit to code management.
    try {
        velt::db::Connection db(velt::db::dataSourcePath("velt2"));
        Log("code table Country: " + db.scalar("SELECT count(*) FROM Country").toString() + " rows");
    } catch (const std::exception& e) {
        Log(std::string("code table Country: ") + e.what());
    }

    CSubjectView& subjects = *frame.m_wndLeftPane->GetView<CSubjectView>();
    QTreeWidgetItem* item = subjects.ItemOfRow(subjects.FindRowBySubjectId(subject));
    if (!item) {
        Log("the subject is not in the tree");
        return 1;
    }
    subjects.setCurrentItem(item);
    Shot(frame, QStringLiteral("subject"));
    {
        QTabBar* tabs = frame.m_wndLeftPane->GetTabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    }
    Shot(frame, QStringLiteral("analysis-tree"));

    velt::forms::testing::Script script;
    CAnalysisView& tree = *frame.m_wndLeftPane->GetView<CAnalysisView>();
    int opened = 0, requested = 0;
    // The script hands each dialog shown the next queued action; an analysis
    // without a dialog leaves its action queued for the next one, so one
    // action stays queued and answers for the analysis being requested.
    DialogSeen seen;
    int current = 0;
    bool actionQueued = false;
    for (int index = 0; index < velt::catalogue::kAnalysisCount; ++index) {
        if (index == velt::catalogue::kNoAnalysisIndex || index == velt::catalogue::kValueChartIndex) continue;
        const QString title = frame.m_astrChartName[size_t(index)];
        QTreeWidgetItem* analysis = nullptr;
        FindTitleItem(tree, title, &analysis);
        if (!analysis) continue;
        ++requested;
        script.clearRecords();
        seen = DialogSeen{};
        current = index;
        if (!actionQueued)
            script.onModalShow([&seen, &current](velt::forms::Form& form) { AnswerDialog(form, current, seen); });
        actionQueued = true;
        tree.setCurrentItem(analysis);
        const int before = int(frame.m_pMdiClient->subWindowList().size());
        tree.OnDblClick();
        Settle(300);
        if (!script.modalShows().empty()) actionQueued = false;
        QWidget* view = frame.ActiveAnalysisView();
        const bool viewOpened = int(frame.m_pMdiClient->subWindowList().size()) > before && view;
        std::string line = "[" + std::to_string(index) + "] " + title.toStdString() + " | dialog " +
                           (seen.form.empty() ? "-" : seen.form) + (seen.stayedOpen ? " (stayed open)" : "") +
                           " | view " + (viewOpened ? view->metaObject()->className() : "NOT OPENED");
        for (const auto& m : script.messages()) line += " | box \"" + m.prompt + "\"";
        if (!viewOpened) {
            Log(line);
            continue;
        }
        ++opened;
        // A page view shows what its browser engine loads meanwhile.
        if (qobject_cast<orbinal::views::CReportHtmlView*>(view)) Settle(3000);
        Shot(frame, QStringLiteral("%1-view").arg(index, 2, 10, QChar(u'0')));
        script.clearRecords();

        // HTML report with its picture.
        const fs::path html = out / "html" / ("chart" + std::to_string(index) + ".html");
        if (frame.CommandAction(CMainFrame::ID_SAVE_HTML)->isEnabled()) {
            script.chooseFile(html.string());
            frame.CommandAction(CMainFrame::ID_SAVE_HTML)->trigger();
            Settle(100);
            // A list of patents is saved as a page per patent: <name>0.html,
            // <name>1.html ... (counted only when <name>.html is not there).
            int pictures = 0, pages = 0;
            const std::string stem = html.stem().string();
            for (const auto& e : fs::directory_iterator(out / "html")) {
                if (e.path().extension() == ".bmp") ++pictures;
                const std::string name = e.path().stem().string();
                if (e.path().extension() == ".html" && name.size() > stem.size() && name.rfind(stem, 0) == 0 &&
                    name.find_first_not_of("0123456789", stem.size()) == std::string::npos)
                    ++pages;
            }
            line += std::string(" | html ") + (fs::exists(html) ? std::string("saved")
                                                 : pages ? "saved as " + std::to_string(pages) + " pages"
                                                         : std::string("MISSING")) +
                    " (pictures in folder " + std::to_string(pictures) + ")";
            if (!script.fileDialogs().empty())
                line += " dialog starts in " + script.fileDialogs().back().initDir;
        } else {
            line += " | html off";
        }

        // Workbook.
        launches.clear();
        if (frame.CommandAction(CMainFrame::ID_SAVE_EXCEL)->isEnabled()) {
            frame.CommandAction(CMainFrame::ID_SAVE_EXCEL)->trigger();
            Settle(100);
            if (launches.empty()) {
                line += " | xlsx NOT OPENED";
            } else {
                const QString path = QUrl(QString::fromStdString(launches.back().url)).toLocalFile();
                std::string error;
                auto sheets = velt::test::readWorkbook(path.toStdString(), &error);
                const fs::path kept = out / "xlsx" / ("chart" + std::to_string(index) + ".xlsx");
                fs::copy_file(path.toStdString(), kept, fs::copy_options::overwrite_existing);
                fs::remove(path.toStdString());
                line += " | xlsx " + std::to_string(sheets.size()) + " sheet(s), " +
                        std::to_string(sheets.empty() ? 0 : sheets[0].pictures.size()) + " picture(s), " +
                        std::to_string(sheets.empty() ? 0 : sheets[0].cells.size()) + " cells" + error;
            }
        } else {
            line += " | xlsx off";
        }

        // Review comment.
        if (frame.CommandAction(CMainFrame::ID_SAVE_REVIEW)->isEnabled()) {
            QPlainTextEdit* review = nullptr;
            for (QPlainTextEdit* e : view->findChildren<QPlainTextEdit*>())
                if (!e->isReadOnly()) review = review ? review : e;
            if (review) {
                const QString text = QStringLiteral("검토의견 %1: 성장기").arg(index);
                review->setPlainText(text);
                frame.CommandAction(CMainFrame::ID_SAVE_REVIEW)->trigger();
                const std::string chartId = velt::catalogue::chartIdOfIndex(index);
                std::string stored;
                try {
                    velt::db::Connection db(velt::db::dataSourcePath("velt2"));
                    stored = db.scalar("SELECT comments FROM " + chartId + "Sum WHERE subject_id = ?", {subject})
                                 .toString();
                } catch (const std::exception& e) {
                    stored = std::string("(") + e.what() + ")";
                }
                line += " | review " + (stored == text.toStdString() ? std::string("saved") : "NOT SAVED: " + stored);
            } else {
                line += " | review: no edit";
            }
        } else {
            line += " | review off";
        }
        for (const auto& m : script.messages()) line += " | box \"" + m.prompt + "\"";
        Log(line);
        if (QMdiSubWindow* w = frame.m_pMdiClient->activeSubWindow()) w->close();
        Settle(100);
    }
    Log("requested " + std::to_string(requested) + ", opened " + std::to_string(opened));

    // The dialogs met on the way, as they look.
    {
        CSubjectDlg dialog(&frame);
        dialog.show();
        Shot(dialog, QStringLiteral("new-subject-dialog"));
        dialog.close();
        CAboutDlg about(&frame);
        about.show();
        Shot(about, QStringLiteral("about-box"));
        about.close();
        // Dressed as the program's file dialogs are (see CommonDialog).
        QFileDialog save(&frame, QString(), QString::fromStdString((out / "home").string()));
        save.setFont(velt::forms::defaultFormFont());
        velt::forms::setUpFileDialog(save);
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.setNameFilter(QStringLiteral("HTML파일(*.HTML) (*.html)"));
        save.setViewMode(QFileDialog::Detail);
        save.show();
        Shot(save, QStringLiteral("html-save-dialog"));
        save.close();
    }
    Shot(frame, QStringLiteral("end"));
    frame.close();
    Settle(200);
    Log(std::string("chart folder after the end: ") +
        (fs::exists(out / "home" / "Ch") ? "still there" : "removed"));
    return 0;
}
