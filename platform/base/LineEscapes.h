#pragma once
// The programs' small record files keep one record a line, its fields split by
// tabs: a field's "\", tab and line breaks are written escaped ("\\", "\t",
// "\n", "\r") so that a text never breaks its line or its fields.

#include <cstddef>
#include <string>

namespace velt {

inline std::string EscapeLineField(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Also reads a field written before tabs were escaped (a tab kept as it is).
inline std::string UnescapeLineField(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

}  // namespace velt
