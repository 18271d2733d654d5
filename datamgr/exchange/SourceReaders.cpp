/*
 * Reads the patents of a source database through the shared source connection into a SourceBatch
 * in memory, and afterwards writes that batch to ApplMainTemp. A V21 subject comes straight from
 * ApplMain. A V20 subject is first gathered by BuildAllSubjectAppl in a TEMP table, which
 * CopyAllSubjectApplToTemp then reads, so those two run in that order. A V10 subject is assembled
 * in memory from several tables, matched by application number. The readers turn exceptions into a
 * failed ReadOutcome; StageSourceBatch, the last step, lets them pass to its caller.
 */
#include "datamgr/exchange/SourceReaders.h"

#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string_view>

namespace velt::mgr::exchange {

namespace {

using velt::db::Variant;

// Rows between two advances of the progress bar.
constexpr int kRowsPerStep = 10;

// The 34 columns that a V21 or V20 source gives by name: the staging column
// list without root_id and subject_id.
std::vector<std::size_t> sourceColumns() {
    // Gives positions in kStagingColumns, not names, so that they index a StagedRecord directly.
    // The two ids left out belong to the target subject and are set by StageSourceBatch.
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < kStagingColumnCount; ++i) {
        const std::string_view name = kStagingColumns[i];
        if (name != "root_id" && name != "subject_id") columns.push_back(i);
    }
    return columns;
}

std::size_t col(std::string_view name) {
    return stagingColumnIndex(name);
}

// A source statement on gConnSource, kept in gstrSQL while it runs. Every
// read of a source walks its rows once, forward.
void openSource(velt::db::Recordset& rs, const std::string& sql, const velt::db::Params& params = {}) {
    gstrSQL = sql;
    rs.open(sharedConnSource().conn(), gstrSQL, params, velt::db::CursorType::ForwardOnly);
}

std::int64_t execSource(const std::string& sql, const velt::db::Params& params = {}) {
    gstrSQL = sql;
    return sharedConnSource().execute(gstrSQL, params);
}

// A value that has to be there ("the value itself" of the old readers): a
// Null one fails the read with a message that names it.
std::string required(const Variant& value, const char* what, const std::string& applNum) {
    // The number in the message is optional, because the number itself may be the missing value;
    // callers then pass an empty one.
    if (value.isNull() || value.isEmpty()) {
        std::string message = "원본 파일에 ";
        if (!applNum.empty()) message += "출원번호 " + applNum + "의 ";
        throw std::runtime_error(message + what + "이(가) 없습니다.");
    }
    return value.toString();
}

std::string textOr(const Variant& value) {
    return value.isNull() || value.isEmpty() ? std::string() : value.toString();
}

// The rows of an open record set (ApplMain or AllSubjectAppl) read by the
// names of the staging columns.
void readStagingRows(velt::db::Recordset& rs, SourceBatch& batch) {
    // Values are fetched by column name, so the order of columns in the source table does not
    // matter, nor do extra columns that SELECT * brings along.
    const auto columns = sourceColumns();
    int r = 0;
    for (; !rs.eof(); rs.moveNext()) {
        StagedRecord record;
        for (const std::size_t c : columns) {
            const Variant& value = rs[kStagingColumns[c]];
            // A row without an application number fails the whole read instead of being passed
            // over.
            if (c == col("appl_num")) required(value, "출원번호", {});
            record[c] = SqlQuote(value);
        }
        batch.rows.push_back(std::move(record));
        // 25 rows advance the bar twice, after rows 10 and 20.
        if (++r % kRowsPerStep == 0) StepProgressBy(20);
    }
    rs.close();
}

// An application number as a key the way the working copy compares it: its
// column ignores the case of ASCII letters, and values are stored trimmed.
std::string numberKey(const Variant& quoted) {
    // A value that is not text gives the empty key. Only the bytes a to z change, so "kr10a"
    // becomes "KR10A" while Korean characters keep their bytes.
    std::string key = quoted.isText() ? quoted.asText() : std::string();
    for (char& ch : key)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return key;
}

// Called from the catch blocks of the readers. The shared record set outlives the reader that
// threw, so it has to be closed here; a Recordset local to a reader ends with its scope.
ReadOutcome failure(const std::exception& e) {
    if (gRsSource && gRsSource->isOpen()) gRsSource->close();
    return ReadOutcome{false, ErrorReason(e)};
}

}  // namespace

std::string Ver1CodeText(std::int32_t code) {
    char buf[16];
    // Pads with zeros to four digits, so 7 becomes "0007"; a longer code keeps its digits. The
    // buffer holds the longest 32-bit value, 11 characters with its sign, and the terminator.
    std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(code));
    return buf;
}

// ------------------------------------------------------------------ V21

ReadOutcome CopySourceSubjectToTemp(const std::string& scope, std::int32_t sourceId, SourceBatch& batch) {
    batch.rows.clear();
    try {
        velt::db::Recordset rs;
        std::string sql = "SELECT * FROM ApplMain WHERE subject_id = ?";
        // Only the exact text "All" takes the whole subject; another scope narrows it to the rows
        // flagged by the filter.
        if (scope != "All") sql += " AND filter_flag = 1";
        openSource(rs, sql, {sourceId});
        readStagingRows(rs, batch);
        return {};
    } catch (const std::exception& e) {
        // Rows read before the error are dropped, so a failed outcome comes with an empty batch.
        batch.rows.clear();
        return failure(e);
    }
}

// ------------------------------------------------------------------ V20

namespace {

// One list table of a V20 source, whose rows are folded into one "|"-separated text per patent.
// The head must select the number first, the item second and, exactly when secondList is set, the
// parallel item third, because the build reads them by position.
struct ItemQuery {
    const char* head;        // SELECT a.appl_num, items FROM SubjectAppl a, <table> b
    const char* firstList;   // column of AllSubjectAppl
    const char* secondList;  // its parallel list, or null
    bool firstRequired;      // a Null item fails the build
    const char* what;        // the item, for the message
};

// Citations, US classes, FI symbols and priority numbers must be present in their rows, or the
// whole build fails. Assignees, inventors, IPC codes and families may be Null and then leave an
// empty place in the list.
constexpr ItemQuery kItemQueries[] = {
    {"SELECT a.appl_num, b.assignee, b.assignee_country FROM SubjectAppl a, ApplAssignee b ", "assignees",
     "assignees_country", false, "출원인"},
    {"SELECT a.appl_num, b.inventor, b.inventor_country FROM SubjectAppl a, ApplInventor b ", "inventors",
     "inventors_country", false, "발명자"},
    {"SELECT a.appl_num, b.ipc FROM SubjectAppl a, ApplIpc b ", "ipc", nullptr, false, "IPC 코드"},
    {"SELECT a.appl_num, b.family_num FROM SubjectAppl a, ApplFamily b ", "families", nullptr, false, "대응특허"},
    {"SELECT a.appl_num, b.citation_num FROM SubjectAppl a, ApplCitation b ", "citations", nullptr, true,
     "인용특허 번호"},
    {"SELECT a.appl_num, b.uscode FROM SubjectAppl a, ApplUscode b ", "uscodes", nullptr, true, "US Class"},
    {"SELECT a.appl_num, b.fi FROM SubjectAppl a, ApplFI b ", "fis", nullptr, true, "FI 기호"},
    {"SELECT a.appl_num, b.priority_num, b.priority_date FROM SubjectAppl a, ApplPriority b ", "priority_nums",
     "priority_dates", true, "우선권번호"},
};

// AllSubjectAppl as a TEMP table of the source connection: the file itself
// is never written. It has the columns of ApplMain.
constexpr const char* kCreateAllSubjectAppl =
    "CREATE TEMP TABLE IF NOT EXISTS AllSubjectAppl ("
    "root_id INTEGER, subject_id INTEGER, appl_num TEXT COLLATE NOCASE, appl_country TEXT COLLATE NOCASE, "
    "appl_date TEXT COLLATE NOCASE, priority_nums TEXT COLLATE NOCASE, priority_dates TEXT COLLATE NOCASE, "
    "patent_class TEXT COLLATE NOCASE, title TEXT COLLATE NOCASE, inventors TEXT COLLATE NOCASE, "
    "inventors_country TEXT COLLATE NOCASE, assignees TEXT COLLATE NOCASE, assignees_country TEXT COLLATE NOCASE, "
    "ipc TEXT COLLATE NOCASE, public_num TEXT COLLATE NOCASE, public_country TEXT COLLATE NOCASE, "
    "public_date TEXT COLLATE NOCASE, anno_num TEXT COLLATE NOCASE, anno_country TEXT COLLATE NOCASE, "
    "anno_date TEXT COLLATE NOCASE, reg_num TEXT COLLATE NOCASE, reg_country TEXT COLLATE NOCASE, "
    "reg_date TEXT COLLATE NOCASE, families TEXT COLLATE NOCASE, abstract TEXT COLLATE NOCASE, "
    "citations_us TEXT COLLATE NOCASE, citations_other TEXT COLLATE NOCASE, citations TEXT COLLATE NOCASE, "
    "claim_scope TEXT COLLATE NOCASE, uscodes TEXT COLLATE NOCASE, fis TEXT COLLATE NOCASE, "
    "site_from TEXT COLLATE NOCASE, origin_num TEXT COLLATE NOCASE, rv1 TEXT COLLATE NOCASE, "
    "code_value TEXT COLLATE NOCASE, code_importance TEXT COLLATE NOCASE, code_subject TEXT COLLATE NOCASE, "
    "code_tech TEXT COLLATE NOCASE, review_comment TEXT COLLATE NOCASE, keyword TEXT COLLATE NOCASE, "
    "valid_thru TEXT COLLATE NOCASE, drawing_file TEXT COLLATE NOCASE, url TEXT COLLATE NOCASE, "
    "filter_flag INTEGER, state INTEGER, seq INTEGER)";

// Only column names from kItemQueries are put into the SQL text; the values are bound. The
// parameters must follow the placeholders: first list, second list if there is one, subject,
// number.
void writeLists(const ItemQuery& q, std::int32_t sourceId, const std::string& applNum, const std::string& first,
                const std::string& second) {
    std::string sql = std::string("UPDATE temp.AllSubjectAppl SET ") + q.firstList + " = ?";
    velt::db::Params params{SqlQuote(Variant(first))};
    if (q.secondList) {
        sql += std::string(", ") + q.secondList + " = ?";
        params.push_back(SqlQuote(Variant(second)));
    }
    sql += " WHERE subject_id = ? AND appl_num = ?";
    params.emplace_back(sourceId);
    params.push_back(SqlQuote(Variant(applNum)));
    execSource(sql, params);
}

}  // namespace

ReadOutcome BuildAllSubjectAppl(const std::string& dataKind, std::int32_t sourceId) {
    try {
        velt::db::Connection& conn = sharedConnSource().conn();
        // The table lives as long as the source connection, so a second build on it finds the
        // table and index in place; the DELETE below removes the rows of the previous build.
        execSource(kCreateAllSubjectAppl);
        // writeLists looks rows up by number once per patent and list, which this index serves.
        execSource("CREATE INDEX IF NOT EXISTS temp.AllSubjectApplNum ON AllSubjectAppl(appl_num)");
        // Emptying, inserting and the list updates form one transaction, committed only after the
        // last list has been written.
        velt::db::Transaction tx(conn);
        execSource("DELETE FROM temp.AllSubjectAppl");
        // The list columns are not filled here; the loop over kItemQueries sets them by UPDATE, so
        // the main rows must exist first.
        std::string sql =
            "INSERT INTO temp.AllSubjectAppl(subject_id,appl_num,appl_country,appl_date,patent_class,title,"
            "public_num,public_country,public_date,anno_num,anno_country,anno_date,reg_num,reg_country,reg_date,"
            "abstract,claim_scope,review_comment,url,"
            "code_value,code_importance,code_tech,code_subject,keyword,valid_thru,drawing_file,rv1,filter_flag) "
            "SELECT ?,a.appl_num,b.appl_country,b.appl_date,b.patent_class,b.title,"
            "b.public_num,b.public_country,b.public_date,b.anno_num,b.anno_country,b.anno_date,b.reg_num,"
            "b.reg_country,b.reg_date,b.abstract,b.claim_scope,a.review_comment,b.url,"
            "a.code_value,a.code_importance,a.code_tech,a.code_subject,b.keyword,b.valid_thru,b.drawing_file,a.rv1,"
            "a.filter_flag FROM SubjectAppl a, ApplInfo b WHERE a.subject_id = ?";
        // The join on the number leaves out a patent of SubjectAppl that has no ApplInfo row. A
        // kind other than "All" also demands the filter flag.
        sql += dataKind == "All" ? " AND a.appl_num = b.appl_num" : " AND a.filter_flag = 1 AND a.appl_num = b.appl_num";
        // The subject id is bound twice: once as the value stored in subject_id, once for the
        // WHERE condition.
        execSource(sql, {sourceId, sourceId});
        StepProgressBy(20);

        int done = 0;
        for (const ItemQuery& q : kItemQueries) {
            velt::db::Recordset& rs = sharedRsSource();
            // The loop below starts a new group whenever the number changes, so the rows of a
            // patent must be adjacent; rowid then settles the order of items within it. The query
            // takes no account of filter_flag, but a patent left out of the table matches no row
            // in the UPDATE.
            openSource(rs, std::string(q.head) + "WHERE a.subject_id = ? AND a.appl_num = b.appl_num ORDER BY a.appl_num, b.rowid",
                       {sourceId});
            std::string current, first, second;
            bool any = false;
            for (; !rs.eof(); rs.moveNext()) {
                const std::string applNum = required(rs[0], "출원번호", {});
                const std::string item = q.firstRequired ? required(rs[1], q.what, applNum) : textOr(rs[1]);
                const std::string pair = q.secondList ? textOr(rs[2]) : std::string();
                if (!any) {
                    current = applNum;
                    first = item;
                    second = pair;
                    any = true;
                } else if (applNum == current) {
                    // Both lists grow by one place per row, even for an empty value, so the n-th
                    // entries belong together: items A and B with countries KR and Null give "A|B"
                    // and "KR|".
                    first += "|" + item;
                    second += "|" + pair;
                } else {
                    // Writes while the query is still open; the UPDATE touches the TEMP table,
                    // which the query does not read.
                    writeLists(q, sourceId, current, first, second);
                    current = applNum;
                    first = item;
                    second = pair;
                }
            }
            // No change of number follows the last patent, so its lists are written here. With no
            // rows at all there is nothing to write.
            if (any) writeLists(q, sourceId, current, first, second);
            rs.close();
            // The insert above has already advanced the bar once, and the last list does not, so
            // the eight lists make eight steps in all.
            if (++done < static_cast<int>(std::size(kItemQueries))) StepProgressBy(20);
        }
        tx.commit();
        return {};
    } catch (const std::exception& e) {
        return failure(e);
    }
}

ReadOutcome CopyAllSubjectApplToTemp(SourceBatch& batch) {
    batch.rows.clear();
    try {
        velt::db::Recordset rs;
        // Needs no condition on the subject, since each build empties the table and fills it for
        // one subject.
        openSource(rs, "SELECT * FROM temp.AllSubjectAppl");
        readStagingRows(rs, batch);
        return {};
    } catch (const std::exception& e) {
        batch.rows.clear();
        return failure(e);
    }
}

// ------------------------------------------------------------------ V10

namespace {

// The records of the batch by their number as the working copy matches them.
class Ver1Records {
public:
    // Keeps a reference, so the batch must outlive this object, and its rows must not be removed
    // or reordered while updates go on.
    explicit Ver1Records(SourceBatch& batch) : m_batch(batch) {}

    void add(StagedRecord record) {
        // The key is taken before the record is moved away. Positions are stored instead of
        // pointers because the vector may move its rows as it grows. Main records with the same
        // number all stay, each under that key.
        const std::string key = numberKey(record[col("appl_num")]);
        m_byNumber[key].push_back(m_batch.rows.size());
        m_batch.rows.push_back(std::move(record));
    }

    // "UPDATE ... WHERE appl_num = <number>": every record of the number;
    // a number without a main record changes nothing.
    template <class F>
    void update(const Variant& quotedNumber, F&& change) {
        // This also keeps main records without a number, filed under the empty key, from being
        // changed.
        if (!quotedNumber.isText()) return;  // NULL matches no row
        const auto it = m_byNumber.find(numberKey(quotedNumber));
        if (it == m_byNumber.end()) return;
        for (const std::size_t i : it->second) change(m_batch.rows[i]);
    }

    SourceBatch& batch() { return m_batch; }

private:
    SourceBatch& m_batch;
    std::map<std::string, std::vector<std::size_t>> m_byNumber;
};

// A value read with the empty text for Null, then quoted (trimmed, blank as
// NULL).
Variant quotedRead(const velt::db::Recordset& rs, const char* column) {
    return SqlQuote(NVLSource(rs[column], Variant("")));
}

// Jet's "+" of texts: Null when one part is Null.
Variant joinedLevels(const velt::db::Recordset& rs) {
    // The levels are joined without a separator: "A", "01", "02" and "03" give "A010203", while
    // one Null level makes the whole code Null.
    std::string joined;
    for (const char* level : {"LTCD", "MTCD", "STCD", "DTCD"}) {
        const Variant& v = rs[level];
        if (v.isNull()) return Variant::null();
        joined += v.toString();
    }
    return SqlQuote(Variant(joined));
}

// Counts characters, not bytes: after each lead byte the loop passes over the UTF-8 continuation
// bytes (10xxxxxx), so no character is cut in half. "KR1020" gives "KR"; a shorter text comes back
// whole.
Variant leftTwo(const Variant& v) {
    if (!v.isText()) return Variant::null();
    std::size_t pos = 0;
    const std::string& s = v.asText();
    for (int n = 0; n < 2 && pos < s.size(); ++n) {
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
    }
    return Variant(s.substr(0, pos));
}

// A V10 table that gives one text per row: value names the column of the query to read, column the
// staging column it goes to.
struct SingleText {
    const char* query;
    const char* value;
    const char* column;
};

// The families column is filled from RCI as a finished text, not folded from rows like the lists
// below.
constexpr SingleText kSingleTexts[] = {
    {"SELECT ANMP, Drawing FROM TBDRAWING WHERE jujecode = ?", "Drawing", "drawing_file"},
    {"SELECT ANMP, ABS FROM TBABS WHERE jujecode = ?", "ABS", "abstract"},
    {"SELECT ANMP, EC FROM TBEC WHERE jujecode = ?", "EC", "claim_scope"},
    {"SELECT ANMP, Comment FROM TBGUMTO WHERE jujecode = ?", "Comment", "review_comment"},
    {"SELECT ANMP, KW FROM TBKW WHERE jujecode = ?", "KW", "keyword"},
    {"SELECT ANMP, RCI FROM TBRCI WHERE jujecode = ?", "RCI", "families"},
};

// The items are read by the aliases appl_num, item and pair, so a query must select pair whenever
// secondColumn is set. The subject condition and the sort order are appended when the query runs.
struct Ver1List {
    const char* query;  // ANMP as appl_num, the item, the parallel item
    const char* firstColumn;
    const char* secondColumn;  // or null
    bool itemRequired;         // the item is read without a Null default
    const char* what;
};

// Inventors and assignees have no country here, so NULL stands in for the pair. Their country
// lists then hold only the separators: three inventors give "||", which keeps as many places as
// the names have.
constexpr Ver1List kVer1Lists[] = {
    {"SELECT ANMP AS appl_num, UniIV AS item, NULL AS pair FROM TBIV", "inventors", "inventors_country", false,
     "발명자"},
    {"SELECT ANMP AS appl_num, UniPA AS item, NULL AS pair FROM TBPA", "assignees", "assignees_country", false,
     "출원인"},
    {"SELECT ANMP AS appl_num, ipc AS item FROM TBIPC", "ipc", nullptr, false, "IPC 코드"},
    {"SELECT ANMP AS appl_num, ANPR AS item, ADPR AS pair FROM TBANPR", "priority_nums", "priority_dates", true,
     "우선권번호"},
    {"SELECT ANMP AS appl_num, CITE AS item FROM TBCITE", "citations", nullptr, true, "인용특허 번호"},
};

}  // namespace

ReadOutcome CreateAllApplMainFromVer1(std::int32_t code, SourceBatch& batch) {
    batch.rows.clear();
    // The V10 tables are asked for jujecode as the four-digit text, not as a number.
    const Variant codeText(Ver1CodeText(code));
    Ver1Records records(batch);
    try {
        velt::db::Recordset& rs = sharedRsSource();
        // Main records.
        openSource(rs, "SELECT ANMP, CO, ADMP, PT, TI, PN, PD, LTCD, MTCD, STCD, DTCD, GR FROM TBPAMMAIN "
                       "WHERE jujecode = ?",
                   {codeText});
        // The main records come first, because the later passes only change records already added
        // and ignore numbers that are not there.
        for (; !rs.eof(); rs.moveNext()) {
            StagedRecord r;
            // Columns that no V10 table fills go on to the staging step as NULL.
            for (Variant& v : r) v = Variant::null();
            r[col("appl_num")] = quotedRead(rs, "ANMP");
            r[col("appl_country")] = quotedRead(rs, "CO");
            r[col("appl_date")] = quotedRead(rs, "ADMP");
            r[col("patent_class")] = quotedRead(rs, "PT");
            r[col("title")] = quotedRead(rs, "TI");
            r[col("public_num")] = quotedRead(rs, "PN");
            r[col("public_date")] = quotedRead(rs, "PD");
            r[col("code_tech")] = joinedLevels(rs);
            r[col("code_importance")] = quotedRead(rs, "GR");
            records.add(std::move(r));
        }
        rs.close();

        // Numbers and dates.
        openSource(rs, "SELECT ANMP, PNE, PDE, RN, RD FROM TBDATE WHERE jujecode = ?", {codeText});
        for (; !rs.eof(); rs.moveNext()) {
            const Variant anno = quotedRead(rs, "PNE"), annoDate = quotedRead(rs, "PDE");
            const Variant reg = quotedRead(rs, "RN"), regDate = quotedRead(rs, "RD");
            // A later TBDATE row of the same number overwrites all four columns, its blank values
            // included.
            records.update(quotedRead(rs, "ANMP"), [&](StagedRecord& r) {
                r[col("anno_num")] = anno;
                r[col("anno_date")] = annoDate;
                r[col("reg_num")] = reg;
                r[col("reg_date")] = regDate;
            });
        }
        rs.close();

        // Single texts; the row read last of a number stays.
        for (const SingleText& t : kSingleTexts) {
            openSource(rs, t.query, {codeText});
            for (; !rs.eof(); rs.moveNext()) {
                const Variant value = quotedRead(rs, t.value);
                records.update(quotedRead(rs, "ANMP"), [&](StagedRecord& r) { r[col(t.column)] = value; });
            }
            rs.close();
        }

        // Lists, one pass each over the subject's rows sorted by number.
        for (const Ver1List& l : kVer1Lists) {
            // Sorting by number keeps the rows of a patent together for the grouping below; rowid
            // orders the items within it.
            openSource(rs, std::string(l.query) + " WHERE jujecode = ? ORDER BY ANMP, rowid", {codeText});
            std::string current, first, second;
            bool any = false;
            // Reads current, first and second by reference at the time of the call, so it has to
            // run before they are set to the next patent.
            auto write = [&] {
                const Variant firstValue = SqlQuote(Variant(first));
                const Variant secondValue = SqlQuote(Variant(second));
                // The number is quoted here as the main records' numbers were, so that both give
                // the same key.
                records.update(SqlQuote(Variant(current)), [&](StagedRecord& r) {
                    r[col(l.firstColumn)] = firstValue;
                    if (l.secondColumn) r[col(l.secondColumn)] = secondValue;
                });
            };
            for (; !rs.eof(); rs.moveNext()) {
                const std::string applNum = required(rs["appl_num"], "출원번호", {});
                // A Null priority number or citation ends the whole read with an error; a Null
                // item of the other lists becomes an empty place.
                const std::string item = l.itemRequired ? required(rs["item"], l.what, applNum) : textOr(rs["item"]);
                const std::string pair = l.secondColumn ? textOr(rs["pair"]) : std::string();
                if (!any) {
                    current = applNum;
                    first = item;
                    second = pair;
                    any = true;
                } else if (applNum == current) {
                    first += "|" + item;
                    second += "|" + pair;
                } else {
                    write();
                    current = applNum;
                    first = item;
                    second = pair;
                }
            }
            // Writes the last patent's lists, which no change of number has triggered.
            if (any) write();
            rs.close();
        }

        // Countries from the numbers, and kind names back to their codes; a
        // name that is none of the six stays as written.
        static const std::pair<int, const char*> kKinds[] = {{1206, "11"}, {1207, "12"}, {1208, "21"},
                                                             {1209, "22"}, {1343, "31"}, {1344, "32"}};
        // The names come from the string table and are compared exactly: a patent_class holding
        // the text of 1208 becomes "21".
        std::map<std::string, std::string> kindCodes;
        for (const auto& [id, kindCode] : kKinds) kindCodes.emplace(LoadResString(id), kindCode);
        for (StagedRecord& r : records.batch().rows) {
            // Done after all the passes, because the announcement and registration numbers only
            // arrive with TBDATE. A Null number gives a Null country.
            r[col("public_country")] = leftTwo(r[col("public_num")]);
            r[col("anno_country")] = leftTwo(r[col("anno_num")]);
            r[col("reg_country")] = leftTwo(r[col("reg_num")]);
            Variant& kind = r[col("patent_class")];
            if (kind.isText()) {
                const auto it = kindCodes.find(kind.asText());
                if (it != kindCodes.end()) kind = Variant(it->second);
            }
        }
        return {};
    } catch (const std::exception& e) {
        // The batch is emptied so that half-assembled records, such as those still without lists,
        // cannot be staged.
        batch.rows.clear();
        ReadOutcome out = failure(e);
        out.error = "frmMergeMDBFile.CreateAllApplMainFromVer1  !!!\n" + out.error;
        return out;
    }
}

// ------------------------------------------------------------------ staging

void StageSourceBatch(std::int32_t targetId, const SourceBatch& batch) {
    // Empties the whole working copy, not just the target's rows. No transaction is opened here,
    // so undoing a partly filled copy after an exception rests with the caller.
    intake::exec("DELETE FROM ApplMainTemp");
    const std::int32_t rootId = GetRootId(targetId);
    int r = 0;
    for (const StagedRecord& record : batch.rows) {
        // A copy, because the batch is const and the ids are put in per row. The values keep the
        // order of kStagingColumns, which the insert statement has to share.
        velt::db::Params values(record.begin(), record.end());
        for (Variant& v : values)
            if (v.isEmpty()) v = Variant::null();
        // Both ids are set last, so the rows belong to the target subject whatever the record
        // held.
        values[col("root_id")] = Variant(rootId);
        values[col("subject_id")] = Variant(targetId);
        intake::exec(stagingInsertSql(), values);
        if (++r % kRowsPerStep == 0) StepProgressBy(20);
    }
}

}  // namespace velt::mgr::exchange
