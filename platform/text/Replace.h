#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velt::text {

// Replaces every occurrence of `what` at or after byte `from` by `with`,
// scanning left to right without overlap (a replacement is never searched
// again). An empty `what` replaces nothing. Returns the number of
// replacements. Bytes compare exactly; for valid UTF-8 texts a match never
// starts or ends inside a character.
std::size_t replaceAll(std::string& text, std::string_view what, std::string_view with, std::size_t from = 0);

}  // namespace velt::text
