// The frames of window messages between programs: any bytes from the
// socket. A frame that decodes encodes back to the same bytes.

#include "fuzz/FuzzSupport.h"
#include "platform/win/MessageFrame.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velt::win::wire;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto request = decodeRequest(bytes)) {
        const auto again = encodeRequest(*request);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
    }
    if (const auto reply = decodeReply(bytes)) {
        const auto again = encodeReply(*reply);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
    }
    return 0;
}
