#include "datamgr/core/db/DatabaseCompaction.h"

#include "platform/db/Compaction.h"

#include <filesystem>

namespace velt::mgr {

namespace {

void compact(const std::string& sourcePath) {
    // A path without a folder is taken relative to the current folder, as
    // the agent's default name is. A file another program has open is left
    // for a later end.
    velt::db::compactDatabaseUnlessOpenElsewhere(std::filesystem::path(sourcePath));
}

}  // namespace

void CompactDB(const std::string& sourcePath, const std::string&) {
    compact(sourcePath);
}

void CompactAccessDB(const std::string& sourcePath, const std::string&) {
    compact(sourcePath);
}

void CompactMyDB(const std::string& sourcePath, const std::string&) {
    compact(sourcePath);
}

}  // namespace velt::mgr
