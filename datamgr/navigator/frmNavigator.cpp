// The navigator form: its controls and their places, the Load, the Resize,
// the Unload and the wiring of the events. Loading and display are in
// frmNavigatorGrid.cpp, editing, deleting and saving in frmNavigatorEdit.cpp.

#include "datamgr/navigator/frmNavigator.h"

#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "datamgr/exchange/KeptRecords.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"

#include <algorithm>

namespace velt::mgr::navigator {

namespace {

using velt::forms::runUserHandler;

// Design sizes, twips.
constexpr int kFormWidth = 11490;
constexpr int kFormHeight = 8715;
constexpr int kButtonWidth = 1890;
constexpr int kButtonHeight = 375;
// The Resize arithmetic counts the window's outer size, caption and borders
// included, as the window it was made for did; Width and Height here are the
// client area. Without these the long-text box would end 400 twips above the
// window's bottom and rise into the buttons.
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 400;
// The long-text box keeps this much room above the window's bottom edge:
// flush with it, its lower border and scroll arrow went under the edge of
// a maximised window.
constexpr int kBottomMargin = 120;

}  // namespace

frmNavigator::frmNavigator() {
    setFont(velt::forms::vbFont("굴림체", 9));
    setMinButton(false);
    setWidth(kFormWidth);
    setHeight(kFormHeight);

    TabStrip1 = new velt::forms::TabStrip(this);
    TabStrip1->Move(120, 120, 11295, 6855);
    msgGrid = new velt::grid::FlexGrid(this);
    msgGrid->setLeft(285);
    msgGrid->setTop(540);
    msgGrid->setWidth(9075);
    msgGrid->setHeight(6375);
    msgGrid->setFixedRows(1);
    msgGrid->setFixedCols(1);
    txtContent = new velt::forms::TextBox(this);
    txtContent->setMultiLine(true);
    txtContent->setScrollBars(velt::forms::vbVertical);
    txtContent->Move(150, 7080, 11295, 1575);
    txtCell = new velt::forms::TextBox(this);
    txtCell->Move(0, 0, 1575, 375);
    txtCell->setVisible(false);

    fraView = new velt::forms::Frame(this);
    fraView->Move(9360, 720, 1935, 1095);
    optFilter = new velt::forms::OptionButton(fraView);
    optFilter->Move(360, 240, 1335, 375);
    optAll = new velt::forms::OptionButton(fraView);
    optAll->Move(360, 720, 1215, 180);
    optAll->setCaption("All");

    fraCode = new velt::forms::Frame(this);
    fraCode->Move(9375, 2040, 1890, 2355);
    cboCode = new velt::forms::ComboBox(fraCode, velt::forms::vbComboDropdownList);
    cboCode->Move(120, 270, 1695, 300);
    lstCode = new velt::forms::ListBox(fraCode);
    lstCode->Move(75, 720, 1695, 1500);

    auto button = [this](int left, int top) {
        auto* b = new velt::forms::CommandButton(this);
        b->Move(left, top, kButtonWidth, kButtonHeight);
        return b;
    };
    cmdDelete = button(9360, 5010);
    cmdApply = button(9345, 5505);
    cmdOk = button(7410, 5805);
    cmdCancel = button(9345, 5985);
    cmdHelp = button(7455, 6285);
    cmdClose = button(9375, 6480);

    wireEvents();
}

frmNavigator::~frmNavigator() {
    // The grid goes with the form's widgets, after the rows it reads.
    msgGrid->setRowSource(nullptr, 0, -1);
}

void frmNavigator::wireEvents() {
    using velt::forms::CommandButton;
    auto on = [this](auto* sender, auto signal, void (frmNavigator::*handler)()) {
        QObject::connect(sender, signal, this, [this, handler] { runUserHandler([&] { (this->*handler)(); }); });
    };
    on(optAll, &velt::forms::OptionButton::Click, &frmNavigator::optAll_Click);
    on(optFilter, &velt::forms::OptionButton::Click, &frmNavigator::optFilter_Click);
    on(cboCode, &velt::forms::ComboBox::Click, &frmNavigator::cboCode_Click);

    on(msgGrid, &velt::grid::FlexGrid::EnterCell, &frmNavigator::msgGrid_EnterCell);
    on(msgGrid, &velt::grid::FlexGrid::Click, &frmNavigator::msgGrid_Click);
    on(msgGrid, &velt::grid::FlexGrid::DblClick, &frmNavigator::msgGrid_DblClick);
    on(msgGrid, &velt::grid::FlexGrid::Scroll, &frmNavigator::msgGrid_Scroll);
    // KeyDown passes its key code by reference: a direct connection.
    QObject::connect(msgGrid, &velt::grid::FlexGrid::KeyDown, this,
                     [this](int& keyCode, int shift) { runUserHandler([&] { msgGrid_KeyDown(keyCode, shift); }); },
                     Qt::DirectConnection);
    QObject::connect(msgGrid, &velt::grid::FlexGrid::MouseDown, this,
                     [this](int button, int shift, float x, float y) {
                         runUserHandler([&] { msgGrid_MouseDown(button, shift, x, y); });
                     });

    on(txtCell, &velt::forms::TextBox::GotFocus, &frmNavigator::txtCell_GotFocus);
    on(txtCell, &velt::forms::TextBox::Change, &frmNavigator::txtCell_Change);
    on(txtCell, &velt::forms::TextBox::LostFocus, &frmNavigator::txtCell_LostFocus);
    QObject::connect(txtCell, &velt::forms::TextBox::KeyDown, this,
                     [this](int& keyCode, int shift) { runUserHandler([&] { txtCell_KeyDown(keyCode, shift); }); },
                     Qt::DirectConnection);
    on(txtContent, &velt::forms::TextBox::GotFocus, &frmNavigator::txtContent_GotFocus);
    on(txtContent, &velt::forms::TextBox::Change, &frmNavigator::txtContent_Change);

    on(cmdDelete, &CommandButton::Click, &frmNavigator::cmdDelete_Click);
    on(cmdApply, &CommandButton::Click, &frmNavigator::cmdApply_Click);
    on(cmdOk, &CommandButton::Click, &frmNavigator::cmdOk_Click);
    on(cmdCancel, &CommandButton::Click, &frmNavigator::cmdCancel_Click);
    on(cmdClose, &CommandButton::Click, &frmNavigator::cmdClose_Click);
}

void frmNavigator::setCaptions() {
    TabStrip1->Tabs(1).setCaption(LoadResString(1144));
    fraView->setCaption(LoadResString(1133));
    optFilter->setCaption(LoadResString(1145));
    fraCode->setCaption(LoadResString(1211));
    cmdDelete->setCaption(LoadResString(1256));
    cmdApply->setCaption(LoadResString(1254));
    cmdCancel->setCaption(LoadResString(1326));
    cmdClose->setCaption(LoadResString(1251));
    cmdOk->setCaption(LoadResString(1250));
    cmdHelp->setCaption(LoadResString(1252));
}

bool frmNavigator::hasWorkingCopy() const {
    return m_copy && m_copy->isOpen();
}

void frmNavigator::Form_Load() {
    ShowProgress(-1);
    try {
        EnsureDatabase();
        // Every opening starts from a cleared state.
        m_ctrlFlag = false;
        m_cellEditing = false;
        txtCell->setVisible(false);
        m_refreshed = false;
        m_editCount = 0;
        m_writtenRows.clear();
        m_editRow = 0;
        m_editCol = 0;
        m_rowCount = 0;
        m_copy.reset();
        m_copy = OpenPrivateWorkingCopy(PrivateWorkingCopy::kRecords);
        // The tree walks (GetRootId ...) write scratch rows: private ones,
        // which take no lock of the file.
        usePrivateScratchTables(sharedConn().conn());
        createOrderList();

        m_rootId = GetRootId(lngSubjectId);
        strSubjectName = GetSubjectName(lngSubjectId);
        setCaption(std::string(kMessageTitle) + " - " + strSubjectName);
        Move((velt::forms::Screen.Width() - Width()) / 2, (velt::forms::Screen.Height() - Height()) / 2);

        setCaptions();
        cmdOk->setVisible(false);
        cmdHelp->setVisible(false);

        m_sortDirection = kAscending;
        m_loading = true;
        cboCode->Clear();
        cboCode->AddItem(LoadResString(1100));
        cboCode->AddItem(LoadResString(1099));
        cboCode->AddItem(LoadResString(1101));
        cboCode->setListIndex(0);
        lstCode->Clear();
        for (const std::string& code : codesOf(m_rootId, 0)) lstCode->AddItem(code);

        optFilter->setValue(true);
        m_sortColumn = 1;
        StepProgress();
        LoadGrid(m_sortDirection);
        EndBusy();
        CloseProgress();
        m_loading = false;
    } catch (const std::exception& e) {
        // The form still opens, so that the analyst can read why and close
        // it; without a working copy nothing can be changed.
        EndBusy();
        if (gRs && gRs->isOpen()) gRs->close();
        m_loading = false;
        CloseProgress();
        velt::forms::MsgBox("데이터를 불러오지 못했습니다.\n" + std::string(e.what()),
                            velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
    }
}

void frmNavigator::Form_Resize() {
    // Below the smallest size that the arithmetic allows, sizes stop at 0.
    const auto atLeast0 = [](int v) { return std::max(0, v); };
    const int width = Width() + kFrameWidth;
    const int height = Height() + kFrameHeight;
    txtContent->setTop(atLeast0(height - txtContent->Height() - 400 - kBottomMargin));
    TabStrip1->setHeight(atLeast0(height - txtContent->Height() - 600 - kBottomMargin));
    TabStrip1->setWidth(atLeast0(width - 400));
    // The grid keeps whole pixels: the places beside it come from the width
    // computed here, not from the one read back.
    const int gridWidth = atLeast0(TabStrip1->Width() - fraCode->Width() - 400);
    msgGrid->setHeight(atLeast0(TabStrip1->Height() - 500));
    msgGrid->setWidth(gridWidth);
    const int right = msgGrid->Left() + gridWidth + 100;
    fraCode->setLeft(right);
    fraView->setLeft(right);
    for (velt::forms::CommandButton* b : {cmdOk, cmdApply, cmdClose, cmdDelete, cmdCancel, cmdHelp}) b->setLeft(right);
    txtContent->setWidth(TabStrip1->Width());
}

void frmNavigator::Form_QueryUnload(int& Cancel, int UnloadMode) {
    if (UnloadMode != velt::forms::vbFormControlMenu) return;
    // An edit in place still open counts as typed.
    finishCellEdit();
    if (m_editCount > 0 &&
        velt::forms::MsgBox(LoadResString(1327) + velt::kept::notKeptNote(*this),
                            velt::forms::vbYesNo + velt::forms::vbQuestion, kMessageTitle) != velt::forms::vbYes)
        Cancel = 1;
}

std::optional<velt::kept::Edits> frmNavigator::editsToKeep() {
    if (!Loaded() || !hasWorkingCopy()) return std::nullopt;
    finishCellEdit();
    if (m_editCount <= 0) return std::nullopt;
    return exchange::keptRecords("일괄편집 " + strSubjectName, "state > 0",
                                 "SELECT appl_num FROM ApplMainTemp WHERE state < 0 ORDER BY appl_num, rowid");
}

void frmNavigator::Form_Unload(int& Cancel) {
    (void)Cancel;
    // An edit in place that is still open is dropped with the copy; the
    // hidden editor must not write into a copy that is gone.
    m_cellEditing = false;
    txtCell->setVisible(false);
    // The unsaved marks go with the private copy: they never reach the
    // subject, and the next opening starts from the subject again.
    msgGrid->setRowSource(nullptr, 0, -1);
    m_records.reset(lngSubjectId, 0);
    m_rowCount = 0;
    dropOrderList();
    m_copy.reset();
}

}  // namespace velt::mgr::navigator
