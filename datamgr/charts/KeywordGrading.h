#pragma once
// The keyword grading behind the conflict-prediction chart (CHT042), without
// widgets: the technical terms of a root subject with their synonyms, and
// the grading of a subject's filtered patents against them.
//
// A patent contains a term when its text (its claims, or its abstract when
// it has no claims) holds the term's code or one of its synonyms. The share
// of the terms a patent contains puts it into one of five bands. All
// matching and counting is done by the database, a few terms per statement,
// each statement reading every text once: the patents' texts never cross
// into the program.
//
// Matching is LIKE '%word%': "%" and "_" inside a word keep acting as
// wildcards, ASCII letters compare without regard to case, other text
// exactly. The words are bound, never spliced into the statement, so a word
// with a quote simply matches.
//
// The grading works on the calling thread's shared connection, on TEMP
// tables of that connection: CodeTTemp (one row per patent: appl_num,
// grade_cnt, grade and one 0/1 column c1..cN per term) and CodeTGrade (the
// band of every possible grade_cnt). Nobody else sees or empties them. The
// patents are read from ApplMainTemp, which the caller has filled with the
// subject's filtered patents, or from the file's rows (GradedRows).
//
// Errors: velt::db::DbError from the database.

#include "datamgr/core/charts/KeptReads.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::charts {

// The most terms one grading takes: one column per term in CodeTTemp, next
// to the three fixed ones, stays well within what a table may hold.
inline constexpr int kMaxKeywordTerms = 1000;

// The five bands, 1 to 5, as the band grid and the chart label them.
inline constexpr std::array<const char*, 5> kKeywordBandLabels = {" 0%  ~  20%", "21% ~  40%", "41% ~  60%",
                                                                  "61% ~  80%", "81% ~ 100%"};

// One technical term of a root subject.
struct KeywordTerm {
    std::string code;   // the term itself, as stored
    std::string words;  // the code, then "," and the synonyms when there are any
    // The LIKE patterns the term matches with: "%code%" (the code as
    // stored), then "%item%" for every non-empty trimmed item of `words`
    // split at "," (at most 99 items: the code and 98 synonyms), each
    // pattern once.
    std::vector<std::string> patterns;
    std::int32_t count = 0;  // patents that contain the term, after grading
};

// The term of a CodeT row: its word list and patterns. An empty alias (or
// Null, passed as empty) gives the code alone.
KeywordTerm keywordTerm(const std::string& code, const std::string& alias);

// The terms of the root subject, in the order of their codes.
std::vector<KeywordTerm> ReadKeywordTerms(std::int32_t rootId);

// The band (1..5) of a patent that contains gradeCount of termCount terms:
// the ratio in double precision against 0.2, 0.4, 0.6 and 0.8, a ratio on a
// bound going to the higher band. termCount > 0.
int keywordBand(std::int32_t gradeCount, std::int32_t termCount);

// Number of patents per band, band 1 first.
using KeywordBandCounts = std::array<std::int32_t, 5>;

// Where the graded patents are read: the caller's ApplMainTemp filled with
// the subject's filtered patents (a CodeTTemp row then has the row id of its
// patent there), or the subject's rows of ApplMain with filter_flag 1 as
// the file holds them (a CodeTTemp row has its patent's row id in ApplMain),
// which spares the copy of every patent with its long texts.
enum class GradedRows { WorkingCopy, File };

// Grades the subject's patents against the terms (1 to kMaxKeywordTerms of
// them): CodeTTemp and CodeTGrade made afresh and filled, each term's count
// set. `step` is called after each piece of work (progress). Returns the
// band counts, which add up to the patents graded. Graded from the file,
// the statements read the rows one after the other: whoever shows the
// figures checks that the subject's patents did not change meanwhile, nor
// moved under other rowids (keepGrading keeps only such a grading).
KeywordBandCounts GradePatents(std::int32_t subjectId, std::vector<KeywordTerm>& terms,
                               const std::function<void()>& step, GradedRows rows = GradedRows::WorkingCopy);

// A grading kept for the next opening of the same subject against the same
// terms, on the calling thread's connection (one grading, in memory only).
// It is kept by the state of the subject's patents: SubjectAppl holding the
// subject, by the stamp of its build (KeptReads.h, tablesState). Any write
// by an SQL statement of any program that inserts or deletes one of the
// subject's patents or changes a column the working tables are built from
// (the claims, the abstract, the number and the filter mark among them)
// forgets that record (WorkTableState.h), so an equal state means the
// subject's filtered patents and their texts are as they were graded.

// The state of the subject's patents, taken before they are copied for a
// grading: SubjectAppl is rebuilt for the subject first when it does not
// hold its current rows (no progress step). Nothing when no state can be
// taken. Throws velt::db::DbError.
std::optional<TablesState> gradedPatentsState(std::int32_t subjectId);

// Keeps the bands and the terms' counts of a grading of the subject's
// patents read (copied, or graded from the file) after `before` was taken;
// kept only when the state is still `before` (nothing written to the
// subject's patents in between), no transaction is open and, graded from
// the file, every graded row is still its patent (the subject's row of the
// same number under the same rowid), and then true.
// Replaces the grading kept before; a new grading forgets it.
bool keepGrading(std::int32_t subjectId, const std::vector<KeywordTerm>& terms, const KeywordBandCounts& bands,
                 const TablesState& before, GradedRows rows = GradedRows::WorkingCopy);

// The bands of the grading kept for the subject, with each term's count
// set, when the terms are the same (codes, words and patterns, in order) and
// the subject's patents are as they were graded; nothing otherwise, the
// terms then untouched. Throws velt::db::DbError.
std::optional<KeywordBandCounts> keptGrading(std::int32_t subjectId, std::vector<KeywordTerm>& terms);

// True when CodeTTemp holds the kept grading of the subject against the
// same terms, graded from the file, and the subject's patents are still as
// they were graded: no statement wrote them since. A list of patents can
// then be read from the file (keywordPatentsInFileSql) without a copy, each
// row checked there to be still under its graded rowid. Throws
// velt::db::DbError.
bool fileGradingHolds(std::int32_t subjectId, const std::vector<KeywordTerm>& terms);

// Forgets the kept grading of the thread (tests).
void forgetKeptGrading();

// The statement that lists the patents behind a term (column c<term> = 1)
// or a band (grade = <band>), with the given ApplMainTemp columns, by the
// patents' numbers as the other lists give them (in the order they were
// stored, an edited patent, stored again, came last; a CodeTTemp row has its
// patent's row id).
// No parameters.
std::string keywordPatentsSql(const std::vector<std::string>& columns, bool byBand, int index);

// The same list read from ApplMain after a grading from the file of the
// subject, the patent kinds given by their names as ApplMainTemp holds
// them; the statement's parameters are appended to `params`. One more
// column after `columns`, "bound", is 1 where the row read under the
// graded rowid is still the subject's patent of the number graded, else 0
// (a graded row whose rowid is gone is listed too, with Nulls): another
// program that laid ApplMain out again moved the patents under other
// rowids without any record seeing it, and a list with a row not bound is
// to be read again from another grading.
std::string keywordPatentsInFileSql(std::int32_t subjectId, const std::vector<std::string>& columns, bool byBand,
                                    int index, velt::db::Params& params);

}  // namespace velt::mgr::charts
