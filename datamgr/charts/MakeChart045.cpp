#include "datamgr/charts/MakeChart045.h"

#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "shared/PatentFields.h"

#include <algorithm>
#include <stdexcept>

namespace velt::mgr::charts {

void MakeChart045(std::int32_t subjectId, const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT045: nothing chosen");
    // The rows follow the field table, so the list's columns never depend on
    // the order in which they were ticked.
    std::vector<const velt::fields::PatentField*> fields;
    for (int i = 0; i < choice.intSelCount(); ++i) {
        const auto* field = velt::fields::patentFieldOfColumn(choice.strSelCode[static_cast<std::size_t>(i)]);
        if (!field) throw std::invalid_argument("CHT045: no patent field \"" + choice.strSelCode[i] + "\"");
        fields.push_back(field);
    }
    std::stable_sort(fields.begin(), fields.end(), [](const auto* a, const auto* b) { return a->number < b->number; });
    std::vector<velt::db::Params> rows;
    std::string list;
    for (const auto* field : fields) {
        const auto& label = choice.strSelLabel[static_cast<std::size_t>(
            std::find(choice.strSelCode.begin(), choice.strSelCode.end(), field->column) - choice.strSelCode.begin())];
        rows.push_back({velt::db::Variant(field->column), velt::db::Variant(label)});
        if (!list.empty()) list += '|';
        list += field->column;
    }
    ChartConditions conditions;
    conditions.selConditions = velt::db::Variant(list);
    // The chart's rows come with a refill of the file's shared working copy,
    // which the main program reads with them: both are written in one unit
    // of work, the refill being the chart's own write.
    velt::db::Connection& shared = sharedConn().conn();
    WorkScope unit(shared);
    storeChart(shared, "CHT045", subjectId, &conditions, [&](velt::db::Connection& conn) {
        StepProgress();
        intake::RefillApplMainTemp(subjectId);
        StepProgress();
        insertRows(conn, "CHT045", rows);
        StepProgress();
    });
    unit.commit();
}

}  // namespace velt::mgr::charts
