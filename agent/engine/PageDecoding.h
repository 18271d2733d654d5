#pragma once
// Turning the bytes of a fetched page into the agent's UTF-8 text.

#include "platform/text/Encoding.h"

#include <optional>
#include <string>
#include <string_view>

namespace velt::agent {

// The encoding a page declares in a meta tag of its head (<meta charset=...>
// or <meta http-equiv="Content-Type" content="...; charset=...">), looked for
// in the first 64 KiB; empty when none is declared or the label is unknown.
std::optional<text::Encoding> MetaCharset(std::string_view page);

// The page's text up to its first NUL byte, decoded to UTF-8 by the charset
// the response declares (`headerCharset`), else by the page's meta tag, else
// as `fallback`. Bytes that are no character of that encoding each become
// U+FFFD; nothing is dropped silently.
std::string DecodePage(std::string_view body, std::string_view headerCharset, text::Encoding fallback);

}  // namespace velt::agent
