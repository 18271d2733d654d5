#include "datamgr/core/intake/SearchHitStaging.h"

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "platform/base/CompilerFalseAlarms.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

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
void removeAll(std::string& text, std::string_view word) {
    for (std::size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos))
        text.erase(pos, word.size());
}
VELT_GCC12_FALSE_ALARMS_END

// What a field goes through before it is stored.
enum class Treatment {
    None,
    // "$" separates the items of the agent's lists; the database uses "|".
    List,
    // A citation list: a list, and its "*" marks go.
    Citations,
    // A country list: a list, and the word "others" goes. The services write
    // "others" for unnamed further countries; exact and case-sensitive, also
    // inside a longer word, as the services never mean anything else by it.
    Countries,
};

void treat(std::string& text, Treatment treatment) {
    if (treatment == Treatment::None) return;
    std::replace(text.begin(), text.end(), '$', '|');
    if (treatment == Treatment::Citations) std::erase(text, '*');
    if (treatment == Treatment::Countries) removeAll(text, "others");
}

struct Column {
    std::string SearchHit::*field;
    Treatment treatment;
};

// The hit's fields in the order of the insert's columns after job_id.
constexpr Column kColumns[] = {{&SearchHit::url, Treatment::None},
                               {&SearchHit::applNum, Treatment::None},
                               {&SearchHit::applDate, Treatment::None},
                               {&SearchHit::priorityNums, Treatment::List},
                               {&SearchHit::priorityDates, Treatment::List},
                               {&SearchHit::patentClass, Treatment::None},
                               {&SearchHit::title, Treatment::None},
                               {&SearchHit::inventors, Treatment::List},
                               {&SearchHit::inventorsCountry, Treatment::Countries},
                               {&SearchHit::assignee, Treatment::List},
                               {&SearchHit::assigneesCountry, Treatment::Countries},
                               {&SearchHit::ipc, Treatment::List},
                               {&SearchHit::publicNum, Treatment::None},
                               {&SearchHit::publicDate, Treatment::None},
                               {&SearchHit::annoNum, Treatment::None},
                               {&SearchHit::annoDate, Treatment::None},
                               {&SearchHit::regNum, Treatment::None},
                               {&SearchHit::regDate, Treatment::None},
                               {&SearchHit::families, Treatment::List},
                               {&SearchHit::abstract, Treatment::None},
                               {&SearchHit::citationsUs, Treatment::Citations},
                               {&SearchHit::citationsOther, Treatment::Citations},
                               {&SearchHit::claimScope, Treatment::None},
                               {&SearchHit::usCodes, Treatment::List},
                               {&SearchHit::fi, Treatment::List},
                               {&SearchHit::rv1, Treatment::None},
                               {&SearchHit::rv2, Treatment::None},
                               {&SearchHit::rv3, Treatment::None},
                               {&SearchHit::rv4, Treatment::None},
                               {&SearchHit::rv5, Treatment::None}};

constexpr const char* kInsert =
    "INSERT INTO AgtSearchResult(job_id,url,appl_num,appl_date,priority_nums,priority_dates,"
    "patent_class,title,inventors,inventors_country,assignees,assignees_country,ipc,public_num,public_date,"
    "anno_num,anno_date,reg_num,reg_date,"
    "families,abstract,citations_us,citations_other,claim_scope,uscodes,fi,rv1,rv2,rv3,rv4,rv5,exist_flag) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)";

// Once a hit is stored, the connection's cache of the file's pages is given
// back when it holds more than a few MB: the hits' pages are written once
// and read again only by the job's analysis, which reads them through the
// file anyway, since a job's hits outgrow the cache. Kept at its usual size
// (ConnectDatabase), the cache would fill with them, and the agent's
// process would grow by the whole cache, page by page, for pages nobody
// reads from it. Given back only past the bound, not at every hit: setting
// the cache's size down and up again around each insert cost a hit more
// than its own statement.
constexpr std::int64_t kHitCacheBytes = 2048 * 1024;

}  // namespace

bool isDashOnly(const std::string& text) {
    return vbTrim(text) == "-";
}

SearchHit treatSearchHit(const SearchHit& hit) {
    SearchHit t = hit;
    if (isDashOnly(t.priorityNums)) t.priorityNums.clear();
    for (const Column& column : kColumns) treat(t.*column.field, column.treatment);
    return t;
}

namespace {

// The values the insert binds for the hit: SqlQuote's (blanks cut at both
// ends, an empty text as Null) of the treated texts. A lone "-" priority
// list is emptied in the hit. With `take`, the other texts are moved out of
// the hit instead of copied (the caller's hit is done with); either way
// each text is treated and cut in the value's own string.
velt::db::Params hitValues(std::int32_t jobId, SearchHit& hit, bool take) {
    if (isDashOnly(hit.priorityNums)) hit.priorityNums.clear();
    velt::db::Params values;
    values.reserve(std::size(kColumns) + 1);
    values.emplace_back(jobId);
    for (const Column& column : kColumns) {
        std::string& field = hit.*column.field;
        std::string text = take && column.field != &SearchHit::priorityNums ? std::move(field) : field;
        treat(text, column.treatment);
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) {
            values.push_back(velt::db::Variant::null());
            continue;
        }
        text.erase(text.find_last_not_of(' ') + 1);
        text.erase(0, first);
        values.emplace_back(std::move(text));
    }
    return values;
}

// The values are made once, before the first try: a busy retry binds the
// same values again, whatever became of the hit's texts.
std::int16_t insertHit(std::string& appMsg, std::int32_t jobId, SearchHit& hit, bool take) {
    std::optional<velt::db::Params> values;
    return runMethodFrame(appMsg, kFrame, [&]() -> std::int16_t {
        if (jobId <= 0) return kFrameSuccess;
        EnsureDatabase();
        if (!values) values = hitValues(jobId, hit, take);
        velt::db::Connection& conn = connection();
        exec(kInsert, *values);
        if (conn.pageCacheBytes() > kHitCacheBytes) conn.releasePageCache();
        return kFrameSuccess;
    });
}

}  // namespace

std::int16_t InsertSearchResult(std::string& appMsg, std::int32_t jobId, SearchHit& hit) {
    return insertHit(appMsg, jobId, hit, false);
}

std::int16_t InsertSearchResult(std::string& appMsg, std::int32_t jobId, SearchHit&& hit) {
    return insertHit(appMsg, jobId, hit, true);
}

}  // namespace velt::mgr::intake
