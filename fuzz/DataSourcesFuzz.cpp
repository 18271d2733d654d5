// The data-source registry, datasources.ini in the working folder, any
// bytes: the lookups of the programs, and a registration written over it,
// which must read back.

#include "fuzz/FuzzSupport.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velt::fuzz::writeFile("datasources.ini", velt::fuzz::bytesOf(data, size));
    try {
        velt::db::findDataSource("velt2");
        velt::db::findDataSource("VELT2");
        velt::db::registerDataSource("velt2", velt::fuzz::home() / "velt21.db");
        if (velt::db::findDataSource("velt2") != velt::fuzz::home() / "velt21.db") std::abort();
        velt::db::removeDataSource("velt2");
        if (velt::db::findDataSource("velt2")) std::abort();
    } catch (const velt::db::DbError&) {
        // A file that cannot be read or written: a message, not a crash.
    }
    return 0;
}
