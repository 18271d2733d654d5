/*
 * Lets a user browse and edit a subject tree's code tables, with one tab for each table.
 * LoadCodeTab is the centre: it shows a tab's frame, has fillTab read the table into a list or
 * grid, and has setFieldsAfterLoad choose what the entry fields show. Form_Load must find the root
 * id first, because the queries other than the country one filter on it. Save and Delete write
 * inside a WorkScope, then reload the tab and blank its fields. noteShownEntry keeps a snapshot of
 * each tab's fields, and comparing the fields with it decides whether a reload may overwrite them
 * and whether closing has to ask.
 */
#include "datamgr/codes/frmCodeMgmt.h"

#include "datamgr/codes/DialogLook.h"
#include "datamgr/codes/frmCodeCopy.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/Global.h"
#include "platform/forms/MsgBox.h"

#include <QString>

#include <algorithm>
#include <array>

namespace velt::mgr::codes {

namespace {

using velt::forms::runUserHandler;

// A code table that could not be read: the list stays as it was filled so
// far, and the reason is told.
constexpr const char* kCodesReadFailed = "코드 목록을 읽지 못했습니다.";

// Form height leaves room for the button row: buttons start at 7380 and are 375 high, so they end
// at 7755, inside 8025.
constexpr int kFormWidth = 6915;
constexpr int kFormHeight = 8025;
// Every tab's frame stands here while its tab is on view.
constexpr int kFrameLeft = 240;
constexpr int kFrameTop = 730;
constexpr int kFrameWidth = 6375;
constexpr int kFrameHeight = 6255;

// Inside a frame the columns line up: labels end at 240 + 1800 = 2040, fields start at 2160, and
// the widest field (3975) ends at 6135, the same right edge as a list (240 + 5895).
constexpr int kLabelLeft = 240;
constexpr int kLabelWidth = 1800;
constexpr int kFieldLeft = 2160;
constexpr int kFieldHeight = 315;
// Row n of the entry fields starts at 300 + n * 400, so fields 315 high stand 85 apart.
constexpr int kRowPitch = 400;
constexpr int kListLeft = 240;
constexpr int kListWidth = 5895;
// Lower edge shared by the lists and grids. Their height is worked out from it, so adding an entry
// row shortens the list and does not push it out of the frame.
constexpr int kListBottom = 6075;
constexpr int kGridRowHeight = 300;

// Connects a signal so that its handler runs inside runUserHandler. The lambda takes no arguments,
// so whatever the signal carries is dropped; a handler that must answer through its argument, as
// the key press does, has to be connected separately. The connection ends when the context object
// is destroyed.
template <class Sender, class Signal, class Handler>
void on(Sender* sender, Signal signal, QObject* context, Handler handler) {
    QObject::connect(sender, signal, context, [handler] { runUserHandler(handler); });
}

// The 1186 / 1110 boxes: a word of the string table in place of "%s".
void showWordMessage(int formatId, int wordId) {
    std::string text = LoadResString(formatId);
    // Only the first "%s" is replaced. A format without one is shown unchanged, and the word is
    // then not used.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, LoadResString(wordId));
    velt::forms::MsgBox(text + "\n", velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
}

// Database NULL becomes an empty text here, so the arrays, grids and fields never have to tell
// NULL from empty.
std::string text(const velt::db::Variant& value) {
    return NVL(value, velt::db::Variant("")).toString();
}

// The text without its last character (UTF-8).
std::string withoutLastCharacter(const std::string& s) {
    if (s.empty()) return s;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte of the last character.
    // "A가" is four bytes: end goes 3, 2, 1 and the result is "A". Cutting a single byte would
    // leave a broken sequence.
    std::size_t end = s.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// Turns the key code, read as one Unicode code point, into UTF-8, so that it can be appended to a
// field's text: 65 gives "A".
std::string characterText(int code) {
    const char32_t ucs4 = static_cast<char32_t>(code);
    return QString::fromUcs4(&ucs4, 1).toStdString();
}

}  // namespace

// Builds the controls and connects them, without captions or data; those come in Form_Load. Each
// control gets the form or a tab's frame as its parent, so hiding a frame hides the tab's controls
// with it.
frmCodeMgmt::frmCodeMgmt() {
    using namespace velt::forms;
    setSubjectDialogLook(*this, kFormWidth, kFormHeight);

    // The loop below tops the strip up to five tabs and does not blindly add five, so a tab the
    // strip already has is counted. LoadCodeTab pairs tab numbers 1 to 5 with its five frames.
    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(120, 240, 6675, 6930);
    while (TabStrip1->Tabs().Count() < 5) TabStrip1->Tabs().Add();

    // A label sits 45 below the top of its field and is 255 high, which places it within the
    // field's 315: in row 0 the label spans 345 to 600 and the field 300 to 615.
    const auto label = [](QWidget* parent, int row, Label*& out) {
        out = new Label(parent);
        out->Move(kLabelLeft, 300 + row * kRowPitch + 45, kLabelWidth, 255);
    };
    const auto field = [](QWidget* parent, int row, int width, TextBox*& out) {
        out = new TextBox(parent);
        out->Move(kFieldLeft, 300 + row * kRowPitch, width, kFieldHeight);
    };
    // Frames share one place and start hidden; LoadCodeTab is what brings one of them into view.
    const auto frame = [this](Frame*& out) {
        out = new Frame(this);
        out->Move(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
        out->setVisible(false);
    };
    // rows is the number of entry rows above the list. With the three country rows the top is 300
    // + 1200 + 120 = 1620 and the height 6075 - 1620 = 4455. The list has check boxes because
    // cmdDelete_Click collects the ticked items, while a click fills the entry fields.
    const auto listBelow = [](QWidget* parent, int rows, ListBox*& out) {
        out = new ListBox(parent, vbListBoxCheckbox);
        const int top = 300 + rows * kRowPitch + 120;
        out->Move(kListLeft, top, kListWidth, kListBottom - top);
    };

    // Tab 1: the country list of the whole database.
    frame(FraCountry);
    label(FraCountry, 0, lblCountryCode);
    field(FraCountry, 0, 1200, txtCountryCode);
    label(FraCountry, 1, lblCountryName);
    field(FraCountry, 1, 3975, txtCountryName);
    label(FraCountry, 2, lblCountryNameEn);
    field(FraCountry, 2, 3975, txtCountryNameEn);
    listBelow(FraCountry, 3, lstCountry);

    // Tab 2: technology codes in four levels.
    frame(fraTech);
    label(fraTech, 0, lblTechCode);
    field(fraTech, 0, 1200, txtTechCode);
    // A technology code has four characters at most (typing refuses a
    // fifth; this also bounds what is pasted).
    txtTechCode->setMaxLength(4);
    label(fraTech, 1, lblTech1);
    field(fraTech, 1, 3975, txtTech1);
    label(fraTech, 2, lblTech2);
    field(fraTech, 2, 3975, txtTech2);
    label(fraTech, 3, lblTech3);
    field(fraTech, 3, 3975, txtTech3);
    label(fraTech, 4, lblTech4);
    field(fraTech, 4, 3975, txtTech4);
    msgGrid = new velt::grid::FlexGrid(fraTech);
    {
        const int top = 300 + 5 * kRowPitch + 120;
        msgGrid->setLeft(kListLeft);
        msgGrid->setTop(top);
        msgGrid->setWidth(kListWidth);
        msgGrid->setHeight(kListBottom - top);
    }
    // Column 0 holds the code itself, so it is an ordinary column and not a fixed heading. fillTab
    // sets this again whenever it resizes the grid.
    msgGrid->setFixedCols(0);

    // Tab 3: technology characteristics (codes alone).
    frame(fraValue);
    label(fraValue, 0, lblValueCode);
    field(fraValue, 0, 1200, txtValueCode);
    listBelow(fraValue, 1, lstValue);

    // Tab 4: importance grades.
    frame(fraImp);
    label(fraImp, 0, lblImpCode);
    field(fraImp, 0, 1200, txtImpCode);
    label(fraImp, 1, lblImpName);
    field(fraImp, 1, 3975, txtImpName);
    listBelow(fraImp, 2, lstImp);

    // Tab 5: technology component terms with their synonyms, one per line.
    frame(fraT);
    label(fraT, 0, lblT1);
    field(fraT, 0, 3975, txtT1);
    label(fraT, 1, lblT2);
    // The synonyms field is 1200 high in place of one row, so the grid below starts at 300 + 400 +
    // 1200 + 120 = 2020 and not at a multiple of the row pitch.
    txtT2 = new TextBox(fraT);
    txtT2->setMultiLine(true);
    txtT2->Move(kFieldLeft, 300 + kRowPitch, 3975, 1200);
    msgGrid1 = new velt::grid::FlexGrid(fraT);
    {
        const int top = 300 + kRowPitch + 1200 + 120;
        msgGrid1->setLeft(kListLeft);
        msgGrid1->setTop(top);
        msgGrid1->setWidth(kListWidth);
        msgGrid1->setHeight(kListBottom - top);
    }
    msgGrid1->setFixedCols(0);

    // The buttons, from the left: (help, hidden), Save, Delete, copy, Close.
    const int buttonTop = 7380;
    // From Save on, the buttons stand 1260 apart with a width of 1200, which leaves gaps of 60.
    // The last one ends at 6795, inside the form's 6915.
    cmdHelp = new CommandButton(this);
    cmdHelp->Move(360, buttonTop, 1200, 375);
    cmdSave = new CommandButton(this);
    cmdSave->Move(1815, buttonTop, 1200, 375);
    cmdDelete = new CommandButton(this);
    cmdDelete->Move(3075, buttonTop, 1200, 375);
    cmdCodeCopy = new CommandButton(this);
    cmdCodeCopy->Move(4335, buttonTop, 1200, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(5595, buttonTop, 1200, 375);

    on(TabStrip1, &TabStrip::Click, this, [this] { TabStrip1_Click(); });
    on(lstCountry, &ListBox::Click, this, [this] { lstCountry_Click(); });
    on(lstValue, &ListBox::Click, this, [this] { lstValue_Click(); });
    on(lstImp, &ListBox::Click, this, [this] { lstImp_Click(); });
    QObject::connect(msgGrid, &velt::grid::FlexGrid::Click, this, [this] { msgGrid_Click(); });
    QObject::connect(msgGrid1, &velt::grid::FlexGrid::Click, this, [this] { msgGrid1_Click(); });
    // Connected without the helper above because the key is passed by reference: the handler sets
    // it to 0 to swallow a key, and that change has to reach the text box.
    QObject::connect(txtTechCode, &TextBox::KeyPress, this,
                     [this](int& keyAscii) { runUserHandler([&] { txtTechCode_KeyPress(keyAscii); }); });
    on(cmdSave, &CommandButton::Click, this, [this] { cmdSave_Click(); });
    on(cmdDelete, &CommandButton::Click, this, [this] { cmdDelete_Click(); });
    on(cmdCodeCopy, &CommandButton::Click, this, [this] { cmdCodeCopy_Click(); });
    on(cmdClose, &CommandButton::Click, this, [this] { cmdClose_Click(); });
}

void frmCodeMgmt::Form_Load() {
    // The window's own texts first: they need nothing of the database, so a
    // window whose reading fails still reads whole and can be closed.
    setCaption(subjectDialogCaption(""));
    setWidth(kFormWidth);
    setHeight(kFormHeight);
    centreOnScreen(*this);
    TabStrip1->Tabs(kTabCountry).setCaption(LoadResString(1169));
    TabStrip1->Tabs(kTabTech).setCaption(LoadResString(1170));
    TabStrip1->Tabs(kTabValue).setCaption(LoadResString(1210));
    TabStrip1->Tabs(kTabImportance).setCaption(LoadResString(1172));
    TabStrip1->Tabs(kTabTerm).setCaption(LoadResString(1219));
    lblCountryCode->setCaption(LoadResString(1169));
    lblCountryName->setCaption(LoadResString(1173));
    lblCountryNameEn->setCaption(LoadResString(1174));
    lblTechCode->setCaption(LoadResString(1175));
    lblTech1->setCaption(LoadResString(1176));
    lblTech2->setCaption(LoadResString(1177));
    lblTech3->setCaption(LoadResString(1178));
    lblTech4->setCaption(LoadResString(1179));
    lblValueCode->setCaption(LoadResString(1210));
    lblImpCode->setCaption(LoadResString(1172));
    lblImpName->setCaption(LoadResString(1181));
    lblT1->setCaption(LoadResString(1219));
    lblT2->setCaption(LoadResString(1224));
    cmdSave->setCaption(LoadResString(1182));
    cmdDelete->setCaption(LoadResString(1183));
    cmdCodeCopy->setCaption(LoadResString(1184));
    cmdClose->setCaption(LoadResString(1251));
    cmdHelp->setCaption(LoadResString(1252));
    cmdHelp->setVisible(false);

    // strSubjectName and lngRootId are settled here, before any tab is loaded, because fillTab,
    // Save, Delete and the code lookup all use the root id. On failure the method returns with no
    // tab loaded, after ending the busy state itself, since the EndBusy at the end is then not
    // reached.
    try {
        EnsureDatabase();
        // The walk to the top-level subject (GetRootId) stages its steps in
        // a scratch table: a private one, which a file that can only be read
        // here takes as well as any, and no other program empties.
        usePrivateScratchTables(sharedConn().conn());
        strSubjectName = GetSubjectName(lngSubjectId);
        lngRootId = GetRootId(lngSubjectId);
        setCaption(subjectDialogCaption(strSubjectName));
    } catch (const std::exception& e) {
        EndBusy();
        closeSharedRsIfOpen();
        velt::forms::MsgBox(std::string(kCodesReadFailed) + "\n" + ErrorReason(e),
                            velt::forms::vbExclamation + velt::forms::vbOKOnly, kMessageTitle);
        return;
    }
    // Loads the tab the opener put into intTabIndex. A value outside the known tabs loads nothing,
    // because LoadCodeTab returns at once.
    RefreshCodeTab();
    EndBusy();
}

void frmCodeMgmt::ReloadCodeMgmt() {
    RefreshCodeTab();
}

// Goes through LoadCodeTab, so an unsaved entry in the fields survives this reload too.
void frmCodeMgmt::RefreshCodeTab() {
    LoadCodeTab(intTabIndex);
}

// The tab the strip has selected, counted from 1 like the kTab constants. Save and Delete act on
// this one, while intTabIndex is the tab last loaded; LoadCodeTab brings the two together.
std::int16_t frmCodeMgmt::selectedTab() {
    return static_cast<std::int16_t>(TabStrip1->SelectedItem().Index());
}

void frmCodeMgmt::TabStrip1_Click() {
    // LoadCodeTab moves the strip's selection itself. If that raises Click, the flag stops the
    // handler from starting a second load inside the first.
    if (m_switchingTab) return;
    LoadCodeTab(selectedTab());
}

void frmCodeMgmt::LoadCodeTab(std::int16_t tab) {
    if (tab < kTabCountry || tab > kTabTerm) return;
    // An entry typed on the tab and not saved stays in its fields: the list
    // is read afresh around it.
    const bool keepTyped = hasUnsavedEntry(tab);
    // Must be set before the fields are filled: noteShownEntry files its snapshot under
    // intTabIndex, and takeTechRow and takeTermRow call it during this load. Set later, the texts
    // would be filed under the tab left behind.
    intTabIndex = tab;
    // After a click the strip already stands on the tab. This matters for loads started from code,
    // such as the first one or the reload after a copy.
    if (selectedTab() != tab) {
        m_switchingTab = true;
        TabStrip1->setSelectedItem(tab);
        m_switchingTab = false;
    }
    // Position i belongs to tab i + 1, so the order must follow the tab numbers: tab 3 shows
    // frames[2], which is fraValue.
    velt::forms::Frame* frames[] = {FraCountry, fraTech, fraValue, fraImp, fraT};
    for (int i = 0; i < 5; ++i) {
        if (i + 1 == tab) {
            frames[i]->Move(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
            frames[i]->setVisible(true);
            frames[i]->raise();
        } else {
            frames[i]->setVisible(false);
        }
    }
    // The country table is read without a root id and so is common to all subjects, hence no
    // copying from this tab. The lists are emptied here because fillTab appends to them; the grids
    // are resized and overwritten there instead.
    if (tab == kTabCountry) {
        lstCountry->Clear();
        cmdCodeCopy->setEnabled(false);
    } else {
        if (tab == kTabValue) lstValue->Clear();
        if (tab == kTabImportance) lstImp->Clear();
        cmdCodeCopy->setEnabled(true);
    }
    try {
        EnsureDatabase();
        fillTab(tab);
        if (!keepTyped) setFieldsAfterLoad(tab);
    } catch (const std::exception& e) {
        // fillTab may have thrown with the shared recordset still open, so it is closed here
        // before anything else needs it. Nothing is thrown further: the form stays usable.
        EndBusy();
        closeSharedRsIfOpen();
        velt::forms::MsgBox(std::string(kCodesReadFailed) + "\n" + ErrorReason(e),
                            velt::forms::vbExclamation + velt::forms::vbOKOnly, kMessageTitle);
    }
    // The texts now in the fields become the tab's baseline. When a typed entry was kept, the old
    // baseline has to stay, or the entry would stop counting as unsaved and closing would drop it
    // without asking.
    if (!keepTyped) noteShownEntry();
}

// Reads the tab's table through the shared recordset into the arrays and list, or straight into
// the grid. It catches nothing itself; LoadCodeTab handles a failure. Column order in each SELECT
// matters, because the fields are picked up by position below.
void frmCodeMgmt::fillTab(std::int16_t tab) {
    velt::db::Recordset& rs = sharedRs();
    const velt::db::Params root{lngRootId};
    std::string sql;
    switch (tab) {
        case kTabCountry:
            sql = "SELECT country_code, country_name, country_name_en FROM Country ORDER BY country_code";
            sharedConn().openRecordset(rs, sql);
            break;
        case kTabTech:
            sql =
                "SELECT code, class1_name, class2_name, class3_name, class4_name FROM CodeTech "
                "WHERE root_id = ? ORDER BY code";
            sharedConn().openRecordset(rs, sql, root);
            break;
        case kTabValue:
            sql = "SELECT code FROM CodeValue WHERE root_id = ? ORDER BY code";
            sharedConn().openRecordset(rs, sql, root);
            break;
        case kTabImportance:
            sql = "SELECT code, code_name FROM CodeImportance WHERE root_id = ? ORDER BY code";
            sharedConn().openRecordset(rs, sql, root);
            break;
        case kTabTerm:
            sql = "SELECT code, alias FROM CodeT WHERE root_id = ? ORDER BY code";
            sharedConn().openRecordset(rs, sql, root);
            break;
    }
    const int n = static_cast<int>(rs.recordCount());

    if (tab == kTabCountry || tab == kTabValue || tab == kTabImportance) {
        // One element more than there are rows, all empty at first. With an empty table n is 0 and
        // the vector still has element 0, so setFieldsAfterLoad can take entry 0 and simply blanks
        // the fields.
        const auto fresh = [n](std::vector<std::string>& a) { a.assign(static_cast<std::size_t>(n) + 1, {}); };
        if (tab == kTabCountry) {
            intCountryCount = n;
            fresh(strCountryCodes);
            fresh(strCountryNames);
            fresh(strCountryNamesEn);
        } else if (tab == kTabValue) {
            intValueCount = n;
            fresh(strValueCodes);
        } else {
            intImpCount = n;
            fresh(strImpCodes);
            fresh(strImpNames);
        }
        velt::forms::ListBox* list = tab == kTabCountry ? lstCountry : tab == kTabValue ? lstValue : lstImp;
        // Painting is held back while the items go in one by one, so a long list does not redraw
        // for each of them.
        list->setUpdatesEnabled(false);
        // Item i of the list and element i of the arrays are written in the same pass. The click
        // handlers and cmdDelete_Click rely on this match to get from a list position to a code,
        // so the list must not be sorted or filtered on its own.
        for (std::size_t i = 0; !rs.eof(); ++i, rs.moveNext()) {
            const std::string code = text(rs.field(0));
            if (tab == kTabCountry) {
                strCountryCodes[i] = code;
                strCountryNames[i] = text(rs.field(1));
                strCountryNamesEn[i] = text(rs.field(2));
                // The item text is for reading only, for example "ZZ(Name)". The code is taken
                // from the array and never parsed back out of this text.
                list->AddItem(code + "(" + strCountryNames[i] + ")");
            } else if (tab == kTabValue) {
                strValueCodes[i] = code;
                list->AddItem(code);
            } else {
                strImpCodes[i] = code;
                strImpNames[i] = text(rs.field(1));
                list->AddItem(code + "(" + strImpNames[i] + ")");
            }
        }
        list->setUpdatesEnabled(true);
    } else {
        velt::grid::FlexGrid* grid = tab == kTabTech ? msgGrid : msgGrid1;
        const int cols = tab == kTabTech ? 5 : 2;
        // One row more than the records, for the heading: three records give four rows, with the
        // data in rows 1 to 3.
        grid->setRows(n + 1);
        grid->setCols(cols);
        grid->setFixedRows(1);
        grid->setFixedCols(0);
        if (tab == kTabTech) {
            for (int c = 0; c < 5; ++c) {
                grid->setColWidth(c, 1200);
                // Strings 1175 to 1179 are the ones Form_Load puts on the five entry labels, so
                // each column carries the heading of the field it fills.
                grid->setTextMatrix(0, c, LoadResString(1175 + c));
            }
        } else {
            grid->setColWidth(0, 2000);
            grid->setColWidth(1, 6000);
            grid->setTextMatrix(0, 0, LoadResString(1219) + LoadResString(1191));
            grid->setTextMatrix(0, 1, LoadResString(1224));
        }
        // Data starts under the heading row, and column c takes field c of the SELECT. takeTechRow
        // and takeTermRow read the cells back in that same order.
        for (int r = 1; !rs.eof(); ++r, rs.moveNext()) {
            for (int c = 0; c < cols; ++c) grid->setTextMatrix(r, c, text(rs.field(c)));
            grid->setRowHeight(r, kGridRowHeight);
        }
    }
    rs.close();
}

// Chooses what the entry fields show after a load. With no code saved yet on the tab it takes the
// first entry; otherwise it looks for an entry to show again and leaves the fields alone when none
// matches. LoadCodeTab skips this when a typed entry must be kept.
void frmCodeMgmt::setFieldsAfterLoad(std::int16_t tab) {
    switch (tab) {
        case kTabCountry:
        case kTabValue:
        case kTabImportance: {
            // On the list tabs the remembered code only tells whether something was saved; the
            // search below goes by the text in the code field.
            const std::string& remembered = tab == kTabCountry ? strSavedCountryCode
                                            : tab == kTabValue ? strSavedValueCode
                                                               : strSavedImpCode;
            const std::vector<std::string>& codes = tab == kTabCountry ? strCountryCodes
                                                    : tab == kTabValue ? strValueCodes
                                                                       : strImpCodes;
            const int count = tab == kTabCountry ? intCountryCount : tab == kTabValue ? intValueCount : intImpCount;
            const auto take = [&](std::size_t i) {
                if (tab == kTabCountry) {
                    txtCountryCode->setText(strCountryCodes[i]);
                    txtCountryName->setText(strCountryNames[i]);
                    txtCountryNameEn->setText(strCountryNamesEn[i]);
                } else if (tab == kTabValue) {
                    txtValueCode->setText(strValueCodes[i]);
                } else {
                    txtImpCode->setText(strImpCodes[i]);
                    txtImpName->setText(strImpNames[i]);
                }
            };
            if (remembered.empty()) {
                // On an empty table this is the spare empty element, so the fields are blanked.
                take(0);
                return;
            }
            // The entry of the code the field holds now, exactly as typed.
            velt::forms::TextBox* codeField = tab == kTabCountry ? txtCountryCode
                                              : tab == kTabValue ? txtValueCode
                                                                 : txtImpCode;
            const std::string typed = codeField->Text();
            velt::forms::ListBox* list = tab == kTabCountry ? lstCountry : tab == kTabValue ? lstValue : lstImp;
            for (int i = 0; i < count; ++i) {
                if (codes[static_cast<std::size_t>(i)] == typed) {
                    take(static_cast<std::size_t>(i));
                    // Ticks the item as well as showing it. Selected is also the state
                    // cmdDelete_Click collects.
                    list->setSelected(i, true);
                    return;
                }
            }
            return;
        }
        case kTabTech:
        case kTabTerm: {
            velt::grid::FlexGrid* grid = tab == kTabTech ? msgGrid : msgGrid1;
            // Only the heading row is there, so there is no entry to take and the fields keep
            // their texts.
            if (grid->Rows() < 2) return;
            const std::string& remembered = tab == kTabTech ? strSavedTechCode : strSavedTCode;
            if (remembered.empty()) {
                if (tab == kTabTech)
                    takeTechRow(1);
                else
                    takeTermRow(1);
                grid->setRow(1);
                // Selects row 1 from its second column to the last. min guards against a grid with
                // a single column. Row and RowSel both end at 1, so the range cmdDelete_Click
                // reads is this one row.
                grid->setCol(std::min(1, grid->Cols() - 1));
                grid->setRowSel(1);
                grid->setColSel(grid->Cols() - 1);
                return;
            }
            // Unlike the list tabs, the grids are searched for the remembered code itself,
            // starting below the heading.
            for (int r = 1; r < grid->Rows(); ++r) {
                if (grid->TextMatrix(r, 0) == remembered) {
                    if (tab == kTabTech)
                        takeTechRow(r);
                    else
                        takeTermRow(r);
                    return;
                }
            }
            return;
        }
    }
}

// Copies one data row into the entry fields, replacing what was there, and notes it as shown so
// that it does not count as a typed entry. Callers must pass a row from 1 to Rows() - 1; row 0
// would put the headings into the fields.
void frmCodeMgmt::takeTechRow(int row) {
    txtTechCode->setText(msgGrid->TextMatrix(row, 0));
    txtTech1->setText(msgGrid->TextMatrix(row, 1));
    txtTech2->setText(msgGrid->TextMatrix(row, 2));
    txtTech3->setText(msgGrid->TextMatrix(row, 3));
    txtTech4->setText(msgGrid->TextMatrix(row, 4));
    noteShownEntry();
}

// The term tab's counterpart of takeTechRow. The alias text goes into the field as the grid holds
// it; the way back, on Save, runs through joinSynonymLines.
void frmCodeMgmt::takeTermRow(int row) {
    txtT1->setText(msgGrid1->TextMatrix(row, 0));
    txtT2->setText(msgGrid1->TextMatrix(row, 1));
    noteShownEntry();
}

void frmCodeMgmt::lstCountry_Click() {
    const int i = lstCountry->ListIndex();
    // A negative index means no item. An index equal to the count would still be in bounds, since
    // the arrays have one spare empty element.
    if (i < 0 || i > intCountryCount) return;
    txtCountryCode->setText(strCountryCodes[static_cast<std::size_t>(i)]);
    txtCountryName->setText(strCountryNames[static_cast<std::size_t>(i)]);
    txtCountryNameEn->setText(strCountryNamesEn[static_cast<std::size_t>(i)]);
    noteShownEntry();
}

// The table holds codes alone, so there is a single field to fill. The index follows the same rule
// as in lstCountry_Click.
void frmCodeMgmt::lstValue_Click() {
    const int i = lstValue->ListIndex();
    if (i < 0 || i > intValueCount) return;
    txtValueCode->setText(strValueCodes[static_cast<std::size_t>(i)]);
    noteShownEntry();
}

void frmCodeMgmt::lstImp_Click() {
    const int i = lstImp->ListIndex();
    if (i < 0 || i > intImpCount) return;
    txtImpCode->setText(strImpCodes[static_cast<std::size_t>(i)]);
    txtImpName->setText(strImpNames[static_cast<std::size_t>(i)]);
    noteShownEntry();
}

void frmCodeMgmt::msgGrid_Click() {
    const int r = msgGrid->Row();
    // Keeps out the heading row, and with it a grid that has no data rows.
    if (r >= 1 && r < msgGrid->Rows()) takeTechRow(r);
}

void frmCodeMgmt::msgGrid1_Click() {
    const int r = msgGrid1->Row();
    if (r >= 1 && r < msgGrid1->Rows()) takeTermRow(r);
}

// Proposes the four level names while a technology code is typed. It runs before the key takes
// effect, so it works out the coming text itself. The proposed names are not noted as shown, so
// together with the code they count as an unsaved entry.
void frmCodeMgmt::txtTechCode_KeyPress(int& KeyAscii) {
    // The text the field will hold, the key acting at the end of it.
    std::string code = txtTechCode->Text();
    if (KeyAscii == velt::forms::vbKeyBack) {
        code = withoutLastCharacter(code);
    } else {
        // A fifth character is swallowed by setting the key to 0, and the names stay as they are.
        // Backspace is handled before this test, so a full field can still be shortened.
        if (utf8Length(code) >= 4) {
            KeyAscii = 0;
            return;
        }
        code += characterText(KeyAscii);
    }
    const std::size_t n = utf8Length(code);
    velt::forms::TextBox* names[] = {txtTech1, txtTech2, txtTech3, txtTech4};
    // The last character has been removed: names proposed for the former code go too, without
    // asking the database.
    if (n == 0) {
        for (velt::forms::TextBox* box : names) box->setText("");
        return;
    }
    // A longer stored code shortened by backspace proposes nothing.
    if (n > 4) return;
    std::optional<std::array<std::string, 4>> found;
    try {
        EnsureDatabase();
        found = lookupTechNames(lngRootId, code);
    } catch (const std::exception& e) {
        // The lookup may have left the shared recordset open. The key is not touched, so the
        // character still goes into the field although no names could be proposed.
        closeSharedRsIfOpen();
        ShowActionFailed(e.what());
        return;
    }
    // No proposal for this code, so names already typed by hand are left standing.
    if (!found) return;
    // Only as many levels as the code has characters are filled. For "A1" n is 2: the first two
    // names come from the lookup and the third and fourth are emptied, which clears names left
    // from a longer code.
    for (std::size_t level = 0; level < 4; ++level) names[level]->setText(level < n ? (*found)[level] : "");
}

// Empties the tab's fields and notes the empty state as shown, so blank fields do not count as
// unsaved. The note goes to intTabIndex, so the tab passed must be the one last loaded; both
// callers run LoadCodeTab(tab) just before.
void frmCodeMgmt::clearEntryFields(std::int16_t tab) {
    switch (tab) {
        case kTabCountry:
            txtCountryCode->setText("");
            txtCountryName->setText("");
            txtCountryNameEn->setText("");
            break;
        case kTabTech:
            txtTechCode->setText("");
            txtTech1->setText("");
            txtTech2->setText("");
            txtTech3->setText("");
            txtTech4->setText("");
            break;
        case kTabValue:
            txtValueCode->setText("");
            break;
        case kTabImportance:
            txtImpName->setText("");
            txtImpCode->setText("");
            break;
        case kTabTerm:
            txtT1->setText("");
            txtT2->setText("");
            break;
    }
    noteShownEntry();
}

// Checks the code, writes the entry in one transaction, then reloads the tab and empties its
// fields. Each early return leaves the fields and their snapshot untouched, so the entry is still
// there and still counts as unsaved.
void frmCodeMgmt::cmdSave_Click() {
    const std::int16_t tab = selectedTab();
    // The tab number indexes the two arrays below, so it has to be within 1 to 5.
    if (tab < kTabCountry || tab > kTabTerm) return;
    // The entry fields keep what was typed.
    if (RefuseWriteOnReadOnlyDatabase()) return;

    // String id of the word for the "empty code" message, by tab number; slot 0 is unused because
    // tabs count from 1. On tab 2 string 1175 goes into format 1186.
    static constexpr std::array<int, 6> kEmptyWord = {0, 1169, 1175, 1171, 1172, 1219};
    velt::forms::TextBox* codeFields[] = {nullptr, txtCountryCode, txtTechCode, txtValueCode, txtImpCode, txtT1};
    const std::string typed = codeFields[tab]->Text();
    // A code of blanks alone is refused as empty. The trimmed code is what is stored and
    // remembered.
    const std::string code = vbTrim(typed);
    if (code.empty()) {
        showWordMessage(1186, kEmptyWord[static_cast<std::size_t>(tab)]);
        return;
    }

    // Passed to saveCode by position, in the same order in which fillTab selects the name columns.
    // The names are not trimmed, and the characteristics tab passes an empty list because it has
    // codes alone.
    std::vector<std::string> names;
    switch (tab) {
        case kTabCountry:
            names = {txtCountryName->Text(), txtCountryNameEn->Text()};
            break;
        case kTabTech:
            names = {txtTech1->Text(), txtTech2->Text(), txtTech3->Text(), txtTech4->Text()};
            break;
        case kTabImportance:
            names = {txtImpName->Text()};
            break;
        case kTabTerm:
            names = {joinSynonymLines(txtT2->Text())};
            break;
        default:
            break;
    }

    // Whether the code is listed decides nothing here: the write updates the
    // code the table's key holds (also one that differs in letter case or in
    // the blanks around it) and adds the code otherwise.
    try {
        EnsureDatabase();
        // An exception from saveCode leaves the block before commit, so the transaction is not
        // kept. The handler below then only has to tell the user.
        WorkScope scope(sharedConn().conn());
        saveCode(tab, lngRootId, code, names);
        scope.commit();
    } catch (const std::exception& e) {
        ShowActionFailed(e.what());
        return;
    }

    // The entry is saved: the list read again shows it as before.
    noteShownEntry();
    // Remembered before the reload, because setFieldsAfterLoad reads it to decide between the
    // first entry and the one just saved.
    switch (tab) {
        case kTabCountry:
            strSavedCountryCode = code;
            break;
        case kTabTech:
            strSavedTechCode = code;
            break;
        case kTabValue:
            strSavedValueCode = code;
            break;
        case kTabImportance:
            strSavedImpCode = code;
            break;
        case kTabTerm:
            strSavedTCode = code;
            break;
    }
    // The order matters: the reload finds the saved entry again through the code still in the
    // field or the one remembered, and only then are the fields emptied for the next entry.
    // Emptying first would leave the list tabs nothing to search for.
    LoadCodeTab(tab);
    clearEntryFields(tab);
}

// Collects the chosen codes first, ticked items on a list tab or the selected rows on a grid tab,
// and then deletes them in one transaction. What stands in the entry fields plays no part in the
// choice.
void frmCodeMgmt::cmdDelete_Click() {
    const std::int16_t tab = selectedTab();
    if (tab < kTabCountry || tab > kTabTerm) return;
    if (RefuseWriteOnReadOnlyDatabase()) return;

    std::vector<std::string> codes;
    if (tab == kTabCountry || tab == kTabValue || tab == kTabImportance) {
        velt::forms::ListBox* list = tab == kTabCountry ? lstCountry : tab == kTabValue ? lstValue : lstImp;
        const std::vector<std::string>& listed = tab == kTabCountry ? strCountryCodes
                                                 : tab == kTabValue ? strValueCodes
                                                                    : strImpCodes;
        const int count = tab == kTabCountry ? intCountryCount : tab == kTabValue ? intValueCount : intImpCount;
        // Bounded by the count and not by the vector's size, so the spare empty element is never
        // read as a code.
        for (int i = 0; i < count && i < list->ListCount(); ++i)
            if (list->Selected(i)) codes.push_back(listed[static_cast<std::size_t>(i)]);
        if (codes.empty()) {
            showWordMessage(1110, tab == kTabCountry ? 1185 : tab == kTabValue ? 1171 : 1100);
            return;
        }
    } else {
        velt::grid::FlexGrid* grid = tab == kTabTech ? msgGrid : msgGrid1;
        // Row and RowSel are the two ends of the selection and may come in either order: dragged
        // up from row 5 to row 2 they give from = 2 and to = 5. The lower bound of 1 spares the
        // heading. On a grid with the heading alone, to is 0 and the loop does not run.
        const int from = std::max(1, std::min(grid->Row(), grid->RowSel()));
        const int to = std::min(grid->Rows() - 1, std::max(grid->Row(), grid->RowSel()));
        for (int r = from; r <= to; ++r) codes.push_back(grid->TextMatrix(r, 0));
    }

    try {
        EnsureDatabase();
        WorkScope scope(sharedConn().conn());
        // One scope covers all the codes: if the third of three fails, commit is not reached and
        // the first two are not deleted either.
        for (const std::string& code : codes) deleteCode(tab, lngRootId, code);
        scope.commit();
    } catch (const std::exception& e) {
        ShowActionFailed(e.what());
        return;
    }

    // With these empty, the reload of a list tab takes the plain first-entry path and ticks
    // nothing, so no item stands marked for a further Delete.
    strSavedCountryCode.clear();
    strSavedValueCode.clear();
    strSavedImpCode.clear();
    LoadCodeTab(tab);
    // Blanks the fields even when LoadCodeTab kept a typed entry in them.
    clearEntryFields(tab);
}

void frmCodeMgmt::cmdCodeCopy_Click() {
    // The copy writes the chosen codes into this tree's tables, nothing else.
    if (RefuseWriteOnReadOnlyDatabase()) return;
    // The dialog is a local object, which works because Show with vbModal returns only once it is
    // closed. For the same reason the editor pointer stays valid while the dialog uses it to have
    // this window reloaded.
    frmCodeCopy copy;
    copy.lngSubjectId = lngSubjectId;
    copy.strSubjectName = strSubjectName;
    copy.intTabIndex = intTabIndex;
    copy.editor = this;
    copy.Show(velt::forms::vbModal, this);
}

void frmCodeMgmt::cmdClose_Click() {
    // Asked here because Form_QueryUnload asks only when the close box is used; an Unload from
    // code passes there without a second question.
    if (!ConfirmDropEntry()) return;
    Unload();
}

void frmCodeMgmt::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // Setting Cancel to a value other than 0 keeps the window open.
    if (UnloadMode == velt::forms::vbFormControlMenu && !ConfirmDropEntry()) Cancel = 1;
}

// The one place that pairs fields with labels, used for the snapshots, the closing question and
// the kept edits, so a new entry field must be added here. The code's field must come first, since
// ConfirmDropEntry takes the front one as the code. An unknown tab gives an empty list.
std::vector<frmCodeMgmt::EntryField> frmCodeMgmt::entryFields(std::int16_t tab) const {
    switch (tab) {
        case kTabCountry:
            return {{lblCountryCode, txtCountryCode},
                    {lblCountryName, txtCountryName},
                    {lblCountryNameEn, txtCountryNameEn}};
        case kTabTech:
            return {{lblTechCode, txtTechCode},
                    {lblTech1, txtTech1},
                    {lblTech2, txtTech2},
                    {lblTech3, txtTech3},
                    {lblTech4, txtTech4}};
        case kTabValue:
            return {{lblValueCode, txtValueCode}};
        case kTabImportance:
            return {{lblImpCode, txtImpCode}, {lblImpName, txtImpName}};
        case kTabTerm:
            return {{lblT1, txtT1}, {lblT2, txtT2}};
    }
    return {};
}

// Texts are taken untrimmed, so an added blank already makes an entry differ from its snapshot.
std::vector<std::string> frmCodeMgmt::entryTexts(std::int16_t tab) const {
    std::vector<std::string> texts;
    for (const EntryField& field : entryFields(tab)) texts.push_back(field.box->Text());
    return texts;
}

void frmCodeMgmt::noteShownEntry() {
    // intTabIndex is public and written by the opener, so it is checked before it indexes the
    // array; slot 0 is unused.
    if (intTabIndex < kTabCountry || intTabIndex > kTabTerm) return;
    m_shownEntries[static_cast<std::size_t>(intTabIndex)] = entryTexts(intTabIndex);
}

bool frmCodeMgmt::hasUnsavedEntry(std::int16_t tab) const {
    if (!Loaded() || tab < kTabCountry || tab > kTabTerm) return false;
    const std::optional<std::vector<std::string>>& shown = m_shownEntries[static_cast<std::size_t>(tab)];
    // A tab without a snapshot was never loaded and so has nothing unsaved. Otherwise one
    // differing field is enough, and a text changed and then typed back to what it was no longer
    // counts.
    return shown && entryTexts(tab) != *shown;
}

std::vector<std::int16_t> frmCodeMgmt::tabsWithUnsavedEntries() const {
    std::vector<std::int16_t> tabs;
    for (std::int16_t tab = kTabCountry; tab <= kTabTerm; ++tab)
        if (hasUnsavedEntry(tab)) tabs.push_back(tab);
    return tabs;
}

bool frmCodeMgmt::hasUnsavedEntry() const {
    return !tabsWithUnsavedEntries().empty();
}

bool frmCodeMgmt::ConfirmDropEntry() {
    // Covers every tab and not just the one on view, since hidden tabs keep their typed entries.
    const std::vector<std::int16_t> tabs = tabsWithUnsavedEntries();
    if (tabs.empty()) return true;
    // "국가" 탭 ...: 국가코드 ZZ. / "국가", "기술분류" 탭 ...: 국가코드 ZZ, 기술코드 A1.
    std::string names, codes;
    for (const std::int16_t tab : tabs) {
        names += (names.empty() ? "\"" : ", \"") + TabStrip1->Tabs(tab).Caption() + "\"";
        const EntryField first = entryFields(tab).front();
        const std::string code = vbTrim(first.box->Text());
        // A tab whose code field is blank, where only a name was typed for instance, is still
        // named in the message but adds no code. When no tab has a code, the sentence ends with a
        // full stop straight after the tab names.
        if (!code.empty()) codes += (codes.empty() ? "" : ", ") + first.label->Caption() + " " + code;
    }
    std::string text = "코드관리의 " + names + " 탭에 저장하지 않은 입력이 있습니다";
    text += codes.empty() ? std::string(".") : ": " + codes + ".";
    // The second button, No, is the default, so pressing Enter keeps the window open. Any answer
    // other than Yes counts as staying.
    const int answer = velt::forms::MsgBox(
        text + "\n저장하지 않고 닫으시겠습니까?" + velt::kept::notKeptNote(*this),
        velt::forms::vbYesNo + velt::forms::vbQuestion + velt::forms::vbDefaultButton2, kMessageTitle);
    return answer == velt::forms::vbYes;
}

std::optional<velt::kept::Edits> frmCodeMgmt::editsToKeep() {
    const std::vector<std::int16_t> tabs = tabsWithUnsavedEntries();
    // No value means there is nothing to keep. It is the same test that lets ConfirmDropEntry pass
    // without a question.
    if (tabs.empty()) return std::nullopt;
    // A line for each field of each tab holding an entry.
    velt::kept::Sheet sheet{"코드관리", {"탭", "항목", "입력"}, {}};
    for (const std::int16_t tab : tabs)
        for (const EntryField& field : entryFields(tab))
            sheet.rows.push_back({TabStrip1->Tabs(tab).Caption(), field.label->Caption(), field.box->Text()});
    // Fields that were not changed are in the sheet too, so a changed name is kept together with
    // the code it belongs to. The title carries the subject's name, which stays empty if Form_Load
    // could not read it.
    return velt::kept::Edits{"코드관리 " + strSubjectName, {std::move(sheet)}};
}

}  // namespace velt::mgr::codes
