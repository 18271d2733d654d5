#pragma once
// The search agent hands every parsed patent to the data manager, one call
// per patent. The hit is cleaned just enough for the database ("$" lists
// become "|" lists, "*" leaves citation numbers, the word "others" leaves
// country lists, a lone "-" priority list becomes empty) and appended to the
// raw-hit table AgtSearchResult under its job; nothing is analysed until the
// job ends (AnalyseRawData). Runs on the caller's thread and its own shared
// connection; one autocommitted insert, no busy bracket, no window message.
// While another program holds the write lock longer than the busy wait (a
// long analysis or merge), the insert is tried again up to the busy retry
// limit (MethodFrame.h), so that no hit is lost to a busy database.

#include <cstdint>
#include <string>

namespace velt::mgr::intake {

// The 30 texts of one hit, UTF-8, in the order the agent passes them.
struct SearchHit {
    std::string url, applNum, applDate, priorityNums, priorityDates, patentClass, title, inventors, assignee, ipc,
        publicNum, publicDate, annoNum, annoDate, regNum, regDate, families, abstract, citationsUs, citationsOther,
        claimScope, usCodes, inventorsCountry, assigneesCountry, fi, rv1, rv2, rv3, rv4, rv5;
};

// The hit as it is stored, before each value is trimmed (and a blank one
// made NULL) on its way into the statement. Quotes stay as delivered: every
// value is bound, never spliced into the statement.
SearchHit treatSearchHit(const SearchHit& hit);

// True when the priority-number list is a lone "-" (blanks around it
// allowed): it is stored as NULL and the caller's argument is emptied.
bool isDashOnly(const std::string& text);

// The method of the agent's interface: status 1 with "Succeed in
// InsertSearchResult" in appMsg (also when the job id is 0 or less and
// nothing was stored), 4 with "Error in InsertSearchResult", a carriage
// return and the reason when the connection or the insert failed (the busy
// state and the shared record set are left alone). A lone "-" in
// hit.priorityNums comes back as the empty text.
std::int16_t InsertSearchResult(std::string& appMsg, std::int32_t jobId, SearchHit& hit);
// The same for a hit the caller is done with: its texts are taken instead of
// copied; only hit.priorityNums is left as above.
std::int16_t InsertSearchResult(std::string& appMsg, std::int32_t jobId, SearchHit&& hit);

}  // namespace velt::mgr::intake
