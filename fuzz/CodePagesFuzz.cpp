// The code-page conversions and URL coding: any bytes in any code page.
// What Convert.h promises is checked: UTF-8 output is valid UTF-8, and a
// conversion that does not throw gives the same text as one that replaces.

#include "fuzz/FuzzSupport.h"
#include "platform/text/Convert.h"
#include "platform/text/UrlCoding.h"
#include "platform/text/Utf8.h"

using namespace velt::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    constexpr Encoding kAll[] = {Encoding::Utf8,  Encoding::Cp949, Encoding::EucKr,
                                 Encoding::Cp932, Encoding::EucJp, Encoding::Utf16LE};
    const Encoding from = kAll[(data[0] & 0x0F) % 6];
    const Encoding to = kAll[(data[0] >> 4) % 6];
    const std::string_view input = velt::fuzz::bytesOf(data + 1, size - 1);

    const std::string replaced = convert(input, from, to, OnError::Replace);
    if (to == Encoding::Utf8 && !isValidUtf8(replaced)) std::abort();
    try {
        if (convert(input, from, to, OnError::Throw) != replaced) std::abort();
    } catch (const TextError& e) {
        if (e.offset() > input.size()) std::abort();
    }

    const std::string decoded = urlDecode(input, from, true, OnError::Replace);
    if (!isValidUtf8(decoded)) std::abort();
    if (urlDecode(urlEncode(input)) != input) std::abort();
    return 0;
}
