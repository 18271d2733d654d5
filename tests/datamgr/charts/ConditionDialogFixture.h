#pragma once
// The charts family's dialog tests: dialogs opened as the dispatcher opens
// them (the script makes the modal show return once the load is done, so
// the test drives the handlers), readable views of a list, and patents
// with the lists the working tables unpack.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/forms/ListBox.h"
#include "tests/datamgr/core/charts/ChartsFixture.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velt::mgr::charts::test {

class ConditionDialogTest : public ChartsTest {
protected:
    // A dialog loaded for the subject through the dispatcher's call.
    template <class Dialog>
    std::unique_ptr<Dialog> open(std::int32_t subjectId, const char* chartId) {
        auto dialog = std::make_unique<Dialog>();
        dialog->showFor(subjectId, chartId);
        return dialog;
    }

    // The lines of list 1 and the positions ticked.
    static std::vector<std::string> lines(const ChartDialogFrame& dialog) {
        std::vector<std::string> out;
        for (int i = 0; i < dialog.lst1Item->ListCount(); ++i) out.push_back(dialog.lst1Item->List(i));
        return out;
    }
    static std::vector<int> ticked(const ChartDialogFrame& dialog) {
        std::vector<int> out;
        for (int i = 0; i < dialog.lst1Item->ListCount(); ++i)
            if (dialog.lst1Item->Selected(i)) out.push_back(i);
        return out;
    }
    static void tick(ChartDialogFrame& dialog, std::initializer_list<int> positions) {
        for (int i : positions) dialog.lst1Item->setSelected(i, true);
    }

    // A patent of the subject with its applicants ("|" list, each from KR).
    void addApplicants(std::int32_t subject, std::int32_t root, const std::string& applNum,
                       const std::vector<std::string>& names, int filterFlag = 1) {
        std::string list;
        std::string countries;
        for (std::size_t i = 0; i < names.size(); ++i) {
            list += (i ? "|" : "") + names[i];
            countries += (i ? "|" : "") + std::string("KR");
        }
        addPatent(subject, root, applNum,
                  {{"assignees", names.empty() ? Variant::null() : Variant(list)},
                   {"assignees_country", names.empty() ? Variant::null() : Variant(countries)},
                   {"filter_flag", filterFlag}});
    }

    // The example list of the applicant charts: [12]A, [7]B, [3]C,
    // [2]UnKnown (and one patent of A outside the filter).
    std::int32_t applicantExample(const std::string& name = "출원인 예") {
        const std::int32_t s = addSubject(name);
        for (int i = 1; i <= 14; ++i) {
            std::vector<std::string> names;
            if (i <= 12) names.push_back("A");
            if (i <= 7) names.push_back("B");
            if (i >= 8 && i <= 10) names.push_back("C");
            addApplicants(s, s, name + "-" + std::to_string(i), names);
        }
        addApplicants(s, s, name + "-out", {"A"}, 0);
        return s;
    }

    // The texts of the message boxes shown since the last call.
    std::vector<std::string> takeMessages() {
        std::vector<std::string> out = messageTexts();
        m_script.clearRecords();
        return out;
    }
};

}  // namespace velt::mgr::charts::test
