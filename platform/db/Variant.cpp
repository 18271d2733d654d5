/*
 * Reads a stored value as text, a double or an integer by switching on its type, and fails with a
 * VariantError. Texts go through parseVbNumber and reads of a real as text through vbFormatDouble.
 * The 16- and 32-bit readers both go through toInt64 and then narrow its result, so parsing,
 * rounding and the Null check exist once.
 */
#include "platform/db/Variant.h"

#include "platform/db/VbNumber.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace velt::db {

namespace {
const char kInvalidUseOfNull[] = "Invalid use of Null";
const char kTypeMismatch[] = "Type mismatch";
const char kOverflow[] = "Overflow";

template <typename Int>
Int checkedRange(std::int64_t v) {
    if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) throw VariantError(kOverflow);
    return static_cast<Int>(v);
}
}  // namespace

std::string Variant::toString() const {
    switch (type()) {
        case Type::Empty:
            return {};
        case Type::Null:
            throw VariantError(kInvalidUseOfNull);
        case Type::Integer:
            return std::to_string(asInt64());
        case Type::Real:
            return vbFormatDouble(asDouble());
        case Type::Text:
            return asText();
    }
    return {};
}

double Variant::toDouble() const {
    switch (type()) {
        case Type::Empty:
            return 0;
        case Type::Null:
            throw VariantError(kInvalidUseOfNull);
        case Type::Integer:
            return static_cast<double>(asInt64());
        case Type::Real:
            return asDouble();
        case Type::Text: {
            std::optional<VbNumber> n = parseVbNumber(asText());
            if (!n) throw VariantError(kTypeMismatch);
            return n->isInteger ? static_cast<double>(n->integer) : n->real;
        }
    }
    return 0;
}

std::int64_t Variant::toInt64() const {
    switch (type()) {
        case Type::Empty:
            return 0;
        case Type::Null:
            throw VariantError(kInvalidUseOfNull);
        case Type::Integer:
            return asInt64();
        case Type::Real:
            return roundHalfEven(asDouble());
        case Type::Text: {
            std::optional<VbNumber> n = parseVbNumber(asText());
            if (!n) throw VariantError(kTypeMismatch);
            // An integral text is taken as parsed, not by way of the double, which holds only 53
            // bits exactly: "9007199254740993" would come back as 9007199254740992.
            return n->isInteger ? n->integer : roundHalfEven(n->real);
        }
    }
    return 0;
}

std::int32_t Variant::toInt32() const {
    return checkedRange<std::int32_t>(toInt64());
}
std::int16_t Variant::toInt16() const {
    // Rounding comes before the range check: 32767.4 gives 32767, while 32767.5 rounds to 32768
    // and throws "Overflow".
    return checkedRange<std::int16_t>(toInt64());
}

// Ties go to the even side: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
std::int64_t roundHalfEven(double v) {
    // NaN has to be stopped here: it compares false with both limits below and would reach the
    // cast, which is undefined for it.
    if (!std::isfinite(v)) throw VariantError(kOverflow);
    // The default rounding mode rounds ties to even, which is VB's CInt/CLng rule.
    double r = std::nearbyint(v);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) throw VariantError(kOverflow);
    return static_cast<std::int64_t>(r);
}

// Only Null is replaced; an Empty value comes back as Empty.
Variant nz(const Variant& value, Variant valueIfNull) {
    return value.isNull() ? std::move(valueIfNull) : value;
}

std::ostream& operator<<(std::ostream& os, const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
            return os << "Empty";
        case Variant::Type::Null:
            return os << "Null";
        case Variant::Type::Integer:
            return os << v.asInt64();
        case Variant::Type::Real:
            // The suffix tells a real from an integer of the same value: 2.0 prints as 2(real),
            // the integer as 2.
            return os << vbFormatDouble(v.asDouble()) << "(real)";
        case Variant::Type::Text:
            return os << '"' << v.asText() << '"';
    }
    return os;
}

}  // namespace velt::db
