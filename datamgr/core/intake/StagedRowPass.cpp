/*
 * Makes the intake's text rules callable from SQL, so a statement can normalise staged rows inside
 * the database. The functions belong to the connection they are registered on, so registration
 * must come before any statement there that names them. Results pass through SqlQuote, which cuts
 * outer blanks and turns an empty text into Null.
 */
#include "datamgr/core/intake/StagedRowPass.h"

#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/intake/CountryNormalisation.h"
#include "datamgr/core/intake/ExpiryYear.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/IpcNormalisation.h"

#include <vector>

namespace velt::mgr::intake {

std::string joinedCitations(const std::string& citationsUs, const std::string& citationsOther) {
    // A blank second list adds no bar: "A" and " " give "A", while "A" and "B" give "A|B".
    if (vbTrim(citationsOther).empty()) return citationsUs;
    return citationsUs + "|" + citationsOther;
}

void registerStagingFunctions(velt::db::Connection& conn) {
    using Args = std::vector<velt::db::Variant>;
    conn.createFunction("velt_quote", 1, [](const Args& a) { return SqlQuote(a[0]); });
    conn.createFunction("velt_country_list", 1, [](const Args& a) {
        return SqlQuote(velt::db::Variant(NormaliseCountryList(textOf(a[0]))));
    });
    conn.createFunction("velt_ipc_list", 1, [](const Args& a) {
        const std::string ipc = textOf(a[0]);
        std::string normal;
        // "G06F|17/30" becomes "G06F-017/30"; when no code is kept, normal stays empty and the
        // column gets Null.
        if (!ipc.empty()) NormaliseHitIpcList(ipc, normal);
        return SqlQuote(velt::db::Variant(normal));
    });
    conn.createFunction("velt_expiry_year", 5, [](const Args& a) {
        const int year = ExpiryYear(textOf(a[0]), textOf(a[1]), textOf(a[2]), textOf(a[3]), textOf(a[4]));
        return SqlQuote(velt::db::Variant(expiryYearText(year)));
    });
    conn.createFunction("velt_citations", 2, [](const Args& a) {
        return SqlQuote(velt::db::Variant(joinedCitations(textOf(a[0]), textOf(a[1]))));
    });
}

}  // namespace velt::mgr::intake
