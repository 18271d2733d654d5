/*
 * Turns reservations into the text of a reservation file and back. Each reservation is a block of
 * head lines, the DOWNLOAD_MANNERS line and one section per request; a bare "#" stands between
 * blocks and a bare ";" ends a section. Escape hides these marks inside values, so reading splits
 * the raw text into blocks, sections, lines and list items first and unescapes only the final
 * pieces. A key or an escape has to change on both sides together. A damaged block is dropped
 * whole and counted, while one without a job number ends the reading.
 */
#include "agent/engine/ReservationFile.h"

#include "agent/engine/CSiteQuery.h"
#include "platform/text/AsciiText.h"
#include "platform/text/Convert.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <optional>

namespace velt::agent {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Keys are matched as the beginning of a line, blanks and colon included: the " : " is what keeps
// _INDEX from matching the _INDEX_COUNT line.
constexpr std::string_view kMannersKey = "DOWNLOAD_MANNERS : ";
constexpr std::string_view kDatabaseKey = "DB_FILE : ";

// --- writing -----------------------------------------------------------------

std::string Escape(std::string_view value) {
    // CR and LF become letters so that a value stays on its line: Lines splits at a raw line feed
    // without looking at backslashes. The backslash is doubled, or a value ending in one would
    // hide the separator written after it.
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '#': out += "\\#"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c; break;
        }
    }
    return out;
}

// The texts "a,b" and "c" become a\,b,c. No texts and one empty text both give an empty string, so
// a reader needs the list's count from another line.
std::string JoinEscaped(const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        out += Escape(values[i]);
    }
    return out;
}

void Line(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += value;
    out += kLineEnd;
}

// Writes one request in the order of the keys below, though ReadSection finds them in any order.
// It takes nothing from _SEARCH_PARAM and __LINKCOUNT.
void WriteSection(std::string& out, const CDownloadRequest& request) {
    Line(out, "_LOGIN_QUERY : ", Escape(request.m_strLoginQuery));
    Line(out, "_DOWNLOAD_TYPE : ", std::to_string(request.m_nDownloadType));
    // Only one of the two forms is written. Indexes that an all or range request happens to hold
    // are left out, and its missing _INDEX_COUNT line reads back as 0.
    if (request.m_nDownloadType == CDownloadRequest::kDownloadAll ||
        request.m_nDownloadType == CDownloadRequest::kDownloadRange) {
        Line(out, "_FROM_INDEX : ", std::to_string(request.m_nFromIndex));
        Line(out, "_TO_INDEX : ", std::to_string(request.m_nToIndex));
    } else {
        Line(out, "_INDEX_COUNT : ", std::to_string(request.m_pIndexes.size()));
        std::string indexes;
        for (std::size_t i = 0; i < request.m_pIndexes.size(); ++i) {
            if (i > 0) indexes += ',';
            indexes += std::to_string(request.m_pIndexes[i]);
        }
        Line(out, "_INDEX : ", indexes);
    }
    Line(out, "_DETAIL_PN_COUNT : ", std::to_string(request.m_pDetailPtNums.size()));
    Line(out, "_DETAIL_NUM_TYPE : ", std::to_string(request.m_nDetailNumType));
    Line(out, "_DETAIL_PT_NUM : ", JoinEscaped(request.m_pDetailPtNums));
    Line(out, "_SEARCH_PARAM : ", "");
    // A request without a query is written with the values of a default one, so the section has
    // the same lines either way. Reading then gives it a CSiteQuery, not a null pointer.
    static const CSiteQuery kNoQuery;
    const CSiteQuery& q = request.m_pSiteQuery ? *request.m_pSiteQuery : kNoQuery;
    Line(out, "__SEARCH_TYPE : ", std::to_string(q.m_nSearchType));
    Line(out, "__NUM_PER_PAGE : ", std::to_string(q.m_nNumPerPage));
    Line(out, "__CUR_DB_NAME : ", Escape(q.m_strCurDbName));
    Line(out, "__CUR_QUERY : ", Escape(q.m_strCurQuery));
    // Always the 12 field texts (11 commas), empty ones for a query without.
    std::vector<std::string> fields = q.m_pSearchFields;
    // This cuts a longer list as well as filling a shorter one: ReadSection refuses a field line
    // with any other number of texts.
    fields.resize(CSiteQuery::kFieldCount);
    Line(out, "__SEARCH_FIELD : ", JoinEscaped(fields));
    Line(out, "__PAGE : ", std::to_string(q.m_nPage));
    Line(out, "__LINKCOUNT : ", std::to_string(q.m_pLinks.size()));
    Line(out, "__COUNT : ", std::to_string(q.m_nCount));
    Line(out, "__TOTAL : ", std::to_string(q.m_nTotal));
    // The line end after the bare ";" falls into the next piece as an empty line, which matches no
    // key.
    Line(out, ";", "");
}

// --- reading -----------------------------------------------------------------

// Splits at every separator that no backslash escapes (a backslash keeps the
// character after it with itself). The pieces keep their escapes.
std::vector<std::string_view> SplitUnescaped(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Steps over the escaped character unseen: a\,b,c split at the comma gives a\,b and c,
        // while after a doubled backslash the comma does split.
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == separator) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest counts as a piece even when empty, so n separators give n + 1 pieces and an empty
    // text gives one. ReadBlock relies on this when it removes the last piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash at the very end has nothing after it to escape and is kept as it is.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char next = value[i + 1];
        switch (next) {
            case '\\': case '#': case ';': case ',': out += next; ++i; break;
            case 'r': out += '\r'; ++i; break;
            case 'n': out += '\n'; ++i; break;
            default: out += c; break;  // not one of ours: the backslash stays
        }
    }
    return out;
}

// The lines of a piece of the file, without their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The "<=" gives an empty text one empty line, and a text ending in a line feed an empty last
    // one; the step to end + 1 then passes the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Accepts plain LF files too, since the CR is removed only where there is one.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The value of the first line that begins with the key; none when no line
// does.
std::optional<std::string_view> Value(const std::vector<std::string_view>& lines, std::string_view key) {
    for (std::string_view line : lines)
        if (line.substr(0, key.size()) == key) return line.substr(key.size());
    return std::nullopt;
}

// A missing line reads as 0, so a caller cannot tell it from a written 0.
std::int32_t Number(const std::vector<std::string_view>& lines, std::string_view key) {
    const std::optional<std::string_view> value = Value(lines, key);
    return value ? velt::text::parseLeadingInt(*value) : 0;
}

std::string Text(const std::vector<std::string_view>& lines, std::string_view key) {
    const std::optional<std::string_view> value = Value(lines, key);
    return value ? Unescape(*value) : std::string();
}

// Exactly `count` texts from a list line; none when it holds another number.
std::optional<std::vector<std::string>> List(const std::vector<std::string_view>& lines, std::string_view key,
                                             std::size_t count) {
    const std::string_view value = Value(lines, key).value_or(std::string_view());
    std::vector<std::string_view> pieces = SplitUnescaped(value, ',');
    // The pieces are counted before unescaping, so commas inside a text do not count. An empty or
    // missing line is one empty piece: it passes for a count of 1 as one empty text.
    if (pieces.size() != count) return std::nullopt;
    std::vector<std::string> texts;
    for (std::string_view piece : pieces) texts.push_back(Unescape(piece));
    return texts;
}

// Reads the local time that FormatReservationTime writes, year to minute; none when the line is
// missing, has not exactly five parts or holds a field out of range.
std::optional<std::time_t> Time(const std::vector<std::string_view>& lines, std::string_view key) {
    const std::optional<std::string_view> value = Value(lines, key);
    if (!value) return std::nullopt;
    const std::vector<std::string_view> parts = SplitUnescaped(*value, ':');
    if (parts.size() != 5) return std::nullopt;
    // Each field is checked before any arithmetic on it: a damaged or
    // hand-edited file may hold any number there.
    const std::int32_t year = velt::text::parseLeadingInt(parts[0]);
    const std::int32_t month = velt::text::parseLeadingInt(parts[1]);
    std::tm tm{};
    tm.tm_mday = velt::text::parseLeadingInt(parts[2]);
    tm.tm_hour = velt::text::parseLeadingInt(parts[3]);
    tm.tm_min = velt::text::parseLeadingInt(parts[4]);
    // The text does not say whether summer time applied, so mktime is left to decide it for that
    // date.
    tm.tm_isdst = -1;
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour < 0 ||
        tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59)
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0: 2024:03:05:09:30 becomes year 124 and
    // month 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    const std::time_t time = std::mktime(&tm);
    if (time == static_cast<std::time_t>(-1)) return std::nullopt;
    return time;
}

// Fills `request` in place: a copied request's query would not keep its page,
// count and total.
bool ReadSection(std::string_view section, CDownloadRequest& request) {
    const std::vector<std::string_view> lines = Lines(section);
    request.m_strLoginQuery = std::string(velt::text::trimAsciiSpace(Text(lines, "_LOGIN_QUERY : ")));
    request.m_nDownloadType = Number(lines, "_DOWNLOAD_TYPE : ");
    request.m_nFromIndex = Number(lines, "_FROM_INDEX : ");
    request.m_nToIndex = Number(lines, "_TO_INDEX : ");
    const std::int32_t indexCount = Number(lines, "_INDEX_COUNT : ");
    // Without this check a negative count would pass below as a request without indexes.
    if (indexCount < 0) return false;
    if (indexCount > 0) {
        const auto indexes = List(lines, "_INDEX : ", static_cast<std::size_t>(indexCount));
        if (!indexes) return false;
        for (const std::string& index : *indexes) request.m_pIndexes.push_back(velt::text::parseLeadingInt(index));
    }
    // A chosen-hits request's range is not written: its first and last chosen
    // numbers are its range again.
    if (request.m_nDownloadType != CDownloadRequest::kDownloadAll &&
        request.m_nDownloadType != CDownloadRequest::kDownloadRange && !request.m_pIndexes.empty()) {
        // Indexes 7, 3 and 5 give the range 3 to 7: the list need not be sorted.
        request.m_nFromIndex = *std::min_element(request.m_pIndexes.begin(), request.m_pIndexes.end());
        request.m_nToIndex = *std::max_element(request.m_pIndexes.begin(), request.m_pIndexes.end());
    }
    const std::int32_t detailCount = Number(lines, "_DETAIL_PN_COUNT : ");
    if (detailCount < 0) return false;
    request.m_nDetailNumType = Number(lines, "_DETAIL_NUM_TYPE : ");
    if (detailCount > 0) {
        auto numbers = List(lines, "_DETAIL_PT_NUM : ", static_cast<std::size_t>(detailCount));
        if (!numbers) return false;
        request.m_pDetailPtNums = std::move(*numbers);
    }
    auto query = std::make_unique<CSiteQuery>(Number(lines, "__NUM_PER_PAGE : "));
    query->m_nSearchType = Number(lines, "__SEARCH_TYPE : ");
    query->m_strCurDbName = Text(lines, "__CUR_DB_NAME : ");
    query->m_strCurQuery = Text(lines, "__CUR_QUERY : ");
    const std::string_view fieldLine = Value(lines, "__SEARCH_FIELD : ").value_or(std::string_view());
    // An empty or missing line leaves the new query's fields as they are. Twelve empty texts are
    // no empty line: they are written as 11 commas and go through List.
    if (!fieldLine.empty()) {
        auto fields = List(lines, "__SEARCH_FIELD : ", CSiteQuery::kFieldCount);
        if (!fields) return false;
        query->m_pSearchFields = std::move(*fields);
    }
    query->m_nPage = Number(lines, "__PAGE : ");
    query->m_nCount = Number(lines, "__COUNT : ");
    query->m_nTotal = Number(lines, "__TOTAL : ");
    request.m_pSiteQuery = std::move(query);
    return true;
}

// Skipped drops one block and goes on with the next; Stop ends the whole reading, keeping the
// reservations already read.
enum class BlockResult { Read, Skipped, Stop };

// Fills `out` step by step, so after Skipped or Stop it may be half filled and must be thrown
// away, as ParseReservations does. Head keys are looked up only before the DOWNLOAD_MANNERS key,
// section keys only from it on.
BlockResult ReadBlock(std::string_view block, CReservation& out) {
    const std::size_t manners = block.find(kMannersKey);
    const std::vector<std::string_view> head = Lines(block.substr(0, manners));
    const std::optional<std::string_view> jobId = Value(head, "JOB_ID : ");
    if (!jobId || jobId->empty()) return BlockResult::Stop;
    out.m_nJobId = velt::text::parseLeadingInt(*jobId);
    out.m_nSubjectId = Number(head, "SUBJECT_ID : ");
    out.m_nSiteCount = Number(head, "DB_COUNT : ");
    const std::optional<std::time_t> from = Time(head, "FROM_TIME : ");
    const std::optional<std::time_t> to = Time(head, "TO_TIME : ");
    // The missing manners key has to be caught before the sections are cut: substr from npos would
    // throw.
    if (out.m_nJobId < 1 || out.m_nSiteCount < 1 || !from || !to || manners == std::string_view::npos)
        return BlockResult::Skipped;
    out.m_timeFrom = *from;
    out.m_timeTo = *to;
    const std::size_t count = static_cast<std::size_t>(out.m_nSiteCount);
    auto names = List(head, "DB_NAMES : ", count);
    auto templates = List(head, "URLTEMPLATE_NAMES : ", count);
    if (!names || !templates) return BlockResult::Skipped;
    out.m_pSiteNames = std::move(*names);
    out.m_pUrlTemplates = std::move(*templates);
    out.m_strDatabase = Text(head, kDatabaseKey);
    // The first section begins with the DOWNLOAD_MANNERS line, which none of ReadSection's keys
    // match. Two sections give three pieces, and two are left once the last is removed.
    std::vector<std::string_view> sections = SplitUnescaped(block.substr(manners), ';');
    sections.pop_back();  // the text after the last ";" is no section
    if (sections.size() != count) return BlockResult::Skipped;
    // The count has been checked against the names, the templates and the sections by now, so a
    // damaged DB_COUNT cannot ask for a huge allocation here.
    out.m_pRequests.resize(count);
    for (std::size_t k = 0; k < count; ++k)
        if (!ReadSection(sections[k], out.m_pRequests[k])) return BlockResult::Skipped;
    return BlockResult::Read;
}

bool IsBlank(std::string_view text) {
    return velt::text::trimAsciiSpace(text).empty();
}

}  // namespace

// Local time to the minute, as in 2024:03:05:09:30; the seconds are lost, so a time read back may
// be up to 59 seconds earlier.
std::string FormatReservationTime(std::time_t time) {
    std::tm tm{};
    localtime_r(&time, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y:%m:%d:%H:%M", &tm);
    return buffer;
}

// The pointers must not be null. m_nSiteCount is written as it stands and has to equal the number
// of names, templates and requests, or ParseReservations skips the block.
std::string FormatReservations(const std::vector<const CReservation*>& reservations) {
    std::string out;
    bool first = true;
    for (const CReservation* r : reservations) {
        // The mark goes between blocks only, never before the first or after the last.
        if (!first) Line(out, "#", "");
        first = false;
        Line(out, "FROM_TIME : ", FormatReservationTime(r->m_timeFrom));
        Line(out, "TO_TIME : ", FormatReservationTime(r->m_timeTo));
        Line(out, "JOB_ID : ", std::to_string(r->m_nJobId));
        Line(out, "SUBJECT_ID : ", std::to_string(r->m_nSubjectId));
        Line(out, "DB_COUNT : ", std::to_string(r->m_nSiteCount));
        Line(out, "DB_NAMES : ", JoinEscaped(r->m_pSiteNames));
        Line(out, "URLTEMPLATE_NAMES : ", JoinEscaped(r->m_pUrlTemplates));
        if (!r->m_strDatabase.empty()) Line(out, kDatabaseKey, Escape(r->m_strDatabase));
        Line(out, kMannersKey, "");
        for (const CDownloadRequest& request : r->m_pRequests) WriteSection(out, request);
        // This blank line comes after the last ";" and so lands in the piece that ReadBlock
        // removes.
        Line(out, "", "");
    }
    return out;
}

ReservationFileContent ParseReservations(std::string_view bytes) {
    ReservationFileContent content;
    // The encoding is chosen for the file as a whole, before any splitting: one invalid UTF-8
    // sequence makes all of it read as Cp949. The blocks are views into this string, which must
    // outlive the loop.
    const std::string text = velt::text::isValidUtf8(bytes)
                                 ? std::string(bytes)
                                 : velt::text::toUtf8(bytes, velt::text::Encoding::Cp949, velt::text::OnError::Replace);
    for (std::string_view block : SplitUnescaped(text, '#')) {
        // An empty file is one blank block, so it gives no reservation and no skipped block.
        if (IsBlank(block)) continue;
        CReservation reservation;
        const BlockResult result = ReadBlock(block, reservation);
        if (result == BlockResult::Stop) {
            content.stoppedEarly = true;
            break;
        }
        if (result == BlockResult::Skipped) {
            ++content.skippedBlocks;
            continue;
        }
        content.reservations.push_back(std::move(reservation));
    }
    return content;
}

}  // namespace velt::agent
