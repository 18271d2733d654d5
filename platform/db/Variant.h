#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace velt::db {

// A failed conversion of a Variant, with the description Visual Basic gives for
// the same failure ("Invalid use of Null", "Type mismatch", "Overflow"): callers
// show what() to the user after their own head text.
class VariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A database value as the data manager's procedures see it: Empty (nothing
// assigned yet), Null (the database's missing value), a 64-bit integer, a
// double, or a text in UTF-8.
//
// Conversions follow Visual Basic's meaning: Empty reads as "" and 0; Null
// raises "Invalid use of Null" when read as a text or a number (use nz() for a
// default); numeric texts convert to numbers ("Type mismatch" otherwise);
// reals round to integers with halves to the even neighbour, as CInt/CLng do.
//
// A plain value type: copy it freely; no thread affinity.
class Variant {
public:
    enum class Type { Empty, Null, Integer, Real, Text };

    Variant() noexcept = default;  // Empty
    Variant(int v) noexcept : m_value(std::int64_t{v}) {}
    Variant(long v) noexcept : m_value(std::int64_t{v}) {}
    Variant(long long v) noexcept : m_value(std::int64_t{v}) {}
    Variant(double v) noexcept : m_value(v) {}
    Variant(std::string v) noexcept : m_value(std::move(v)) {}
    Variant(std::string_view v) : m_value(std::string(v)) {}
    Variant(const char* v) : m_value(std::string(v)) {}
    // A bool would silently become 0/1 where VB's True is -1: say which you mean.
    Variant(bool) = delete;

    static Variant null() noexcept {
        Variant v;
        v.m_value = NullTag{};
        return v;
    }

    Type type() const noexcept { return static_cast<Type>(m_value.index()); }
    bool isEmpty() const noexcept { return type() == Type::Empty; }
    bool isNull() const noexcept { return type() == Type::Null; }
    bool isNumeric() const noexcept { return type() == Type::Integer || type() == Type::Real; }
    bool isText() const noexcept { return type() == Type::Text; }

    // The value as text, like CStr: Empty gives "", integers in decimal, reals
    // with up to 15 significant digits ("2.5", "1E+20"). Null throws.
    std::string toString() const;
    // The value as a number, like CDbl / CInt / CLng. Empty gives 0; texts are
    // read as numbers (blanks around them, a sign, group commas, a decimal point,
    // an exponent, &H / &O prefixes); reals round half to even. Throws
    // VariantError for Null, a non-numeric text, or a value out of range.
    double toDouble() const;
    std::int64_t toInt64() const;
    std::int32_t toInt32() const;  // CLng
    std::int16_t toInt16() const;  // CInt: the 16-bit ids that cross the COM interface

    // Exact accessors without conversion; precondition: the matching type().
    std::int64_t asInt64() const { return std::get<std::int64_t>(m_value); }
    double asDouble() const { return std::get<double>(m_value); }
    const std::string& asText() const { return std::get<std::string>(m_value); }

    // Same type and same value (Null == Null here, unlike in SQL): for tests and
    // for code that compares what it stored with what it reads back.
    friend bool operator==(const Variant& a, const Variant& b) noexcept { return a.m_value == b.m_value; }

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) noexcept { return true; }
    };
    std::variant<std::monostate, NullTag, std::int64_t, double, std::string> m_value;
};

// VB's Nz: the value, or valueIfNull when it is Null (Empty by default, which
// reads as "" or 0).
Variant nz(const Variant& value, Variant valueIfNull = Variant());

// Readable form for test output and diagnostics: Empty, Null, 12, 2.5, "text".
std::ostream& operator<<(std::ostream& os, const Variant& v);

}  // namespace velt::db
