#pragma once
// Number reading and writing with Visual Basic's rules, shared by Variant and
// the SQL functions. Internal to platform_db.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velt::db {

struct VbNumber {
    bool isInteger = false;  // written without point or exponent and fits 64 bits
    std::int64_t integer = 0;
    double real = 0;
};

// A whole text read as a number the way CDbl reads it: blanks and tabs around
// it, an optional sign, digits with optional group commas, an optional decimal
// point and digits, an optional exponent (E or D), or &H / &O with hex / octal
// digits. nullopt when the text is not entirely a number.
std::optional<VbNumber> parseVbNumber(std::string_view text);

// VB's Val: the leading number of a text. Blanks, tabs and line feeds are
// skipped anywhere inside the number; reading stops at the first character that
// cannot continue it; no number gives 0.
VbNumber vbVal(std::string_view text);

// CStr of a double: up to 15 significant digits, exponent form ("1E+20") for
// very large or small magnitudes.
std::string vbFormatDouble(double v);

// Nearest integer with halves to the even neighbour (CInt / CLng); throws
// VariantError("Overflow") when it does not fit 64 bits.
std::int64_t roundHalfEven(double v);

}  // namespace velt::db
