#include "datamgr/charts/ChartTechDialogFrame.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"

namespace velt::mgr::charts {

namespace {

ItemListSpec techList(TwipsRect topNLabel, TwipsRect topN) {
    ItemListSpec spec;
    spec.frame = {360, 1920, 3855, 4455};
    spec.list = {120, 240, 3615, 3630};
    spec.topNLabel = topNLabel;
    spec.topN = topN;
    spec.allBox = {1080, 6000, 735, 255};
    spec.selectionWordId = 1191;  // "코드"
    return spec;
}

}  // namespace

ChartTechDialogFrame::ChartTechDialogFrame(const char* chartId, TwipsRect topNLabel, TwipsRect topN, int defaultLevel)
    : ChartDialogFrame(
          {chartId, 4440, 7065, {240, 240, 4095, 6255}, {1080, 6600, 1575, 375}, {2760, 6600, 1575, 375}, false, true}),
      m_defaultLevel(defaultLevel) {
    Frame1 = new velt::forms::Frame(this);
    Frame1->Move(360, 600, 3855, 1215);
    Label2 = new velt::forms::Label(Frame1);
    Label2->Move(120, 360, 1335, 255);
    Combo1 = new velt::forms::ComboBox(Frame1, velt::forms::vbComboDropdownList);
    Combo1->Move(1320, 270, 2295, 300);
    Label3 = new velt::forms::Label(Frame1);
    Label3->Move(120, 780, 1335, 255);
    Combo2 = new velt::forms::ComboBox(Frame1, velt::forms::vbComboDropdownList);
    Combo2->Move(1320, 720, 2295, 300);
    Frame2 = addItemList(techList(topNLabel, topN)).frame;

    QObject::connect(Combo1, &velt::forms::ComboBox::Click, this,
                     [this] { velt::forms::runUserHandler([this] { Combo1_Click(); }); });
    QObject::connect(Combo2, &velt::forms::ComboBox::Click, this,
                     [this] { velt::forms::runUserHandler([this] { Combo2_Click(); }); });
}

std::optional<TechScheme> ChartTechDialogFrame::scheme() const {
    return techSchemeOfIndex(Combo1->ListIndex());
}

int ChartTechDialogFrame::level() const {
    return Combo2->ListIndex();
}

void ChartTechDialogFrame::setCaptions() {
    Frame1->setCaption(LoadResString(1192));
    Label2->setCaption(LoadResString(1024));
    Label3->setCaption(LoadResString(1189));
    Combo1->Clear();
    for (int i = 0; i < kTechSchemeCount; ++i) Combo1->AddItem(techSchemeText(static_cast<TechScheme>(i)));
    Combo2->Clear();
}

void ChartTechDialogFrame::restoreOptions() {
    velt::db::Variant sel1;
    velt::db::Variant sel2;
    readRows("SELECT sel1, sel2 FROM " + sumTable() + " WHERE subject_id = ?", {lngSubjectId},
             [&](const velt::db::Recordset& rs) {
                 sel1 = rs.field(0);
                 sel2 = rs.field(1);
             });
    if (sel1.isEmpty() || sel1.isNull()) {
        Combo1->setListIndex(0);
        FillLevelCombo();
        if (m_defaultLevel < Combo2->ListCount()) Combo2->setListIndex(m_defaultLevel);
    } else {
        Combo1->setListIndex(static_cast<int>(techSchemeOfText(sel1.toString()).value_or(TechScheme::Ipc)));
        FillLevelCombo();
        if (!sel2.isNull() && !sel2.isEmpty()) {
            for (int i = 0; i < Combo2->ListCount(); ++i) {
                if (Combo2->List(i) == sel2.toString()) {
                    Combo2->setListIndex(i);
                    break;
                }
            }
        }
    }
    itemList(0).addTopNChoices();
}

void ChartTechDialogFrame::FillLevelCombo() {
    Combo2->setEnabled(true);
    Combo2->Clear();
    const std::optional<TechScheme> chosen = scheme();
    if (!chosen) return;
    if (techSchemeHasLevels(*chosen)) {
        for (const std::string& text : levelTexts(*chosen)) Combo2->AddItem(text);
        return;
    }
    Combo2->setEnabled(false);
    // The load fills the list itself once the working tables are rebuilt.
    if (intLoading != 1) InitializeFormData();
}

void ChartTechDialogFrame::Combo1_Click() {
    if (intLoading == 1) return;
    FillLevelCombo();
    intLoading = 0;
}

void ChartTechDialogFrame::Combo2_Click() {
    if (intLoading == 1) return;
    InitializeFormData();
    intLoading = 0;
}

bool ChartTechDialogFrame::checkOptions() {
    const std::optional<TechScheme> chosen = scheme();
    if (level() == -1 && chosen && techSchemeHasLevels(*chosen)) {
        ShowMessage(SelectionMessage(1189));
        return false;
    }
    return true;
}

}  // namespace velt::mgr::charts
