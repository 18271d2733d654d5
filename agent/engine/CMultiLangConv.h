#pragma once
// Code-page conversion and URL coding of the search agent, and its text
// cutter ExtractBetween.

#include "platform/text/Encoding.h"

#include <string>
#include <string_view>

namespace velt::agent {

// Converts texts between the code pages the agent meets on the sites and in
// saved files (by their Windows numbers: 65001 UTF-8, 949, 51949, 932, 51932,
// 1200) and URL-encodes search values. Inside the agent texts are UTF-8;
// pages are decoded when they are fetched, so the conversions left are the
// ones that produce bytes for a site (a query in the site's code page).
//
// Holds no state: any thread may use any converter. Every search engine owns
// one.
class CMultiLangConv {
public:
    CMultiLangConv() = default;
    virtual ~CMultiLangConv() = default;

    // The text, bytes in code page `from`, as bytes in code page `to`. Bytes
    // that are no character of `from`, and characters `to` cannot hold, each
    // become one replacement character (U+FFFD, or "?" where `to` has none);
    // the result is never cut. An unknown code page gives the empty text.
    std::string Convert(std::string_view text, int from, int to) const;

    // UTF-8 text with the full-width digits and capital letters (U+FF10 to
    // U+FF19, U+FF21 to U+FF3A) written as their ASCII forms; every other
    // character, and any byte that is not UTF-8, stays as it is.
    std::string FullToHalf(std::string_view text) const;

    // URL-encodes the bytes as they stand into a buffer of `size` bytes:
    // ASCII letters, digits and "/" are copied, every other byte (a blank and
    // each byte of a multi-byte character included) becomes "%" and two
    // upper-case hexadecimal digits. Encoding stops before the first byte
    // whose form does not fit with the terminator. Returns the bytes written,
    // terminator not counted; a size below 1 writes nothing and gives 0.
    int UrlEncode(std::string_view source, char* target, int size) const;

    // A UTF-8 text URL-encoded as above in the code page a site expects, so
    // that a Hangul syllable in CP949 gives two "%XX" groups. Characters the
    // code page cannot hold are sent as "?".
    std::string UrlEncode(std::string_view utf8, text::Encoding codePage) const;

    // Developer listing: one line "<name> : <number>\n" for each code page
    // the agent converts.
    static std::string ListCodePages();
};

// Undoes URL encoding into a buffer of `size` bytes: "%" and two hexadecimal
// digits become that byte, "+" a blank, any other byte is copied; a "%"
// without two hexadecimal digits after it stays as it stands (also at the
// end of the source). Stops when the buffer is full (one byte is kept for
// the terminator). Returns the bytes written, terminator not counted; a size
// below 1 writes nothing and gives 0. The result is bytes as they were
// encoded (in the site's code page).
int UrlDecode(std::string_view source, char* target, int size);

// The same without a size limit.
std::string UrlDecode(std::string_view source);

// The text after the first occurrence of `start` up to the next occurrence of
// `end` after it; empty when `start` does not occur or no `end` follows it.
std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end);

}  // namespace velt::agent
