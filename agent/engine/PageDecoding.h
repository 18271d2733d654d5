#pragma once
// Turning the bytes of a fetched page into the agent's UTF-8 text.

#include "platform/text/Encoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velt::agent {

// The encoding a page declares in a meta tag of its head (<meta charset=...>
// or <meta http-equiv="Content-Type" content="...; charset=...">), looked for
// in the first 64 KiB; empty when none is declared or the label is unknown.
std::optional<text::Encoding> MetaCharset(std::string_view page);

// True when more than one byte in kBinaryShare, and more than one byte, is
// a control byte that no text page holds (NUL and the other C0 controls but
// tab, line feed, form feed, carriage return and escape): an image, an
// archive, 16-bit text.
inline constexpr std::size_t kBinaryShare = 20;
bool LooksBinary(std::string_view body);

// The page's text decoded to UTF-8 by the charset the response declares
// (`headerCharset`), else by the page's meta tag, else as `fallback`. NUL
// bytes of a text page are dropped, so a stray one loses nothing after it; a
// page that LooksBinary is kept up to its first NUL, which no parser makes a
// patent of. Bytes that are no character of the encoding each become
// U+FFFD; nothing else is dropped.
std::string DecodePage(std::string_view body, std::string_view headerCharset, text::Encoding fallback);

}  // namespace velt::agent
