#pragma once
// The frame of the chart condition dialogs with item lists (and of those
// with options only): what every frmChartNNNCondition of the ranking,
// share, matrix and year charts shares, so that a dialog only says what is
// its own. It derives from ChartConditionForm (the dispatcher's contract:
// outcome 1 only after a completed OK, -1 after every other end).
//
//   opening (Form_Load)    progress bar over the main program's window;
//                          the shared connection opened; the scratch tables
//                          made private to it (ScratchTables.h);
//                          strSubjectName (and lngRootId when the dialog
//                          unifies names); caption "VELT 2.1 - " + subject
//                          name; font 굴림체 9; centred on the screen;
//                          captions of the tab strip, buttons, lists and
//                          year range; then the dialog's hooks
//                          setCaptions, restoreOptions, rebuildWorkTables,
//                          the year range's saved choice, fillItems, all
//                          with intLoading = 1; then EndBusy (the
//                          dispatcher began it), intLoading = 0,
//                          CloseProgress.
//   InitializeFormData     fillItems again (handlers of the dialog's
//                          options call it).
//   OK (cmdOk_Click)       BeginBusy; the year range's checks (1203 with
//                          1197, 1205); the dialog's checkOptions; each list
//                          collects its ticked items in list order and, when
//                          none is ticked, shows its selection message; then
//                          BuildChartTable (the dialog calls its builder,
//                          again when the working tables moved under it);
//                          outcome 1; unload; EndBusy.
//   Close (cmdClose_Click) outcome -1; unload.
//   lists                  addItemList declares a list (ChartItemList.h):
//                          list 1 is lst1Item / cbo1Item / chk1Item /
//                          Label1, list 2 lst2Item / cbo2Item / chk2Item /
//                          Label2Item; the frame connects their handlers.
//   year range             addYearRange declares it (YearRangePicker.h):
//                          Combo1 chooses the kind (yearKind_Click: the
//                          years refilled, the lists emptied), Combo3 the
//                          last year (lastYear_Click, when the dialog asks:
//                          the checks 1203 with 1204 and 1205, then
//                          InitializeFormData).
//
// Other programs. The working tables are shared by every program on the
// file: the load's rebuilds and fillings, every refilling, and the OK's
// builder run on the dialog's working tables held steady
// (WorkTableUse.h). A list is never read from rows another program rebuilt
// for another subject meanwhile (the reading is done again, the last time
// under the file's write lock), and the OK writes its chart only when, under
// the write lock of its unit of work, the tables still hold the builds the
// dialog read (rebuilt first when another program took them for another
// subject).
//
// Failures. The load and the list filling catch every error: they end the
// busy state, close gRs, close the progress bar, set intLoading to 0, show
// the reason and disable OK, so that a list filled in part never becomes a
// chart (a later filling that succeeds enables it again). An error of the
// builder has undone all its writes (one transaction): OK ends the busy
// state, closes gRs and the progress bar, shows the reason and leaves the
// dialog open with the outcome -1.
//
// Messages: the information icon (failures the critical icon), the title
// "VELT 2.1", the text followed by a line feed.
//
// A new dialog: derive from ChartDialogFrame, pass a FormSpec (the chart
// id whose tables it names, its size, the tab strip and the buttons), make
// its own controls and call addItemList in its constructor, override the
// hooks it needs (rebuildWorkTables, fillItems and BuildChartTable always),
// and add one line to ChartDialogList.cpp. GUI thread only.

#include "datamgr/charts/ChartConditionForm.h"
#include "datamgr/charts/ChartItemList.h"
#include "datamgr/charts/YearRangePicker.h"
#include "datamgr/core/charts/WorkTableUse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velt::forms {
class CommandButton;
class TabStrip;
}  // namespace velt::forms

namespace velt::mgr::charts {

class ChartDialogFrame : public ChartConditionForm {
public:
    ~ChartDialogFrame() override;

    // Read by the load: the subject's name, and its root subject in the
    // dialogs that unify names (0 otherwise).
    std::string strSubjectName;
    std::int32_t lngRootId = 0;
    // 1 from the start of the load to its end: handlers of options that
    // refill a list do nothing while it is 1 (setting a control's value in
    // code raises its Click), and set it to 0 after their work.
    std::int16_t intLoading = 0;

    velt::forms::TabStrip* TabStrip1 = nullptr;
    velt::forms::CommandButton* cmdOk = nullptr;
    velt::forms::CommandButton* cmdClose = nullptr;

    // List 1 and list 2, when the dialog declared them (null otherwise).
    velt::forms::ListBox* lst1Item = nullptr;
    velt::forms::ComboBox* cbo1Item = nullptr;
    velt::forms::CheckBox* chk1Item = nullptr;
    velt::forms::Label* Label1 = nullptr;
    velt::forms::ListBox* lst2Item = nullptr;
    velt::forms::ComboBox* cbo2Item = nullptr;
    velt::forms::CheckBox* chk2Item = nullptr;
    velt::forms::Label* Label2Item = nullptr;
    // The year range, when the dialog declared one (null otherwise).
    YearRangePicker* years = nullptr;

    // The handlers of the frame's controls.
    void cmdOk_Click();
    void cmdClose_Click();
    void cbo1Item_Change() { topN(0); }
    void cbo1Item_Click() { topN(0); }
    void chk1Item_Click() { all(0); }
    void cbo2Item_Change() { topN(1); }
    void cbo2Item_Click() { topN(1); }
    void chk2Item_Click() { all(1); }
    // The Click of the year range's kind box (Combo1) and last-year box
    // (Combo3); nothing while intLoading is 1.
    void yearKind_Click();
    void lastYear_Click();

    // Fills the lists afresh (fillItems) with the failure handling above;
    // false when it failed.
    bool InitializeFormData();
    // Runs one filler of a part of the dialog (a single list refilled by
    // its own handler) with the same failure handling; false when it
    // failed.
    bool refillWith(const std::function<void()>& fill);

    // A message box of the dialog: the text and a line feed, information
    // icon, "VELT 2.1".
    static void ShowMessage(const std::string& text);

    // The declared lists, list 1 first.
    ChartItemList& itemList(int index) { return *m_lists.at(static_cast<std::size_t>(index)); }
    int itemListCount() const { return static_cast<int>(m_lists.size()); }

    // Rebuilds a working table on demand, at most once per opening: when
    // `flag` is 0, the progress bar over this dialog, `rebuild`, flag -1,
    // the bar closed. The builder itself returns at once when its table
    // holds the subject unchanged (WorkTables.h), so a table is rebuilt
    // only when the subject changed.
    void rebuildOnDemand(std::int16_t& flag, const std::function<void()>& rebuild);

    // The chart table this dialog writes ("CHT003") and its conditions
    // table ("CHT003Sum").
    std::string chartTable() const { return m_spec.chartId; }
    std::string sumTable() const { return std::string(m_spec.chartId) + "Sum"; }

protected:
    struct FormSpec {
        const char* chartId;  // the chart whose tables the dialog names
        int width;            // the client area, twips
        int height;
        TwipsRect tabStrip;     // TabStrip1, one tab "조건지정" (1009)
        TwipsRect okButton;     // cmdOk "확인" (1250)
        TwipsRect closeButton;  // cmdClose "닫기" (1251)
        // lngRootId is read at load (dialogs that unify names).
        bool readsRootId = false;
        // gintTable1Built and gintTable2Built are cleared when the dialog is
        // created, so each table rebuilt on demand is rebuilt at most once
        // per opening.
        bool usesRebuildFlags = false;
    };
    explicit ChartDialogFrame(const FormSpec& spec);

    // Declares a list; the first declared is list 1. Call in the constructor.
    ChartItemList& addItemList(const ItemListSpec& spec);
    // Declares the year range. Call in the constructor.
    YearRangePicker& addYearRange(const YearRangeSpec& spec);

    // The text of the box that reports a failed filling of the lists, with
    // the reason; the frame's own words unless a dialog has others.
    virtual std::string fillFailureText(const std::string& reason) const;

    void Form_Initialize() override;
    void Form_Load() override;

private:
    // The dialog's parts, in the order the frame calls them.
    // Captions of the dialog's own controls and the entries of its option
    // boxes (the frame's own captions are set before).
    virtual void setCaptions() {}
    // The options saved in the subject's conditions row, or the defaults.
    virtual void restoreOptions() {}
    // The working tables the dialog always needs, for lngSubjectId.
    virtual void rebuildWorkTables() = 0;
    // The lists: read the items, add them, restore the ticks. Errors go to
    // the frame.
    virtual void fillItems() = 0;
    // The dialog's own checks at OK; a failed check shows its message and
    // answers false (the dialog stays open).
    virtual bool checkOptions() { return true; }
    // Writes the chart through the dialog's builder from the collected
    // choice (ChartItemList::chosen). Throws on failure; the builder's one
    // transaction has then changed nothing.
    virtual void BuildChartTable() = 0;

    void topN(int list);
    void all(int list);
    void fillFailed(const std::string& reason);
    void centreOnScreen();
    // Runs a reading of the lists (the load's rebuilds and fillings, a
    // refilling) on the dialog's working tables held steady against other
    // programs (WorkTableUse.h).
    void onSteadyWorkTables(const std::function<void()>& read);

    FormSpec m_spec;
    // The builds of the working tables the dialog's lists were read from;
    // its OK relies on them too.
    WorkTableUse m_workTables;
    std::vector<std::unique_ptr<ChartItemList>> m_lists;
    std::unique_ptr<YearRangePicker> m_years;
};

}  // namespace velt::mgr::charts
