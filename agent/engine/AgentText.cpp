/*
 * Applies the platform's ASCII and code-page-949 helpers to make owned copies.
 */
#include "agent/engine/AgentText.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/Cp949Width.h"

namespace velt::agent {

std::string MakeUpperCopy(std::string_view text) {
    return velt::text::asciiUpper(text);
}

std::string LeftOf(std::string_view text, std::size_t n) {
    return std::string(velt::text::cutToCp949Width(text, n));
}

std::string MidOf(std::string_view text, std::size_t n) {
    // Skips exactly the bytes LeftOf keeps: "A가B" at 2 splits into "A" and "가B".
    return std::string(text.substr(velt::text::cutToCp949Width(text, n).size()));
}

}  // namespace velt::agent
