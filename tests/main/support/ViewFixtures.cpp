/*
 * Builds small chart tables with hand-checkable contents for the analysis views. The matrix and
 * row functions only return data; WriteCells stores a matrix as one record per non-empty cell, and
 * WriteRows stores whole records under named columns. The two Create functions pair each data set
 * with its tables. Both writers empty a table before filling it, so a fixture can be written again
 * to the same file without doubling its rows, and the two fixtures use different tables and can
 * share a file.
 */
#include "ViewFixtures.h"

#include "platform/db/Connection.h"

namespace orbinal::test {

namespace {
QString Q(const char* text) {
    return QString::fromUtf8(text);
}
}  // namespace

// Symmetric, as a pair count must be: the first and second inventors share 3 in both directions.
// "NULL" on the diagonal is ordinary text and is stored as a cell, unlike an empty string.
TextMatrix InventorMap() {
    return {{Q("발명자"), Q("홍길동"), Q("김철수"), Q("이영희")},
            {Q("홍길동"), Q("NULL"), Q("3"), Q("0")},
            {Q("김철수"), Q("3"), Q("NULL"), Q("1")},
            {Q("이영희"), Q("0"), Q("1"), Q("NULL")}};
}

// Here the diagonal carries real numbers, 12 and 7, and the corner is empty, so 8 of the 9 cells
// reach the table.
TextMatrix ApplicantMap() {
    return {{{}, Q("삼성전자주식회사"), Q("엘지전자 주식회사")},
            {Q("삼성전자주식회사"), Q("12"), Q("2")},
            {Q("엘지전자 주식회사"), Q("2"), Q("7")}};
}

TextMatrix TechnologyMap() {
    return {{{}, Q("H01L"), Q("G06F"), Q("C12N")},
            {Q("H01L"), Q("NULL"), Q("4"), Q("0")},
            {Q("G06F"), Q("4"), Q("NULL"), Q("2")},
            {Q("C12N"), Q("0"), Q("2"), Q("NULL")}};
}

// Each data row holds one patent number, under the year that the number itself contains. Two
// patents of H01L-021 therefore take two rows with repeated codes, which gives a view equal
// neighbours to deal with.
TextMatrix TechByYear() {
    return {{Q("IPC"), Q("IPC"), Q("1998"), Q("1999"), Q("2000")},
            {Q("H01L"), Q("H01L-021"), Q("KR10-1998-0001111"), {}, {}},
            {Q("H01L"), Q("H01L-021"), {}, Q("KR10-1999-0002222"), {}},
            {Q("H01L"), Q("H01L-029"), {}, Q("KR10-1999-0003333"), {}},
            {Q("G06F"), Q("G06F-017"), {}, {}, Q("KR10-2000-0004444")}};
}

TextMatrix TechByApplicant() {
    return {{Q("기술"), Q("삼성전자주식회사"), Q("엘지전자 주식회사")},
            {Q("H01L-021"), Q("KR10-1998-0001111"), {}},
            {Q("H01L-021"), {}, Q("KR10-1999-0002222")},
            {Q("G06F-017"), Q("KR10-2000-0004444"), {}}};
}

// The first applicant fills three rows, one patent in 1998 and two in 1999, so a year's total has
// to be gathered across rows.
TextMatrix ApplicantByYear() {
    return {{Q("출원인"), Q("1998"), Q("1999"), Q("2000")},
            {Q("삼성전자주식회사"), Q("KR10-1998-0001111"), {}, {}},
            {Q("삼성전자주식회사"), {}, Q("KR10-1999-0002222"), {}},
            {Q("삼성전자주식회사"), {}, Q("KR10-1999-0003333"), {}},
            {Q("한국전자통신연구원"), {}, {}, Q("KR10-2000-0004444")},
            {Q("엘지전자 주식회사"), Q("KR10-1998-0005555"), {}, {}}};
}

// The count matches the list in the first two rows, 3 and 1. The last row counts 2 but has no
// list, which covers a missing text beside a nonzero count.
std::vector<std::vector<QString>> CorePatents() {
    return {{Q("KR10-1995-0001234"), Q("3"),
             Q("KR10-1999-0000001[삼성전자주식회사], KR10-2000-0000002[엘지전자 주식회사], "
               "KR10-2001-0000003[한국전자통신연구원]")},
            {Q("US5,123,456"), Q("1"), Q("KR10-2002-0000004[삼성전자주식회사]")},
            {Q("JP1998-123456"), Q("2"), {}}};
}

void WriteCells(const std::filesystem::path& file, const char* table, const TextMatrix& matrix) {
    velt::db::Connection db(file);
    const std::string name = table;
    db.execute("CREATE TABLE IF NOT EXISTS " + name + " (row INTEGER, col INTEGER, val TEXT)");
    // An existing table keeps its layout and loses only its rows, so cells of an earlier, larger
    // matrix cannot remain.
    db.execute("DELETE FROM " + name);
    // Indexes start at 0 and include the header row and column, so headers are stored as cells
    // like the rest. A reader has to treat an absent record as an empty cell.
    for (size_t r = 0; r < matrix.size(); ++r)
        for (size_t c = 0; c < matrix[r].size(); ++c)
            if (!matrix[r][c].isEmpty())
                db.execute("INSERT INTO " + name + " (row, col, val) VALUES (?, ?, ?)",
                           {std::int64_t(r), std::int64_t(c), matrix[r][c].toStdString()});
}

void CreateViewFixture(const std::filesystem::path& file) {
    WriteCells(file, "CHT025", InventorMap());
    WriteCells(file, "CHT026", ApplicantMap());
    WriteCells(file, "CHT027", TechnologyMap());
    WriteCells(file, "CHT033", TechByYear());
    WriteCells(file, "CHT034", TechByApplicant());
    WriteCells(file, "CHT035", ApplicantByYear());
    // Opened only now, after each WriteCells call has closed its own connection to the file.
    velt::db::Connection db(file);
    db.execute("CREATE TABLE IF NOT EXISTS CHT029 (patent_num TEXT, ref_num INTEGER, ref_app TEXT)");
    db.execute("DELETE FROM CHT029");
    // The count is stored as an integer, and an empty list of citing patents becomes SQL NULL
    // rather than an empty string.
    for (const auto& row : CorePatents())
        db.execute("INSERT INTO CHT029 (patent_num, ref_num, ref_app) VALUES (?, ?, ?)",
                   {row[0].toStdString(), std::int64_t(row[1].toInt()),
                    row[2].isEmpty() ? velt::db::Variant::null() : velt::db::Variant(row[2].toStdString())});
}

// Sorted by year, both counts rise steadily, 2, 3, 4, 5 and 3, 6, 9, 12; a reader that keeps the
// stored order starts with 1998 and 4 instead.
std::vector<std::vector<QString>> ApplicantCounts() {
    return {{Q("1998"), Q("4"), Q("9")},
            {Q("1996"), Q("2"), Q("3")},
            {Q("1997"), Q("3"), Q("6")},
            {Q("1999"), Q("5"), Q("12")}};
}

// There is no label column: column 0 already holds 1996 and its count 10, so all eight cells are
// data.
TextMatrix GrowthCounts() {
    return {{Q("1996"), Q("1997"), Q("1998"), Q("1999")}, {Q("10"), Q("5"), Q("3"), Q("4")}};
}

// The years run out of order and each inventor has a single "1". The zeros are text too, so 24 of
// the 25 cells are stored and only the corner is missing.
TextMatrix NewInventors() {
    return {{{}, Q("홍길동"), Q("김철수"), Q("이영희"), Q("박민수")},
            {Q("1998"), Q("0"), Q("1"), Q("0"), Q("0")},
            {Q("1995"), Q("1"), Q("0"), Q("0"), Q("0")},
            {Q("2001"), Q("0"), Q("0"), Q("1"), Q("0")},
            {Q("2004"), Q("0"), Q("0"), Q("0"), Q("1")}};
}

// The first inventor has a gap at 1998, and the records of one inventor are not adjacent, so a
// reader must group by name itself.
std::vector<std::vector<QString>> InventorPeriods() {
    return {{Q("홍길동"), Q("1996")}, {Q("홍길동"), Q("1997")}, {Q("김철수"), Q("1995")},
            {Q("홍길동"), Q("1999")}, {Q("이영희"), Q("2003")}, {Q("김철수"), Q("1996")},
            {Q("박민수"), Q("2004")}};
}

TextMatrix InventorsByApplicant() {
    return {{{}, Q("홍길동"), Q("김철수"), Q("이영희")},
            {Q("삼성전자주식회사"), Q("12"), Q("5"), Q("0")},
            {Q("엘지전자 주식회사"), Q("3"), Q("0"), Q("7")}};
}

void WriteRows(const std::filesystem::path& file, const char* table, const std::vector<const char*>& columns,
               const std::vector<std::vector<QString>>& rows) {
    velt::db::Connection db(file);
    const std::string name = table;
    std::string list, marks;
    for (const char* column : columns) {
        // The separator is added only from the second column on: Item and YearB give "Item, YearB"
        // and the marks "?, ?".
        list += (list.empty() ? "" : ", ") + std::string(column);
        marks += marks.empty() ? "?" : ", ?";
    }
    // The columns have no declared type, so SQLite keeps a text such as "1998" as text.
    db.execute("CREATE TABLE IF NOT EXISTS " + name + " (" + list + ")");
    db.execute("DELETE FROM " + name);
    for (const auto& row : rows) {
        std::vector<velt::db::Variant> values;
        // An empty text is stored as an empty string, where WriteCells would leave the cell out.
        // Each row needs one value per column, in the order of the column list.
        for (const QString& v : row) values.emplace_back(v.toStdString());
        db.execute("INSERT INTO " + name + " (" + list + ") VALUES (" + marks + ")", values);
    }
}

void CreateDrawnViewFixture(const std::filesystem::path& file) {
    WriteRows(file, "CHT037", {"YearB", "APNum", "AINum"}, ApplicantCounts());
    WriteCells(file, "CHT036", GrowthCounts());
    // The four tables get identical cells, so a test on them cannot tell by content which one was
    // read.
    for (const char* table : {"CHT017A", "CHT018A", "CHT019A", "CHT020A"}) WriteCells(file, table, NewInventors());
    for (const char* table : {"CHT017B", "CHT018B", "CHT019B", "CHT020B"})
        WriteRows(file, table, {"Item", "YearB"}, InventorPeriods());
    for (const char* table : {"CHT030", "CHT031", "CHT032"}) WriteCells(file, table, InventorsByApplicant());
}

}  // namespace orbinal::test
