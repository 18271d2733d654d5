#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velt::com {

// An owning 16-bit (UTF-16) string as component interfaces pass it. A BStr is
// either null or holds text (possibly empty); both read as the empty text.
//
// A string parameter passed by reference (BStr&) is in and out: the caller
// owns the BStr, the method reads it and may replace the text by assigning to
// it (the old text is freed), and the caller reads whatever it holds after the
// call. A caller that hands over a message buffer makes it with
// BStr::allocLength(n), n NUL characters; an untouched buffer reads back
// through toUtf8() as the empty text, since texts end at their first NUL.
class BStr {
public:
    BStr() = default;
    BStr(std::nullptr_t) {}
    explicit BStr(std::u16string_view text) : m_text(text), m_null(false) {}
    // A null pointer gives a null BStr.
    explicit BStr(const char16_t* text);

    // From the programs' UTF-8; a malformed sequence becomes U+FFFD.
    static BStr fromUtf8(std::string_view utf8);
    // `length` NUL characters: a buffer for the callee to write into.
    static BStr allocLength(std::size_t length);

    BStr& operator=(std::u16string_view text);
    BStr& operator=(std::nullptr_t);
    void assignUtf8(std::string_view utf8);

    bool isNull() const { return m_null; }
    bool empty() const { return m_text.empty(); }
    // Length in UTF-16 code units, embedded NULs included; 0 when null.
    std::size_t length() const { return m_text.size(); }
    std::size_t byteLength() const { return m_text.size() * sizeof(char16_t); }

    // The NUL-terminated text, or nullptr when null. Valid until the BStr changes.
    const char16_t* data() const { return m_null ? nullptr : m_text.c_str(); }
    // The whole text, embedded NULs included.
    std::u16string_view view() const { return m_text; }

    // The text up to its first NUL as UTF-8; a lone surrogate becomes U+FFFD.
    std::string toUtf8() const;

    // Equal texts are equal; null equals empty.
    friend bool operator==(const BStr& a, const BStr& b) { return a.m_text == b.m_text; }

private:
    std::u16string m_text;
    bool m_null = true;
};

}  // namespace velt::com
