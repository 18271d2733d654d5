// A fetched page: decoding by a declared charset (or the page's meta tag,
// or the fallback) and the cleaning for the plug-ins, with the default
// pairs of trans_tags.cfg. The decoded text is valid UTF-8, and the one-pass
// removal of comments and tags gives what the literal removal gave.

#include "agent/engine/CHttpFetchWnd.h"
#include "agent/engine/DelimitedRemoval.h"
#include "agent/engine/PageDecoding.h"
#include "agent/engine/ShippedSiteFiles.h"
#include "fuzz/FuzzSupport.h"
#include "platform/text/Replace.h"
#include "platform/text/Utf8.h"

namespace {

// The removal as first written: one replacement over the rest per piece.
std::string literalRemoval(std::string text, std::string_view open, std::string_view close) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(open, from);
        if (at == std::string::npos) break;
        const std::size_t end = text.find(close, at + open.size());
        if (end == std::string::npos) break;
        const std::string piece = text.substr(at, end + close.size() - at);
        velt::text::replaceAll(text, piece, "", at);
        from = at >= open.size() - 1 ? at - (open.size() - 1) : 0;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velt::agent;
    static CHttpFetchWnd* fetch = [] {
        velt::fuzz::home();
        InstallShippedSiteFiles(velt::fuzz::home());
        auto* window = new CHttpFetchWnd;
        window->Create();
        return window;
    }();
    if (size < 1) return 0;
    constexpr const char* kLabels[] = {"", "utf-8", "euc-kr", "ks_c_5601-1987", "shift_jis", "euc-jp", "x-unknown"};
    constexpr velt::text::Encoding kFallbacks[] = {velt::text::Encoding::Cp949, velt::text::Encoding::EucJp,
                                                   velt::text::Encoding::Utf8};
    const std::string_view body = velt::fuzz::bytesOf(data + 1, size - 1);
    const std::string page = DecodePage(body, kLabels[data[0] % 7], kFallbacks[(data[0] >> 4) % 3]);
    if (!velt::text::isValidUtf8(page)) std::abort();
    const std::string clean = fetch->CleanPage(page);
    if (body.size() <= 4096) {
        for (const auto& [open, close] : {std::pair{"<!--", "-->"}, std::pair{"<", ">"}})
            if (RemoveDelimited(body, open, close) != literalRemoval(std::string(body), open, close)) std::abort();
    }
    return 0;
}
