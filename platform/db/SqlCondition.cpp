/*
 * Decides in one pass over the characters, without parsing SQL, whether a text can be wrapped in
 * parentheses and still be one closed piece.
 */
#include "platform/db/SqlCondition.h"

namespace velt::db {

bool isOneExpression(std::string_view text) {
    bool blank = true;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') blank = false;
        switch (c) {
            case '\'':
            case '"':
            case '`':
            case '[': {
                // A quoted text or name runs to its closing mark; the mark
                // doubled stands for itself (not inside [...]).
                const char close = c == '[' ? ']' : c;
                std::size_t j = i + 1;
                for (;; ++j) {
                    // The text ended inside a quote, so what a caller puts after it would be read
                    // as quoted too.
                    if (j >= text.size()) return false;
                    if (text[j] != close) continue;
                    // In 'it''s' the two marks in the middle are passed as a pair and the last one
                    // closes the text.
                    if (close != ']' && j + 1 < text.size() && text[j + 1] == close) {
                        ++j;
                        continue;
                    }
                    break;
                }
                i = j;
                break;
            }
            case '(':
                ++depth;
                break;
            case ')':
                // Tested at every closing mark, since a) OR (b ends at depth 0 but falls to -1 on
                // the way.
                if (--depth < 0) return false;
                break;
            case ';':
                return false;
            case '-':
                if (i + 1 < text.size() && text[i + 1] == '-') return false;
                break;
            case '/':
                if (i + 1 < text.size() && text[i + 1] == '*') return false;
                break;
            default:
                break;
        }
    }
    return !blank && depth == 0;
}

}  // namespace velt::db
