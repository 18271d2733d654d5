/*
 * Lets the user pick one saved evaluation and hands it to the evaluation window. Loading fills the
 * list and three vectors in step, so a list index leads straight to the subject id, name and
 * application number. The double click and OK share one path, which checks the index, passes the
 * entry on and then unloads the dialog.
 */
#include "value/ui/frmRestore.h"

#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "value/engine/EvaluationStore.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueIcon.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmValueEvaluation.h"

namespace velt::value {

using namespace velt::forms;

frmRestore::frmRestore() {
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setWidth(5205);
    setHeight(7185);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Tabs(1).setCaption("불러오기");
    TabStrip1->Move(60, 60, 5085, 6495);
    Frame1 = new Frame(this);
    Frame1->setCaption("특허/실용 선택");
    Frame1->Move(240, 480, 4725, 5895);
    lstData = new ListBox(Frame1);
    lstData->Move(120, 300, 4485, 5460);
    cmdOk = new CommandButton(this);
    cmdOk->setCaption("확인");
    cmdOk->Move(2280, 6675, 1335, 375);
    cmdClose = new CommandButton(this);
    cmdClose->setCaption("닫기");
    cmdClose->Move(3720, 6675, 1335, 375);
    // Frame1 and the buttons are the strip's siblings, not its children, so the strip goes to the
    // bottom of the stack to keep from covering them.
    TabStrip1->lower();

    QObject::connect(cmdOk, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
    QObject::connect(lstData, &ListBox::DblClick, this, [this] { runUserHandler([this] { lstData_DblClick(); }); });
}

void frmRestore::Form_Load() {
    if (!gConn) OpenValueDatabase();
    setCaption(LoadResString(1318));
    setWindowIcon(valueProgramIcon());
    Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);

    lstData->Clear();
    alngSubjectIds.clear();
    astrApplNums.clear();
    astrSubjectNames.clear();
    intCount = 0;
    try {
        // The whole list is read before the first entry is added, so a failed read leaves the list
        // and the vectors empty.
        for (const RestoreEntry& entry : listRestorable(valueConnection())) {
            alngSubjectIds.push_back(entry.subjectId);
            astrApplNums.push_back(entry.applNum);
            astrSubjectNames.push_back(entry.subjectName);
            lstData->AddItem(entry.subjectName + "(" + entry.applNum + ")");
        }
    } catch (const std::exception& e) {
        MsgBox(std::string("저장된 평가 목록을 읽지 못했습니다.") + "\n" + e.what(), vbCritical, kValueCaption);
    }
    // Set after a failure too: the count is then 0 and cmdOk_Click refuses any index.
    intCount = static_cast<int>(alngSubjectIds.size());
}

void frmRestore::cmdOk_Click() {
    const int i = lstData->ListIndex();
    // With three entries only 0 to 2 pass; a negative index means nothing is selected.
    if (i < 0 || i >= intCount) {
        MsgBox("선택된 데이터가 없습니다", vbCritical);
        return;
    }
    const auto at = static_cast<std::size_t>(i);
    // The strings are passed by reference from this dialog's vectors, so Unload has to come after
    // the call.
    if (frmEvaluation) frmEvaluation->RestoreData(alngSubjectIds[at], astrSubjectNames[at], astrApplNums[at]);
    Unload();
}

void frmRestore::lstData_DblClick() {
    cmdOk_Click();
}

void frmRestore::cmdClose_Click() {
    Unload();
}

}  // namespace velt::value
