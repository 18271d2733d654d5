// The registry stand-in, registry.ini in the working folder, any bytes: the
// values the programs look up, and a change written back over such a file.

#include "fuzz/FuzzSupport.h"
#include "platform/win/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velt::win;
    velt::fuzz::writeFile("registry.ini", velt::fuzz::bytesOf(data, size));
    constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\VELT";
    for (const char* value : {"UpdateHost", "UpdaterProgram", "FetchWatchdogMs", "IpdlHost", ""}) {
        regQueryString(kKey, value);
        regQueryDword(kKey, value);
    }
    regKeyExists(kKey);
    // A write reported done must read back.
    if (regSetString(kKey, "Fuzz", "값") && regGetString(kKey, "Fuzz", "") != "값") std::abort();
    return 0;
}
