/*
 * Supplies the merge information dialog with figures from another database file. The source and
 * the analysis database are separate connections, so no single query can compare them: the
 * source's application numbers are first copied into a scratch table beside the current subject's
 * rows and then counted there. Both countAfter versions only choose the query and its parameter,
 * and listSourceNumbers does the rest.
 */
#include "datamgr/exchange/frmMergeInfoFile.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/exchange/SourceReaders.h"
#include "platform/db/Recordset.h"

namespace velt::mgr::exchange {

velt::db::Variant frmMergeInfoFile::NVLFile(const velt::db::Variant& strIn, const velt::db::Variant& strRep) {
    return NVLSource(strIn, strRep);
}

bool frmMergeInfoFile::openSource() {
    // An open connection is used as it is, without comparing it with gstrSourceFile; the caller
    // must have opened the chosen file.
    if (gConnSource && gConnSource->isOpen()) return true;
    if (const auto reason = OpenDatabaseFile(gstrSourceFile)) {
        ShowSourceFileError(*reason);
        return false;
    }
    return true;
}

void frmMergeInfoFile::targetFigures(std::string& total, std::string& filtered) {
    velt::db::Recordset& rs = sharedRsSource();
    gstrSQL = "SELECT cnt_total, cnt_filtered FROM ArcSubjectTree WHERE subject_id = ?";
    sharedConnSource().openRecordset(rs, gstrSQL, {lngSubjectIdTarget});
    // A subject without a row in the tree reads as Null and so shows 0, the same as an empty
    // count.
    total = NVLFile(rs.eof() ? velt::db::Variant() : rs["cnt_total"], "0").toString();
    filtered = NVLFile(rs.eof() ? velt::db::Variant() : rs["cnt_filtered"], "0").toString();
    rs.close();
}

void frmMergeInfoFile::listSourceNumbers(const std::string& sql, const velt::db::Params& params,
                                         std::int64_t& chosen, std::int64_t& together) {
    // The scratch table of this connection alone: listing the numbers takes
    // no lock of the shared file and no other program empties it meanwhile.
    usePrivateScratchTables(intake::connection());
    // Rows left from an earlier listing would be counted as numbers of this source.
    intake::exec("DELETE FROM TempTb");
    useScratchIndexes(intake::connection(), "TempTb");
    velt::db::Recordset& rs = sharedRsSource();
    gstrSQL = sql;
    sharedConnSource().openRecordset(rs, gstrSQL, params);
    for (; !rs.eof(); rs.moveNext()) intake::exec("INSERT INTO TempTb(col_str) VALUES(?)", {SqlQuote(rs[0])});
    rs.close();
    chosen = intake::count("SELECT count(DISTINCT col_str) FROM TempTb");
    // UNION drops repeats within and between the two lists but would keep one Null as a row, hence
    // both IS NOT NULL tests. If the subject holds 1, 2, 3 and the source lists 3, 4, 4, then
    // chosen is 2 and together is 4.
    together = intake::count(
        "SELECT count(*) FROM (SELECT appl_num FROM ApplMain WHERE subject_id = ? AND appl_num IS NOT NULL "
        "UNION SELECT col_str FROM TempTb WHERE col_str IS NOT NULL)",
        {lngSubjectId});
}

void frmMergeInfoFile::countAfter(std::int64_t& chosen, std::int64_t& together) {
    std::string sql = gstrSourceVersion == "V20" ? "SELECT appl_num FROM SubjectAppl WHERE subject_id = ?"
                                                 : "SELECT appl_num FROM ApplMain WHERE subject_id = ?";
    if (intOptFilter != 1) sql += " AND filter_flag = 1";
    listSourceNumbers(sql, {lngSubjectIdTarget}, chosen, together);
}

void frmMergeInfoFileVer1::targetFigures(std::string& total, std::string& filtered) {
    // A V10 subject has no filter: both figures are its number of patents.
    gstrSQL = "SELECT count(*) FROM TBPAMMAIN WHERE jujecode = ?";
    // The subject id is a number here, while jujecode is matched as text, so Ver1CodeText converts
    // it first.
    const velt::db::Variant n = sharedConnSource().scalar(gstrSQL, {Ver1CodeText(lngSubjectIdTarget)});
    total = filtered = n.isNull() ? std::string("0") : n.toString();
}

void frmMergeInfoFileVer1::countAfter(std::int64_t& chosen, std::int64_t& together) {
    listSourceNumbers("SELECT ANMP FROM TBPAMMAIN WHERE jujecode = ?", {Ver1CodeText(lngSubjectIdTarget)}, chosen,
                      together);
}

}  // namespace velt::mgr::exchange
