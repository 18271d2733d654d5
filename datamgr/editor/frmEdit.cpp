// The record editor form: its controls and their places, the Load, the
// Unload and the wiring of the events. Fields, lists, display, navigation
// and the write of a record are in frmEditRecord.cpp.

#include "datamgr/editor/frmEdit.h"

#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "shared/ValueRecordEditor.h"

namespace velt::mgr::editor {

namespace {

using velt::forms::runUserHandler;

// Design sizes, twips.
constexpr int kFormWidth = 12360;
constexpr int kFormHeight = 8865;
constexpr int kRowHeight = 300;   // a text box or combo row
constexpr int kHeadHeight = 300;  // a list's head row
// The head row counts among these, so a list shows up to 14 entries.
constexpr int kListRows = 15;

// Makes a control at its place in twips. The place is relative to the parent, so a control inside
// a frame moves with the frame, and the parent owns the control as Qt children are owned, which is
// why the members are plain pointers.
template <typename T>
T* make(QWidget* parent, int left, int top, int width, int height) {
    auto* control = new T(parent);
    control->Move(left, top, width, height);
    return control;
}

}  // namespace

// The order of the calls matters: buildLists puts its grids into frames that buildControls makes,
// and wireEvents connects what both have made. m_value is set before the body runs because
// buildControls and the later steps branch on it. Captions, list heads and data wait for
// Form_Load, so constructing the form reads nothing from the database.
frmEdit::frmEdit(const VeltValueEditorServices* services) : m_value(services) {
    setFont(velt::forms::vbFont("굴림체", 9));
    setBorderStyle(velt::forms::vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setWidth(kFormWidth);
    setHeight(kFormHeight);
    buildControls();
    buildLists();
    wireEvents();
}

// Defined here and not in the header, where PrivateWorkingCopy is only declared: the unique_ptr
// needs the complete type to delete the copy.
frmEdit::~frmEdit() = default;

// Makes the controls with fixed places and no captions, apart from the few fixed texts. Qt stacks
// later siblings above earlier ones, so the order of creation also decides what covers what.
void frmEdit::buildControls() {
    using velt::forms::ComboBox;
    using velt::forms::Label;
    using velt::forms::TextBox;
    // Made first because it spans nearly the whole form: the controls made after it lie on top of
    // it.
    TabStrip1 = make<velt::forms::TabStrip>(this, 60, 60, 12240, 8745);

    Label1 = make<Label>(this, 180, 510, 1000, 240);
    txtSubject = make<TextBox>(this, 1200, 480, 4000, kRowHeight);
    txtSubject->setLocked(true);
    Label18 = make<Label>(this, 5400, 510, 2400, 240);
    lblCount = make<Label>(this, 7800, 510, 1300, 240);

    Frame1 = make<velt::forms::Frame>(this, 9300, 420, 2880, 600);
    optFilter = make<velt::forms::OptionButton>(Frame1, 150, 240, 1350, kRowHeight);
    optAll = make<velt::forms::OptionButton>(Frame1, 1550, 240, 1150, kRowHeight);
    Frame2 = make<velt::forms::Frame>(this, 9300, 1080, 2880, 660);
    hsbEdit = make<velt::forms::HScrollBar>(Frame2, 150, 270, 1650, 270);
    // One position only until there are records to move through. The events are not wired yet, so
    // setting the range here runs no handler.
    hsbEdit->setMin(1);
    hsbEdit->setMax(1);
    hsbEdit->setValue(1);
    lblHsb = make<Label>(Frame2, 1850, 285, 950, 240);

    lblTitle = make<Label>(this, 180, 870, 1000, 240);
    txtTitle = make<TextBox>(this, 1200, 840, 7900, 520);
    txtTitle->setMultiLine(true);
    txtTitle->setScrollBars(velt::forms::vbVertical);

    // The four number rows: number, date, country.
    struct NumberRow {
        Label** numberLabel;
        TextBox** number;
        Label** dateLabel;
        TextBox** date;
        Label** countryLabel;
        ComboBox** country;
    };
    // The table holds the addresses of the members, so the loop below can both make each control
    // and store it. The labels do not run in number order (Label11, Label10, Label9), and
    // setCaptions relies on the same pairing, so a change here needs one there.
    const NumberRow rows[] = {{&Label2, &txtApplNum, &Label3, &txtApplDate, &Label4, &cboApplNation},
                              {&Label5, &txtPublicNum, &Label6, &txtPublicDate, &Label7, &cboPublicNation},
                              {&Label11, &txtAnnoNum, &Label10, &txtAnnoDate, &Label9, &cboAnnoNation},
                              {&Label13, &txtRegNum, &Label12, &txtRegDate, &Label8, &cboRegNation}};
    int top = 1440;
    for (const NumberRow& row : rows) {
        *row.numberLabel = make<Label>(this, 180, top + 30, 1000, 240);
        *row.number = make<TextBox>(this, 1200, top, 1900, kRowHeight);
        *row.dateLabel = make<Label>(this, 3250, top + 30, 950, 240);
        *row.date = make<TextBox>(this, 4200, top, 1300, kRowHeight);
        (*row.date)->setMaxLength(10);
        *row.countryLabel = make<Label>(this, 5650, top + 30, 950, 240);
        *row.country = new ComboBox(this, velt::forms::vbComboDropdown);
        (*row.country)->Move(6600, top, 2500, kRowHeight);
        // The rows stand at 1440, 1800, 2160 and 2520; the last ends at 2820, above the year and
        // drawing row at 2940.
        top += 360;
    }
    txtApplNum->setMaxLength(15);

    // The code combos, right of the numbers.
    struct CodeRow {
        Label** label;
        ComboBox** combo;
    };
    const CodeRow codes[] = {
        {&Label22, &cboPatentClass}, {&Label14, &cboImportance}, {&Label15, &cboTech}, {&Label16, &cboValue}};
    // The rows stand at 1860, 2220, 2580 and 2940. They begin below Frame2, which ends at 1740,
    // and the last ends at 3240, above fraCommand at 3300.
    top = 1860;
    for (const CodeRow& row : codes) {
        *row.label = make<Label>(this, 9300, top + 30, 1100, 240);
        *row.combo = new ComboBox(this, velt::forms::vbComboDropdown);
        (*row.combo)->Move(10400, top, 1780, kRowHeight);
        top += 360;
    }

    Label20 = make<Label>(this, 180, 2970, 1700, 240);
    txtYear = make<TextBox>(this, 1900, 2940, 900, kRowHeight);
    Label17 = make<Label>(this, 3000, 2970, 1000, 240);
    txtDrawing = make<TextBox>(this, 4000, 2940, 4800, kRowHeight);
    // Starts where txtDrawing ends (4000 + 4800 = 8800), so the two look like one control.
    cmdFileSelect = make<velt::forms::CommandButton>(this, 8800, 2940, 300, kRowHeight);
    cmdFileSelect->setCaption("▼");

    optAbstract = make<velt::forms::OptionButton>(this, 180, 3330, 1000, kRowHeight);
    optReview = make<velt::forms::OptionButton>(this, 1300, 3330, 1250, kRowHeight);
    optClaimScope = make<velt::forms::OptionButton>(this, 2650, 3330, 1250, kRowHeight);
    optKeyword = make<velt::forms::OptionButton>(this, 4000, 3330, 1100, kRowHeight);
    txtOther = make<TextBox>(this, 180, 3660, 8920, 1000);
    txtOther->setMultiLine(true);
    txtOther->setScrollBars(velt::forms::vbVertical);

    using velt::forms::CommandButton;
    fraCommand = make<velt::forms::Frame>(this, 9300, 3300, 2880, 830);
    cmdNew = make<CommandButton>(fraCommand, 90, 180, 1330, 300);
    cmdChange = make<CommandButton>(fraCommand, 1460, 180, 1330, 300);
    cmdDelete = make<CommandButton>(fraCommand, 90, 500, 1330, 300);
    cmdCancel = make<CommandButton>(fraCommand, 1460, 500, 1330, 300);
    fraCommandAll = make<velt::forms::Frame>(this, 9300, 4140, 2880, 520);
    cmdSaveAll = make<CommandButton>(fraCommandAll, 90, 170, 1330, 300);
    cmdCancelAll = make<CommandButton>(fraCommandAll, 1460, 170, 1330, 300);
    // Shares its place with cmdSaveAll and, being made later, would cover it. Form_Load hides it,
    // and Save All can be clicked only while it stays hidden.
    cmdHelp = make<CommandButton>(fraCommandAll, 90, 170, 1330, 300);
    // The button exists only in the value program's build, so other code has to test cmdCloseValue
    // for null. Its right edge, 10760 + 1330 = 12090, is that of cmdCancel, 9300 + 1460 + 1330.
    if (m_value) {
        // Where the two hidden frames stand, right-aligned with them.
        cmdCloseValue = make<CommandButton>(this, 10760, 3480, 1330, 300);
        cmdCloseValue->setCaption("닫기");
    }

    fraList1 = make<velt::forms::Frame>(this, 120, 4720, 9960, 2000);
    fraList2 = make<velt::forms::Frame>(this, 10140, 4720, 2100, 4040);
    fraList3 = make<velt::forms::Frame>(this, 120, 6760, 9960, 2000);

    // One editor serves the lists of all three frames, so its parent is the form and its place is
    // in the form's coordinates, not a frame's. Made after the frames, it lies above them.
    txtCell = new TextBox(this);
    txtCell->Move(0, 0, 1000, kRowHeight);
    txtCell->setVisible(false);
}

// Places the twelve grids in their frames and registers them in m_lists. Columns, rows and heads
// are set by layoutLists at each Load.
void frmEdit::buildLists() {
    auto grid = [](velt::forms::Frame* frame, int left, int top, int width, int height) {
        auto* g = new velt::grid::FlexGrid(frame);
        g->setLeft(left);
        g->setTop(top);
        g->setWidth(width);
        g->setHeight(height);
        return g;
    };
    constexpr int kTop = 240;
    constexpr int kHeight = 1650;
    // Each list is as wide as its columns and a vertical scroll bar.
    msgInventor = grid(fraList1, 80, kTop, 2360, kHeight);
    // The width goes with the columns set in layoutLists: 1750 + 500 = 2250 there, and 360 more
    // here for the scroll bar. Widening a column there means widening the grid here and moving its
    // neighbours.
    msgAssignee = grid(fraList1, 2480, kTop, 2610, kHeight);
    msgPriority = grid(fraList1, 5130, kTop, 2760, kHeight);
    msgFamily = grid(fraList1, 7930, kTop, 1960, kHeight);
    msgIpc = grid(fraList2, 80, kTop, 1940, 1200);
    // Takes the same place as msgIpc. Form_Load hides it at its end, or it would cover the IPC
    // list.
    msgFi = grid(fraList2, 80, kTop, 1940, 1200);
    msgUscode = grid(fraList2, 80, 1500, 1940, 1200);
    msgCitation = grid(fraList2, 80, 2760, 1940, 1200);
    msgCost = grid(fraList3, 80, kTop, 2510, kHeight);
    msgStatus = grid(fraList3, 2620, kTop, 2510, kHeight);
    msgAgent = grid(fraList3, 5160, kTop, 2510, kHeight);
    msgEtc = grid(fraList3, 7700, kTop, 2160, kHeight);
    // The one register of the lists: wireEvents connects the grids found here, so a grid left out
    // would get no click or scroll handler. The last value is false for the four My Patent lists,
    // which are written at once and not through the working copy.
    m_lists = {{msgInventor, "Inventor", fraList1, true}, {msgAssignee, "Assignee", fraList1, true},
               {msgPriority, "Priority", fraList1, true}, {msgFamily, "Family", fraList1, true},
               {msgIpc, "Ipc", fraList2, true},           {msgFi, "Fi", fraList2, true},
               {msgUscode, "Uscode", fraList2, true},     {msgCitation, "Citation", fraList2, true},
               {msgCost, "Cost", fraList3, false},        {msgStatus, "Status", fraList3, false},
               {msgAgent, "Agent", fraList3, false},      {msgEtc, "Etc", fraList3, false}};
}

// Gives each grid its rows, columns and heads. It runs at every Load, so the lists start each
// opening with the same number of rows whatever the last one left.
void frmEdit::layoutLists() {
    struct Column {
        int stringId;  // 0: the fixed text
        const char* fixed;
        int width;
    };
    struct Layout {
        velt::grid::FlexGrid* grid;
        std::vector<Column> columns;
        bool alignLeft;
    };
    // The order of the entries is free, since each names its grid. The number of columns in an
    // entry becomes the grid's column count, so msgFamily gets one and msgInventor two.
    const Layout layouts[] = {
        {msgInventor, {{1019, "", 1500}, {1257, "", 500}}, false},
        {msgAssignee, {{1093, "", 1750}, {1257, "", 500}}, false},
        {msgPriority, {{1087, "", 1400}, {1336, "", 1000}}, false},
        {msgFamily, {{1138, "", 1400}}, false},
        {msgIpc, {{0, "IPC", 1600}}, true},
        {msgFi, {{0, "FI", 1600}}, false},
        {msgUscode, {{1141, "", 1600}}, true},
        {msgCitation, {{1139, "", 1600}}, false},
        {msgCost, {{1328, "", 1000}, {1330, "", 1150}}, false},
        {msgStatus, {{1328, "", 1000}, {1331, "", 1150}}, false},
        {msgAgent, {{1328, "", 1000}, {1332, "", 1150}}, false},
        {msgEtc, {{1333, "", 1800}}, false},
    };
    for (const Layout& layout : layouts) {
        velt::grid::FlexGrid* g = layout.grid;
        g->setRows(kListRows);
        // A FlexGrid needs more rows than fixed rows, so the row count is set first.
        g->setFixedRows(1);
        // Set before the column count for the same reason: with a fixed column still in place, a
        // list of one column such as msgFamily would have no free column left.
        g->setFixedCols(0);
        g->setCols(static_cast<int>(layout.columns.size()));
        for (int c = 0; c < static_cast<int>(layout.columns.size()); ++c) {
            const Column& column = layout.columns[c];
            g->setColWidth(c, column.width);
            g->setTextMatrix(0, c, column.stringId ? LoadResString(column.stringId) : std::string(column.fixed));
        }
        g->setRowHeight(0, kHeadHeight);
        // Only the first column is aligned; the two lists that ask for it, msgIpc and msgUscode,
        // have no other.
        if (layout.alignLeft) g->setColAlignment(0, velt::grid::flexAlignLeftCenter);
    }
}

// Connects the events and fills m_fields and m_combos on the way. It must run once only, from the
// constructor: a second run would connect each handler again and every event would be handled
// twice.
void frmEdit::wireEvents() {
    // Wraps a handler in runUserHandler, so that a failure in it is dealt with there and does not
    // pass through Qt's event loop. The signal's arguments are dropped; a handler that needs them
    // is connected by hand, as KeyPress is below. With the form as context, the connection ends
    // with the form.
    auto on = [this](auto* sender, auto signal, auto handler) {
        QObject::connect(sender, signal, this, [this, handler] { runUserHandler([&] { handler(); }); });
    };
    // The names are the keys of m_fields and the values Field_GotFocus and Field_LostFocus
    // receive. txtApplNum is not among them, so the application number takes no part in this
    // change tracking.
    const std::pair<const char*, QWidget*> tracked[] = {
        {"Title", txtTitle},           {"ApplDate", txtApplDate},       {"ApplNation", cboApplNation},
        {"PublicNum", txtPublicNum},   {"PublicDate", txtPublicDate},   {"PublicNation", cboPublicNation},
        {"AnnoNum", txtAnnoNum},       {"AnnoDate", txtAnnoDate},       {"AnnoNation", cboAnnoNation},
        {"RegNum", txtRegNum},         {"RegDate", txtRegDate},         {"RegNation", cboRegNation},
        {"PatentClass", cboPatentClass}, {"Importance", cboImportance}, {"Tech", cboTech},
        {"Value", cboValue},           {"Other", txtOther},             {"Year", txtYear},
        {"Drawing", txtDrawing}};
    for (const auto& [name, control] : tracked) {
        // The handlers below keep their own copy of the name, since the table is gone when this
        // function returns.
        const std::string key = name;
        if (auto* box = qobject_cast<velt::forms::TextBox*>(control)) {
            m_fields[key] = {[box] { return box->Text(); }, box};
            on(box, &velt::forms::TextBox::GotFocus, [this, key] { Field_GotFocus(key); });
            on(box, &velt::forms::TextBox::LostFocus, [this, key] { Field_LostFocus(key); });
        } else if (auto* combo = qobject_cast<velt::forms::ComboBox*>(control)) {
            // A combo's value is its code, not its text, so a change is judged by what would be
            // stored.
            m_fields[key] = {[this, key] { return comboCode(key); }, combo};
            on(combo, &velt::forms::ComboBox::GotFocus, [this, key] { Field_GotFocus(key); });
            on(combo, &velt::forms::ComboBox::LostFocus, [this, key] { Field_LostFocus(key); });
        }
    }
    // The four country combos share one code list. The entries point to the vectors that are
    // members of the form, so these must be refilled in place. The empty last part is the kept
    // code, which a combo has only while it shows a code its list lacks.
    m_combos = {{"Appl", {cboApplNation, &strNationCodes, {}}},
                {"Public", {cboPublicNation, &strNationCodes, {}}},
                {"Anno", {cboAnnoNation, &strNationCodes, {}}},
                {"Reg", {cboRegNation, &strNationCodes, {}}},
                {"PatentClass", {cboPatentClass, &strClassCodes, {}}},
                {"Importance", {cboImportance, &strImportanceCodes, {}}},
                {"Tech", {cboTech, &strTechCodes, {}}},
                {"Value", {cboValue, &strValueCodes, {}}}};
    // Choosing an entry ends a kept code.
    for (auto& [kind, combo] : m_combos) {
        // The handler keeps a pointer into the map. That holds because a std::map does not move
        // its entries, but m_combos must not be cleared or assigned again afterwards; Form_Load
        // empties only the kept codes. An index below 0 means no entry is chosen, and then the
        // kept code stays.
        CodeCombo* c = &combo;
        QObject::connect(c->combo, &velt::forms::ComboBox::Click, this, [c] {
            if (c->combo->ListIndex() >= 0) c->kept.clear();
        });
    }

    for (velt::forms::OptionButton* option : {optAbstract, optReview, optClaimScope, optKeyword})
        on(option, &velt::forms::OptionButton::Click, [this] { optText_Click(); });
    on(optAll, &velt::forms::OptionButton::Click, [this] { optView_Click(); });
    on(optFilter, &velt::forms::OptionButton::Click, [this] { optView_Click(); });
    on(hsbEdit, &velt::forms::HScrollBar::Change, [this] { hsbEdit_Change(); });
    on(hsbEdit, &velt::forms::HScrollBar::Scroll, [this] { hsbEdit_Scroll(); });
    // The key goes by reference, so the handler can change it for the sender. The direct
    // connection makes the handler finish before the signal returns; queued, its change would come
    // too late.
    QObject::connect(txtApplNum, &velt::forms::TextBox::KeyPress, this,
                     [this](int& keyAscii) { runUserHandler([&] { txtApplNum_KeyPress(keyAscii); }); },
                     Qt::DirectConnection);

    for (const ListSpec& list : m_lists) {
        // The pointer is copied for the handlers, which then do not depend on the entry of
        // m_lists.
        velt::grid::FlexGrid* grid = list.grid;
        on(grid, &velt::grid::FlexGrid::Click, [this, grid] { List_Click(grid); });
        on(grid, &velt::grid::FlexGrid::Scroll, [this] { List_Scroll(); });
    }
    on(txtCell, &velt::forms::TextBox::GotFocus, [this] { txtCell_GotFocus(); });
    on(txtCell, &velt::forms::TextBox::LostFocus, [this] { txtCell_LostFocus(); });

    on(cmdNew, &velt::forms::CommandButton::Click, [this] { cmdNew_Click(); });
    on(cmdChange, &velt::forms::CommandButton::Click, [this] { cmdChange_Click(); });
    on(cmdCancel, &velt::forms::CommandButton::Click, [this] { cmdCancel_Click(); });
    on(cmdDelete, &velt::forms::CommandButton::Click, [this] { cmdDelete_Click(); });
    on(cmdSaveAll, &velt::forms::CommandButton::Click, [this] { cmdSaveAll_Click(); });
    on(cmdCancelAll, &velt::forms::CommandButton::Click, [this] { cmdCancelAll_Click(); });
    if (cmdCloseValue) on(cmdCloseValue, &velt::forms::CommandButton::Click, [this] { cmdCloseValue_Click(); });
    on(cmdFileSelect, &velt::forms::CommandButton::Click, [this] { cmdFileSelect_Click(); });
    on(txtApplNum, &velt::forms::TextBox::Change, [this] { txtApplNum_Change(); });
    // The four date boxes share one handler, so each connection passes its own box along.
    for (velt::forms::TextBox* date : {txtApplDate, txtPublicDate, txtAnnoDate, txtRegDate})
        on(date, &velt::forms::TextBox::Change, [this, date] { txtDate_Change(date); });
}

// Sets the texts that come from the string table. It runs at the Load and not in the constructor,
// and it must know the same label pairs as buildControls.
void frmEdit::setCaptions() {
    TabStrip1->Tabs(1).setCaption(LoadResString(1230));
    Label1->setCaption(LoadResString(1231));
    Label18->setCaption(LoadResString(1232) + " - ");
    lblTitle->setCaption(LoadResString(1233));
    const std::pair<velt::forms::Label*, int> labels[] = {
        {Label2, 1083},  {Label3, 1088},  {Label4, 1234},  {Label5, 1084},  {Label6, 1089},  {Label7, 1235},
        {Label11, 1085}, {Label10, 1090}, {Label9, 1236},  {Label13, 1086}, {Label12, 1091}, {Label8, 1237},
        {Label22, 1261}, {Label14, 1100}, {Label15, 1099}, {Label16, 1101}, {Label20, 1307}, {Label17, 1242}};
    // Label16 gets its usual text here. The value program's text replaces it below, so this loop
    // has to come first.
    for (const auto& [label, id] : labels) label->setCaption(LoadResString(id));
    // The value program's table reads its own text here.
    if (m_value && m_value->characteristicLabel) Label16->setCaption(m_value->characteristicLabel);
    Frame1->setCaption(LoadResString(1238));
    Frame2->setCaption(LoadResString(1239));
    fraList3->setCaption(LoadResString(1335));
    optFilter->setCaption(LoadResString(1240));
    optAll->setCaption(LoadResString(1147));
    optAbstract->setCaption(LoadResString(1081));
    optReview->setCaption(LoadResString(1241));
    optClaimScope->setCaption(LoadResString(1082));
    optKeyword->setCaption(LoadResString(1306));
    cmdNew->setCaption(LoadResString(1255));
    cmdChange->setCaption(LoadResString(1254));
    cmdDelete->setCaption(LoadResString(1256));
    cmdCancel->setCaption(LoadResString(1280));
    cmdSaveAll->setCaption(LoadResString(1264));
    cmdCancelAll->setCaption(LoadResString(1265));
    cmdHelp->setCaption(LoadResString(1252));
}

// False before the first Load, after the Unload, and when the Load failed before the copy was
// opened.
bool frmEdit::hasWorkingCopy() const {
    return m_copy && m_copy->isOpen();
}

// The three progress functions and busyEnd choose between the value program's services and the
// data manager's own procedures. Code in this form should go through them, since a direct call
// would reach the wrong program in one of the builds.
void frmEdit::progressShow() {
    if (m_value)
        m_value->showProgress();
    else
        ShowProgress(-1);
}

void frmEdit::progressStep() {
    if (m_value)
        m_value->stepProgress();
    else
        StepProgress();
}

void frmEdit::progressClose() {
    if (m_value)
        m_value->closeProgress();
    else
        CloseProgress();
}

// Form_Load calls this on success and on failure alike, so the wait pointer does not outlast the
// Load.
void frmEdit::busyEnd() {
    // The value program's build only restores the pointer: it never tells
    // the main program that it is busy or idle.
    if (m_value)
        m_value->endBusy();
    else
        EndBusy();
}

// Clears the state, opens the private working copy, sets up the controls, builds the edit list and
// shows the first record. The steps depend on each other in that order. Both ways out end the busy
// state, lower m_loading and close the progress window; a new early return would have to do the
// same.
void frmEdit::Form_Load() {
    progressShow();
    // Every opening starts from a cleared state.
    intCurPos = intTotalCount = intFilterCount = intChangeCount = 0;
    strFocusField.clear();
    strFilterWhere.clear();
    m_oldValue.clear();
    m_cellGrid.clear();
    m_cellRow = m_cellCol = 0;
    // A code kept from the last opening would otherwise be taken for one of the new record's.
    for (auto& [kind, combo] : m_combos) combo.kept.clear();
    m_masking = false;
    // Left true from an earlier opening, these two flags would describe a close and a Save All
    // that belong to that opening.
    m_closeConfirmed = false;
    m_savedAll = false;
    cmdNew->setEnabled(true);
    cmdDelete->setEnabled(true);
    try {
        EnsureDatabase();
        // Drops an old copy before the new one is opened. With the assignment alone, the new copy
        // would be opened while the old one still existed.
        m_copy.reset();
        m_copy = OpenPrivateWorkingCopy(PrivateWorkingCopy::kRecords | PrivateWorkingCopy::kEditList);
        // The tree walks (GetRootId ...) write scratch rows: private ones,
        // which take no lock of the file.
        usePrivateScratchTables(sharedConn().conn());

        strSubjectName = GetSubjectName(lngSubjectId);
        // Walks the subject tree, so it must come after the private scratch tables are in use.
        lngSubjectRootId = GetRootId(lngSubjectId);
        setCaption(std::string(kMessageTitle) + " - " + strSubjectName);
        // Centres the form, in twips: on a screen 28800 wide the left edge is (28800 - 12360) / 2
        // = 8220.
        Move((velt::forms::Screen.Width() - Width()) / 2, (velt::forms::Screen.Height() - Height()) / 2);
        // Raised before the controls are given their first values and lowered after the first
        // record is shown, so handlers can tell the Load's own changes from the analyst's.
        m_loading = true;
        strEditMode = "Edit";
        // In Edit mode the application number is for reading only.
        txtApplNum->setLocked(true);
        strFilterWhere = readFilterWhere(lngSubjectId);
        setCaptions();
        txtSubject->setText(strSubjectName);
        cmdHelp->setVisible(false);
        layoutLists();
        txtCell->setVisible(false);
        if (m_value) {
            // A viewer: no command buttons, and all patents from the start.
            fraCommand->setVisible(false);
            fraCommandAll->setVisible(false);
            optAll->setValue(true);
        } else {
            optFilter->setValue(true);
        }
        optAbstract->setValue(true);
        progressStep();
        // The copy starts with no change; the edit list names the subject's
        // patents.
        EmptyWorkingCopy();
        // The list is built into the copy emptied just above. The callback moves the progress
        // window on while this runs, and the result holds both the total and the number that pass
        // the filter.
        const EditCounts counts = BuildEditList(lngSubjectId, [this] { progressStep(); });
        intTotalCount = counts.total;
        intFilterCount = counts.filtered;
        progressStep();
        // Position 1 if the view chosen above has a patent, else 0. With 40 patents of which none
        // passes the filter, the data manager starts at 0 and the value program's build, which
        // shows all, at 1.
        intCurPos = (m_value ? intTotalCount : intFilterCount) >= 1 ? 1 : 0;
        // The combos need their codes before the first record is shown, because a code that is not
        // in the list is treated as one to keep.
        FillNationCombos();
        FillCodeCombos();
        LoadRecord();
        busyEnd();
        m_loading = false;
        // Of the four countries only the application's stays visible. The other controls still
        // exist and stay registered in m_fields and m_combos, so code that uses them needs no
        // special case.
        for (QWidget* hidden : std::initializer_list<QWidget*>{Label7, Label8, Label9, cboPublicNation, cboAnnoNation,
                                                                cboRegNation, msgFi})
            hidden->setVisible(false);
        progressClose();
    } catch (const std::exception& e) {
        // The dialog opens with what was set up, so that the analyst can
        // read why and close it. The value program's build says nothing.
        busyEnd();
        // gRs is shared, and a failure midway can leave it open; it is closed here so that the
        // next user does not find it so.
        if (gRs && gRs->isOpen()) gRs->close();
        m_loading = false;
        progressClose();
        // The tidying above has to stand before this return, since both builds need it.
        if (m_value) return;
        velt::forms::MsgBox(std::string("frmEdit.Form_Load  !!!\n") + e.what(),
                            velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
    }
}

// Setting Cancel to 1 keeps the form open. For any other unload mode the first test fails and
// ConfirmClose is not called, so the analyst is not asked a second time.
void frmEdit::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // The close box, and the program's end, which closes the window as the
    // close box does. Unloads from code ask (or not) before they unload.
    if (UnloadMode == velt::forms::vbFormControlMenu && !ConfirmClose()) Cancel = 1;
}

void frmEdit::Form_Unload(int& Cancel) {
    (void)Cancel;
    // An open cell edit is dropped with the record; the hidden editor must
    // not write into lists of a copy that is gone.
    strFocusField.clear();
    // Hiding a box that has the focus takes the focus from it, so txtCell_LostFocus may run within
    // this line. That is why the focus name is cleared before it and the copy is dropped only
    // after it.
    txtCell->setVisible(false);
    // Closes the copy with the form and not with the object, so a form that is unloaded but still
    // exists holds none. Whatever Save All did not hand on is gone from here.
    m_copy.reset();
}

}  // namespace velt::mgr::editor
