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
    if (vbTrim(citationsOther).empty()) return citationsUs;
    return citationsUs + "|" + citationsOther;
}

void NormaliseStagedRows() {
    std::vector<velt::db::Params> updates;
    {
        velt::db::Recordset rs;
        openRows(rs,
                 "SELECT appl_num,appl_date,patent_class,assignees,assignees_country,ipc,"
                 "anno_date,reg_date,citations_us,citations_other,rowid FROM ApplMainAgt");
        updates.reserve(static_cast<std::size_t>(rs.recordCount()));
        for (; !rs.eof(); rs.moveNext()) {
            const std::string applNum = textOf(rs.field(0));
            const std::string applDate = textOf(rs.field(1));
            const std::string ipc = textOf(rs.field(5));
            std::string normalIpc;
            if (!ipc.empty()) NormaliseHitIpcList(ipc, normalIpc);
            const int year =
                ExpiryYear(applNum, textOf(rs.field(2)), applDate, textOf(rs.field(6)), textOf(rs.field(7)));
            updates.push_back({SqlQuote(rs.field(3)), SqlQuote(NormaliseCountryList(textOf(rs.field(4)))),
                               SqlQuote(normalIpc), SqlQuote(expiryYearText(year)),
                               SqlQuote(joinedCitations(textOf(rs.field(8)), textOf(rs.field(9)))), rs.field(10)});
        }
    }
    for (const velt::db::Params& values : updates)
        exec(
            "UPDATE ApplMainAgt SET assignees = ?,assignees_country = ?,ipc = ?,valid_thru = ?,citations = ? "
            "WHERE rowid = ?",
            values);
}

}  // namespace velt::mgr::intake
