#pragma once
#include <string>
#include <string_view>

#include "platform/text/Encoding.h"
#include "platform/text/TextError.h"

namespace velt::text {

enum class SpaceEncoding { Percent20, Plus };

struct UrlEncodeOptions {
    // Bytes that stay as they are besides the ASCII letters and digits. The
    // search sites take "/" as it stands and everything else encoded.
    std::string_view keep = "/";
    // How a blank is written; this wins over `keep`.
    SpaceEncoding space = SpaceEncoding::Percent20;
};

// Percent-encodes bytes as they stand: every byte that is not an ASCII letter,
// digit or one of `keep` becomes "%" and two upper-case hexadecimal digits,
// each byte of a multi-byte character on its own.
std::string urlEncode(std::string_view bytes, const UrlEncodeOptions& options = {});

// Percent-encodes UTF-8 text in the code page a site expects: the text is
// first converted to `codePage` (see convert() for `onError`), then encoded,
// so a Hangul syllable in CP949 gives two "%XX" groups.
std::string urlEncode(std::string_view utf8, Encoding codePage, const UrlEncodeOptions& options = {},
                      OnError onError = OnError::Throw);

// Undoes percent-encoding: "%" and two hexadecimal digits (either case) become
// that byte and, when `plusIsSpace`, "+" becomes a blank. A "%" without two
// hexadecimal digits after it is kept as it stands. The result is bytes.
std::string urlDecode(std::string_view text, bool plusIsSpace = true);

// urlDecode, then the bytes read as `codePage` and returned as UTF-8.
std::string urlDecode(std::string_view text, Encoding codePage, bool plusIsSpace = true,
                      OnError onError = OnError::Throw);

}  // namespace velt::text
