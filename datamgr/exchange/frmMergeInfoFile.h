#pragma once
// The information dialogs of the file merge (frmMergeMDBFile): the counts of
// frmMergeInfo (frmMergeInfo.h) for a subject of another database file open
// on gConnSource. frmMergeInfoFile reads a V21 file (ApplMain) or a V20 file
// (SubjectAppl) by subject id; frmMergeInfoFileVer1 reads a V10 file's
// TBPAMMAIN by the subject's four-digit code, where every patent counts
// whatever the data choice. The source's numbers are listed in the private
// scratch table TempTb of the analysis connection, so nothing shared is
// written. GUI thread only.

#include "datamgr/exchange/frmMergeInfo.h"
#include "platform/db/Connection.h"
#include "platform/db/Variant.h"

namespace velt::mgr::exchange {

class frmMergeInfoFile : public MergeInfoForm {
public:
    // The value of a field of gRsSource's current row, or strRep when it is
    // Null or the record set is at its end.
    velt::db::Variant NVLFile(const velt::db::Variant& strIn, const velt::db::Variant& strRep);

protected:
    // OpenSourceConnection: opens gConnSource on gstrSourceFile when it is
    // not open; a failure shows why and ends the load.
    bool openSource() override;
    void targetFigures(std::string& total, std::string& filtered) override;
    void countAfter(std::int64_t& chosen, std::int64_t& together) override;

    // Lists the numbers of a source query in TempTb and counts them.
    void listSourceNumbers(const std::string& sql, const velt::db::Params& params, std::int64_t& chosen,
                           std::int64_t& together);
};

class frmMergeInfoFileVer1 final : public frmMergeInfoFile {
protected:
    void targetFigures(std::string& total, std::string& filtered) override;
    void countAfter(std::int64_t& chosen, std::int64_t& together) override;
};

}  // namespace velt::mgr::exchange
