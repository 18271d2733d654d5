/*
 * Lets the user set the search criteria of one subject, counts the records that match them, and
 * stores them as the subject's filter. The constructor lays out the controls and connects their
 * clicks; Form_Load sets captions and has RestoreCriteria put the stored criteria back. Apply and
 * OK both run apply(), which converts the boxes to conditions, builds the two where texts in
 * members and shows the counts. OK stores those members, so it depends on apply() having just
 * succeeded. gintPriorityBuilt carries over from one Apply to the next that the priority table of
 * this opening exists.
 */
#include "datamgr/navigator/frmFiltering.h"

#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/navigator/FilterQueries.h"
#include "platform/db/Recordset.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Label.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"

#include <type_traits>

namespace velt::mgr::navigator {

namespace {

using velt::forms::runUserHandler;

// Failures of our own (the reason follows on the next line).
constexpr const char* kCountFailed = "건수를 세지 못했습니다.";
constexpr const char* kStoreFailed = "필터를 저장하지 못했습니다. 저장된 필터와 데이터는 바뀌지 않았습니다.";
constexpr const char* kStoredTextFailed = "저장된 조건을 읽지 못했습니다. 입력란은 그대로 두었습니다.";
constexpr const char* kRestoreFailed =
    "저장된 필터 조건을 읽지 못했습니다. 저장된 조건을 지우지 않도록 확인 단추는 쓸 수 없습니다.";

// Design, twips. Rows of the criteria, top to bottom; the count boxes stand
// beside their rows in the frame at the right.
constexpr int kFormWidth = 9780;
constexpr int kFormHeight = 9495;
constexpr int kLabelLeft = 360;
constexpr int kLabelWidth = 1560;
constexpr int kInputLeft = 2040;
constexpr int kInputWidth = 5040;
constexpr int kNationWidth = 3180;
// The code list ends where the wide boxes end: 5280 + 1800 = 7080 = kInputLeft + kInputWidth. The
// shorter nation box ends at 2040 + 3180 = 5220, which leaves 60 twips between the two, so these
// values have to change together.
constexpr int kNationListLeft = 5280;
constexpr int kNationListWidth = 1800;
constexpr int kBoxHeight = 300;
constexpr int kLabelHeight = 240;
// The right edge, 7260 + 2160 = 9420, lies 360 twips inside the form, the same margin as
// kLabelLeft. kCountLeft and kCountWidth are measured inside the frame and centre the boxes in it:
// 300 + 1560 + 300 = 2160.
constexpr int kCountFrameLeft = 7260;
constexpr int kCountFrameTop = 480;
constexpr int kCountFrameWidth = 2160;
constexpr int kCountLeft = 300;
constexpr int kCountWidth = 1560;

// Rows step by 360 twips, a box of 300 and a gap of 60. Where a row has an example line, that line
// lies 345 below the row's top and the next row 315 below the line, as in 2160, 2505, 2820. A new
// row shifts all constants after it, and also the fixed tops of the result frame and the buttons
// in the constructor.
constexpr int kRowClass = 720;
constexpr int kRowKind = 1080;
constexpr int kRowTitle = 1440;
constexpr int kRowAbstract = 1800;
constexpr int kRowClaimscope = 2160;
constexpr int kExClaimscope = 2505;
constexpr int kRowNum = 2820;
constexpr int kExNum = 3165;
constexpr int kRowDate = 3480;
constexpr int kExDate = 3825;
constexpr int kRowAssignee = 4140;
constexpr int kRowInventor = 4500;
constexpr int kRowAssNation = 4860;
constexpr int kRowPriNation = 5220;
constexpr int kRowAssigneeNation = 5580;
constexpr int kExNation = 5925;
constexpr int kRowCodeTech = 6240;
constexpr int kRowCodeImportance = 6600;
constexpr int kRowCodeValue = 6960;
constexpr int kRowIpc = 7320;
constexpr int kRowUscode = 7680;
// The hidden rows keep the places of rows that are shown.
constexpr int kRowValid = kRowInventor;
constexpr int kRowFi = kRowUscode;

// Runs inside catch blocks while another failure is being reported, so an exception from the close
// itself is swallowed; otherwise it would replace the failure the user has to see.
void closeRecordset() {
    try {
        closeSharedRsIfOpen();
    } catch (...) {
    }
}

// Must not throw either, for the same reason. When the regular close fails, the progress display
// is discarded instead.
void closeProgress() {
    try {
        CloseProgress();
    } catch (...) {
        discardProgress();
    }
}

void showFailure(const char* lead, const std::string& reason) {
    velt::forms::MsgBox(std::string(lead) + "\n" + reason, velt::forms::vbCritical + velt::forms::vbOKOnly,
                        kMessageTitle);
}

}  // namespace

frmFiltering::frmFiltering() {
    setBorderStyle(velt::forms::vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(velt::forms::vbFont("굴림체", 9));
    setWidth(kFormWidth);
    setHeight(kFormHeight);

    TabStrip1 = new velt::forms::TabStrip(this);
    TabStrip1->Move(120, 120, kFormWidth - 240, 8760);
    // Form_Load addresses the first tab as Tabs(1), so one has to exist by then.
    if (TabStrip1->Tabs().Count() < 1) TabStrip1->Tabs().Add();

    const auto label = [this](int top, int left = kLabelLeft, int width = kLabelWidth) {
        auto* l = new velt::forms::Label(this);
        l->Move(left, top + 45, width, kLabelHeight);
        return l;
    };
    const auto box = [this](int top, int width = kInputWidth) {
        auto* b = new velt::forms::TextBox(this);
        b->Move(kInputLeft, top, width, kBoxHeight);
        return b;
    };
    const auto example = [this](int top) {
        auto* l = new velt::forms::Label(this);
        l->Move(kInputLeft, top, kInputWidth, kLabelHeight);
        return l;
    };
    const auto list = [this](int left, int top, int width) {
        auto* c = new velt::forms::ComboBox(this, velt::forms::vbComboDropdownList);
        c->Move(left, top, width, kBoxHeight);
        return c;
    };

    lblClass = label(kRowClass);
    chkClass1 = new velt::forms::CheckBox(this);
    chkClass1->Move(kInputLeft, kRowClass, 1080, kBoxHeight);
    chkClass2 = new velt::forms::CheckBox(this);
    chkClass2->Move(kInputLeft + 1200, kRowClass, 1080, kBoxHeight);
    lblKind = label(kRowKind);
    // The numbers in the names do not follow the screen: from left to right stand chkKind1,
    // chkKind3 and chkKind2, which mean published, announced and registered (see
    // publicationState).
    chkKind1 = new velt::forms::OptionButton(this);
    chkKind1->Move(kInputLeft, kRowKind, 1080, kBoxHeight);
    chkKind3 = new velt::forms::OptionButton(this);
    chkKind3->Move(kInputLeft + 1200, kRowKind, 1080, kBoxHeight);
    chkKind2 = new velt::forms::OptionButton(this);
    chkKind2->Move(kInputLeft + 2400, kRowKind, 1080, kBoxHeight);

    lblTitle = label(kRowTitle);
    txtTitle = box(kRowTitle);
    lblAbstract = label(kRowAbstract);
    txtAbstract = box(kRowAbstract);
    lblClaimscope = label(kRowClaimscope);
    txtClaimscope = box(kRowClaimscope);
    lblClaimscopeEx = example(kExClaimscope);
    cboNum = list(kLabelLeft, kRowNum, kLabelWidth);
    txtNum = box(kRowNum);
    Label6 = example(kExNum);
    cboDate = list(kLabelLeft, kRowDate, kLabelWidth);
    txtDate = box(kRowDate);
    lblDateEx = example(kExDate);
    lblAssignee = label(kRowAssignee);
    txtAssignee = box(kRowAssignee);
    lblInventor = label(kRowInventor);
    txtInventor = box(kRowInventor);
    // These controls lie on top of the inventor row and must stay hidden. Form_Load hides the
    // boxes and the example line, RestoreCriteria hides the label.
    lblValid = label(kRowValid);
    txtValid = box(kRowValid);
    lblValidEx = example(kRowValid + kBoxHeight + 15);
    lblAssNation = label(kRowAssNation);
    txtAssNation = box(kRowAssNation, kNationWidth);
    cboAssNation = list(kNationListLeft, kRowAssNation, kNationListWidth);
    lblPriNation = label(kRowPriNation);
    txtPriNation = box(kRowPriNation, kNationWidth);
    cboPriNation = list(kNationListLeft, kRowPriNation, kNationListWidth);
    lblAssigneeNation = label(kRowAssigneeNation);
    txtAssigneeNation = box(kRowAssigneeNation, kNationWidth);
    cboAssigneeNation = list(kNationListLeft, kRowAssigneeNation, kNationListWidth);
    lblAssNationEx = example(kExNation);
    lblCodeTech = label(kRowCodeTech);
    txtCodeTech = box(kRowCodeTech);
    lblCodeImportance = label(kRowCodeImportance);
    txtCodeImportance = box(kRowCodeImportance);
    lblCodeValue = label(kRowCodeValue);
    txtCodeValue = box(kRowCodeValue);
    lblIpc = label(kRowIpc);
    txtIpc = box(kRowIpc);
    lblUscode = label(kRowUscode);
    txtUscode = box(kRowUscode);
    lblFi = label(kRowFi);
    txtFi = box(kRowFi);

    fraCount = new velt::forms::Frame(this);
    // The height is 7680 + 300 + 180 - 480 = 7680, so the frame ends at 480 + 7680 = 8160, exactly
    // where the result frame begins.
    fraCount->Move(kCountFrameLeft, kCountFrameTop, kCountFrameWidth, kRowUscode + kBoxHeight + 180 - kCountFrameTop);
    const auto count = [this](int rowTop) {
        auto* b = new velt::forms::TextBox(fraCount);
        // Positions inside the frame count from the frame's own top. The class row at 720 becomes
        // 720 - 480 = 240, which puts the count box level with its criterion on the form.
        b->Move(kCountLeft, rowTop - kCountFrameTop, kCountWidth, kBoxHeight);
        b->setAlignment(velt::forms::vbRightJustify);
        // The boxes only show counts and take no input (disabled at the
        // opening); their figures are black, as readable on the white and
        // yellow the boxes are painted as the form's other texts. A disabled
        // box's grey gave about 2:1 there.
        b->setForeColor(velt::forms::vbBlack);
        return b;
    };
    txtClassR = count(kRowClass);
    txtKindR = count(kRowKind);
    txtTitleR = count(kRowTitle);
    txtAbstractR = count(kRowAbstract);
    txtClaimscopeR = count(kRowClaimscope);
    txtNumR = count(kRowNum);
    txtDateR = count(kRowDate);
    txtAssigneeR = count(kRowAssignee);
    txtInventorR = count(kRowInventor);
    txtValidR = count(kRowValid);
    txtAssNationR = count(kRowAssNation);
    txtPriNationR = count(kRowPriNation);
    txtAssigneeNationR = count(kRowAssigneeNation);
    txtCodeTechR = count(kRowCodeTech);
    txtCodeImportanceR = count(kRowCodeImportance);
    txtCodeValueR = count(kRowCodeValue);
    txtIpcR = count(kRowIpc);
    txtUscodeR = count(kRowUscode);
    txtFiR = count(kRowFi);

    fraResult = new velt::forms::Frame(this);
    fraResult->Move(kLabelLeft, 8160, kCountFrameLeft + kCountFrameWidth - kLabelLeft, 600);
    lblResult = new velt::forms::Label(fraResult);
    lblResult->Move(240, 270, kCountFrameLeft + kCountFrameWidth - kLabelLeft - 480, kLabelHeight);

    const auto button = [this](int left) {
        auto* b = new velt::forms::CommandButton(this);
        b->Move(left, 9000, 1215, 375);
        return b;
    };
    cmdHelp = button(240);
    cmdApply = button(kFormWidth - 4200);
    cmdOk = button(kFormWidth - 2880);
    cmdClose = button(kFormWidth - 1560);

    // The two lists run in parallel: the input at a position and the count box at the same
    // position belong to one criterion. Add, remove or move entries in both alike. The class and
    // kind counts are not in them and are handled separately in clearCounts and showCounts.
    m_inputs = {txtTitle,     txtAbstract,       txtClaimscope,  txtNum,       txtDate, txtAssignee,
                txtInventor,  txtValid,          txtAssNation,   txtPriNation, txtAssigneeNation,
                txtCodeTech,  txtCodeImportance, txtCodeValue,   txtIpc,       txtUscode, txtFi};
    m_counts = {txtTitleR,     txtAbstractR,       txtClaimscopeR, txtNumR,       txtDateR, txtAssigneeR,
                txtInventorR,  txtValidR,          txtAssNationR,  txtPriNationR, txtAssigneeNationR,
                txtCodeTechR,  txtCodeImportanceR, txtCodeValueR,  txtIpcR,       txtUscodeR, txtFiR};

    // The control's own class is derived from the pointer type, so one helper connects buttons and
    // combo boxes alike. Passing the form as context ends the connection when the form goes, and
    // the handler runs inside runUserHandler instead of directly in the signal.
    const auto onClick = [this](auto* control, void (frmFiltering::*handler)()) {
        using Control = std::remove_pointer_t<decltype(control)>;
        QObject::connect(control, &Control::Click, this, [this, handler] { runUserHandler([&] { (this->*handler)(); }); });
    };
    onClick(cmdApply, &frmFiltering::cmdApply_Click);
    onClick(cmdOk, &frmFiltering::cmdOk_Click);
    onClick(cmdClose, &frmFiltering::cmdClose_Click);
    onClick(cboNum, &frmFiltering::cboNum_Click);
    onClick(cboDate, &frmFiltering::cboDate_Click);
    onClick(cboAssNation, &frmFiltering::cboAssNation_Click);
    onClick(cboPriNation, &frmFiltering::cboPriNation_Click);
    onClick(cboAssigneeNation, &frmFiltering::cboAssigneeNation_Click);
}

frmFiltering::~frmFiltering() {
    Form_Terminate();
}

// Zero makes the first apply() of this opening build the priority table anew, since a table left
// from an earlier opening may belong to another subject. Form_Terminate resets it once more, and
// the destructor calls that.
void frmFiltering::Form_Initialize() {
    gintPriorityBuilt = 0;
}

void frmFiltering::Form_Terminate() {
    gintPriorityBuilt = 0;
}

// Everything that can fail lies in one try block, because a partly restored form must not be
// stored. On failure the message comes last, after the busy state and the progress display are
// gone, and the form stays open with OK disabled.
void frmFiltering::Form_Load() {
    BeginBusy();
    // Takes back the disabling that a failed load leaves behind.
    cmdOk->setEnabled(true);
    try {
        ShowProgress(0);
        EnsureDatabase();
        strSubjectName = GetSubjectName(lngSubjectId);
        setCaption("VELT 2.1 - " + strSubjectName);
        centreOnScreen();

        TabStrip1->Tabs(1).setCaption(LoadResString(1162));
        lblClass->setCaption(LoadResString(1078));
        chkClass1->setCaption(LoadResString(1156));
        chkClass2->setCaption(LoadResString(1157));
        lblKind->setCaption(LoadResString(1079));
        chkKind1->setCaption(LoadResString(1158));
        chkKind3->setCaption(LoadResString(1345));
        chkKind2->setCaption(LoadResString(1159));
        fraCount->setCaption(LoadResString(1160));
        fraResult->setCaption(LoadResString(1161));
        lblClaimscopeEx->setCaption(LoadResString(1163));
        Label6->setCaption(LoadResString(1164));
        lblDateEx->setCaption(LoadResString(1165));
        lblValidEx->setCaption(LoadResString(1166));
        lblAssNationEx->setCaption(LoadResString(1167));
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setCaption(LoadResString(1252));
        cmdApply->setCaption(LoadResString(1253));
        // The expiry year and FI are not offered, but their stored texts
        // are restored, converted and stored with the others.
        for (QWidget* hidden : std::initializer_list<QWidget*>{txtValid, txtValidR, lblValidEx, txtFi, txtFiR, cmdHelp})
            hidden->setVisible(false);
        StepProgress();
        RestoreCriteria();
    } catch (const std::exception& e) {
        // Storing the boxes as they stand would wipe the stored criteria
        // that could not be read.
        EndBusy();
        closeRecordset();
        closeProgress();
        cmdOk->setEnabled(false);
        showFailure(kRestoreFailed, e.what());
        return;
    }
    closeProgress();
    EndBusy();
}

// Fills the controls from the stored criteria. An exception is not caught here but passes to
// Form_Load, which then disables OK.
void frmFiltering::RestoreCriteria() {
    lblTitle->setCaption(LoadResString(1080));
    lblAbstract->setCaption(LoadResString(1081));
    lblClaimscope->setCaption(LoadResString(1082));
    lblAssignee->setCaption(LoadResString(1093));
    lblInventor->setCaption(LoadResString(1094));
    lblValid->setCaption(LoadResString(1307));
    lblAssNation->setCaption(LoadResString(1096));
    lblPriNation->setCaption(LoadResString(1097));
    lblAssigneeNation->setCaption(LoadResString(1098));
    lblCodeTech->setCaption(LoadResString(1099));
    lblCodeImportance->setCaption(LoadResString(1100));
    lblCodeValue->setCaption(LoadResString(1101));
    lblIpc->setCaption(LoadResString(1153));
    lblUscode->setCaption("USClass");
    lblFi->setCaption("FI");
    lblValid->setVisible(false);
    lblFi->setVisible(false);
    lblResult->setCaption(LoadResString(1102));
    cboNum->Clear();
    cboDate->Clear();
    // The position in the list is what gets stored and restored as numberEntry and dateEntry, so
    // the order of these resource ids must stay: 1083 is entry 0 and 1087 is entry 4. The date
    // list below works the same way.
    for (int id = 1083; id <= 1087; ++id) cboNum->AddItem(LoadResString(id));
    for (int id = 1088; id <= 1092; ++id) cboDate->AddItem(LoadResString(id));

    const StoredCriteria stored = ReadStoredCriteria(lngSubjectId);
    chkClass1->setValue((stored.classBits & kClassPatent) ? velt::forms::vbChecked : velt::forms::vbUnchecked);
    chkClass2->setValue((stored.classBits & kClassUtility) ? velt::forms::vbChecked : velt::forms::vbUnchecked);
    chkKind1->setValue(stored.state == PublicationState::Published);
    chkKind2->setValue(stored.state == PublicationState::Registered);
    chkKind3->setValue(stored.state == PublicationState::Announced);
    if (stored.state == PublicationState::None) {
        chkKind1->setValue(false);
        chkKind2->setValue(false);
        chkKind3->setValue(false);
    }
    // This also writes the number and date boxes, which the Click handlers fill again when the
    // entries are chosen below. The choice therefore comes after this loop, and after the lists
    // were given their items.
    for (int i = 0; i < kCriteria; ++i) criterionBox(i)->setText(stored.texts[static_cast<std::size_t>(i)]);
    // Choosing the entries raises their Click, which shows the stored text
    // of that kind.
    cboNum->setListIndex(stored.numberEntry);
    cboDate->setListIndex(stored.dateEntry);

    for (int i = 0; i < kCriteria; ++i) countBox(i)->setEnabled(false);
    txtClassR->setEnabled(false);
    txtKindR->setEnabled(false);
    clearCounts();
    cboAssNation->Clear();
    cboPriNation->Clear();
    cboAssigneeNation->Clear();
    LoadNationCodes();
    EndBusy();
}

// Fills the three nation lists and strNationCode in the same order, so that a list position is
// also the index of its code; takeCode relies on this. The lists have to be empty beforehand, or
// the positions would shift against the codes.
void frmFiltering::LoadNationCodes() {
    velt::db::Recordset rs(sharedConn().conn(),
                           "SELECT country_code, country_name FROM Country ORDER BY country_code");
    // One slot more than there are countries, so the vector has an element even when the table is
    // empty. The loop below writes by index without growing it.
    strNationCode.assign(static_cast<std::size_t>(rs.recordCount()) + 1, std::string());
    for (std::size_t i = 0; !rs.eof(); rs.moveNext(), ++i) {
        const std::string code = rs.field(0).isNull() ? std::string() : rs.field(0).toString();
        const std::string name = rs.field(1).isNull() ? std::string() : rs.field(1).toString();
        // A null code or name counts as empty: a code KR without a name gives the entry "KR()".
        const std::string entry = code + "(" + name + ")";
        cboAssNation->AddItem(entry);
        cboPriNation->AddItem(entry);
        cboAssigneeNation->AddItem(entry);
        strNationCode[i] = code;
    }
}

// Gathers the box texts and the two chosen entries and leaves the conversion to the free function
// of the same name, which gets strCriterion and strCondition to fill. The call needs its
// qualifier, as the unqualified name would find this member again.
std::int16_t frmFiltering::ConvertCriteria(std::int16_t& index, std::string& message) {
    FilterInputs inputs;
    for (int i = 0; i < kCriteria; ++i) inputs.texts[static_cast<std::size_t>(i)] = criterionBox(i)->Text();
    inputs.numberEntry = cboNum->ListIndex();
    inputs.dateEntry = cboDate->ListIndex();
    return navigator::ConvertCriteria(inputs, strCriterion, strCondition, index, message);
}

// Turns the option buttons into one state, the first set button deciding. With no button set the
// result is None, which RestoreCriteria shows again as three cleared buttons.
PublicationState frmFiltering::publicationState() const {
    if (chkKind1->Value()) return PublicationState::Published;
    if (chkKind3->Value()) return PublicationState::Announced;
    if (chkKind2->Value()) return PublicationState::Registered;
    return PublicationState::None;
}

// The inverse of what RestoreCriteria does with classBits. Both boxes ticked give kClassPatent |
// kClassUtility, neither gives 0.
int frmFiltering::classBits() const {
    return (chkClass1->Value() == velt::forms::vbChecked ? kClassPatent : 0) |
           (chkClass2->Value() == velt::forms::vbChecked ? kClassUtility : 0);
}

void frmFiltering::clearCounts() {
    for (int i = 0; i < kCriteria; ++i) {
        countBox(i)->setText("");
        countBox(i)->setBackColor(velt::forms::vbWhite);
    }
    for (velt::forms::TextBox* b : {txtClassR, txtKindR}) {
        b->setText("");
        b->setBackColor(velt::forms::vbWhite);
    }
}

// Shows the figures that apply() has put into intCount along with the four passed in, so intCount
// must be filled before the call.
void frmFiltering::showCounts(std::int32_t total, std::int32_t classCount, std::int32_t kindCount,
                              std::int32_t filtered) {
    // Also turns the boxes white again. The loops below do nothing but set yellow, so without this
    // a box marked last time would stay yellow after its count had risen to the total.
    clearCounts();
    txtClassR->setText(std::to_string(classCount));
    txtKindR->setText(std::to_string(kindCount));
    for (int i = 0; i < kCriteria; ++i) countBox(i)->setText(std::to_string(intCount[static_cast<std::size_t>(i)]));
    // A count that narrows the subject stands out.
    const std::string all = std::to_string(total);
    // Compared as text, both sides coming from std::to_string. With a total of 120, a count of 120
    // stays white and a count of 37 turns yellow.
    for (int i = 0; i < kCriteria; ++i)
        if (countBox(i)->Text() != all) countBox(i)->setBackColor(velt::forms::vbYellow);
    for (velt::forms::TextBox* b : {txtClassR, txtKindR})
        if (b->Text() != all) b->setBackColor(velt::forms::vbYellow);
    lblResult->setCaption(LoadResString(1168) + " = " + std::to_string(filtered) + "/" + all);
}

// Converts the criteria, builds the filter texts, counts and shows the result. Standard exceptions
// are reported here and become Failed, so callers need to look at nothing but the outcome.
frmFiltering::ApplyOutcome frmFiltering::apply() {
    BeginBusy();
    // Keeps this value unless CountFilter reports which criterion it failed on; the handler at the
    // end uses it to name that criterion.
    int failedCount = CountError::kWholeFilter;
    try {
        ShowProgress(windowHandleOf(this));
        EnsureDatabase();
        // The table is built once per opening. The flag is set after the build, so a build that
        // throws leaves it at 0 and the next Apply tries again.
        if (gintPriorityBuilt == 0) {
            onSteadyWorkTable([this] { charts::BuildApplPriority(lngSubjectId, 5); });
            gintPriorityBuilt = -1;
        }
        strLabel = criterionLabels();
        // Cleared first, so that an entry the conversion does not write cannot keep its text from
        // the previous Apply.
        strCriterion.fill(std::string());
        strCondition.fill(std::string());
        std::int16_t refusedIndex = 0;
        std::string refusal;
        // A refusal does not end the run. The user is told which criterion was refused and why,
        // then the count goes on with the conditions as they stand; the outcome Refused keeps OK
        // from storing them.
        const bool refused = ConvertCriteria(refusedIndex, refusal) == kRefused;
        if (refused) {
            velt::forms::MsgBox(strLabel[static_cast<std::size_t>(refusedIndex)] + ":" + refusal,
                                velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
        }
        strWhereReadable = WhereReadable(strCriterion, strLabel);
        strWhereSyntax = WhereSyntax(strCondition, cboDate->ListIndex(),
                                     KindCondition(chkClass1->Value() == velt::forms::vbChecked,
                                                   chkClass2->Value() == velt::forms::vbChecked, publicationState()));
        // Takes the same conditions and the same controls as strWhereSyntax above, so the figure
        // for each criterion and the filtered total describe one state of the form.
        CountRequest request;
        request.subjectId = lngSubjectId;
        request.strCondition = strCondition;
        request.dateEntry = cboDate->ListIndex();
        request.patentClass = chkClass1->Value() == velt::forms::vbChecked;
        request.utilityClass = chkClass2->Value() == velt::forms::vbChecked;
        request.state = publicationState();
        request.whereSyntax = strWhereSyntax;
        // Declared outside the work because the work may run twice. Each run assigns the whole
        // structure, so a second count replaces the first instead of adding to it.
        FilterCounts counts;
        try {
            // Counted on the table this opening built: rebuilt for the
            // subject first when another program took it for its own, and
            // counted again when one did so during the count.
            onSteadyWorkTable([&] { counts = CountFilter(request); });
        } catch (const CountError& e) {
            failedCount = e.which();
            throw;
        }
        intCount.fill(0);
        for (int i = 0; i < kCriteria; ++i)
            intCount[static_cast<std::size_t>(i)] = counts.criteria[static_cast<std::size_t>(i)];
        showCounts(counts.total, counts.classCount, counts.kindCount, counts.filtered);
        StepProgress();
        closeProgress();
        EndBusy();
        return refused ? ApplyOutcome::Refused : ApplyOutcome::Counted;
    } catch (const std::exception& e) {
        EndBusy();
        closeRecordset();
        closeProgress();
        // Figures of an earlier Apply would otherwise remain beside criteria they were not counted
        // for.
        clearCounts();
        lblResult->setCaption(LoadResString(1102));
        std::string reason = e.what();
        // True when the failure belongs to one criterion; the reason then starts with its label.
        // Any other failure is shown with the plain reason.
        if (failedCount >= 0 && failedCount < kCriteria) {
            if (strLabel[static_cast<std::size_t>(failedCount)].empty()) strLabel = criterionLabels();
            reason = strLabel[static_cast<std::size_t>(failedCount)] + ":" + reason;
        }
        showFailure(kCountFailed, reason);
        return ApplyOutcome::Failed;
    }
}

// The work can be repeated when another program takes the work tables meanwhile, so whatever is
// passed in must give the same result when it runs again.
void frmFiltering::onSteadyWorkTable(const std::function<void()>& work) {
    charts::runOnSteadyWorkTables(sharedConn().conn(), m_workTables, charts::UseCheck::AfterWork, work);
}

// The outcome is not needed here, as apply() has already shown the counts or a message.
void frmFiltering::cmdApply_Click() {
    apply();
}

// Stores the filter and closes the form. Each way of failing returns before gintDialogResult is
// set, so the form stays open with its input.
void frmFiltering::cmdOk_Click() {
    FilterToStore filter;
    filter.subjectId = lngSubjectId;
    filter.classBits = classBits();
    filter.state = publicationState();
    // The stored filter is the one that this Apply built from the controls;
    // after a refusal or a failure nothing is stored and the dialog stays.
    if (apply() != ApplyOutcome::Counted) return;
    BeginBusy();
    // The raw box texts are stored beside the built where texts, because RestoreCriteria needs
    // them to fill the boxes at the next opening.
    for (int i = 0; i < kCriteria; ++i) filter.texts[static_cast<std::size_t>(i)] = criterionBox(i)->Text();
    filter.numberEntry = cboNum->ListIndex();
    filter.dateEntry = cboDate->ListIndex();
    filter.whereReadable = strWhereReadable;
    filter.whereSyntax = strWhereSyntax;
    // A failure to store arrives as a false result with its error text, so it is tested here
    // rather than caught.
    const velt::mgr::intake::FilterResult stored = StoreFilter(filter);
    if (!stored) {
        EndBusy();
        closeRecordset();
        showFailure(kStoreFailed, stored.error);
        return;
    }
    // Set to 1 after a successful store and to -1 by cmdClose_Click, in both cases before Unload,
    // so the value is in place when the form goes.
    gintDialogResult = 1;
    Unload();
    EndBusy();
}

void frmFiltering::cmdClose_Click() {
    gintDialogResult = -1;
    Unload();
}

// Runs when the user picks a kind of number and also when RestoreCriteria sets the entry. The
// stored text of that kind replaces what the box holds, including typed text not yet stored. The
// read comes before setText, so a failed read leaves the box as it was.
void frmFiltering::cboNum_Click() {
    try {
        txtNum->setText(StoredNumberText(lngSubjectId, cboNum->ListIndex()));
    } catch (const std::exception& e) {
        showFailure(kStoredTextFailed, e.what());
    }
}

// Works as cboNum_Click does, for the date box and its kinds.
void frmFiltering::cboDate_Click() {
    try {
        txtDate->setText(StoredDateText(lngSubjectId, cboDate->ListIndex()));
    } catch (const std::exception& e) {
        showFailure(kStoredTextFailed, e.what());
    }
}

namespace {

// Puts the bare code of the chosen entry into the box, replacing its text: "KR(Korea)" gives "KR".
// Without a choice, or with a position beyond the codes, the box keeps its text.
void takeCode(const std::vector<std::string>& codes, velt::forms::ComboBox* list, velt::forms::TextBox* box) {
    const int chosen = list->ListIndex();
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < codes.size()) box->setText(codes[static_cast<std::size_t>(chosen)]);
}

}  // namespace

void frmFiltering::cboAssNation_Click() {
    takeCode(strNationCode, cboAssNation, txtAssNation);
}

void frmFiltering::cboPriNation_Click() {
    takeCode(strNationCode, cboPriNation, txtPriNation);
}

void frmFiltering::cboAssigneeNation_Click() {
    takeCode(strNationCode, cboAssigneeNation, txtAssigneeNation);
}

// Uses the size set in the constructor. On a screen 28800 twips wide the left edge becomes (28800
// - 9780) / 2 = 9510.
void frmFiltering::centreOnScreen() {
    setLeft((velt::forms::Screen.Width() - Width()) / 2);
    setTop((velt::forms::Screen.Height() - Height()) / 2);
}

}  // namespace velt::mgr::navigator
