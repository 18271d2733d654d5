#pragma once
// Where the chart-menu dispatcher finds what answers a chart id: the
// condition dialog of the chart or its dialog-less builder, as the chart
// catalogue (shared/ChartCatalogue.h) says each chart is prepared. The
// dialogs and builders live in the charts family (datamgr/charts/); they
// enter the registry through that family's one explicit list,
// registerChartDialogs (datamgr/charts/ChartDialogList.h), never by static
// self-registration.
//
// A chart whose dialog or builder is not registered answers "nothing done"
// with a message naming what is missing.

#include "datamgr/core/charts/ChartConditionDialog.h"
#include "datamgr/core/charts/ChartHandler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace velt::mgr::charts {

class ChartRegistry {
public:
    // Makes a new dialog object; the dispatcher uses one object for one
    // request.
    using DialogFactory = std::function<std::unique_ptr<ChartConditionDialog>()>;
    // A dialog-less builder: computes the chart for the subject; 1 built,
    // -1 nothing built (after its own message).
    using Builder = std::function<std::int16_t(std::int32_t subjectId)>;
    // The citation chart around one patent (MakeChart028): subject, chart
    // id, application number and second number (both may be replaced).
    using CitationBuilder = std::function<std::int16_t(std::int32_t subjectId, const std::string& chartId,
                                                       std::string& applNum, std::string& regNum)>;

    // Registers the dialog or builder of a chart. Throws std::invalid_argument
    // when the catalogue prepares the chart otherwise (a builder for a chart
    // with a dialog, an unknown id) or when the chart has one already.
    void addDialog(std::string_view chartId, DialogFactory factory);
    void addBuilder(std::string_view chartId, Builder builder);
    void setCitationBuilder(CitationBuilder builder);
    // The map-type question of the entry maps' previous-chart command.
    void setMapTypeQuestion(MapTypeQuestion question);

    // Null when nothing is registered for the chart id (compared exactly).
    const DialogFactory* dialog(std::string_view chartId) const;
    const Builder* builder(std::string_view chartId) const;
    const CitationBuilder* citationBuilder() const;
    const MapTypeQuestion& mapTypeQuestion() const { return m_mapType; }

    void clear();

private:
    std::map<std::string, DialogFactory, std::less<>> m_dialogs;
    std::map<std::string, Builder, std::less<>> m_builders;
    CitationBuilder m_citation;
    MapTypeQuestion m_mapType;
};

// The registry of the library, filled once by the charts family's list when
// the library starts. GUI thread (the dispatcher's thread) only.
ChartRegistry& chartRegistry();

}  // namespace velt::mgr::charts
