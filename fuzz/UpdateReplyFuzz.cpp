// The update server's reply: any text. A reply that parses gives fields
// without control characters, and an updater command line.

#include "fuzz/FuzzSupport.h"
#include "main/shell/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(velt::fuzz::bytesOf(data, size));
    if (const auto info = orbinal::ParseUpdateReply(reply)) {
        for (const std::string* field : {&info->version, &info->count, &info->totalSize, &info->downloadRoot,
                                         &info->files, &info->execProg, &info->description})
            for (char c : *field)
                if (static_cast<unsigned char>(c) < 0x20) std::abort();
        orbinal::UpdaterCommandLine(*info, "/tmp/work");
    }
    orbinal::UpdatePageAddress(reply, "2.1");
    return 0;
}
