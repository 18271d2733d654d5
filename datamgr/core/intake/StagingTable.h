#pragma once
// The three staging tables through which patent records reach ApplMain. They
// have the 46 columns of ApplMain, in the same order. The analysis's private
// copy of ApplMainAgt has one more, hit_rowid: the row of AgtSearchResult
// the hit was staged from, whose abstract and claims the staged row does not
// copy (they are most of its bytes); a staged row with no abstract or claims
// of its own takes them from there when it is stored (stagedValue). Table
// names are fixed words taken from here, never from data.

#include <string>

namespace velt::mgr::intake {

enum class StagingTable {
    Agent,  // ApplMainAgt: the hits of one finished search job
    Temp,   // ApplMainTemp: a merge or import batch
    Temp1,  // ApplMainTemp1: the edited rows of a working copy
};

constexpr const char* tableName(StagingTable table) {
    switch (table) {
        case StagingTable::Agent:
            return "ApplMainAgt";
        case StagingTable::Temp:
            return "ApplMainTemp";
        case StagingTable::Temp1:
            return "ApplMainTemp1";
    }
    return "ApplMainAgt";
}

// `text` with every "{T}" replaced by the table's name.
std::string withTable(const char* text, StagingTable table);

// The value a staged row (alias `alias`) stores in ApplMain's column
// `column`, as an expression: the column itself, except the abstract and the
// claims of the agent's rows, which come from the raw hit when the row has
// none of its own (a duplicate policy may have put the stored ones there).
std::string stagedValue(StagingTable table, const std::string& alias, const std::string& column);

// The names of ApplMain's columns, in order, as "col,col,...": what a
// statement names when it copies whole rows between ApplMain and a staging
// table (by name, since the agent's private table has a column more).
const std::string& applMainColumnList();

}  // namespace velt::mgr::intake
