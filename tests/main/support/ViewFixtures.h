#pragma once
// Chart tables for the analysis views' tests and pictures: each grid view's
// chart with Korean items, written into a database file with the data
// manager's layouts (row/col/val cells; CHT029 patent_num, ref_num,
// ref_app).

#include <QString>

#include <filesystem>
#include <vector>

namespace orbinal::test {

using TextMatrix = std::vector<std::vector<QString>>;

// The matrices of the fixture, [row][col]; an empty text is a cell the
// table does not hold.
TextMatrix InventorMap();      // CHT025: 3 inventors, "NULL" on the diagonal, a corner text
TextMatrix ApplicantMap();     // CHT026: 2 applicants
TextMatrix TechnologyMap();    // CHT027: 3 codes
TextMatrix TechByYear();       // CHT033: k = 2 (two code levels) by year
TextMatrix TechByApplicant();  // CHT034: k = 1 by applicant
TextMatrix ApplicantByYear();  // CHT035: k = 1, three patents of one applicant
// CHT029: patent number, citing count, citing patents.
std::vector<std::vector<QString>> CorePatents();

// Creates `file` with every table above (and nothing else).
void CreateViewFixture(const std::filesystem::path& file);
// Writes the non-empty cells of a matrix into a row/col/val table, replacing
// what it held (the table is created when missing).
void WriteCells(const std::filesystem::path& file, const char* table, const TextMatrix& matrix);

// The tables of the drawn views (life-cycle charts, entry maps, bubble
// matrices), with Korean items.
// CHT037 rows (YearB, APNum, AINum), written out of year order.
std::vector<std::vector<QString>> ApplicantCounts();
TextMatrix GrowthCounts();       // CHT036: years in row 0, counts in row 1
TextMatrix NewInventors();       // CHT018A: inventors in row 0, years in column 0, '1' at each entry
// CHT018B rows (Item, YearB): an inventor in 1996, 1997 and 1999, others.
std::vector<std::vector<QString>> InventorPeriods();
TextMatrix InventorsByApplicant();  // CHT030: inventors in row 0, applicants in column 0
// Creates the tables above in `file` (CHT036, CHT037, CHT018A, CHT018B,
// CHT030) and, with the same cells, CHT017A/B, CHT019A/B, CHT020A/B,
// CHT031 and CHT032.
void CreateDrawnViewFixture(const std::filesystem::path& file);
// Writes rows into a table of text columns, replacing what it held.
void WriteRows(const std::filesystem::path& file, const char* table, const std::vector<const char*>& columns,
               const std::vector<std::vector<QString>>& rows);

}  // namespace orbinal::test
