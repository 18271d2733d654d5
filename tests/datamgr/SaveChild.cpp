// The process a kill test stops in the middle of a save. It opens the
// navigator or the record editor on a subject of the database given, makes
// its edits there (the first `edited` records get a new title, the next
// `deleted` records are deleted), writes "ready" on stdout and waits for a
// line on stdin; then it saves (the navigator's Save, the editor's Save All),
// writes "saved <seconds>" and ends. Message boxes are answered by the forms
// runtime's script, so that nothing waits for a person; the navigator's note
// of the records it stored is the only one expected.
//
// Usage: dm_save_child navigator|editor <database> <subject> <edited> <deleted>

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/editor/EditListChanges.h"
#include "datamgr/editor/EditRecords.h"
#include "datamgr/editor/frmEdit.h"
#include "datamgr/navigator/frmNavigator.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Testing.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void waitForGo() {
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

void saved(Clock::time_point start) {
    std::printf("saved %.6f\n", std::chrono::duration<double>(Clock::now() - start).count());
    std::fflush(stdout);
}

int runNavigator(std::int32_t subject, int edited, int deleted) {
    velt::mgr::navigator::frmNavigator form;
    form.lngSubjectId = subject;
    form.Load();
    if (form.rowCount() < edited + deleted) return 3;
    // One text typed over the title cells of the first rows, then whole
    // records deleted.
    form.msgGrid->setRow(1);
    form.msgGrid->setCol(17);
    form.msgGrid->setRowSel(edited);
    form.msgGrid->setColSel(17);
    form.txtContent_GotFocus();
    form.txtContent->setText("saved by the child");
    form.msgGrid->setRow(edited + 1);
    form.msgGrid->setCol(1);
    form.msgGrid->setRowSel(edited + deleted);
    form.msgGrid->setColSel(27);
    form.cmdDelete_Click();
    if (form.editCount() != edited + 1) return 4;
    waitForGo();
    const auto start = Clock::now();
    form.cmdApply_Click();
    if (form.editCount() != 0) return 5;
    saved(start);
    return 0;
}

int runEditor(std::int32_t subject, int edited, int deleted) {
    using namespace velt::mgr::editor;
    frmEdit form;
    form.lngSubjectId = subject;
    form.Load();
    form.optAll->setValue(true);
    if (form.intTotalCount < edited + deleted) return 3;
    EditPositions at{form.intTotalCount, form.intFilterCount, form.intCurPos};
    std::vector<std::string> doomed;
    for (int position = 1; position <= edited + deleted; ++position) {
        const ShownRow row = readRecordAt(subject, false, position);
        if (!row.found) return 4;
        const std::string applNum = row.value("appl_num").toString();
        if (position > edited) {
            doomed.push_back(applNum);
            continue;
        }
        RecordValues record;
        record.applNum = applNum;
        for (int c = 0; c < kRecordColumnCount; ++c) {
            const velt::db::Variant v = row.value(kRecordColumns[static_cast<std::size_t>(c)]);
            record.values[static_cast<std::size_t>(c)] = v.isNull() ? std::string() : v.toString();
        }
        record.values[0] = "saved by the child";
        SaveShownRecord(subject, record, {});
    }
    for (const std::string& applNum : doomed) DeleteFromEditList(applNum, at);
    waitForGo();
    const auto start = Clock::now();
    form.cmdSaveAll_Click();
    if (velt::mgr::gintDialogResult != 1) return 5;
    saved(start);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: dm_save_child navigator|editor <database> <subject> <edited> <deleted>\n");
        return 2;
    }
    const std::string mode = argv[1];
    velt::forms::testing::Script script;
    try {
        velt::db::registerDataSource(velt::mgr::kDataSourceName, argv[2]);
        velt::mgr::EnsureDatabase();
        const std::int32_t subject = std::atoi(argv[3]);
        const int edited = std::atoi(argv[4]);
        const int deleted = std::atoi(argv[5]);
        const int status = mode == "editor" ? runEditor(subject, edited, deleted) : runNavigator(subject, edited, deleted);
        // The navigator's save says what it stored; nothing else is shown.
        const std::string stored = std::to_string(edited + deleted) + "건의 자료를 저장하였습니다.";
        for (const auto& message : script.messages()) {
            if (mode == "navigator" && status == 0 && message.prompt == stored) continue;
            std::fprintf(stderr, "a message was shown: %s\n", message.prompt.c_str());
            return 6;
        }
        velt::mgr::resetModuleState();
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
