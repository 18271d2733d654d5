#pragma once
// The charts family's dialog tests: dialogs opened as the dispatcher opens
// them (the script makes the modal show return once the load is done, so
// the test drives the handlers), readable views of a list, and patents
// with the lists the working tables unpack.

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/forms/ListBox.h"
#include "tests/datamgr/core/charts/ChartsFixture.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velt::mgr::charts::test {

class ConditionDialogTest : public ChartsTest {
protected:
    // A dialog loaded for the subject through the dispatcher's call.
    //
    // With VELT_TEST_REFRESHED_TABLES set (a run of its own of the charts'
    // examples), every working table reaches the subject's rows by refreshes
    // first (throughRefreshes), so that each example's lists and chart are
    // shown to be exact on tables refreshed as well as on tables rebuilt.
    template <class Dialog>
    std::unique_ptr<Dialog> open(std::int32_t subjectId, const char* chartId) {
        if (std::getenv("VELT_TEST_REFRESHED_TABLES")) throughRefreshes(subjectId);
        auto dialog = std::make_unique<Dialog>();
        dialog->showFor(subjectId, chartId);
        return dialog;
    }

    // Every working table built for the subject, then every second of its
    // patents written over with other lists, texts, dates and marks and the
    // tables brought up to date (the rows of those patents replaced), then
    // the patents written back as they were and the tables brought up to
    // date again: they hold the subject's rows as refreshes left them.
    void throughRefreshes(std::int32_t subjectId) {
        for (const char* table : {"SubjectAppl", "ApplInfo", "ApplPriority", "ApplAssignee", "ApplInventor",
                                  "ApplIpc", "ApplUscode", "ApplFamily", "ApplCitation"})
            velt::mgr::charts::BuildWorkTable(table, subjectId, 0);
        std::string columns;
        for (const auto& column : velt::mgr::schema::applMainColumns()) columns += (columns.empty() ? "" : ", ") + column.name;
        db().execute("DROP TABLE IF EXISTS temp.RefreshedPatents");
        db().execute("CREATE TEMP TABLE RefreshedPatents AS SELECT rowid AS id, " + columns +
                         " FROM ApplMain WHERE subject_id = ? AND rowid % 2 = 0",
                     {subjectId});
        db().execute(
            "UPDATE ApplMain SET assignees = 'Other A|Other B', assignees_country = 'ZZ', inventors = 'Nobody', "
            "ipc = 'Z99Z 1/00|A01B', uscodes = '1/1', families = 'XX1', citations = 'YY1', priority_nums = 'ZZ 1', "
            "priority_dates = '1900-01-01', title = 'other', appl_date = '1900-01-01', appl_country = 'ZZ', "
            "filter_flag = 1 - coalesce(filter_flag, 0) WHERE rowid IN (SELECT id FROM temp.RefreshedPatents)");
        // A subject within the notes' limit has its tables refreshed, never
        // rebuilt whole.
        const bool small = count("SELECT count(*) FROM temp.RefreshedPatents") <=
                           velt::mgr::charts::workTableChangeLimit(0);
        for (const char* table : {"SubjectAppl", "ApplInfo", "ApplPriority", "ApplAssignee", "ApplInventor",
                                  "ApplIpc", "ApplUscode", "ApplFamily", "ApplCitation"}) {
            velt::mgr::charts::BuildWorkTable(table, subjectId, 0);
            if (small) {
                EXPECT_NE(velt::mgr::charts::lastWorkTableUpdate(table)->way,
                          velt::mgr::charts::WorkTableUpdate::Way::Rebuilt)
                    << table << ": " << velt::mgr::charts::lastWorkTableUpdate(table)->reason;
            }
        }
        db().execute("UPDATE ApplMain SET (" + columns + ") = (SELECT " + columns +
                     " FROM temp.RefreshedPatents WHERE id = ApplMain.rowid) WHERE rowid IN (SELECT id FROM "
                     "temp.RefreshedPatents)");
        db().execute("DROP TABLE temp.RefreshedPatents");
        for (const char* table : {"SubjectAppl", "ApplInfo", "ApplPriority", "ApplAssignee", "ApplInventor",
                                  "ApplIpc", "ApplUscode", "ApplFamily", "ApplCitation"})
            velt::mgr::charts::BuildWorkTable(table, subjectId, 0);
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
