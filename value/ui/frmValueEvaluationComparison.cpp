// The comparison tab's grid of saved evaluations and the value chart of one
// patent or of the marked ones.
#include "platform/forms/MsgBox.h"
#include "platform/grid/FlexGrid.h"
#include "value/engine/EvaluationStore.h"
#include "value/engine/ValueChart.h"
#include "value/ui/ValueGlobal.h"
#include "value/ui/ValueStrings.h"
#include "value/ui/frmValueEvaluation.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velt::value {

using namespace velt::forms;

namespace {

constexpr const char* kMark = "▶";
constexpr const char* kChartNotShownText = "가치 차트를 보여 드리지 못했습니다.";

struct CompColumn {
    const char* head;
    int width;
    // Numbers: the column widens to its widest text in the grid's font, as
    // a number cut at the edge reads as another number.
    bool fitted;
};
// The column of the evaluation note, and the room a vertical scroll bar
// takes, in twips.
constexpr int kNoteColumn = 5;
constexpr int kScrollBarRoom = 400;
constexpr CompColumn kCompColumns[] = {
    {"선택", 500, false},    {"주제이름", 1500, false}, {"출원번호", 1500, true}, {"제목", 2200, false},
    {"평가자", 1000, false}, {"평가주석", 3000, false}, {"평점", 500, true},
};

}  // namespace

void frmValueEvaluation::fillComparisonGrid() {
    std::vector<ComparisonRow> rows;
    try {
        rows = listComparison(valueConnection(), lngCurrentSubjectId > 0);
    } catch (const std::exception& e) {
        reportFailure("저장된 평가 결과를 읽지 못했습니다.", e);
        return;
    }
    msgComp->setRows(static_cast<int>(rows.size()) + 1);
    msgComp->setCols(7);
    msgComp->setFixedRows(1);
    msgComp->setFixedCols(0);
    msgComp->Clear();
    for (int c = 0; c < 7; ++c) {
        msgComp->setColWidth(c, kCompColumns[c].width);
        msgComp->setTextMatrix(0, c, kCompColumns[c].head);
    }
    compSubjectIds.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ComparisonRow& row = rows[i];
        const int r = static_cast<int>(i) + 1;
        msgComp->setRowHeight(r, 300);
        msgComp->setTextMatrix(r, 1, row.subjectName);
        msgComp->setTextMatrix(r, 2, row.applNum);
        msgComp->setTextMatrix(r, 3, row.title);
        msgComp->setTextMatrix(r, 4, row.evaluator);
        msgComp->setTextMatrix(r, 5, row.comment);
        msgComp->setTextMatrix(r, 6, row.total);
        compSubjectIds.push_back(row.subjectId);
    }
    for (int c = 0; c < 7; ++c) {
        if (!kCompColumns[c].fitted) continue;
        int width = kCompColumns[c].width;
        for (int r = 0; r < msgComp->Rows(); ++r) width = std::max(width, msgComp->TextWidth(msgComp->TextMatrix(r, c)));
        msgComp->setColWidth(c, width);
    }
    // The grid fills the window's width: the room the columns leave (less
    // a vertical scroll bar's) goes to the evaluation note.
    int used = 0;
    for (int c = 0; c < 7; ++c) used += msgComp->ColWidth(c);
    const int room = msgComp->Width() - used - kScrollBarRoom;
    if (room > 0) msgComp->setColWidth(kNoteColumn, msgComp->ColWidth(kNoteColumn) + room);
}

void frmValueEvaluation::msgComp_Click() {
    if (msgComp->Col() != 0) return;
    const int row = msgComp->Row();
    if (row < msgComp->FixedRows() || row >= msgComp->Rows()) return;
    msgComp->setTextMatrix(row, 0, msgComp->TextMatrix(row, 0).empty() ? kMark : "");
}

void frmValueEvaluation::cmdChartComp_Click() {
    std::vector<ChartPatent> patents;
    for (int r = 1; r < msgComp->Rows(); ++r) {
        if (msgComp->TextMatrix(r, 0).empty()) continue;
        const std::size_t i = static_cast<std::size_t>(r - 1);
        if (i >= compSubjectIds.size()) continue;
        patents.push_back({compSubjectIds[i], msgComp->TextMatrix(r, 2)});
    }
    if (patents.empty()) {
        MsgBox("비교하고자 하는 특허/실용을 선택하십시요", vbInformation, kValueCaption);
        return;
    }
    showValueChart(patents);
}

void frmValueEvaluation::cmdChart_Click() {
    if (fileIsReadOnly()) {
        chartSavedEvaluation();
        return;
    }
    if (!CheckEvaluationInput()) return;
    if (!CheckLargeWeights()) return;
    if (!evaluate()) return;
    const std::string applNum = cboApplNum->Text();
    try {
        // The chart shows what was saved; a patent never saved has no scores
        // to show.
        if (!hasSavedGroupScores(valueConnection(), lngCurrentSubjectId, applNum)) {
            MsgBox("저장된 평가 결과가 없습니다. 평가 결과를 저장한 뒤에 차트를 보십시요", vbInformation,
                   kValueCaption);
            return;
        }
    } catch (const std::exception& e) {
        reportFailure("가치 차트를 만들지 못했습니다. 이전 차트는 그대로 있습니다.", e);
        return;
    }
    showValueChart({{lngCurrentSubjectId, applNum}});
}

void frmValueEvaluation::showValueChart(const std::vector<ChartPatent>& patents) {
    // A main program on another file would show that file's subjects of
    // the same numbers: nothing is written or asked for.
    if (!MainProgramHasValueFile(kChartNotShownText)) return;
    // The request names each saved evaluation, so that the chart shown is
    // this one whatever CHT100 holds by the time the main program reads.
    std::vector<std::int64_t> evaluations;
    try {
        for (const ChartPatent& patent : patents) {
            const std::optional<std::int64_t> name =
                savedEvaluationName(valueConnection(), patent.subjectId, patent.applNum);
            if (!name) throw std::runtime_error("차트에 넣을 특허(" + patent.applNum + ")의 저장된 점수가 없습니다.");
            evaluations.push_back(*name);
        }
    } catch (const std::exception& e) {
        reportFailure(kChartNotShownText, e);
        return;
    }
    // A file that can only be read holds no new chart; any other keeps the
    // chart in CHT100 as well.
    if (!fileIsReadOnly()) {
        try {
            writeValueChart(valueConnection(), patents);
        } catch (const std::exception& e) {
            reportFailure("가치 차트를 만들지 못했습니다. 이전 차트는 그대로 있습니다.", e);
            return;
        }
    }
    ShowSavedValueChart(evaluations, lngCurrentSubjectId);
}

bool frmValueEvaluation::fileIsReadOnly() const {
    return gConn && !gConn->canWrite();
}

void frmValueEvaluation::chartSavedEvaluation() {
    // The chart shows what was saved, and nothing can be saved here: the
    // input on screen is not asked for, only the patent.
    if (cboSubject->Text().empty() || cboApplNum->Text().empty()) {
        CheckEvaluationInput();  // says which of the two to choose
        return;
    }
    // A subject name typed into the list is no subject.
    if (lngCurrentSubjectId <= 0) {
        MsgBox("평가하고자 하는 특허/실용이 속해 있는 주제를 선택하십시요", vbInformation, kValueCaption);
        return;
    }
    std::optional<std::int64_t> name;
    try {
        name = savedEvaluationName(valueConnection(), lngCurrentSubjectId, cboApplNum->Text());
    } catch (const std::exception& e) {
        reportFailure(kChartNotShownText, e);
        return;
    }
    if (!name) {
        MsgBox("이 특허의 저장된 평가 결과가 없어 가치 차트를 볼 수 없습니다.\n"
               "이 데이터베이스 파일은 읽기 전용이라 평가 결과를 저장할 수 없습니다.\n"
               "저장하려면 쓸 수 있는 폴더에 복사해 그 파일을 여십시오.",
               vbInformation, kValueCaption);
        return;
    }
    ShowSavedValueChart({*name}, lngCurrentSubjectId);
}

}  // namespace velt::value
