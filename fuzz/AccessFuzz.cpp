// The Access reader on any file: the header and size checks here, libmdb in
// the reader's child process. The input is padded to whole pages (a file of
// another length is refused before libmdb sees it). The program must get
// the tables or an error, never a crash or a hang of its own.

#include "fuzz/FuzzSupport.h"
#include "platform/db/AccessFile.h"
#include "platform/db/DbError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(velt::fuzz::bytesOf(data, size));
    const std::size_t page = bytes.size() > 0x14 && bytes[0x14] == 0 ? 2048 : 4096;
    bytes.resize(std::max<std::size_t>(3 * page, (bytes.size() + page - 1) / page * page), '\0');
    const auto path = velt::fuzz::writeFile("fuzz.mdb", bytes);
    velt::db::AccessOptions options;
    options.stallLimit = std::chrono::seconds(5);
    try {
        velt::db::AccessFile file(path, options);
        file.copyAllTables();
    } catch (const velt::db::DbError&) {
    }
    return 0;
}
