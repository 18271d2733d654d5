#pragma once
// The condition dialog of the conflict prediction CHT042 ("저촉가능성예측"):
// the subject's filtered patents graded against the technical terms of its
// root subject (KeywordGrading.h) while the dialog opens, then three grids:
// the terms with the number of patents that contain each (msgGrid1), the
// five bands with their numbers of patents (msgGrid2), and the patents
// behind the term or band last clicked (msgGrid, 28 columns). Command1
// writes the per-term figures into CHT042, Command2 the per-band figures
// (MakeChart042, one transaction), and the dialog closes with the outcome 1.
//
// It shares the opening, the caption, Close and the previous chart with
// the list dialogs, but has no lists and no OK; it keeps no conditions row.
//
//   opening     progress bar, connection, private scratch tables, subject
//               name, root subject, caption, centring, captions, grids;
//               the terms in code order. With terms: the subject's
//               filtered patents graded as the file holds them, the two
//               grids filled. Without terms the grids stay empty (the band
//               grid shows its labels). An opening that finds the grading
//               of the same patents against the same terms kept
//               (KeywordGrading.h) fills the grids from it.
//   lists       the patents behind a term or a band, read from the file
//               while its patents are as graded. Where another program
//               wrote them since (or while they were graded or listed),
//               they are copied into a private ApplMainTemp and graded
//               again, the grids taking the new counts, and the lists are
//               read from that copy until the dialog closes.
//   failures    a grading that fails (or a root with more terms than one
//               grading takes) is reported in a box; the chart buttons stay
//               disabled, so no figures of a failed grading become a chart.
//   Command1    without terms: text 1334 "해당자료가 없습니다." and where
//               terms are entered, the outcome -1, nothing written, the
//               dialog stays open. The empty term list says where too.
//   Command2    the five band rows (NULL counts when there are no terms).
//   chart write a failure undoes everything (storeChart), is shown with its
//               reason, the outcome stays -1 and the dialog open.
//
// GUI thread only.

#include "datamgr/charts/ChartConditionForm.h"
#include "datamgr/charts/KeywordGrading.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velt::forms {
class CommandButton;
class Frame;
class Label;
class TabStrip;
}  // namespace velt::forms

namespace velt::grid {
class FlexGrid;
}

namespace velt::mgr {
class PrivateWorkingCopy;
}

namespace velt::mgr::charts {

class frmChart042Condition : public ChartConditionForm {
public:
    frmChart042Condition();
    ~frmChart042Condition() override;

    std::string strSubjectName;
    std::int32_t lngRootId = 0;
    std::int16_t intLoading = 0;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::Frame* Frame1 = nullptr;  // "기술구성요소 목록": msgGrid1, Command1
    velt::forms::Frame* Frame2 = nullptr;  // "통계치": msgGrid2, Command2
    velt::forms::Frame* Frame3 = nullptr;  // msgGrid
    velt::grid::FlexGrid* msgGrid1 = nullptr;
    velt::grid::FlexGrid* msgGrid2 = nullptr;
    velt::grid::FlexGrid* msgGrid = nullptr;
    velt::forms::CommandButton* Command1 = nullptr;
    velt::forms::CommandButton* Command2 = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;
    // Over the empty term list of a root without terms: where they are
    // entered. Hidden otherwise.
    velt::forms::Label* lblNoTerms = nullptr;

    // The terms of the root in code order (with their counts once graded).
    std::int32_t intTermCount = 0;
    std::vector<KeywordTerm> terms;
    // Patents per band after the grading, band 1 first.
    KeywordBandCounts bandCounts{};
    // Whether the grading completed (or there was nothing to grade): the
    // chart buttons and the patent lists work only then.
    bool graded = false;
    // Number of patents last listed in msgGrid.
    std::int32_t intListRows = 0;

    void msgGrid1_Click();
    void msgGrid2_Click();
    void Command1_Click();
    void Command2_Click();
    void cmdClose_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void setCaptions();
    void setUpGrids();
    void fillTermGrid();
    void fillBandGrid();
    void listPatents(bool byBand, int index);
    void writeChart(const std::vector<std::pair<std::string, std::string>>& rows);
    void loadFailed(const std::string& text);
    void releasePrivateTables() noexcept;
    // Grades the subject's filtered patents (the counts into `terms` and
    // bandCounts) as the file holds them, keeping the grading for the next
    // opening and for the lists (KeywordGrading.h); when another program
    // wrote them while they were read, through gradeCopy instead.
    void gradeSubject();
    // Copies the subject's filtered patents into the private ApplMainTemp
    // and grades them there, keeping the grading as above. On failure the
    // copy is dropped again.
    void gradeCopy();
    // One of the two at a click on a grid, with the progress bar and the
    // grids filled again; a failure is shown, and then false.
    bool gradeAgain(void (frmChart042Condition::*grade)());

    // The dialog's own ApplMainTemp, from a grading of a copy until the
    // dialog unloads; none while the grading of the file's rows holds.
    std::unique_ptr<velt::mgr::PrivateWorkingCopy> m_privateTables;
};

}  // namespace velt::mgr::charts
