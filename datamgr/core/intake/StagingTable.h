#pragma once
// The three staging tables through which patent records reach ApplMain. They
// have exactly the 46 columns of ApplMain, in the same order, so rows move
// whole with INSERT INTO ... SELECT *. Table names are fixed words taken
// from here, never from data.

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

}  // namespace velt::mgr::intake
