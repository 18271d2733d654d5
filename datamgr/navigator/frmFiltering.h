#pragma once
// The filter dialog: the analyst sets the filter of one subject, seventeen
// criteria typed as short expressions (two of them, the expiry year and FI,
// hidden but restored, converted and stored), the two patent classes and one
// publication state. Apply counts how many of the subject's patents pass
// each criterion alone, the class boxes, the state option and the whole
// filter, and colours yellow every count that narrows the subject; OK runs
// Apply again and, when every criterion was converted and counted, stores
// the criteria (FilterInfo), the condition and its readable form
// (FilterItemInfo) and the subject's flags and counts (ApplyFilter) in one
// transaction, then closes with the outcome 1. Close leaves everything as
// it was (-1).
//
// The tree-menu dispatcher (menu index 4) opens it through
// ModalFormDialog: a fresh form per opening, lngSubjectId set, shown
// modally; the outcome goes to gintDialogResult.
//
// The translation of the criteria is FilterTranslation.h, the database work
// FilterQueries.h; this form reads and fills its controls and shows the
// messages. A refused criterion ("명칭:처음에 연산자 AND나 OR이 올 수
// 없습니다") leaves the counts of the criteria before it, stores nothing at
// OK and keeps the dialog as typed; a count or a store that fails shows the
// reason, stores nothing and keeps the dialog usable.
//
// The counts that test priority dates read the shared working table
// ApplPriority, which the first Apply of an opening builds for the subject;
// another program may rebuild it for its own subject at any time after. The
// build and every count run on the table held steady (WorkTableUse.h): a
// count is never taken from another subject's priority claims (the table is
// rebuilt for the subject and the count taken again, the last time under the
// file's write lock). What OK stores is evaluated on a private table of the
// subject's claims (SubjectPriorities.h).
//
// The handlers are public member functions named after their control and
// event, so that tests drive them. GUI thread only.

#include "datamgr/core/charts/WorkTableUse.h"
#include "datamgr/navigator/FilterTranslation.h"
#include "platform/forms/Form.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velt::forms {
class CheckBox;
class ComboBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TabStrip;
class TextBox;
}  // namespace velt::forms

namespace velt::mgr::navigator {

class frmFiltering : public velt::forms::Form {
public:
    frmFiltering();
    ~frmFiltering() override;

    // Set before Show: the subject whose filter is set.
    std::int32_t lngSubjectId = 0;
    // Read by the Load, for the caption.
    std::string strSubjectName;
    // What the last Apply read and built (slots 0 to 16 in use).
    CriterionTexts strCriterion;
    CriterionTexts strCondition;
    CriterionTexts strLabel;
    std::array<std::int32_t, kCriteria + 1> intCount{};
    std::string strWhereReadable;
    std::string strWhereSyntax;
    // The country code of each entry of the three country lists.
    std::vector<std::string> strNationCode;

    // Controls -----------------------------------------------------------
    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Label* lblClass = nullptr;  // "종류"
    velt::forms::CheckBox* chkClass1 = nullptr;
    velt::forms::CheckBox* chkClass2 = nullptr;
    velt::forms::Label* lblKind = nullptr;  // "등록여부"
    velt::forms::OptionButton* chkKind1 = nullptr;
    velt::forms::OptionButton* chkKind3 = nullptr;
    velt::forms::OptionButton* chkKind2 = nullptr;

    velt::forms::Label* lblTitle = nullptr;
    velt::forms::TextBox* txtTitle = nullptr;
    velt::forms::Label* lblAbstract = nullptr;
    velt::forms::TextBox* txtAbstract = nullptr;
    velt::forms::Label* lblClaimscope = nullptr;
    velt::forms::TextBox* txtClaimscope = nullptr;
    velt::forms::Label* lblClaimscopeEx = nullptr;
    velt::forms::ComboBox* cboNum = nullptr;
    velt::forms::TextBox* txtNum = nullptr;
    velt::forms::Label* Label6 = nullptr;
    velt::forms::ComboBox* cboDate = nullptr;
    velt::forms::TextBox* txtDate = nullptr;
    velt::forms::Label* lblDateEx = nullptr;
    velt::forms::Label* lblAssignee = nullptr;
    velt::forms::TextBox* txtAssignee = nullptr;
    velt::forms::Label* lblInventor = nullptr;
    velt::forms::TextBox* txtInventor = nullptr;
    velt::forms::Label* lblValid = nullptr;
    velt::forms::TextBox* txtValid = nullptr;
    velt::forms::Label* lblValidEx = nullptr;
    velt::forms::Label* lblAssNation = nullptr;
    velt::forms::TextBox* txtAssNation = nullptr;
    velt::forms::ComboBox* cboAssNation = nullptr;
    velt::forms::Label* lblPriNation = nullptr;
    velt::forms::TextBox* txtPriNation = nullptr;
    velt::forms::ComboBox* cboPriNation = nullptr;
    velt::forms::Label* lblAssigneeNation = nullptr;
    velt::forms::TextBox* txtAssigneeNation = nullptr;
    velt::forms::ComboBox* cboAssigneeNation = nullptr;
    velt::forms::Label* lblAssNationEx = nullptr;
    velt::forms::Label* lblCodeTech = nullptr;
    velt::forms::TextBox* txtCodeTech = nullptr;
    velt::forms::Label* lblCodeImportance = nullptr;
    velt::forms::TextBox* txtCodeImportance = nullptr;
    velt::forms::Label* lblCodeValue = nullptr;
    velt::forms::TextBox* txtCodeValue = nullptr;
    velt::forms::Label* lblIpc = nullptr;
    velt::forms::TextBox* txtIpc = nullptr;
    velt::forms::Label* lblUscode = nullptr;
    velt::forms::TextBox* txtUscode = nullptr;
    velt::forms::Label* lblFi = nullptr;
    velt::forms::TextBox* txtFi = nullptr;

    velt::forms::Frame* fraCount = nullptr;  // "적용건수": the count boxes
    velt::forms::TextBox* txtClassR = nullptr;
    velt::forms::TextBox* txtKindR = nullptr;
    velt::forms::TextBox* txtTitleR = nullptr;
    velt::forms::TextBox* txtAbstractR = nullptr;
    velt::forms::TextBox* txtClaimscopeR = nullptr;
    velt::forms::TextBox* txtNumR = nullptr;
    velt::forms::TextBox* txtDateR = nullptr;
    velt::forms::TextBox* txtAssigneeR = nullptr;
    velt::forms::TextBox* txtInventorR = nullptr;
    velt::forms::TextBox* txtValidR = nullptr;
    velt::forms::TextBox* txtAssNationR = nullptr;
    velt::forms::TextBox* txtPriNationR = nullptr;
    velt::forms::TextBox* txtAssigneeNationR = nullptr;
    velt::forms::TextBox* txtCodeTechR = nullptr;
    velt::forms::TextBox* txtCodeImportanceR = nullptr;
    velt::forms::TextBox* txtCodeValueR = nullptr;
    velt::forms::TextBox* txtIpcR = nullptr;
    velt::forms::TextBox* txtUscodeR = nullptr;
    velt::forms::TextBox* txtFiR = nullptr;
    velt::forms::Frame* fraResult = nullptr;  // "전체 적용 건수"
    velt::forms::Label* lblResult = nullptr;

    velt::forms::CommandButton* cmdHelp = nullptr;  // hidden
    velt::forms::CommandButton* cmdApply = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

    // The input box and the count box of criterion i (0 to 16).
    velt::forms::TextBox* criterionBox(int i) const { return m_inputs.at(static_cast<std::size_t>(i)); }
    velt::forms::TextBox* countBox(int i) const { return m_counts.at(static_cast<std::size_t>(i)); }

    // Handlers -------------------------------------------------------------
    void cmdApply_Click();
    void cmdOk_Click();
    void cmdClose_Click();
    void cboNum_Click();
    void cboDate_Click();
    void cboAssNation_Click();
    void cboPriNation_Click();
    void cboAssigneeNation_Click();

    // The stored criteria into the controls (or the defaults), the count
    // boxes emptied and disabled, the country lists filled. Raises on a
    // database error.
    void RestoreCriteria();
    // The three country lists and strNationCode from Country.
    void LoadNationCodes();
    // The input boxes and lists converted into strCriterion and
    // strCondition (FilterTranslation.h).
    std::int16_t ConvertCriteria(std::int16_t& index, std::string& message);

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Terminate() override;

private:
    enum class ApplyOutcome { Counted, Refused, Failed };
    // Apply's steps; the refusal and failure messages are shown here.
    ApplyOutcome apply();
    void showCounts(std::int32_t total, std::int32_t classCount, std::int32_t kindCount,
                    std::int32_t filtered);
    void clearCounts();
    PublicationState publicationState() const;
    int classBits() const;
    void centreOnScreen();
    // Runs the build of ApplPriority or a count on the table held steady
    // against other programs.
    void onSteadyWorkTable(const std::function<void()>& work);

    // The build of ApplPriority the counts rely on.
    charts::WorkTableUse m_workTables;
    std::array<velt::forms::TextBox*, kCriteria> m_inputs{};
    std::array<velt::forms::TextBox*, kCriteria> m_counts{};
};

}  // namespace velt::mgr::navigator
