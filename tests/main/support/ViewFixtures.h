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

}  // namespace orbinal::test
