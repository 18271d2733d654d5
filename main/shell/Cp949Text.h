#pragma once
// Lengths that the main program's texts were measured and cut by: bytes of
// code page 949, where an ASCII character takes one byte and any other
// character two. The texts are Unicode here, so those limits count this
// width (see platform/text/Cp949Width.h), and a cut never splits a character.

#include "platform/text/Cp949Width.h"

#include <QString>

namespace orbinal {

inline int Cp949Width(const QString& text) {
    return static_cast<int>(velt::text::cp949Width(text.toStdString()));
}

// The longest start of the text whose width is at most maxWidth.
inline QString CutToCp949Width(const QString& text, int maxWidth) {
    const std::string utf8 = text.toStdString();
    const std::string_view cut = velt::text::cutToCp949Width(utf8, maxWidth < 0 ? 0 : std::size_t(maxWidth));
    return QString::fromUtf8(cut.data(), static_cast<qsizetype>(cut.size()));
}

}  // namespace orbinal
