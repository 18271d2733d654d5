#include "platform/text/Replace.h"

namespace velt::text {

std::size_t replaceAll(std::string& text, std::string_view what, std::string_view with, std::size_t from) {
    if (what.empty() || from >= text.size()) return 0;
    std::size_t pos = text.find(what, from);
    if (pos == std::string::npos) return 0;
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, pos);
    std::size_t count = 0;
    std::size_t copied = pos;
    for (; pos != std::string::npos; pos = text.find(what, copied)) {
        out.append(text, copied, pos - copied);
        out += with;
        copied = pos + what.size();
        ++count;
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return count;
}

}  // namespace velt::text
