#pragma once
// The map-type choice of the entry-map dialogs (CHT017, CHT019, CHT020): a
// frame Frame1 "맵선택" (1016) with the option buttons optNewEntry
// "신규진입맵" (1017, map type "A") and optNewPeriod "진입기간맵" (1018,
// "B"). Choosing a button sets strChartType, which the dispatcher reads
// after the dialog has closed, after OK and after Close alike; the list of
// the dialog stays as it is (its entries are the same for both maps).
// GUI thread only.

#include "datamgr/charts/ChartItemList.h"
#include "datamgr/charts/EntryMaps.h"

#include <string>

class QWidget;

namespace velt::forms {
class Frame;
class OptionButton;
}  // namespace velt::forms

namespace velt::mgr::charts {

struct MapTypeSpec {
    TwipsRect frame;  // Frame1 on the form
    TwipsRect newEntry;  // the buttons, in the frame
    TwipsRect newPeriod;
};

class MapTypeChoice {
public:
    MapTypeChoice(QWidget* form, const MapTypeSpec& spec);

    velt::forms::Frame* Frame1 = nullptr;
    velt::forms::OptionButton* optNewEntry = nullptr;
    velt::forms::OptionButton* optNewPeriod = nullptr;

    void setCaptions();
    // Chooses the button of the type (its Click sets strChartType).
    void choose(MapType type);
    // The new-entry map when its button is chosen, else the entry-period map.
    MapType type() const;
    // "A" or "B", set by the Click of the buttons; empty until one is chosen.
    const std::string& strChartType() const { return m_chartType; }

    void optNewEntry_Click() { m_chartType = mapTypeLetter(MapType::NewEntry); }
    void optNewPeriod_Click() { m_chartType = mapTypeLetter(MapType::EntryPeriod); }

private:
    std::string m_chartType;
};

}  // namespace velt::mgr::charts
