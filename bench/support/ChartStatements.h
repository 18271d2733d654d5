#pragma once
// The chart benchmarks' baselines on a generated subject: for a dialog's
// list or a chart's cells, the one SQL statement an analyst could run
// instead, straight over the stored rows (ApplMain, the "|" lists split by
// SQLite's json_each), with nothing of the project's own work in it. The
// names are unified as the dialogs unify them: each spelling joined to the
// name it ends as under the root's pairs. That table of representative
// names is the analyst's, made once from the pairs when the statements are
// set up (a recursive WITH applying the pairs in stored order), untimed:
// the dialogs work the same out in memory from the pairs at each load in a
// few milliseconds, and a statement that applied the pairs again each time
// spent most of its time there (1.0-1.6 s of 1.6-2.7 s at 100,000 patents).
// On a subject whose names are already clean (no pairs, no spellings that
// differ only in letter case: `simpleNames`) the names are taken as they
// are stored and grouped exactly, as an analyst would group them there.
//
// Each statement reads the subject's rows once: a list's "UnKnown" line
// comes from the same groups as its other lines, the lists a dialog shows
// together come from one read of the filtered rows, and a chart of two
// families over the same patents pairs them within each patent (two lists
// of one patent's row joined there), never as a join of two whole
// intermediate tables, which SQLite runs as a nested loop over both.
// Each gives its answer as lines (queryLines), in the form the benchmark
// compares with ours: a list as the dialog shows it ("[count]text"), a
// matrix as "row heading | column heading | value" lines sorted (see
// matrixLines), and times itself.

#include "bench/support/BenchSupport.h"

#include <string>
#include <vector>

namespace velt::bench {

enum class Names { Applicants, Inventors };

class ChartStatements {
public:
    // The subject whose filtered patents are counted and the root whose
    // pairs unify the names. Makes the tables of representative names
    // (private to the connection); the pairs must not change after. With
    // `simpleNames` the subject's names need no unifying (no pairs, no
    // variants in letter case): no such table, names grouped exactly.
    ChartStatements(velt::db::Connection& conn, std::int32_t root, std::int32_t subject, bool simpleNames = false);
    std::int32_t subject() const { return m_subject; }
    bool simpleNames() const { return m_simple; }

    // The ranking dialogs' list (CHT002/CHT003/CHT006/CHT046): the unified
    // names with their counts of name rows, most first, equal counts by
    // name (without regard to ASCII case), then "[n]UnKnown", the filtered
    // patents without a name.
    Statement ranking(Names kind) const;
    // The count of each chosen name, as "name | n", sorted.
    Statement rankingCounts(Names kind, const std::vector<std::string>& names) const;

    // The name-by-year dialogs' list (CHT012/CHT013): the unified names
    // within the application years first..last, no "UnKnown".
    Statement byYearList(Names kind, int first, int last) const;
    // Their matrix: "name | year | n" for each chosen name and year with a
    // count, sorted.
    Statement byYearCells(Names kind, const std::vector<std::string>& names, int first, int last) const;
    // The new names per year (CHT015/CHT016): "year | n", each unified name
    // counted in its first application year within first..last.
    Statement newcomers(Names kind, int first, int last) const;

    // The inventor movement list (CHT046): "inventor | applicant |
    // first~last year | n" for each chosen inventor and each unified
    // applicant of its patents, n the (inventor, applicant) rows joined;
    // sorted.
    Statement movementRows(const std::vector<std::string>& inventors) const;

    // The code dialogs' list of IPC codes cut at `length` characters
    // (SubClass 4, MainGroup 8), each patent once per code, most patents
    // first, equal counts by code; no "UnKnown" line.
    Statement ipcList(int length) const;
    // The co-occurrence matrix's cells (CHT027) of the chosen codes at
    // `length`: "code | code | n" for two different codes on the same
    // patents, sorted.
    Statement coOccurrenceCells(int length, const std::vector<std::string>& codes) const;
    // The patent-list matrices' rows (CHT033/CHT034): "code | year | number"
    // for the chosen codes and years, "code | applicant | number" for the
    // chosen codes and unified applicants; sorted.
    Statement codeYearRows(int length, const std::vector<std::string>& codes,
                           const std::vector<std::string>& years) const;
    Statement codeApplicantRows(int length, const std::vector<std::string>& codes,
                                const std::vector<std::string>& applicants) const;
    // The code list and then the unified applicant list, without
    // "UnKnown" (CHT034's two lists).
    Statement codeAndApplicantLists(int length) const;

    // The patents per application year (CHT010): "year | n", sorted.
    Statement patentsPerYear() const;

    // The conflict prediction's figures (CHT042) over terms given in code
    // order, each a code with its words (the code first): "code | n" per
    // term, n the filtered patents whose text (the claims, else the
    // abstract) holds one of its words (LIKE '%word%'), then "band b | n"
    // for b = 1..5, the patents holding a share of the terms below 0.2,
    // 0.4, 0.6, 0.8 or more. The texts are read once.
    struct Term {
        std::string code;
        std::vector<std::string> words;
    };
    Statement keywordFigures(const std::vector<Term>& terms) const;

    // The lists of the other dialogs, as they show them.
    // The names of the kind, unified, most rows first, equal counts by name
    // (without regard to ASCII case); no "UnKnown" line.
    Statement nameList(Names kind) const;
    // The unified names of the patents that carry two or more name rows of
    // the kind (the co-name matrices), then "[n]UnKnown", the filtered
    // patents with fewer.
    Statement coNameList(Names kind) const;
    // The countries of Country met among the filtered patents: by their
    // application country, or by their priorities' countries (each
    // priority counted), within application years first..last when
    // last > 0; most first, equal counts by name and code; shown as
    // "[n]KR(대한민국)", or with `nameFirst` as "[n]대한민국(KR)"; with
    // `unknown`, then "[n]UnKnown", the filtered patents without an
    // application country.
    enum class Countries { Application, Priority };
    Statement countryList(Countries kind, bool nameFirst, bool unknown, int first = 0, int last = 0) const;

    // One of the lists above, for `lists`.
    struct List {
        enum Kind { Names, Ipc, Countries, Years } kind;
        velt::bench::Names names = velt::bench::Names::Applicants;
        int length = 4;
        bool nameFirst = false;
        bool unknown = false;
    };
    static List nameListOf(Names kind) { return {List::Names, kind, 0, false, false}; }
    static List ipcListOf(int length) { return {List::Ipc, Names::Applicants, length, false, false}; }
    static List countryListOf(bool nameFirst) { return {List::Countries, Names::Applicants, 0, nameFirst, false}; }
    static List yearListOf() { return {List::Years, Names::Applicants, 0, false, false}; }
    // The lists a dialog shows together, one after the other, from one read
    // of the subject's filtered rows.
    Statement lists(const std::vector<List>& parts) const;
    // The patents per application year, "[n]year", in year order.
    Statement yearList() const;
    // The application years met, in order (a year range's boxes).
    Statement yearBoxes() const;
    // The filtered patents as the citation dialog lists them:
    // "number(registration number)", by number.
    Statement citationList() const;
    // The field list (CHT045): the `columns` of the subject's filtered
    // patents copied into a table of the file, as an analyst keeps such a
    // list (CREATE TABLE ... AS SELECT, the kind codes 11,
    // 12, 21, 22, 31, 32 written as `kindNames`, in that order), timed
    // until it returns; the copy is then dropped and its log folded,
    // untimed. Lines: fieldRows of the copy.
    Statement fieldListCopy(const std::vector<std::string>& columns, const std::vector<std::string>& kindNames) const;
    // One line per row of `from` (a table with a condition): the values of
    // `columns`, each as its text (Null apart), as a digest of the whole
    // row (a line per row, not the texts themselves: the rows of 100,000
    // patents with their abstracts and claims stay out of memory).
    static std::vector<std::string> fieldRows(velt::db::Connection& conn, const std::string& from,
                                              const std::vector<std::string>& columns,
                                              const velt::db::Params& params = {});

    // The charts' statements.
    // What a chart counts an item by: the unified names of a kind, the IPC
    // codes cut at a length (each patent once per code), the application
    // country or the priorities' countries (shown "대한민국(KR)"), the
    // application year.
    // The IPC codes come each patent once per code (the rankings), or once
    // per symbol cut (the matrices count the symbols' rows).
    struct Family {
        enum Kind { Names, Ipc, Country, Year } kind;
        velt::bench::Names names = velt::bench::Names::Applicants;
        int length = 4;
        Countries countries = Countries::Application;
        bool perSymbol = false;
    };
    static Family names(Names kind) { return {Family::Names, kind, 0, Countries::Application, false}; }
    static Family ipc(int length) { return {Family::Ipc, Names::Applicants, length, Countries::Application, false}; }
    static Family ipcSymbols(int length) {
        return {Family::Ipc, Names::Applicants, length, Countries::Application, true};
    }
    static Family country(Countries kind) { return {Family::Country, Names::Applicants, 0, kind, false}; }
    static Family year() { return {Family::Year, Names::Applicants, 0, Countries::Application, false}; }
    // The count of each chosen item: "item | n", sorted; with `others`,
    // also "<others> | n" for the rows of every item not chosen. The
    // application country's patents without one count as "UnKnown".
    Statement itemCounts(const Family& family, const std::vector<std::string>& chosen,
                         const std::string& others = std::string()) const;
    // A matrix of two families over the same patents: "row item | column
    // item | n" for the chosen items of each (n the rows joined), sorted;
    // with `sameFamily`, the pairs of two different items of one family
    // (a co-occurrence matrix: the column item's rows on the patents that
    // carry the row item, each such patent once).
    Statement pairCells(const Family& rows, const std::vector<std::string>& rowItems, const Family& columns,
                        const std::vector<std::string>& columnItems, bool sameFamily = false) const;
    // The IPC sections' classes (CHT009): "section | class | n", the
    // symbols of each class counted, for the chosen sections; sorted.
    Statement sectionClasses(const std::vector<std::string>& sections) const;
    // The patent list matrix of the chosen unified applicants by the chosen
    // years (CHT035): "applicant | year | number", sorted.
    Statement applicantYearRows(const std::vector<std::string>& applicants,
                                const std::vector<std::string>& years) const;

    // The new-entry maps (CHT017A-CHT020A): every cell of the map of the
    // chosen items, "year | head | 1" in the year of the item's first
    // patent and "year | head | 0" in every other year from the earliest
    // to the latest year of the chosen items' patents; a column per chosen
    // item (`codes` matched without regard to ASCII case, shown by `heads`),
    // with `withItemsOnly` only those some patent carries. What an item is:
    // the application country, the unified names of a kind, the IPC
    // symbols cut at `length`.
    enum class EntryItems { Country, Applicants, Inventors, Ipc };
    Statement entryMapCells(EntryItems items, int length, const std::vector<std::string>& codes,
                            const std::vector<std::string>& heads, bool withItemsOnly) const;
    // The citation chart (CHT028) around the patent `applNum` (second number
    // `regNum`, "UnKnown" when empty): "row | column | text | state" for
    // its three blocks, the subject's patents citing it (under either
    // number) in columns 0-2 by their place in the subject and in their
    // citation lists, the patent itself in 3-5, the numbers it cites in
    // 6-8; each patent's cells its "number(registration number)", its
    // applicants joined by "," and an empty IPC cell; the state 1 for a
    // number of the subject, 0 for the patent itself and a number outside.
    Statement citationCells(const std::string& applNum, const std::string& regNum) const;

    // WITH ... named(appl_num, yr, name): the subject's filtered patents'
    // names of the kind, unified; ?2 the subject (?1 the root, unused).
    std::string unifiedNames(Names kind) const;
    // What a statement groups and compares names by: the name without
    // regard to ASCII case, or as stored on a subject of simple names.
    std::string nameKey(const std::string& expr) const;
    // The table of representative names of the kind: (real, name), each
    // spelling a pair replaces with the name it ends as.
    static std::string representativeTable(Names kind);

    // What a family's item is within one patent's row `a` (see pairCells):
    // the tables joined for it (`from`, after "FROM ApplMain a"), the
    // conditions on them (`where`, each beginning with " AND "), the item,
    // the key of the item's row within the patent (empty for an item the
    // patent has once), and whether items compare without regard to ASCII
    // case. `prefix` names its tables.
    struct Source {
        std::string from, where, item, rowKey;
        bool nocase = false;
    };
    Source source(const Family& family, const std::string& prefix, bool unknownCountry = false) const;

private:
    Statement run(const std::string& sql, const velt::db::Params& params) const;
    // "subj AS MATERIALIZED (...)": the subject's filtered rows, the
    // columns the lists read, for several lists from one read.
    static std::string subjectRows();
    static std::string rowsOf(bool shared, const std::string& joins);
    // A list's part of a statement: its WITH entries and its SELECT giving
    // (line, pos), pos its place in the list; `shared` reads subj.
    struct Part {
        std::vector<std::string> ctes;
        std::string select;
    };
    Part listPart(const List& list, bool shared) const;
    Part namePart(Names kind, bool unknown, const char* range, bool shared) const;
    Part countryPart(Countries kind, bool nameFirst, bool unknown, const char* range, bool shared) const;
    std::string nameJoins(Names kind) const;
    std::string nameOf() const;
    Statement runParts(const std::vector<Part>& parts, const velt::db::Params& params, bool shared) const;

    velt::db::Connection& m_conn;
    std::int32_t m_root;
    std::int32_t m_subject;
    bool m_simple = false;
};

// A chart table's cells as "row heading | column heading | value" lines,
// sorted: row 0 holds the column headings, the first `headings` columns of
// a row its heading (joined when more than one); cells that are empty, "0"
// or "NULL" (the text a co-occurrence matrix keeps on its diagonal) are
// left out: a statement gives no line for them.
std::vector<std::string> matrixLines(velt::db::Connection& conn, const std::string& table, int headings = 1);

// Every cell of a map whose row 0 holds the column heads and column 0 the
// row heads, as "row head | column head | value", zeros and empty cells
// included ("" for NULL); sorted.
std::vector<std::string> gridLines(velt::db::Connection& conn, const std::string& table);

// A ranking chart's cells (row 0 the items, row 1 their counts) as
// "item | n" lines, sorted.
std::vector<std::string> rankingLines(velt::db::Connection& conn, const std::string& table);

// A patent list matrix's rows (one patent per row, its number in the
// column of its item) as "code | column | number", the code joined from
// the first `headings` columns; sorted.
std::vector<std::string> patentListLines(velt::db::Connection& conn, const std::string& table, int headings);

}  // namespace velt::bench
