#pragma once
#include <optional>
#include <string_view>

namespace velt::text {

// The byte encodings the programs meet outside their own UTF-8: Korean pages
// and files (CP949 and its subset EUC-KR), Japanese sites and saved files
// (CP932 and EUC-JP) and the 16-bit text of the component interfaces.
enum class Encoding {
    Utf8,
    Cp949,    // Korean Windows code page 949 (EUC-KR plus the extended Hangul)
    EucKr,    // plain EUC-KR (KS X 1001 only)
    Cp932,    // Japanese Windows code page 932 (Shift_JIS with the vendor rows)
    EucJp,    // EUC-JP as Windows code page 51932 maps it
    Utf16LE,  // UTF-16 little endian, no byte-order mark
};

// A readable name for messages ("CP949", "EUC-JP", ...).
const char* encodingName(Encoding encoding);

// The Windows code page number that names an encoding in the site settings
// and in the agent's conversions: 65001, 949, 51949, 932, 51932, 1200.
// Empty for any other number.
std::optional<Encoding> encodingFromCodePage(int codePage);
int codePageOf(Encoding encoding);

// The encoding a page or a response header declares (charset label), compared
// without regard to ASCII case. Labels of the Korean family ("euc-kr",
// "ks_c_5601-1987", "cp949", ...) give Cp949, and those of Shift_JIS give
// Cp932, because pages so labelled use the vendor extensions, as browsers
// assume. Empty for a label we do not convert.
std::optional<Encoding> encodingFromLabel(std::string_view label);

}  // namespace velt::text
