/*
 * Replaces text in a single pass, by one of two ways: compaction in place when the replacement is
 * no longer than the match, or a second string when it is longer. A text without a match is left
 * untouched.
 */
#include "platform/text/Replace.h"

#include <cstring>

namespace velt::text {

// `what` and `with` must not view into `text`, whose bytes move while both are still read.
std::size_t replaceAll(std::string& text, std::string_view what, std::string_view with, std::size_t from) {
    if (what.empty() || from >= text.size()) return 0;
    std::size_t pos = text.find(what, from);
    if (pos == std::string::npos) return 0;
    if (with.size() <= what.size()) {
        // The text only shrinks: compact it in place, so that a large text
        // is never held twice.
        char* data = text.data();
        std::size_t write = pos;
        std::size_t read = pos;
        std::size_t count = 0;
        // write never passes read, so find sees only original bytes. With "XX" to "-", "aXXbXX"
        // has write 2 and read 3 after the first match, and ends as "a-b-".
        for (; pos != std::string::npos; pos = text.find(what, read)) {
            std::memmove(data + write, data + read, pos - read);
            write += pos - read;
            std::memmove(data + write, with.data(), with.size());
            write += with.size();
            read = pos + what.size();
            ++count;
        }
        std::memmove(data + write, data + read, text.size() - read);
        text.resize(write + text.size() - read);
        return count;
    }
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
