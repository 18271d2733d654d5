#pragma once
// The evaluation window of the value program, its one main window: the
// subject and patent being evaluated, the 18 criteria with their grades,
// scores and weights, the group scores, the total and its ratio, and the
// related-analysis buttons on the first tab ("가치평가"); the saved
// evaluations to compare on the second ("가치비교").
//
// Handlers are plain member functions (the controls' events call them), so
// tests drive the window as a user would. A handler that meets a database
// error shows it ("가치평가") and leaves the window usable; nothing it was
// about to write is half written.
//
// The window's code is split by feature: the layout and tab switch
// (frmValueEvaluation.cpp, frmValueEvaluationLayout.cpp), choosing the
// subject and patent, scoring, comparison and the value chart, saving and
// restoring, and the related analyses, each in a file of its own.
//
// GUI thread only.

#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TextBox.h"
#include "platform/win/Messages.h"
#include "shared/KeptEdits.h"
#include "shared/ValueCriteria.h"
#include "value/engine/ValueChart.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velt::grid {
class FlexGrid;
}

namespace velt::value {

class RuledTable;

class frmValueEvaluation : public velt::forms::Form, public velt::kept::Holder {
public:
    frmValueEvaluation();
    ~frmValueEvaluation() override;

    // State shared by the window's features.
    std::int32_t lngCurrentSubjectId = 0;      // the chosen subject; 0 until one is chosen
    std::string strApplNum;                    // the application number chosen last
    std::vector<std::int32_t> alngSubjectIds;  // subject id of each entry of cboSubject
    std::int16_t intCurrentTab = 1;            // 1 evaluation, 2 comparison
    std::int16_t intFirstShow = 0;             // 1 until the first showing filled the lists
    // The subject of each data row of msgComp (row r at r - 1).
    std::vector<std::int32_t> compSubjectIds;

    // Controls. Arrays are numbered from 1 as the controls are (element 0
    // unused): txtVal[3] is the score box of criterion 3, cbo[3][0] its grade
    // list and cbo[3][1] the hidden list of the grades' scores, cmd[4][2] the
    // second related-analysis button of criterion 4.
    velt::forms::TabStrip* TabStrip1 = nullptr;

    velt::forms::Frame* fraSelection = nullptr;
    velt::forms::Label* lblSubject = nullptr;
    velt::forms::ComboBox* cboSubject = nullptr;
    velt::forms::Label* lblApplNum = nullptr;
    velt::forms::ComboBox* cboApplNum = nullptr;
    velt::forms::TextBox* txtTitle = nullptr;
    velt::forms::Label* lblEvaluator = nullptr;
    velt::forms::TextBox* txtEvaluator = nullptr;
    velt::forms::Label* lblReview = nullptr;
    velt::forms::TextBox* txtReview = nullptr;

    velt::forms::Frame* fraEval = nullptr;
    std::array<velt::forms::Label*, kGroupCount + 1> lblLarge{};
    std::array<velt::forms::Label*, kCriterionCount + 1> lbl{};
    std::array<std::array<velt::forms::ComboBox*, 2>, kCriterionCount + 1> cbo{};
    std::array<velt::forms::TextBox*, kCriterionCount + 1> txtVal{};
    std::array<velt::forms::TextBox*, kCriterionCount + 1> txtW{};
    std::array<velt::forms::TextBox*, kGroupCount + 1> txtLargeV{};
    std::array<velt::forms::TextBox*, kGroupCount + 1> txtLargeW{};
    velt::forms::Label* lblView = nullptr;
    std::array<std::array<velt::forms::CommandButton*, 4>, kCriterionCount + 1> cmd{};

    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::TextBox* txtResult = nullptr;
    velt::forms::Label* lblRatio = nullptr;
    velt::forms::Frame* Frame2 = nullptr;
    velt::forms::TextBox* txtResultReview = nullptr;

    velt::forms::Frame* fraComp = nullptr;
    velt::grid::FlexGrid* msgComp = nullptr;
    velt::forms::CommandButton* cmdChartComp = nullptr;
    velt::forms::CommandButton* cmdCloseComp = nullptr;

    velt::forms::CommandButton* cmdEvaluate = nullptr;
    velt::forms::CommandButton* cmdRestore = nullptr;
    velt::forms::CommandButton* cmdChart = nullptr;
    velt::forms::CommandButton* cmdSave = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

    // Procedures of the window.
    void ShowTab();
    void FillSubjectCombo();
    void FillApplNumCombo();
    void ClearForm();
    bool CheckEvaluationInput();
    bool CheckLargeWeights();
    void RestoreData(std::int32_t subjectId, const std::string& subjectName, const std::string& applNum);
    void OpenRecordEditor();

    // Event handlers.
    void TabStrip1_Click();
    void cboSubject_Click();
    void cboApplNum_Click();
    void cbo_Click(int criterion);
    void txtVal_Change(int criterion);
    void cmdEvaluate_Click();
    void cmdSave_Click();
    void cmdRestore_Click();
    // The value chart of the chosen patent's saved evaluation; on a file
    // that can only be read, that evaluation without the input on screen
    // (chartSavedEvaluation).
    void cmdChart_Click();
    // Both "닫기" buttons ask first when the window holds evaluation input
    // not saved (ConfirmDropInput).
    void cmdClose_Click();
    void msgComp_Click();
    void cmdChartComp_Click();
    void cmdCloseComp_Click();

    // Whether the evaluation's input (the evaluator, the note, the grades
    // and scores, the weights, the opinion) differs from what the window
    // last showed as loaded, cleared, restored or saved: input typed or
    // chosen and not saved. The group scores and the total follow from it.
    bool hasUnsavedInput() const;
    // Before the window drops such input ("닫기", the close box, the
    // program's end; another subject or patent chosen, a saved evaluation
    // restored): asks whether to go on without saving it, in the words of
    // `question` (default: no, stay). True when the input may go.
    bool ConfirmDropInput(const char* question = "저장하지 않고 닫으시겠습니까?");
    // The same, naming `applNum` as the patent the input is for.
    bool ConfirmDropInput(const char* question, const std::string& applNum);
    // The unsaved input, kept when the program is ended from outside.
    std::optional<velt::kept::Edits> editsToKeep() override;

    // The main program tells the window when it opens another database file
    // (WM_VELT_VALUE_DATABASE_SWITCHED to the window's class, one of
    // velt::valueWindowClass); the window follows once no modal window of
    // the program is open (FollowMainProgram). The notes taken so far.
    int switchNotesTaken() const { return m_switchNotes; }
    // Follows the main program to the file velt2 is registered for now.
    // `copyOfThisFile`: the main program made that file as a copy of this
    // program's file (다른 이름으로 저장), the same subjects and patents: the
    // program moves to it keeping everything on screen, and what it saves
    // goes into the copy. Another file: where the window holds input not
    // saved it asks first, naming both files ("아니오" keeps the program on
    // its file, where it goes on saving); then it moves and starts over on
    // the new file's subjects and grades, and the record editor (the old
    // file's records) closes. A file it cannot open leaves it where it was,
    // saying so.
    void FollowMainProgram(bool copyOfThisFile);
    // cmd<criterion><position>: the related analysis of the button.
    void cmdLink_Click(int criterion, int position);

protected:
    void Form_Load() override;
    // The close box, and the program's end: ConfirmDropInput.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

private:
    void buildSelection();
    void buildEvaluation();
    void buildResults();
    void buildComparison();
    // The comparison's frame, grid and buttons in their places on its tab.
    void placeComparison();
    void connectEvents();
    void loadGradeLists();
    void fillComparisonGrid();
    // The evaluation of cmdEvaluate: false when a check stopped it (its
    // message shown), true when the total was written.
    bool evaluate();
    // Shows an error of a handler and keeps the window usable.
    void reportFailure(const std::string& what, const std::exception& error);
    // Whether the database file can only be read here.
    bool fileIsReadOnly() const;
    // The chart of the chosen patent on a file that can only be read: its
    // saved evaluation, named to the main program (nothing is stored), or,
    // when none is saved, a box that says none can be saved here.
    void chartSavedEvaluation();
    // The value chart of the patents' saved evaluations, in their order: a
    // request that names them (stored in CHT100 too where the file may be
    // written); nothing where the main program has another file open.
    void showValueChart(const std::vector<ChartPatent>& patents);

    // Registers the window's class for the main program's notes.
    void listenToMainProgram();
    void takeSwitchNotes();
    // Starts over on the file the program moved to: no subject or patent
    // chosen, the new file's subjects and grades, no input.
    void startOverOnNewFile();
    std::unique_ptr<velt::win::WindowClassRegistration> m_mainListener;
    // Where the notes since the last follow lead from this program's file:
    // the tag of the file a chain of copies of it ends in, 0 once another
    // file was opened in between.
    std::uint32_t m_followedTag = 0;
    bool m_notesWaiting = false;
    int m_notesReceived = 0;
    int m_switchNotes = 0;  // received and followed

    // The evaluation's input as the window shows it, and as it last showed
    // it loaded, cleared, restored or saved.
    struct Input {
        std::string evaluator, note, opinion;
        std::array<std::string, kCriterionCount + 1> scores, weights;
        std::array<std::string, kGroupCount + 1> groupWeights;
        bool operator==(const Input&) const = default;
    };
    Input currentInput() const;
    void noteShownInput();
    Input m_shownInput;
    // While a choice the user took back is put back: the lists' clicks
    // that this makes change nothing.
    bool m_puttingBack = false;

    RuledTable* m_rules = nullptr;
};

}  // namespace velt::value
