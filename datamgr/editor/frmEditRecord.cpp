// The record editor's fields (combos, the text area, change tracking), its
// lists and their overlay editor, the display of a record, the move from
// record to record, the write of the shown record and the commands on it.

#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/LineBreaks.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/editor/frmEdit.h"
#include "platform/db/Recordset.h"
#include "platform/forms/MsgBox.h"
#include "shared/ValueRecordEditor.h"

#include <QString>

#include <algorithm>

namespace velt::mgr::editor {

namespace {

using velt::forms::MsgBox;

// Row 0 holds the headings, so a cleared list has 14 lines to type into.
constexpr int kEmptyListRows = 15;
// Added to the number of entries with the heading row included: 3 entries give 13 rows, which are
// the headings, the 3 entries and 9 blank lines.
constexpr int kFreeRows = 10;

// Null and empty values both become an empty text, so the display code can test and show a column
// without asking whether it was set.
std::string textOf(const velt::db::Variant& value) {
    return value.isNull() || value.isEmpty() ? std::string() : value.toString();
}

// Replaces the first occurrence alone; a text without the placeholder comes back unchanged.
std::string replaceFirst(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// A combo's kind for a focus name: "ApplNation" is the nation combo "Appl".
std::string comboKind(const std::string& name) {
    const std::string suffix = "Nation";
    // The name must be longer than the suffix: "Nation" by itself stays as it is and does not
    // become an empty kind.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

}  // namespace

// Progress window and hourglass go before the message comes up, so a caller's catch block, such as
// the one in saveAll, needs no clean-up of its own for them.
void frmEdit::showFailure(const std::string& head, const std::exception& error) {
    progressClose();
    ShowDefaultPointer();
    MsgBox(head + "\n" + ErrorReason(error), velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
}

// ------------------------------------------------------------------ combos

void frmEdit::FillNationCombos() {
    // The four nation combos share one code list. They are cleared and filled together so that
    // entry i of each of them stands for strNationCodes[i].
    for (velt::forms::ComboBox* combo : {cboApplNation, cboPublicNation, cboAnnoNation, cboRegNation}) combo->Clear();
    strNationCodes.clear();
    gstrSQL = "SELECT country_code, country_name FROM Country ORDER BY country_code";
    velt::db::Recordset rs(sharedConn().conn(), gstrSQL);
    for (; !rs.eof(); rs.moveNext()) {
        const std::string code = textOf(rs[0]);
        const std::string entry = code + "(" + textOf(rs[1]) + ")";
        for (velt::forms::ComboBox* combo : {cboApplNation, cboPublicNation, cboAnnoNation, cboRegNation})
            combo->AddItem(entry);
        // Once per country, not once per combo: a push inside the loop above would put the codes
        // out of step with the list positions.
        strNationCodes.push_back(code);
    }
}

// The statement must take the root id as its single parameter and return the code first, followed
// by nameColumns name columns. Codes and entries are added in the same pass, so a list position is
// also the index into codes.
void frmEdit::fillCodeCombo(velt::forms::ComboBox* combo, std::vector<std::string>& codes, const std::string& sql,
                            int nameColumns) {
    combo->Clear();
    codes.clear();
    gstrSQL = sql;
    velt::db::Recordset rs(sharedConn().conn(), gstrSQL, {lngSubjectRootId});
    for (; !rs.eof(); rs.moveNext()) {
        const std::string code = textOf(rs[0]);
        // The entry shows the code and its name, "A(핵심)"; the technology
        // codes name their classes joined with "-".
        std::string name;
        for (int i = 1; i <= nameColumns; ++i) {
            const std::string part = textOf(rs[i]);
            // Empty levels leave no stray "-": the code T1 with the names "A", "" and "C" shows as
            // "T1(A-C)", and with no names at all as plain "T1".
            if (part.empty()) continue;
            if (!name.empty()) name += "-";
            name += part;
        }
        combo->AddItem(name.empty() ? code : code + "(" + name + ")");
        codes.push_back(code);
    }
}

// The importance, technology and value lists belong to the root subject, so lngSubjectRootId must
// be set before this runs; the patent kinds come from the string table.
void frmEdit::FillCodeCombos() {
    cboPatentClass->Clear();
    strClassCodes.clear();
    // The order matters: the value program's build cuts this table after four entries, so a kind
    // inserted further up would push another one out of its list.
    const std::pair<int, const char*> kinds[] = {{1206, "11"}, {1207, "12"}, {1208, "21"},
                                                 {1209, "22"}, {1343, "31"}, {1344, "32"}};
    // The value program's build knows the first four kinds only.
    const std::size_t kindCount = m_value ? 4 : std::size(kinds);
    for (std::size_t i = 0; i < kindCount; ++i) {
        const auto& [id, code] = kinds[i];
        cboPatentClass->AddItem(LoadResString(id));
        strClassCodes.push_back(code);
    }
    fillCodeCombo(cboImportance, strImportanceCodes,
                  "SELECT code, code_name FROM CodeImportance WHERE root_id = ? ORDER BY code", 1);
    fillCodeCombo(cboTech, strTechCodes,
                  "SELECT code, class1_name, class2_name, class3_name, class4_name FROM CodeTech WHERE root_id = ? "
                  "ORDER BY code",
                  4);
    fillCodeCombo(cboValue, strValueCodes, "SELECT code, code_name FROM CodeValue WHERE root_id = ? ORDER BY code",
                  1);
}

// Takes a kind ("Appl") as well as a focus name ("ApplNation"), since comboKind strips the suffix.
// An unknown name gives null, which callers must test for or rule out beforehand.
frmEdit::CodeCombo* frmEdit::codeCombo(const std::string& kind) {
    const auto it = m_combos.find(comboKind(kind));
    return it == m_combos.end() ? nullptr : &it->second;
}

const frmEdit::CodeCombo* frmEdit::codeCombo(const std::string& kind) const {
    const auto it = m_combos.find(comboKind(kind));
    return it == m_combos.end() ? nullptr : &it->second;
}

// Shows a stored code in a combo. The earlier choice is wiped first, then the first entry with
// this code is selected; an empty code that matches no entry leaves the combo blank.
void frmEdit::selectCombo(CodeCombo& combo, const std::string& code) {
    combo.combo->setListIndex(-1);
    combo.combo->setText("");
    // Without this, an unlisted code kept for the previous record would be returned by comboCode
    // for this one and stored with it.
    combo.kept.clear();
    const std::vector<std::string>& codes = *combo.codes;
    // The shorter of the two lengths bounds the search, so neither the combo nor the code list is
    // read past its end.
    const int count = std::min<int>(combo.combo->ListCount(), static_cast<int>(codes.size()));
    for (int i = 0; i < count; ++i) {
        if (codes[i] == code) {
            combo.combo->setListIndex(i);
            return;
        }
    }
    // A code the list lacks (a country or code deleted since, a kind of its
    // own) stays as stored: shown in the combo's text and written back.
    // The value program's build shows a kind it does not know as an empty
    // field (the code is still kept).
    if (!code.empty()) {
        // With no entry selected, comboCode falls back on this value. A record holding the
        // unlisted code "ZZ" is therefore written back with "ZZ" and not with an empty field.
        combo.kept = code;
        if (!(m_value && combo.combo == cboPatentClass)) combo.combo->setText(code);
    }
}

void frmEdit::SelectNationCombo(const std::string& kind, const std::string& code) {
    // Other kinds are ignored here, which also keeps the lookup below from dereferencing null; it
    // relies on m_combos holding these four kinds.
    if (kind != "Appl" && kind != "Public" && kind != "Anno" && kind != "Reg") return;
    selectCombo(*codeCombo(kind), code);
}

void frmEdit::SelectCodeCombo(const std::string& kind, const std::string& code) {
    // The same guard as for the nations, for the four kinds whose combos hold codes of their own.
    if (kind != "PatentClass" && kind != "Importance" && kind != "Tech" && kind != "Value") return;
    selectCombo(*codeCombo(kind), code);
}

// The selected entry comes first and the kept code second, so choosing an entry replaces an
// unlisted code. An unknown kind gives an empty text.
std::string frmEdit::comboCode(const std::string& kind) const {
    const CodeCombo* combo = codeCombo(kind);
    if (!combo) return {};
    const int index = combo->combo->ListIndex();
    if (index >= 0 && index < static_cast<int>(combo->codes->size())) return (*combo->codes)[index];
    return combo->kept;
}

// ------------------------------------------------------- change tracking

std::string* frmEdit::slotOfChosenOption() {
    // The result points at the member itself: writing through it changes the text that
    // recordValues stores. It is null while none of the four options is chosen.
    if (optAbstract->Value()) return &strAbstract;
    if (optReview->Value()) return &strReview;
    if (optClaimScope->Value()) return &strClaimScope;
    if (optKeyword->Value()) return &strKeyword;
    return nullptr;
}

// Remembers the value on entry so that Field_LostFocus can tell a real change from a mere visit. A
// name missing from m_fields leaves the remembered field and value as they were.
void frmEdit::Field_GotFocus(const std::string& name) {
    const auto it = m_fields.find(name);
    if (it == m_fields.end()) return;
    strFocusField = name;
    m_oldValue = it->second.value();
}

void frmEdit::Field_LostFocus(const std::string& name) {
    if (strFocusField.empty()) return;
    if (name != strFocusField) return;
    // Emptied before the comparison, so an edit counts once: after settlePendingEdit has run this
    // for a command, the real focus event that follows finds no field and returns.
    strFocusField.clear();
    const auto it = m_fields.find(name);
    if (it == m_fields.end()) return;
    const std::string now = it->second.value();
    if (now == m_oldValue) return;
    // Counts the times a field was left changed, not the distinct fields: a title altered in two
    // separate visits adds 2.
    ++intChangeCount;
    // The other fields are read straight from their controls, but this box serves four texts in
    // turn. The slot it was filled from wins over the option chosen now, which may already be the
    // next one.
    if (name == "Other")
        if (std::string* slot = m_shownSlot ? m_shownSlot : slotOfChosenOption()) *slot = now;
}

void frmEdit::optText_Click() {
    if (m_loading) return;
    // A text typed and not yet left goes into the slot of the option that
    // was chosen when it was typed.
    if (strFocusField == "Other") Field_LostFocus("Other");
    // Moves on only after the old text has been put away; in the other order the typed text would
    // land in the slot of the newly chosen option.
    m_shownSlot = slotOfChosenOption();
    if (m_shownSlot) txtOther->setText(*m_shownSlot);
}

void frmEdit::txtApplNum_KeyPress(int& KeyAscii) {
    (void)KeyAscii;
    // Only explains why nothing happens: the number of an existing record is protected by the lock
    // that setEditMode puts on the box, not by this handler.
    if (strEditMode != "Edit") return;
    MsgBox(replaceFirst(LoadResString(1268), "%s", LoadResString(1083)), velt::forms::vbInformation);
}

// ------------------------------------------------------------------- lists

const frmEdit::ListSpec* frmEdit::listSpecOf(const velt::grid::FlexGrid* grid) const {
    for (const ListSpec& spec : m_lists)
        if (spec.grid == grid) return &spec;
    return nullptr;
}

velt::grid::FlexGrid* frmEdit::listNamed(const std::string& name) const {
    for (const ListSpec& spec : m_lists)
        if (name == spec.name) return spec.grid;
    return nullptr;
}

void frmEdit::hideCell() {
    txtCell->setVisible(false);
}

// Lays the one shared text box over the clicked cell. The cell is remembered by list name, row and
// column, and txtCell_LostFocus later writes the text back to that place.
void frmEdit::List_Click(velt::grid::FlexGrid* grid) {
    const ListSpec* spec = listSpecOf(grid);
    if (!spec) return;
    // The cell being edited is written back before the editor moves.
    if (strFocusField == "Cell") txtCell_LostFocus();
    // Overwritten only now, because the write-back above still needs the position of the previous
    // cell.
    m_cellGrid = spec->name;
    m_cellRow = grid->Row();
    m_cellCol = grid->Col();
    // A click on the headings opens no editor. The remembered row 0 also makes both focus handlers
    // of the cell box return early.
    if (m_cellRow < 1) return;
    const std::string text = grid->TextMatrix(m_cellRow, m_cellCol);
    txtCell->setText(text);
    txtCell->setVisible(true);
    txtCell->setWidth(grid->CellWidth());
    txtCell->setHeight(grid->CellHeight());
    // Each offset is measured from its own container, so the three are added up: a frame at 100, a
    // grid at 20 and a cell at 45 put the box at 165.
    txtCell->setTop(spec->frame->Top() + grid->Top() + grid->CellTop());
    txtCell->setLeft(spec->frame->Left() + grid->Left() + grid->CellLeft());
    txtCell->setSelStart(0);
    // Counted in QString characters, not bytes: "핵심" takes 6 bytes in UTF-8 but only 2 characters
    // to select.
    txtCell->setSelLength(static_cast<int>(QString::fromStdString(text).size()));
    // Brings the box to the front; otherwise the grid could cover it.
    txtCell->ZOrder(0);
    txtCell->SetFocus();
    // The focus event may come later (or not at all without a window): the
    // text at focus is taken here.
    txtCell_GotFocus();
}

void frmEdit::List_Scroll() {
    // The box would otherwise float over a different row. The remembered cell and its text stay,
    // so the edit is still written back when it is settled.
    hideCell();
}

void frmEdit::txtCell_GotFocus() {
    velt::grid::FlexGrid* grid = listNamed(m_cellGrid);
    if (!grid || m_cellRow < 1 || m_cellRow >= grid->Rows() || m_cellCol >= grid->Cols()) return;
    // List_Click calls this directly and the focus event may call it as well; whichever comes
    // first takes the old text and the other does nothing.
    if (strFocusField == "Cell") return;
    strFocusField = "Cell";
    m_oldValue = grid->TextMatrix(m_cellRow, m_cellCol);
}

void frmEdit::txtCell_LostFocus() {
    if (strFocusField.empty() || strFocusField != "Cell") return;
    // Emptied before the message below can open, so a focus event raised by that message does not
    // run the write-back again.
    strFocusField.clear();
    velt::grid::FlexGrid* grid = listNamed(m_cellGrid);
    // The list may have been refilled with fewer rows since the click; a position outside it is
    // dropped and not written.
    if (!grid || m_cellRow < 1 || m_cellRow >= grid->Rows() || m_cellCol >= grid->Cols()) return;
    const std::string text = txtCell->Text();
    const ListSpec* spec = listSpecOf(grid);
    // The patent's own lists are stored as "|"-joined texts: a "|" inside an
    // entry would split it and put the parallel lists out of step.
    if (spec && spec->ownList && text.find('|') != std::string::npos) {
        // The grid was not touched yet, so putting the old text back in the box undoes the entry
        // completely, and it does not count as a change.
        txtCell->setText(m_oldValue);
        MsgBox("목록의 항목에는 \"|\" 문자를 입력할 수 없습니다.", velt::forms::vbInformation + velt::forms::vbOKOnly,
               kMessageTitle);
        return;
    }
    grid->setTextMatrix(m_cellRow, m_cellCol, text);
    if (m_oldValue != text) ++intChangeCount;
}

// Blank rows are kept as pairs of empty texts, so element 0 is always grid row 1. That lets
// StoreRecord name the row that lacks its entry. One-column lists get an empty second text.
GridRows frmEdit::gridRows(const velt::grid::FlexGrid* grid) const {
    GridRows rows;
    const bool two = grid->Cols() > 1;
    for (int r = 1; r < grid->Rows(); ++r)
        rows.emplace_back(grid->TextMatrix(r, 0), two ? grid->TextMatrix(r, 1) : std::string());
    return rows;
}

// ----------------------------------------------------------------- display

void frmEdit::ClearRecord() {
    txtCell->setText("");
    hideCell();
    for (const ListSpec& spec : m_lists) {
        // Resizing alone is not relied on to empty the cells: each one below the headings is
        // blanked, since fillList skips empty entries and would leave old text showing there.
        spec.grid->setRows(kEmptyListRows);
        for (int r = 1; r < kEmptyListRows; ++r)
            for (int c = 0; c < spec.grid->Cols(); ++c) spec.grid->setTextMatrix(r, c, "");
    }
    for (velt::forms::TextBox* box : {txtTitle, txtApplNum, txtApplDate, txtPublicNum, txtPublicDate, txtAnnoNum,
                                      txtAnnoDate, txtRegNum, txtRegDate})
        box->setText("");
    // An empty code resets the selection and also the kept unlisted code of each combo.
    for (const char* kind : {"Appl", "Public", "Anno", "Reg", "PatentClass", "Importance", "Tech", "Value"})
        selectCombo(*codeCombo(kind), "");
    txtOther->setText("");
    // Ties the box to the option chosen now, so a text typed into a new record goes to the right
    // slot even if another option is clicked before the box is left.
    m_shownSlot = slotOfChosenOption();
    strAbstract.clear();
    strReview.clear();
    strClaimScope.clear();
    strKeyword.clear();
    txtYear->setText("");
    txtDrawing->setText("");
}

void frmEdit::fillList(velt::grid::FlexGrid* grid, const std::vector<std::string>& first,
                       const std::vector<std::string>* second) {
    const int n = static_cast<int>(first.size());
    grid->setRows(n + kFreeRows);
    for (int k = 0; k < n; ++k) {
        const std::string entry = vbTrim(first[k]);
        // A blank entry still uses up its row, which keeps the parallel list beside it: "A", "",
        // "B" with "KR", "", "US" fills rows 1 and 3 and leaves row 2 empty. A second list that is
        // too short gives empty texts.
        if (entry.empty()) continue;
        grid->setTextMatrix(k + 1, 0, entry);
        if (second && grid->Cols() > 1)
            grid->setTextMatrix(k + 1, 1, k < static_cast<int>(second->size()) ? (*second)[k] : std::string());
    }
}

// Unlike fillList, this writes the pairs as they come, untrimmed and with blank ones included.
void frmEdit::fillSideList(velt::grid::FlexGrid* grid, const GridRows& rows, bool twoColumns) {
    grid->setRows(static_cast<int>(rows.size()) + kFreeRows);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        grid->setTextMatrix(i + 1, 0, rows[i].first);
        if (twoColumns) grid->setTextMatrix(i + 1, 1, rows[i].second);
    }
}

// Shows the record at intCurPos of the chosen view, all or filtered. Labels and position are set
// before the database is read, so they hold even if the read fails.
void frmEdit::LoadRecord() {
    lblCount->setCaption(std::to_string(intFilterCount) + "/" + std::to_string(intTotalCount));
    ClearRecord();
    const bool all = optAll->Value();
    const std::int32_t count = all ? intTotalCount : intFilterCount;
    // Pulls the position back into the list after a deletion or a change of view: position 7 of 5
    // becomes 5, and an empty list gives 0. In the full view the next line lifts 0 to 1 when there
    // are records.
    intCurPos = std::min(count, intCurPos);
    if (all && intTotalCount > 0 && intCurPos < 1) intCurPos = 1;
    lblHsb->setCaption(std::to_string(intCurPos) + " / " + std::to_string(count));
    // New limits can move the bar and raise its change event; the flag keeps hsbEdit_Change from
    // asking about changes or loading a record in the middle of this one.
    m_settingScroll = true;
    hsbEdit->setMin(1);
    hsbEdit->setMax(count);
    m_settingScroll = false;
    try {
        EnsureDatabase();
        const ShownRow row = readRecordAt(lngSubjectId, !all, intCurPos);
        // With no row at this position the fields simply stay as ClearRecord left them, and the
        // empty number also skips the side lists further down.
        if (row.found) {
            auto text = [&](const char* column) { return textOf(row.value(column)); };
            txtTitle->setText(text("title"));
            txtApplNum->setText(textOf(row.value("appl_num")));
            txtApplDate->setText(text("appl_date"));
            SelectNationCombo("Appl", text("appl_country"));
            txtPublicNum->setText(text("public_num"));
            txtPublicDate->setText(text("public_date"));
            SelectNationCombo("Public", text("public_country"));
            txtAnnoNum->setText(text("anno_num"));
            txtAnnoDate->setText(text("anno_date"));
            SelectNationCombo("Anno", text("anno_country"));
            txtRegNum->setText(text("reg_num"));
            txtRegDate->setText(text("reg_date"));
            SelectNationCombo("Reg", text("reg_country"));
            const std::pair<const char*, const char*> codes[] = {{"PatentClass", "patent_class"},
                                                                 {"Importance", "code_importance"},
                                                                 {"Tech", "code_tech"},
                                                                 {"Value", "code_value"}};
            // Empty codes need no call, because ClearRecord has already reset these combos.
            for (const auto& [kind, column] : codes)
                if (!text(column).empty()) SelectCodeCombo(kind, text(column));

            const std::tuple<velt::grid::FlexGrid*, const char*, const char*> lists[] = {
                {msgInventor, "inventors", "inventors_country"},
                {msgAssignee, "assignees", "assignees_country"},
                {msgPriority, "priority_nums", "priority_dates"},
                {msgFamily, "families", nullptr},
                {msgIpc, "ipc", nullptr},
                {msgFi, "fis", nullptr},
                {msgUscode, "uscodes", nullptr},
                {msgCitation, "citations", nullptr}};
            for (const auto& [grid, column, parallel] : lists) {
                const std::vector<std::string> first = splitList(text(column));
                if (parallel) {
                    const std::vector<std::string> second = splitList(text(parallel));
                    fillList(grid, first, &second);
                } else {
                    fillList(grid, first, nullptr);
                }
            }
            strAbstract = normaliseBreaks(text("abstract"));
            strReview = normaliseBreaks(text("review_comment"));
            strClaimScope = normaliseBreaks(text("claim_scope"));
            strKeyword = normaliseBreaks(text("keyword"));
            // Comes after the four texts are filled, since the box shows whichever of them the
            // chosen option points to.
            m_shownSlot = slotOfChosenOption();
            if (m_shownSlot) txtOther->setText(*m_shownSlot);
            txtYear->setText(text("valid_thru"));
            txtDrawing->setText(text("drawing_file"));
        }
        progressStep();
        if (!txtApplNum->Text().empty()) {
            // These lists are looked up by application number alone, without the subject, so they
            // need the number box to be filled first.
            const MyPatentLists notes = readMyPatentLists(txtApplNum->Text());
            fillSideList(msgCost, notes.cost, true);
            fillSideList(msgStatus, notes.status, true);
            fillSideList(msgAgent, notes.agent, true);
            GridRows etc;
            for (const std::string& item : notes.etc) etc.emplace_back(item, std::string());
            fillSideList(msgEtc, etc, false);
        }
    } catch (const std::exception&) {
        // What was filled stays; the rest stays empty. No message: the
        // callers go on with the labels and the position set above.
        busyEnd();
        if (gRs && gRs->isOpen()) gRs->close();
    }
}

// -------------------------------------------------------------- the write

RecordValues frmEdit::recordValues() const {
    // The four long texts come from their slots and not from the box on screen, and list cells
    // come from the grids. An edit still in progress must therefore be settled before this is
    // called, or it is missing from the result.
    RecordValues record;
    record.applNum = txtApplNum->Text();
    const JoinedList inventors = joinList(gridRows(msgInventor));
    const JoinedList assignees = joinList(gridRows(msgAssignee));
    const JoinedList priorities = joinList(gridRows(msgPriority));
    // The order is fixed: editsToKeep pairs values[k] with kRecordColumns[k], so a field added or
    // moved here needs the same change in that table.
    record.values = {txtTitle->Text(),
                     txtApplDate->Text(),
                     comboCode("Appl"),
                     txtPublicNum->Text(),
                     txtPublicDate->Text(),
                     comboCode("Public"),
                     txtAnnoNum->Text(),
                     txtAnnoDate->Text(),
                     comboCode("Anno"),
                     txtRegNum->Text(),
                     txtRegDate->Text(),
                     comboCode("Reg"),
                     comboCode("PatentClass"),
                     comboCode("Importance"),
                     comboCode("Tech"),
                     comboCode("Value"),
                     inventors.list,
                     inventors.parallel,
                     assignees.list,
                     assignees.parallel,
                     priorities.list,
                     priorities.parallel,
                     joinList(gridRows(msgFamily)).list,
                     joinList(gridRows(msgIpc)).list,
                     joinList(gridRows(msgFi)).list,
                     joinList(gridRows(msgUscode)).list,
                     joinList(gridRows(msgCitation)).list,
                     strAbstract,
                     strReview,
                     strClaimScope,
                     strKeyword,
                     txtYear->Text(),
                     txtDrawing->Text()};
    return record;
}

MyPatentLists frmEdit::myPatentLists() const {
    MyPatentLists lists;
    lists.cost = gridRows(msgCost);
    lists.status = gridRows(msgStatus);
    lists.agent = gridRows(msgAgent);
    // This list has a single column, so only the first text of each pair is taken.
    for (const auto& row : gridRows(msgEtc)) lists.etc.push_back(row.first);
    return lists;
}

bool frmEdit::StoreRecord() {
    // A country or date typed beside no entry would be dropped by the join:
    // the analyst is told which row lacks its entry, and nothing is stored.
    for (velt::grid::FlexGrid* grid : {msgInventor, msgAssignee, msgPriority}) {
        // Rows are numbered from 1 as in the grid, and 0 means that no row lacks its entry.
        const int row = rowWithoutEntry(gridRows(grid));
        if (row == 0) continue;
        // The message takes both column names from the heading row, so one wording serves all
        // three lists.
        const std::string head = grid->TextMatrix(0, 0);
        MsgBox(head + " 목록의 " + std::to_string(row) + "번째 줄에 " + head + "이(가) 없어 " +
                   grid->TextMatrix(0, 1) + "을(를) 저장할 수 없습니다.\n" + head +
                   "을(를) 입력하거나 그 줄을 비워 주십시오.",
               velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
        return false;
    }
    try {
        // Thrown inside the try so that a missing working copy ends in the same message and the
        // same false as a failed write. The change count is left to the callers, which need it for
        // another try.
        if (!hasWorkingCopy()) throw std::runtime_error("이 창의 작업 사본이 없습니다.");
        // The value program's build writes its own way into the working
        // copy and nothing beyond it.
        RecordWrite how;
        if (m_value) {
            how.quote = m_value->quote;
            how.myPatentLists = false;
        }
        SaveShownRecord(lngSubjectId, recordValues(), myPatentLists(), how);
        return true;
    } catch (const std::exception& e) {
        showFailure("자료를 저장하지 못했습니다.", e);
        return false;
    }
}

// -------------------------------------------------------------- navigation

void frmEdit::settlePendingEdit() {
    // Treats the field in focus as if it had just been left. Commands and moves call this first,
    // because they may run before the focus event arrives and would then miss the last text typed.
    if (strFocusField.empty()) return;
    // A copy is needed because Field_LostFocus takes the name by reference and still looks it up
    // after emptying strFocusField.
    const std::string field = strFocusField;  // the handler empties it
    if (field == "Cell")
        txtCell_LostFocus();
    else
        Field_LostFocus(field);
}

void frmEdit::hsbEdit_Change() {
    if (m_settingScroll || m_loading) return;
    // Hiding the box does not lose its text: the settling that follows still reads it and writes
    // it to the remembered cell.
    hideCell();
    settlePendingEdit();
    if (strEditMode == "New") {
        // A record being typed is added (or not) instead of moving.
        cmdChange_Click();
        return;
    }
    if (intChangeCount > 0) {
        const std::int32_t changes = intChangeCount;
        // Zeroed before the question, so another scroll event arriving while the box is open does
        // not ask again; a failed store puts the number back.
        intChangeCount = 0;
        const int answer = MsgBox(LoadResString(1263), velt::forms::vbYesNo + velt::forms::vbQuestion,
                                  LoadResString(1262));
        if (answer == velt::forms::vbYes && !StoreRecord()) {
            // Refused or failed: the record stays shown with its changes,
            // and the scroll bar goes back to it.
            intChangeCount = changes;
            m_settingScroll = true;
            // The position can be 0 in an empty filtered view, which is below the bar's minimum of
            // 1.
            if (intCurPos >= hsbEdit->Min() && intCurPos <= hsbEdit->Max()) hsbEdit->setValue(intCurPos);
            m_settingScroll = false;
            return;
        }
    }
    const std::int32_t value = hsbEdit->Value();
    if (value == intCurPos) return;
    const std::int32_t count = optAll->Value() ? intTotalCount : intFilterCount;
    // With an empty list the count is 0 while the bar's minimum is 1, so there may be a value with
    // no record behind it.
    if (value > count) return;
    intCurPos = value;
    LoadRecord();
}

void frmEdit::hsbEdit_Scroll() {
    // Only the label follows while the bar is dragged; the record itself is loaded by
    // hsbEdit_Change.
    const std::int32_t count = optAll->Value() ? intTotalCount : intFilterCount;
    lblHsb->setCaption(std::to_string(hsbEdit->Value()) + " / " + std::to_string(count));
}

void frmEdit::optView_Click() {
    if (m_loading) return;
    strEditMode = "Edit";
    intChangeCount = 0;
    // Emptied without settling, so a late focus event cannot count the old field's text as a
    // change to the record about to be shown.
    strFocusField.clear();
    txtCell->setText("");
    hideCell();
    cmdNew->setEnabled(true);
    cmdDelete->setEnabled(true);
    txtApplNum->setLocked(true);
    // The position is carried over from the other view; LoadRecord limits it to the length of the
    // list now chosen.
    LoadRecord();
    m_loading = false;
}

}  // namespace velt::mgr::editor
