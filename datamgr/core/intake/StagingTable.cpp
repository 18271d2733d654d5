#include "datamgr/core/intake/StagingTable.h"

namespace velt::mgr::intake {

std::string withTable(const char* text, StagingTable table) {
    std::string out(text);
    const std::string name = tableName(table);
    for (std::size_t pos = out.find("{T}"); pos != std::string::npos; pos = out.find("{T}", pos + name.size()))
        out.replace(pos, 3, name);
    return out;
}

}  // namespace velt::mgr::intake
