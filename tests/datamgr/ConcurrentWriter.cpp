// One writer of the analysis database in a process of its own, for the test
// of several programs writing one file at once (ConcurrentWritersTest). It
// reaches the data manager as the programs do (classes by id, the menus and
// dialogs the analyst uses), prepares its work, writes "ready", waits for a
// line on its input, writes, and reports every outcome on its output:
//
//   dm_concurrent_writer hits <jobId> <count> <prefix>      "hit <applNum> ok|failed <text>"
//   dm_concurrent_writer chart <subjectId> <chartId>        "chart ok|failed <text>"
//   dm_concurrent_writer merge <targetId> <sourceName>      "merge ok|failed <text>"
//   dm_concurrent_writer saveall <subjectId> <newTitle>     "edited <applNum>", "saveall ok|failed <text>"
//
// Message boxes are answered by the forms runtime's script (the default
// button) and written as "box <text>". The exit code is 0 when every step
// ended in success or in a reported failure, 2 for a wrong call, 3 when the
// work could not be prepared, 4 after too many boxes.

#include "datamgr/editor/frmEdit.h"
#include "datamgr/exchange/frmMerge.h"
#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Testing.h"
#include "shared/Velt2MgrInterfaces.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

namespace {

using velt::com::BStr;

void say(const std::string& line) {
    std::string oneLine = line;
    for (char& c : oneLine)
        if (c == '\n' || c == '\r') c = ' ';
    std::printf("%s\n", oneLine.c_str());
    std::fflush(stdout);
}

// "ready", then the go-ahead of the test.
void waitForTheStart() {
    say("ready");
    std::string line;
    std::getline(std::cin, line);
}

template <class I>
velt::com::ComPtr<I> create(const velt::com::GUID& clsid, const velt::com::GUID& iid) {
    velt::com::ComPtr<I> p;
    if (velt::com::CoCreateInstance(clsid, iid, p.put()) != velt::com::S_OK) return {};
    return p;
}

int storeHits(std::int32_t jobId, int count, const std::string& prefix) {
    auto agent = create<_VeltAgentMgr>(CLSID_VeltAgentMgr, IID__VeltAgentMgr);
    if (!agent) return 3;
    waitForTheStart();
    for (int i = 0; i < count; ++i) {
        const std::string applNum = prefix + std::to_string(i);
        BStr msg = BStr::allocLength(1000);
        BStr num = BStr::fromUtf8(applNum);
        BStr title = BStr::fromUtf8("동시 저장 " + std::to_string(i));
        BStr e[28];
        std::int32_t job = jobId;
        std::int16_t status = 0;
        const auto hr = agent->InsertSearchResult(msg, job, e[0], num, e[1], e[2], e[3], e[4], title, e[5], e[6],
                                                  e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15], e[16],
                                                  e[17], e[18], e[19], e[20], e[21], e[22], e[23], e[24], e[25],
                                                  e[26], e[27], &status);
        if (hr == velt::com::S_OK && status == 1)
            say("hit " + applNum + " ok");
        else
            say("hit " + applNum + " failed " + msg.toUtf8());
    }
    return 0;
}

int openChart(std::int32_t subjectId, const std::string& chartId) {
    auto charts = create<_VeltChartMgr>(CLSID_VeltChartMgr, IID__VeltChartMgr);
    if (!charts) return 3;
    waitForTheStart();
    BStr msg = BStr::allocLength(1000), id = BStr::fromUtf8(chartId), msg1, ret1, ret2;
    std::int16_t menu = 0;
    std::int16_t status = 0;
    const auto hr = charts->VeltChartMgrMenu(msg, subjectId, menu, id, msg1, ret1, ret2, &status);
    say(hr == velt::com::S_OK && status == 1 ? std::string("chart ok") : "chart failed " + msg.toUtf8());
    return 0;
}

// Opens a dialog of the tree menu; `drive` runs while it is shown and
// prepares, waits for the start and presses the button that writes.
int treeMenuDialog(const char* what, std::int32_t subjectId, std::int16_t menu,
                   std::function<void(velt::forms::Form&)> drive, velt::forms::testing::Script& script) {
    auto tree = create<_VeltTreeMgr>(CLSID_VeltTreeMgr, IID__VeltTreeMgr);
    if (!tree) return 3;
    bool driven = false;
    script.onModalShow([&](velt::forms::Form& form) {
        driven = true;
        drive(form);
    });
    BStr msg = BStr::allocLength(1000), msg1, msg2, ret1;
    std::int16_t status = 0;
    const auto hr = tree->VeltTreeMgrMenus(msg, subjectId, menu, msg1, msg2, ret1, &status);
    if (!driven) return 3;
    say(std::string(what) + (hr == velt::com::S_OK && status == 1 ? " ok" : " failed"));
    return 0;
}

int mergeSubject(std::int32_t targetId, const std::string& sourceName, velt::forms::testing::Script& script) {
    return treeMenuDialog(
        "merge", targetId, 3,
        [&](velt::forms::Form& form) {
            auto& merge = dynamic_cast<velt::mgr::exchange::frmMerge&>(form);
            for (int i = 0; i < merge.cboSubject->ListCount(); ++i)
                if (merge.cboSubject->List(i) == sourceName) merge.cboSubject->setListIndex(i);
            waitForTheStart();
            merge.cmdOk_Click();
        },
        script);
}

int saveAll(std::int32_t subjectId, const std::string& newTitle, velt::forms::testing::Script& script) {
    return treeMenuDialog(
        "saveall", subjectId, 30,
        [&](velt::forms::Form& form) {
            auto& editor = dynamic_cast<velt::mgr::editor::frmEdit&>(form);
            say("edited " + editor.txtApplNum->Text());
            editor.Field_GotFocus("Title");
            editor.txtTitle->setText(newTitle);
            editor.Field_LostFocus("Title");
            // Moving on keeps the change in the editor's working copy.
            script.answer(velt::forms::vbYes);
            editor.hsbEdit->setValue(2);
            editor.hsbEdit_Change();
            waitForTheStart();
            editor.cmdSaveAll_Click();
        },
        script);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    velt::forms::testing::Script script;
    // A box answered by its default button again and again (Retry of the
    // connection box) would never end: the writer gives up instead.
    int boxes = 0;
    script.whileBoxOpen([&boxes](const velt::forms::testing::ShownMessage& box) {
        say("box " + box.prompt);
        if (++boxes > 20) {
            say("error too many message boxes");
            std::_Exit(4);
        }
    });
    const velt::com::ScopedCoInitialize com;
    Velt2Mgr_Register();
    const std::string kind = argv[1];
    int rc = 2;
    try {
        const std::int32_t id = std::stoi(argv[2]);
        if (kind == "hits" && argc >= 5)
            rc = storeHits(id, std::stoi(argv[3]), argv[4]);
        else if (kind == "chart")
            rc = openChart(id, argv[3]);
        else if (kind == "merge")
            rc = mergeSubject(id, argv[3], script);
        else if (kind == "saveall")
            rc = saveAll(id, argv[3], script);
    } catch (const std::exception& e) {
        say(std::string("error ") + e.what());
        rc = 3;
    }
    for (const std::string& error : script.handlerErrors()) say("handler error " + error);
    Velt2Mgr_Shutdown();
    return rc;
}
