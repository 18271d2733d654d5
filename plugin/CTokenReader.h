#pragma once
// Reads a list token by token, each call with its own delimiter. The scan
// position belongs to the reader, so every call of the parser has its own.

#include <cstddef>
#include <string>
#include <string_view>

namespace velt::nolk {

class CTokenReader {
public:
    explicit CTokenReader(std::string text) : m_strText(std::move(text)) {}
    virtual ~CTokenReader() = default;

    // The next token, up to the next occurrence of `delimiter`, after which
    // the reading goes on; the rest of the text when the delimiter no longer
    // occurs; the empty text at the end. keep 1: the token keeps the
    // delimiter's first character and the reading goes on after the
    // delimiter's second character (for ")," just past it); any other keep
    // (-1) drops the delimiter. Two delimiters in a row give an empty token.
    std::string Next(std::string_view delimiter, int keep);

    // The last non-empty delimiter given to Next.
    const std::string& GetDelimiter() const { return m_strDelimiter; }
    std::size_t GetPosition() const { return m_nPosition; }

private:
    std::string m_strText;
    std::string m_strDelimiter;
    std::size_t m_nPosition = 0;
};

}  // namespace velt::nolk
