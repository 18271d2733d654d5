#pragma once
// Table definitions of the chart side of the data manager, as data: the
// working analysis tables, the chart table family, the citation working
// table and the year-filter tables are each created from one definition,
// in the dialect of the database schema (text columns compare without
// regard to ASCII case).

#include "datamgr/core/db/Schema.h"

#include <string>
#include <vector>

namespace velt::mgr::charts {

struct TableColumn {
    std::string name;
    velt::mgr::schema::Kind kind;
    // SQL literal of the column's default, empty for none. A column with a
    // default is also NOT NULL: it is there because readers never expect
    // the value to be missing.
    std::string defaultValue = {};
};

struct TableIndex {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
    // The condition of a partial index (its WHERE), empty for a whole one.
    std::string where = {};
};

struct TableDef {
    std::string name;
    std::vector<TableColumn> columns;
    std::vector<TableIndex> indexes = {};
};

// "CREATE TABLE IF NOT EXISTS ..." followed by its indexes (also IF NOT
// EXISTS), so that creating twice does no harm.
std::vector<std::string> createStatements(const TableDef& table);

// The column names joined by ",", in order.
std::string columnList(const std::vector<TableColumn>& columns);

}  // namespace velt::mgr::charts
