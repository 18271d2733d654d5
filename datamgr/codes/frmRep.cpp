/*
 * Moves applicant names between three lists and stores the centre list under the name typed in
 * txtInput. lstLeft is the full set behind the left side; lstLeftVisible is a filtered view, which
 * FilterLeftList rebuilds after lstLeft changes. Form_Load must set lngRootId before any list is
 * read, since the queries for names and representatives take it. Handlers that use the database
 * finish that work in local variables and then touch the lists, so a failure leaves the screen as
 * it was. The name and centre list last shown serve as the baseline for asking before a close.
 */
#include "datamgr/codes/frmRep.h"

#include "datamgr/codes/DialogLook.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Global.h"
#include "platform/forms/MsgBox.h"

#include <algorithm>

namespace velt::mgr::codes {

namespace {

using velt::forms::runUserHandler;

// The inner lambda takes no parameters, so Qt drops whatever arguments the signal carries. The
// context object bounds the connection: once it is destroyed, the handler, which holds a pointer
// to the form, is no longer called.
template <class Sender, class Signal, class Handler>
void on(Sender* sender, Signal signal, QObject* context, Handler handler) {
    QObject::connect(sender, signal, context, [handler] { runUserHandler(handler); });
}

void showInformation(const std::string& text) {
    velt::forms::MsgBox(text, velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
}

bool inVector(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

frmRep::frmRep() {
    using namespace velt::forms;
    setSubjectDialogLook(*this, 12645, 8775);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(120, 240, 12375, 8055);

    // The frames are children of the form, not of TabStrip1, and lie inside its rectangle. Qt
    // stacks later siblings above earlier ones, so the tab strip has to be created before them.
    fraLeft = new Frame(this);
    fraLeft->Move(240, 720, 4440, 6720);
    lblSearch = new Label(fraLeft);
    lblSearch->Move(120, 330, 1170, 255);
    txtSearch = new TextBox(fraLeft);
    txtSearch->Move(1320, 240, 3015, 375);
    lstLeftVisible = new ListBox(fraLeft);
    lstLeftVisible->Move(120, 810, 4215, 5820);

    fraCenter = new Frame(this);
    fraCenter->Move(4800, 720, 3720, 3855);
    lstCenter = new ListBox(fraCenter);
    lstCenter->Move(120, 240, 3495, 3480);

    Frame4 = new Frame(this);
    Frame4->Move(4800, 4560, 3735, 2865);
    Label* labels[4] = {};
    // The first text runs over four lines, the others over two.
    const int tops[4] = {240, 1230, 1770, 2310};
    // Each top is the previous top plus its height plus a gap of 60: 240 + 930 + 60 = 1230, then
    // 1230 + 480 + 60 = 1770. Changing one height means moving the labels below it.
    const int heights[4] = {930, 480, 480, 480};
    for (int i = 0; i < 4; ++i) {
        labels[i] = new Label(Frame4);
        labels[i]->Move(120, tops[i], 3495, heights[i]);
        labels[i]->setWordWrap(true);
        static_cast<QLabel*>(labels[i])->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    Label1 = labels[0];
    Label2 = labels[1];
    Label3 = labels[2];
    Label4 = labels[3];

    fraRight = new Frame(this);
    fraRight->Move(8640, 720, 3720, 6720);
    txtInput = new TextBox(fraRight);
    txtInput->Move(120, 240, 3495, 375);
    lstRight = new ListBox(fraRight);
    lstRight->Move(120, 810, 3495, 5820);

    Frame1 = new Frame(this);
    Frame1->Move(240, 7440, 12135, 735);
    txtSelected = new TextBox(Frame1);
    txtSelected->Move(120, 240, 11895, 375);
    txtSelected->setLocked(true);
    txtSelected->setFont(vbFont("굴림체", 11.25));

    cmdHelp = new CommandButton(this);
    cmdHelp->Move(3360, 8340, 1575, 375);
    cmdClear = new CommandButton(this);
    cmdClear->Move(5040, 8340, 1575, 375);
    cmdOk = new CommandButton(this);
    cmdOk->Move(6720, 8340, 2175, 375);
    cmdDelete = new CommandButton(this);
    cmdDelete->Move(9000, 8340, 1815, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(10920, 8340, 1575, 375);

    // 굴림체's stand-in draws its Hangul over the whole of its line spacing:
    // the names of the lists and the lines of the help text get the height
    // of its letters, so that no line touches the next.
    const int lineHeight = lettersLineHeight(font());
    for (ListBox* list : {lstLeftVisible, lstCenter, lstRight}) list->setLineHeight(lineHeight);
    for (Label* label : labels) label->setLineHeight(lineHeight);

    // The signals are connected last, so nothing set during the layout above runs a handler.
    on(TabStrip1, &TabStrip::Click, this, [this] { TabStrip1_Click(); });
    on(txtSearch, &TextBox::Change, this, [this] { txtSearch_Change(); });
    on(lstLeftVisible, &ListBox::Click, this, [this] { lstLeftVisible_Click(); });
    on(lstCenter, &ListBox::Click, this, [this] { lstCenter_Click(); });
    on(lstRight, &ListBox::Click, this, [this] { lstRight_Click(); });
    on(lstLeftVisible, &ListBox::DblClick, this, [this] { lstLeftVisible_DblClick(); });
    on(lstCenter, &ListBox::DblClick, this, [this] { lstCenter_DblClick(); });
    on(lstRight, &ListBox::DblClick, this, [this] { lstRight_DblClick(); });
    on(cmdClear, &CommandButton::Click, this, [this] { cmdClear_Click(); });
    on(cmdOk, &CommandButton::Click, this, [this] { cmdOk_Click(); });
    on(cmdDelete, &CommandButton::Click, this, [this] { cmdDelete_Click(); });
    on(cmdClose, &CommandButton::Click, this, [this] { cmdClose_Click(); });
}

void frmRep::Form_Load() {
    try {
        ShowProgress(-1);
        EnsureDatabase();
        strSubjectName = GetSubjectName(lngSubjectId);
        // LoadRepTab, reached through InitRepForm below, reads representatives and names by this
        // id, so it has to be known by then.
        lngRootId = GetRootId(lngSubjectId);
        setCaption(subjectDialogCaption(strSubjectName));
        centreOnScreen(*this);
        lblSearch->setCaption(LoadResString(1346));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setCaption(LoadResString(1252));
        cmdHelp->setVisible(false);
        cmdClear->setCaption("Clear");

        StepProgress();
        // A fresh opening relies on nothing an earlier one read.
        m_workTables = charts::WorkTableUse();
        // The rebuild and the reading share one callback because a repeated reading needs the
        // table rebuilt for this subject first. Running it twice does not double the names, since
        // LoadRepTab empties or replaces each list.
        onSteadyWorkTable([this] {
            charts::BuildApplAssignee(lngSubjectId, 5);
            InitRepForm();
        });
        EndBusy();
        CloseProgress();
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
        CloseProgress();
    }
}

// The callback may run more than once, so it must start from a clean state each time. m_workTables
// outlives the call: a change of tab works with the use recorded since the opening.
void frmRep::onSteadyWorkTable(const std::function<void()>& read) {
    charts::runOnSteadyWorkTables(sharedConn().conn(), m_workTables, charts::UseCheck::AfterWork, read);
}

void frmRep::InitRepForm() {
    EnsureDatabase();
    LoadRepTab(intTabIndex);
    TabStrip1->Tabs(1).setCaption(LoadResString(1128));
    cmdOk->setCaption(LoadResString(1128));
    cmdDelete->setCaption(LoadResString(1071));
}

// The tab number is only stored; the names read depend on lngRootId alone. The search text is left
// as it is, so the new names are filtered by it. The baseline is noted at the end, when the input
// and the centre are empty, so a freshly loaded tab holds nothing unsaved.
void frmRep::LoadRepTab(std::int16_t tab) {
    lstLeft.clear();
    lstCenter->Clear();
    lstRight->Clear();
    txtInput->setText("");
    intTabIndex = tab;
    setRightList(representativesOf(lngRootId));
    lstLeft.assign(namesNotUnified(lngRootId));

    fraLeft->setCaption(LoadResString(1069));
    fraCenter->setCaption(LoadResString(1070));
    fraRight->setCaption(LoadResString(1127));
    Label1->setCaption(LoadResString(1073));
    Label2->setCaption(LoadResString(1074));
    Label3->setCaption(LoadResString(1075));
    Label4->setCaption(LoadResString(1076));
    FilterLeftList();
    noteShownRepresentative();
}

void frmRep::FilterLeftList() {
    const std::string search = txtSearch->Text();
    // Painting is held off while the list is refilled, and has to be switched on again or the list
    // would stop being redrawn.
    lstLeftVisible->setUpdatesEnabled(false);
    lstLeftVisible->Clear();
    for (const std::string& name : lstLeft.items())
        if (passesSearch(name, search)) lstLeftVisible->AddItem(name);
    lstLeftVisible->setUpdatesEnabled(true);
}

// Replaces the whole list, so a caller that wants a row selected afterwards must select it again,
// as cmdOk_Click does.
void frmRep::setRightList(const std::vector<std::string>& names) {
    lstRight->setUpdatesEnabled(false);
    lstRight->Clear();
    for (const std::string& name : names) lstRight->AddItem(name);
    lstRight->setUpdatesEnabled(true);
}

// Returns a copy in list order, so callers can go on using it after lstCenter is cleared.
// hasUnsavedRepresentative compares this order item by item.
std::vector<std::string> frmRep::centerItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < lstCenter->ListCount(); ++i) items.push_back(lstCenter->List(i));
    return items;
}

// With former variants A, B and C, the centre holding A and B, and none of them in lstLeft, the
// result is C. It reads lstCenter, so it must be called before the centre is cleared.
std::vector<std::string> frmRep::notListed(const std::vector<std::string>& names) const {
    const std::vector<std::string> center = centerItems();
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (!lstLeft.contains(name) && !inVector(center, name)) out.push_back(name);
    return out;
}

// With A and B in the centre, A stored for some representative and neither in lstLeft, the result
// is B. Returning A as well would list a stored name among those not unified. Call it before
// lstCenter is cleared.
std::vector<std::string> frmRep::unsavedCenterNames(const std::vector<std::string>& variants) const {
    std::vector<std::string> out;
    for (const std::string& name : centerItems())
        if (!lstLeft.contains(name) && !inVector(variants, name)) out.push_back(name);
    return out;
}

void frmRep::TabStrip1_Click() {
    try {
        EnsureDatabase();
        const auto tab = static_cast<std::int16_t>(TabStrip1->SelectedItem().Index());
        onSteadyWorkTable([this, tab] { LoadRepTab(tab); });
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
    }
}

void frmRep::txtSearch_Change() {
    FilterLeftList();
}

void frmRep::lstLeftVisible_Click() {
    txtSelected->setText(lstLeftVisible->Text());
}

void frmRep::lstCenter_Click() {
    txtSelected->setText(lstCenter->Text());
}

void frmRep::lstRight_Click() {
    txtSelected->setText(lstRight->Text());
}

// The name is copied before the row goes, since the index then points to another row. The row is
// taken out directly, so the view matches lstLeft without a rebuild. An index below zero means no
// row is selected.
void frmRep::lstLeftVisible_DblClick() {
    const int i = lstLeftVisible->ListIndex();
    if (i < 0) return;
    const std::string name = lstLeftVisible->List(i);
    lstCenter->AddItem(name);
    lstLeft.removeFirst(name);
    lstLeftVisible->RemoveItem(i);
}

// Nothing is written here: a stored variant moved to the left stays stored until cmdOk_Click saves
// the centre without it. The view is rebuilt because the returned name may not pass the current
// search.
void frmRep::lstCenter_DblClick() {
    const int i = lstCenter->ListIndex();
    if (i < 0) return;
    lstLeft.addUnlessListed(lstCenter->List(i));
    lstCenter->RemoveItem(i);
    FilterLeftList();
}

void frmRep::cmdClear_Click() {
    std::vector<std::string> variants;
    try {
        EnsureDatabase();
        // Read before any list changes, so that a failed query leaves the centre and the typed
        // name in place.
        variants = allVariantsOf(lngRootId);
    } catch (const std::exception& e) {
        closeSharedRsIfOpen();
        ShowActionFailed(e.what());
        return;
    }
    // Names already saved for some representative are simply dropped.
    for (std::string& name : unsavedCenterNames(variants)) lstLeft.add(std::move(name));
    lstCenter->Clear();
    txtInput->setText("");
    FilterLeftList();
}

// Opens a stored representative for editing. What the centre held before is cleared as in
// cmdClear_Click: unsaved names return to the left, stored ones are dropped.
void frmRep::lstRight_DblClick() {
    const int i = lstRight->ListIndex();
    if (i < 0) return;
    const std::string representative = lstRight->List(i);
    std::vector<std::string> variants;
    std::vector<std::string> chosen;
    try {
        EnsureDatabase();
        variants = allVariantsOf(lngRootId);
        chosen = variantsOf(lngRootId, representative);
    } catch (const std::exception& e) {
        closeSharedRsIfOpen();
        ShowActionFailed(e.what());
        return;
    }
    for (std::string& name : unsavedCenterNames(variants)) lstLeft.add(std::move(name));
    lstCenter->Clear();
    // A stored variant can already stand in lstLeft, when it was double-clicked out of the centre
    // and not saved. Without the removal, reopening its representative would show it on both
    // sides.
    for (const std::string& name : chosen) {
        lstCenter->AddItem(name);
        lstLeft.removeFirst(name);
    }
    txtInput->setText(representative);
    FilterLeftList();
    // Taken after both the input and the centre are filled, so closing without a further change
    // asks nothing.
    noteShownRepresentative();
}

void frmRep::cmdOk_Click() {
    const std::string representative = vbTrim(txtInput->Text());
    if (representative.empty()) {
        showInformation(LoadResString(1072));
        return;
    }
    // Decided before setRightList, because afterwards the list holds the saved name in either
    // case. It selects the message only; the write is the same for a new and an existing name.
    bool isNew = true;
    for (int i = 0; i < lstRight->ListCount(); ++i)
        if (lstRight->List(i) == representative) isNew = false;

    const std::vector<std::string> chosen = centerItems();
    std::vector<std::string> former;
    std::vector<std::string> representatives;
    std::vector<std::string> variants;
    try {
        EnsureDatabase();
        WorkScope scope(sharedConn().conn());
        // The former variants must be read before the write replaces them. The two lists below are
        // read after it, within the same transaction, so they show the new state.
        former = variantsOf(lngRootId, representative);
        writeRepresentative(lngRootId, representative, chosen);
        representatives = representativesOf(lngRootId);
        variants = allVariantsOf(lngRootId);
        scope.commit();
    } catch (const std::exception& e) {
        closeSharedRsIfOpen();
        ShowActionFailed(e.what());
        return;
    }

    // Former variants no longer chosen lose their representative.
    for (std::string& name : notListed(former)) lstLeft.add(std::move(name));
    setRightList(representatives);
    // The refill dropped the selection, so the saved name is looked up and selected again;
    // cmdDelete_Click acts on this selection.
    for (int i = 0; i < lstRight->ListCount(); ++i) {
        if (lstRight->List(i) == representative) {
            lstRight->setListIndex(i);
            break;
        }
    }
    // Covers the variants of every representative, not just the chosen names. If X is stored for
    // R1 and was moved to the left unsaved, saving R2 takes X out of lstLeft again.
    for (const std::string& name : variants) lstLeft.removeFirst(name);
    lstCenter->Clear();
    txtInput->setText("");

    std::string message = LoadResString(isNew ? 1129 : 1131);
    // The name goes in as plain text, so a percent sign in it has no effect. A message without the
    // placeholder is shown unchanged.
    if (const std::size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, "[" + representative + "]");
    showInformation(message);
    FilterLeftList();
}

// Deletes the representative selected in lstRight, whatever name stands in txtInput.
void frmRep::cmdDelete_Click() {
    const int i = lstRight->ListIndex();
    if (i < 0) {
        showInformation(LoadResString(1077) + "\n");
        FilterLeftList();
        return;
    }
    const std::string representative = lstRight->List(i);
    std::vector<std::string> variants;
    std::vector<std::string> itsVariants;
    try {
        EnsureDatabase();
        WorkScope scope(sharedConn().conn());
        // Both lists must be read before the deletion, which would take the names out of them. If
        // the centre holds A, stored for this representative, and unsaved B, then B returns to the
        // left as unsaved and A as one of itsVariants.
        variants = allVariantsOf(lngRootId);
        itsVariants = variantsOf(lngRootId, representative);
        deleteRepresentative(lngRootId, representative);
        scope.commit();
    } catch (const std::exception& e) {
        closeSharedRsIfOpen();
        ShowActionFailed(e.what());
        return;
    }

    lstRight->RemoveItem(i);
    // Clear: the unsaved chosen names go back, the saved ones are dropped.
    for (std::string& name : unsavedCenterNames(variants)) lstLeft.add(std::move(name));
    lstCenter->Clear();
    txtInput->setText("");
    // Every variant of the representative is a name not unified again, also
    // one that occurs only in another subject of the same top-level subject.
    for (const std::string& name : itsVariants) lstLeft.addUnlessListed(name);
    FilterLeftList();
}

void frmRep::cmdClose_Click() {
    if (!ConfirmDropRepresentative()) return;
    Unload();
}

// A nonzero Cancel keeps the form open. Other unload modes pass without a question, so
// cmdClose_Click asks for itself before it calls Unload.
void frmRep::Form_QueryUnload(int& Cancel, int UnloadMode) {
    if (UnloadMode == velt::forms::vbFormControlMenu && !ConfirmDropRepresentative()) Cancel = 1;
}

// Handlers that empty both the input and the centre need not call this, since
// hasUnsavedRepresentative treats that state as holding nothing.
void frmRep::noteShownRepresentative() {
    m_shownName = txtInput->Text();
    m_shownNames = centerItems();
}

bool frmRep::hasUnsavedRepresentative() const {
    if (!Loaded()) return false;
    const std::string name = txtInput->Text();
    const std::vector<std::string> names = centerItems();
    // Emptied (saved, deleted, cleared): nothing is held.
    if (vbTrim(name).empty() && names.empty()) return false;
    // The name is compared untrimmed: after "R" was shown, "R " counts as a change, although
    // cmdOk_Click would save both as "R".
    return name != m_shownName || names != m_shownNames;
}

bool frmRep::ConfirmDropRepresentative() {
    if (!hasUnsavedRepresentative()) return true;
    const std::string name = vbTrim(txtInput->Text());
    const std::size_t count = centerItems().size();
    // Not empty by the time it is shown, because an unsaved state has a nonblank name, chosen
    // names or both. With R and three names it holds the quoted name, a comma and the count 3.
    std::string what;
    if (!name.empty()) what = "\"" + name + "\"";
    if (count > 0) what += std::string(what.empty() ? "" : ", ") + "고른 출원인 " + std::to_string(count) + "개";
    const int answer = velt::forms::MsgBox(
        "저장하지 않은 대표명이 있습니다: " + what + ".\n저장하지 않고 닫으시겠습니까?" + velt::kept::notKeptNote(*this),
        velt::forms::vbYesNo + velt::forms::vbQuestion + velt::forms::vbDefaultButton2, kMessageTitle);
    return answer == velt::forms::vbYes;
}

// Writes one row for each chosen name and repeats the representative in it: R with A and B gives
// (R, A) and (R, B). A name typed with nothing chosen still gets one row, with an empty second
// column.
std::optional<velt::kept::Edits> frmRep::editsToKeep() {
    if (!hasUnsavedRepresentative()) return std::nullopt;
    velt::kept::Sheet sheet{"대표명", {LoadResString(1127), LoadResString(1070)}, {}};
    const std::string name = txtInput->Text();
    for (const std::string& chosen : centerItems()) sheet.rows.push_back({name, chosen});
    if (sheet.rows.empty()) sheet.rows.push_back({name, ""});
    return velt::kept::Edits{"대표명화 " + strSubjectName, {std::move(sheet)}};
}

}  // namespace velt::mgr::codes
