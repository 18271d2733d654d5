/*
 * Fills the chart-menu registry with what each chart id leads to. An id gets either a factory that
 * makes its condition dialog or a builder that runs without one; no id here gets both. Two more
 * entries go in without an id: the citation builder and the map type question. This function hands
 * over callables and runs none of them itself. The dialog headers must be included in full because
 * make_unique needs the complete class.
 */
#include "datamgr/charts/ChartDialogList.h"

#include "datamgr/charts/MakeChart028.h"
#include "datamgr/charts/MakeChart029.h"
#include "datamgr/charts/MakeChart036.h"
#include "datamgr/charts/MakeChart037.h"
#include "datamgr/charts/MakeChart039.h"
#include "datamgr/charts/MakeChart040.h"
#include "datamgr/charts/MakeChart043.h"
#include "datamgr/charts/MakeChart044.h"
#include "datamgr/charts/frmChart001Condition.h"
#include "datamgr/charts/frmChart002Condition.h"
#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/charts/frmChart004Condition.h"
#include "datamgr/charts/frmChart005Condition.h"
#include "datamgr/charts/frmChart006Condition.h"
#include "datamgr/charts/frmChart007Condition.h"
#include "datamgr/charts/frmChart008Condition.h"
#include "datamgr/charts/frmChart009Condition.h"
#include "datamgr/charts/frmChart013Condition.h"
#include "datamgr/charts/frmChart014Condition.h"
#include "datamgr/charts/frmChart015Condition.h"
#include "datamgr/charts/frmChart017Condition.h"
#include "datamgr/charts/frmChart019Condition.h"
#include "datamgr/charts/frmChart020Condition.h"
#include "datamgr/charts/frmChart021Condition.h"
#include "datamgr/charts/frmChart022Condition.h"
#include "datamgr/charts/frmChart018Condition.h"
#include "datamgr/charts/frmChart025Condition.h"
#include "datamgr/charts/frmChart027Condition.h"
#include "datamgr/charts/frmChart028Condition.h"
#include "datamgr/charts/frmChart031Condition.h"
#include "datamgr/charts/frmChart023Condition.h"
#include "datamgr/charts/frmChart024Condition.h"
#include "datamgr/charts/frmChart032Condition.h"
#include "datamgr/charts/frmChart033Condition.h"
#include "datamgr/charts/frmChart034Condition.h"
#include "datamgr/charts/frmChart035Condition.h"
#include "datamgr/charts/frmChart045Condition.h"
#include "datamgr/charts/frmChart046Condition.h"
#include "datamgr/charts/frmChart010Condition.h"
#include "datamgr/charts/frmChart011Condition.h"
#include "datamgr/charts/frmChart012Condition.h"
#include "datamgr/charts/frmChart016Condition.h"
#include "datamgr/charts/frmChart026Condition.h"
#include "datamgr/charts/frmChart030Condition.h"
#include "datamgr/charts/frmChart042Condition.h"
#include "datamgr/charts/frmChartTypeCondition.h"

namespace velt::mgr::charts {

// The lambdas capture nothing, so they hold no reference to `registry` or to a local and stay
// valid after this returns. Keep it so that no dialog object is made here: the library runs this
// at its start, and a Qt widget constructed before the application object exists aborts the
// program.
void registerChartDialogs(ChartRegistry& registry) {
    // One line per chart, with its header above:
    //   registry.addDialog("CHTnnn", [] { return std::make_unique<frmChartNNNCondition>(); });
    //   registry.addBuilder("CHTnnn", MakeChartNNN);
    //   registry.setCitationBuilder(MakeChart028);
    registry.addDialog("CHT001", [] { return std::make_unique<frmChart001Condition>(); });
    // A call of the factory makes a new dialog, owned by the returned unique_ptr, so its fields
    // start from their initial values and not from those of an earlier object. The id and the
    // class are tied together by this line alone: "CHT002" beside another dialog's class would
    // still compile and lead to the wrong dialog.
    registry.addDialog("CHT002", [] { return std::make_unique<frmChart002Condition>(); });
    // The id has its number padded to three digits, the same form a frame dialog names its tables
    // from: "CHT003" gives the chart table CHT003 and the conditions table CHT003Sum.
    registry.addDialog("CHT003", [] { return std::make_unique<frmChart003Condition>(); });
    registry.addDialog("CHT004", [] { return std::make_unique<frmChart004Condition>(); });
    registry.addDialog("CHT005", [] { return std::make_unique<frmChart005Condition>(); });
    registry.addDialog("CHT006", [] { return std::make_unique<frmChart006Condition>(); });
    registry.addDialog("CHT007", [] { return std::make_unique<frmChart007Condition>(); });
    registry.addDialog("CHT008", [] { return std::make_unique<frmChart008Condition>(); });
    registry.addDialog("CHT009", [] { return std::make_unique<frmChart009Condition>(); });
    registry.addDialog("CHT013", [] { return std::make_unique<frmChart013Condition>(); });
    registry.addDialog("CHT014", [] { return std::make_unique<frmChart014Condition>(); });
    registry.addDialog("CHT015", [] { return std::make_unique<frmChart015Condition>(); });
    registry.addDialog("CHT017", [] { return std::make_unique<frmChart017Condition>(); });
    registry.addDialog("CHT019", [] { return std::make_unique<frmChart019Condition>(); });
    registry.addDialog("CHT020", [] { return std::make_unique<frmChart020Condition>(); });
    registry.addDialog("CHT021", [] { return std::make_unique<frmChart021Condition>(); });
    registry.addDialog("CHT022", [] { return std::make_unique<frmChart022Condition>(); });
    // From here the lines no longer follow the chart numbers: 018 stands after 022, 023 and 024
    // after 032, and 010 to 012 near the end. Search for the id before adding a line, so that no
    // id is entered twice.
    registry.addDialog("CHT018", [] { return std::make_unique<frmChart018Condition>(); });
    registry.addDialog("CHT025", [] { return std::make_unique<frmChart025Condition>(); });
    registry.addDialog("CHT027", [] { return std::make_unique<frmChart027Condition>(); });
    // Chart 028 appears twice in this function: its dialog is entered here under the id, and
    // MakeChart028 goes in below as the citation builder, without an id.
    registry.addDialog("CHT028", [] { return std::make_unique<frmChart028Condition>(); });
    registry.addDialog("CHT031", [] { return std::make_unique<frmChart031Condition>(); });
    registry.addDialog("CHT032", [] { return std::make_unique<frmChart032Condition>(); });
    registry.addDialog("CHT023", [] { return std::make_unique<frmChart023Condition>(); });
    registry.addDialog("CHT024", [] { return std::make_unique<frmChart024Condition>(); });
    registry.addDialog("CHT033", [] { return std::make_unique<frmChart033Condition>(); });
    registry.addDialog("CHT034", [] { return std::make_unique<frmChart034Condition>(); });
    registry.addDialog("CHT035", [] { return std::make_unique<frmChart035Condition>(); });
    registry.addDialog("CHT045", [] { return std::make_unique<frmChart045Condition>(); });
    registry.addDialog("CHT046", [] { return std::make_unique<frmChart046Condition>(); });
    registry.addDialog("CHT010", [] { return std::make_unique<frmChart010Condition>(); });
    registry.addDialog("CHT011", [] { return std::make_unique<frmChart011Condition>(); });
    registry.addDialog("CHT012", [] { return std::make_unique<frmChart012Condition>(); });
    registry.addDialog("CHT016", [] { return std::make_unique<frmChart016Condition>(); });
    registry.addDialog("CHT026", [] { return std::make_unique<frmChart026Condition>(); });
    registry.addDialog("CHT030", [] { return std::make_unique<frmChart030Condition>(); });
    registry.addDialog("CHT042", [] { return std::make_unique<frmChart042Condition>(); });
    // These charts ask no conditions through a dialog of this list. The builder function itself is
    // passed, not its result, so no chart table is written at registration. A chart that later
    // gains a dialog should move from this group to the one above, to keep one entry per id.
    registry.addBuilder("CHT029", MakeChart029);
    registry.addBuilder("CHT036", MakeChart036);
    registry.addBuilder("CHT037", MakeChart037);
    registry.addBuilder("CHT039", MakeChart039);
    registry.addBuilder("CHT040", MakeChart040);
    registry.addBuilder("CHT043", MakeChart043);
    registry.addBuilder("CHT044", MakeChart044);
    // Takes no chart id, unlike addBuilder, so it does not make MakeChart028 the dialog-less
    // builder of CHT028.
    registry.setCitationBuilder(MakeChart028);
    // Passed without being called, so no question appears while the library starts.
    registry.setMapTypeQuestion(AskMapType);
}

}  // namespace velt::mgr::charts
