#include "datamgr/core/intake/SearchHitStaging.h"

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/intake/ScopedPageCache.h"
#include "platform/base/CompilerFalseAlarms.h"

namespace velt::mgr::intake {

namespace {

// A hit must not be lost to another program's long write: the insert waits
// it out (busy retry).
const MethodFrame kFrame{.successText = "Succeed in InsertSearchResult",
                         .failureStatus = 4,
                         .failureHead = "Error in InsertSearchResult",
                         .transaction = false,
                         .separator = '\r',
                         .endBusyAndCloseRs = false,
                         .retryOnBusy = true};

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}
VELT_GCC12_FALSE_ALARMS_END

// "$" separates the items of the agent's lists; the database uses "|".
std::string barList(std::string text) {
    replaceAll(text, "$", "|");
    return text;
}

std::string withoutStars(std::string text) {
    replaceAll(text, "*", "");
    return text;
}

// The services write "others" for unnamed further countries. Exact and
// case-sensitive, also inside a longer word, as the services never mean
// anything else by it.
std::string withoutOthers(std::string text) {
    replaceAll(text, "others", "");
    return text;
}

constexpr const char* kInsert =
    "INSERT INTO AgtSearchResult(job_id,url,appl_num,appl_date,priority_nums,priority_dates,"
    "patent_class,title,inventors,inventors_country,assignees,assignees_country,ipc,public_num,public_date,"
    "anno_num,anno_date,reg_num,reg_date,"
    "families,abstract,citations_us,citations_other,claim_scope,uscodes,fi,rv1,rv2,rv3,rv4,rv5,exist_flag) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)";

// While a hit is stored, the connection's cache of the file's pages is held
// to a few MB: the hit's pages are written once and read again only by the
// job's analysis, which reads them through the file anyway, since a job's
// hits outgrow the cache. Kept at its usual size (ConnectDatabase), the
// cache would fill with them, and the agent's process would grow by the
// whole cache, page by page, for pages nobody reads from it.
constexpr long long kHitCacheKiB = 2048;

}  // namespace

bool isDashOnly(const std::string& text) {
    return vbTrim(text) == "-";
}

SearchHit treatSearchHit(const SearchHit& hit) {
    SearchHit t = hit;
    if (isDashOnly(t.priorityNums)) t.priorityNums.clear();
    t.priorityNums = barList(t.priorityNums);
    t.priorityDates = barList(t.priorityDates);
    t.inventors = barList(t.inventors);
    t.assignee = barList(t.assignee);
    t.ipc = barList(t.ipc);
    t.families = barList(t.families);
    t.citationsUs = barList(withoutStars(t.citationsUs));
    t.citationsOther = barList(withoutStars(t.citationsOther));
    t.usCodes = barList(t.usCodes);
    t.inventorsCountry = withoutOthers(barList(t.inventorsCountry));
    t.assigneesCountry = withoutOthers(barList(t.assigneesCountry));
    t.fi = barList(t.fi);
    return t;
}

void StoreSearchHit(std::int32_t jobId, SearchHit& hit) {
    EnsureDatabase();
    if (jobId <= 0) return;
    if (isDashOnly(hit.priorityNums)) hit.priorityNums.clear();
    SearchHit t = treatSearchHit(hit);
    // The values bound are SqlQuote's (blanks cut at both ends, an empty
    // text as Null), made from the treated texts by moving them: a hit's
    // long texts are not copied once more per step.
    velt::db::Params values;
    values.reserve(31);
    values.emplace_back(jobId);
    for (std::string* text : {&t.url,
                              &t.applNum,
                              &t.applDate,
                              &t.priorityNums,
                              &t.priorityDates,
                              &t.patentClass,
                              &t.title,
                              &t.inventors,
                              &t.inventorsCountry,
                              &t.assignee,
                              &t.assigneesCountry,
                              &t.ipc,
                              &t.publicNum,
                              &t.publicDate,
                              &t.annoNum,
                              &t.annoDate,
                              &t.regNum,
                              &t.regDate,
                              &t.families,
                              &t.abstract,
                              &t.citationsUs,
                              &t.citationsOther,
                              &t.claimScope,
                              &t.usCodes,
                              &t.fi,
                              &t.rv1,
                              &t.rv2,
                              &t.rv3,
                              &t.rv4,
                              &t.rv5}) {
        const std::size_t first = text->find_first_not_of(' ');
        if (first == std::string::npos) {
            values.push_back(velt::db::Variant::null());
            continue;
        }
        text->erase(text->find_last_not_of(' ') + 1);
        text->erase(0, first);
        values.emplace_back(std::move(*text));
    }
    const ScopedPageCache cache(connection(), "main", kHitCacheKiB);
    exec(kInsert, values);
}

std::int16_t InsertSearchResult(std::string& appMsg, std::int32_t jobId, SearchHit& hit) {
    return runMethodFrame(appMsg, kFrame, [&]() -> std::int16_t {
        if (jobId <= 0) return kFrameSuccess;
        StoreSearchHit(jobId, hit);
        return kFrameSuccess;
    });
}

}  // namespace velt::mgr::intake
