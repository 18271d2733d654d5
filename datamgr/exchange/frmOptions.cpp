/*
 * Builds the policy dialog in code and moves one number, 1 to 3, between the stored policy and the
 * three option buttons. The constructor only places controls and connects the buttons; captions
 * and the current choice wait for Form_Load, which calls EnsureDatabase first. OK turns the
 * buttons back into the number for StoreMergeType, and both buttons' clicks run through
 * runUserHandler.
 */
#include "datamgr/exchange/frmOptions.h"

#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/intake/DuplicatePolicy.h"
#include "datamgr/exchange/MergePolicy.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"

namespace velt::mgr::exchange {

using namespace velt::forms;

frmOptions::frmOptions() {
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(vbFont("굴림체", 9));
    setWidth(6870);
    setHeight(5310);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(60, 60, 6750, 4560);
    Frame2 = new Frame(this);
    Frame2->Move(240, 480, 6390, 3960);
    Label1 = new Label(Frame2);
    Label1->Move(180, 300, 6030, 1020);
    optCon1 = new OptionButton(Frame2);
    optCon1->Move(300, 1440, 5910, 300);
    Label2 = new Label(Frame2);
    Label2->Move(660, 1770, 5550, 300);
    optCon2 = new OptionButton(Frame2);
    optCon2->Move(300, 2220, 5910, 300);
    Label3 = new Label(Frame2);
    Label3->Move(660, 2550, 5550, 300);
    optCon3 = new OptionButton(Frame2);
    optCon3->Move(300, 3000, 5910, 300);
    Label5 = new Label(Frame2);
    Label5->Move(660, 3330, 5550, 480);
    cmdHelp = new CommandButton(this);
    cmdHelp->Move(120, 4770, 1335, 375);
    cmdOk = new CommandButton(this);
    cmdOk->Move(3990, 4770, 1335, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(5430, 4770, 1335, 375);
    // Frame2 is a sibling of the strip, not its child, and lies inside its rectangle (240 to 6630
    // across, within 60 to 6810), so the strip goes to the bottom of the stacking order and cannot
    // cover it.
    TabStrip1->lower();

    // Passing this as the context object ends the connection with the form, so the captured
    // pointer is not used after it.
    QObject::connect(cmdOk, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

void frmOptions::Form_Load() {
    try {
        EnsureDatabase();
        setCaption(std::string(kMessageTitle) + " - " + LoadResString(1286));
        TabStrip1->Tabs(1).setCaption(LoadResString(1285));
        Label1->setCaption(LoadResString(1056));
        optCon1->setCaption(LoadResString(1057));
        Label2->setCaption(LoadResString(1058));
        optCon2->setCaption(LoadResString(1059));
        Label3->setCaption(LoadResString(1060));
        optCon3->setCaption(LoadResString(1151));
        Label5->setCaption(LoadResString(1061));
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setCaption(LoadResString(1252));
        Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);
        cmdHelp->setVisible(false);

        const int option = policyOptionOf(intake::GetMergeType());
        (option == 1 ? optCon1 : option == 3 ? optCon3 : optCon2)->setValue(true);
        EndBusy();
    } catch (const std::exception&) {
        // The dialog opens with what was set so far.
        EndBusy();
        // gRs is shared, so a load that broke off must not leave it open for the next user; the
        // null test comes first.
        if (gRs && gRs->isOpen()) gRs->close();
    }
}

void frmOptions::cmdOk_Click() {
    // Read in order: 3 is what remains when neither of the first two buttons is chosen.
    const int option = optCon1->Value() ? 1 : optCon2->Value() ? 2 : 3;
    try {
        StoreMergeType(option);
    } catch (const std::exception& e) {
        // The stored policy is the old one; the user may try again or close.
        MsgBox(std::string("중복해결방식을 저장하지 못했습니다.\n") + ErrorReason(e), vbCritical + vbOKOnly,
               kMessageTitle);
        // Returns before the result is set and the form unloaded, so the dialog stays open with
        // the choice still showing.
        return;
    }
    gintDialogResult = -1;
    Unload();
}

void frmOptions::cmdClose_Click() {
    gintDialogResult = -1;
    Unload();
}

}  // namespace velt::mgr::exchange
