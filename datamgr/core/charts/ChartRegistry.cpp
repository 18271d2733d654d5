/*
 * Checks registrations against the chart catalogue and hands back what was registered as pointers
 * into the registry. A dialog or builder passes three tests in order: the catalogue's preparation
 * for the id, a function that is not empty, and an id not yet taken. The citation builder and the
 * map-type question are single slots with no catalogue check.
 */
#include "datamgr/core/charts/ChartRegistry.h"

#include "shared/ChartCatalogue.h"

#include <stdexcept>

namespace velt::mgr::charts {

namespace {

void requirePreparation(std::string_view chartId, velt::catalogue::Preparation preparation, const char* what) {
    const int index = velt::catalogue::indexOfChartId(chartId);
    // An unknown id gives a negative index, which has to be ruled out before it is used to index
    // analyses().
    if (index < 0 || velt::catalogue::analyses()[index].preparation != preparation)
        throw std::invalid_argument(std::string(chartId) + " is not prepared by a " + what);
}

}  // namespace

void ChartRegistry::addDialog(std::string_view chartId, DialogFactory factory) {
    requirePreparation(chartId, velt::catalogue::Preparation::Dialog, "condition dialog");
    if (!factory) throw std::invalid_argument("empty dialog factory for " + std::string(chartId));
    // emplace keeps an existing entry and reports false, so a duplicate throws and the first
    // dialog stays registered.
    if (!m_dialogs.emplace(std::string(chartId), std::move(factory)).second)
        throw std::invalid_argument(std::string(chartId) + " has a dialog already");
}

void ChartRegistry::addBuilder(std::string_view chartId, Builder builder) {
    requirePreparation(chartId, velt::catalogue::Preparation::Builder, "builder");
    if (!builder) throw std::invalid_argument("empty builder for " + std::string(chartId));
    if (!m_builders.emplace(std::string(chartId), std::move(builder)).second)
        throw std::invalid_argument(std::string(chartId) + " has a builder already");
}

void ChartRegistry::setCitationBuilder(CitationBuilder builder) {
    // An empty function passes this test and leaves the slot unset, so a later call can still fill
    // it.
    if (m_citation) throw std::invalid_argument("the citation builder is registered already");
    m_citation = std::move(builder);
}

void ChartRegistry::setMapTypeQuestion(MapTypeQuestion question) {
    if (m_mapType) throw std::invalid_argument("the map-type question is registered already");
    m_mapType = std::move(question);
}

const ChartRegistry::DialogFactory* ChartRegistry::dialog(std::string_view chartId) const {
    const auto it = m_dialogs.find(chartId);
    // The pointer is into the map's node: later registrations do not move it, but clear() leaves
    // it dangling.
    return it == m_dialogs.end() ? nullptr : &it->second;
}

const ChartRegistry::Builder* ChartRegistry::builder(std::string_view chartId) const {
    const auto it = m_builders.find(chartId);
    return it == m_builders.end() ? nullptr : &it->second;
}

const ChartRegistry::CitationBuilder* ChartRegistry::citationBuilder() const {
    return m_citation ? &m_citation : nullptr;
}

void ChartRegistry::clear() {
    m_dialogs.clear();
    m_builders.clear();
    m_citation = nullptr;
    m_mapType = nullptr;
}

ChartRegistry& chartRegistry() {
    static ChartRegistry registry;
    return registry;
}

}  // namespace velt::mgr::charts
