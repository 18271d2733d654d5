/*
 * Builds a frame with two option buttons and exposes the choice in two ways: as a letter kept by
 * the Click handlers, and as a MapType read from the buttons. Captions are set only by
 * setCaptions, apart from construction.
 */
#include "datamgr/charts/MapTypeChoice.h"

#include "datamgr/core/global/StringTable.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"

namespace velt::mgr::charts {

namespace {

template <class Control>
void place(Control* control, const TwipsRect& r) {
    control->Move(r.left, r.top, r.width, r.height);
}

}  // namespace

MapTypeChoice::MapTypeChoice(QWidget* form, const MapTypeSpec& spec) {
    Frame1 = new velt::forms::Frame(form);
    place(Frame1, spec.frame);
    optNewEntry = new velt::forms::OptionButton(Frame1);
    place(optNewEntry, spec.newEntry);
    optNewPeriod = new velt::forms::OptionButton(Frame1);
    place(optNewPeriod, spec.newPeriod);
    // The lambdas capture this, so the object must stay at its address while clicks can arrive.
    // Frame1 as context object ends the connections when it is destroyed.
    QObject::connect(optNewEntry, &velt::forms::OptionButton::Click, Frame1,
                     [this] { velt::forms::runUserHandler([this] { optNewEntry_Click(); }); });
    QObject::connect(optNewPeriod, &velt::forms::OptionButton::Click, Frame1,
                     [this] { velt::forms::runUserHandler([this] { optNewPeriod_Click(); }); });
}

void MapTypeChoice::setCaptions() {
    Frame1->setCaption(LoadResString(1016));
    optNewEntry->setCaption(LoadResString(1017));
    optNewPeriod->setCaption(LoadResString(1018));
}

void MapTypeChoice::choose(MapType type) {
    (type == MapType::NewEntry ? optNewEntry : optNewPeriod)->setValue(true);
}

// With neither button chosen this gives EntryPeriod, although strChartType() is still empty.
MapType MapTypeChoice::type() const {
    return optNewEntry->Value() ? MapType::NewEntry : MapType::EntryPeriod;
}

}  // namespace velt::mgr::charts
