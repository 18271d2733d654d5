#pragma once
// The tables of a new analysis database, as data. Every subsystem that owns
// tables adds its group to the list in Schema.cpp; createStatements() turns
// the list into the statements that CreateAnalysisDatabase runs.
//
// Dialect: every text column is TEXT COLLATE NOCASE, since the programs
// compare names and numbers without regard to ASCII case; date/time columns
// hold "YYYY-MM-DD HH:MM:SS" texts; AutoNumber is INTEGER PRIMARY KEY
// AUTOINCREMENT (ids are never reused).

#include <string>
#include <vector>

namespace velt::mgr::schema {

enum class Kind {
    Integer,     // a whole number
    AutoNumber,  // assigned by the database on insert, increasing
    Sequence,    // an integer the database numbers when a row arrives without one
    DateTime,    // "YYYY-MM-DD HH:MM:SS"
    Text,        // up to 255 characters
    LongText,    // no fixed limit
    Real,        // a floating-point number
};

struct Column {
    std::string name;
    Kind kind;
};

struct Table {
    std::string name;
    std::vector<Column> columns;
};

struct Index {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
};

// The 46 columns shared by ApplMain, ApplMainAgt, ApplMainTemp and
// ApplMainTemp1, in their order; `seq` is given as an Integer. The staging
// tables number it (Kind::Sequence) since a batch inserts its rows without it.
const std::vector<Column>& applMainColumns();

// Every table of a new database, in creation order.
const std::vector<Table>& tables();
const std::vector<Index>& indexes();

// CREATE TABLE, CREATE INDEX and trigger statements for a new database,
// followed by the rows a new database comes with (row 1 of ArcSubjectTree,
// the merge_type row of Options).
std::vector<std::string> createStatements();

// The SQL type declaration of one column kind.
std::string columnDeclaration(const Column& column);

}  // namespace velt::mgr::schema
