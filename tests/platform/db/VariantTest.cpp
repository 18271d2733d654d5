/*
 * Pins down how Variant converts and compares values, following Visual Basic's rules for rounding,
 * number texts and error messages. The larger conversion tests are tables whose rows pair an input
 * with an Expect, holding either the result or the error text, and check() runs the conversion and
 * compares. Shorter tests cover the 32-bit limit, doubles, nz and equality.
 */
#include "platform/db/Variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using velt::db::Variant;
using velt::db::VariantError;

namespace {

// What a conversion should give: a value, or the VB error text it raises.
template <typename T>
struct Expect {
    // Must be set whenever error is null, because check() dereferences it without testing.
    std::optional<T> value;
    const char* error = nullptr;
};

template <typename T, typename F>
void check(const char* name, const Variant& v, const Expect<T>& e, F convert) {
    SCOPED_TRACE(name);
    if (e.error) {
        try {
            convert(v);
            // Reached only if convert returned normally. ADD_FAILURE records the failure without
            // throwing, so the catch below sees only errors from the conversion.
            ADD_FAILURE() << "no error for " << v;
        } catch (const VariantError& err) {
            EXPECT_STREQ(err.what(), e.error);
        }
    } else {
        EXPECT_EQ(convert(v), *e.value) << v;
    }
}

}  // namespace

TEST(Variant, ToStringLikeCStr) {
    struct Case {
        const char* name;
        Variant value;
        Expect<std::string> expect;
    };
    // Reals are written with at most 15 significant digits, which is why 0.1 stays "0.1" and a
    // third ends after fifteen 3s. Negative zero loses its sign.
    const Case cases[] = {
        {"empty_is_blank", Variant(), {""}},
        {"integer", Variant(-42), {"-42"}},
        {"int64_max", Variant(9223372036854775807LL), {"9223372036854775807"}},
        {"real_half", Variant(2.5), {"2.5"}},
        {"whole_real_has_no_point", Variant(2.0), {"2"}},
        {"tenth", Variant(0.1), {"0.1"}},
        {"fifteen_digits", Variant(1.0 / 3.0), {"0.333333333333333"}},
        {"large_real_exponent", Variant(1e20), {"1E+20"}},
        {"negative_zero", Variant(-0.0), {"0"}},
        {"text_unchanged", Variant(" 특허 'x' "), {" 특허 'x' "}},
        {"null_raises", Variant::null(), {std::nullopt, "Invalid use of Null"}},
    };
    for (const Case& c : cases) check(c.name, c.value, c.expect, [](const Variant& v) { return v.toString(); });
}

TEST(Variant, ToIntegerRoundsHalfToEvenAndChecksRange) {
    struct Case {
        const char* name;
        Variant value;
        Expect<std::int64_t> as64;
        Expect<std::int64_t> as16;
    };
    const char* overflow = "Overflow";
    const char* mismatch = "Type mismatch";
    const char* null = "Invalid use of Null";
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding comes before the
    // range check, so 32767.5 becomes 32768, which fits 64 bits but overflows 16. An Empty value
    // converts to 0, while a blank text is a type mismatch.
    const Case cases[] = {
        {"half_down_to_even", Variant(2.5), {2}, {2}},
        {"half_up_to_even", Variant(3.5), {4}, {4}},
        {"negative_half", Variant(-2.5), {-2}, {-2}},
        {"negative_half_odd", Variant(-3.5), {-4}, {-4}},
        {"not_half", Variant(2.51), {3}, {3}},
        {"text_with_blanks", Variant(" 12 "), {12}, {12}},
        {"text_half", Variant("2.5"), {2}, {2}},
        {"text_group_commas", Variant("1,000"), {1000}, {1000}},
        {"text_hex", Variant("&HFF"), {255}, {255}},
        {"text_exponent", Variant("1.5E3"), {1500}, {1500}},
        {"empty_is_zero", Variant(), {0}, {0}},
        {"int16_max", Variant(32767), {32767}, {32767}},
        {"int16_min", Variant(-32768), {-32768}, {-32768}},
        {"id_above_int16", Variant(32768), {32768}, {std::nullopt, overflow}},
        {"rounds_into_overflow", Variant(32767.5), {32768}, {std::nullopt, overflow}},
        {"blank_text", Variant(""), {std::nullopt, mismatch}, {std::nullopt, mismatch}},
        {"trailing_letters", Variant("12abc"), {std::nullopt, mismatch}, {std::nullopt, mismatch}},
        {"null", Variant::null(), {std::nullopt, null}, {std::nullopt, null}},
        {"huge_real", Variant(1e30), {std::nullopt, overflow}, {std::nullopt, overflow}},
    };
    for (const Case& c : cases) {
        check(c.name, c.value, c.as64, [](const Variant& v) { return v.toInt64(); });
        // Widened to 64 bits so that both conversions share one Expect type.
        check(c.name, c.value, c.as16, [](const Variant& v) { return std::int64_t{v.toInt16()}; });
    }
}

TEST(Variant, ToInt32IsClng) {
    EXPECT_EQ(Variant(2147483647).toInt32(), 2147483647);
    // One above the largest 32-bit value must raise an error, not wrap round to a negative number.
    EXPECT_THROW(Variant(2147483648LL).toInt32(), VariantError);
}

TEST(Variant, ToDoubleReadsNumericTexts) {
    EXPECT_DOUBLE_EQ(Variant("-.5").toDouble(), -0.5);
    EXPECT_DOUBLE_EQ(Variant(" 1e3\t").toDouble(), 1000.0);
    EXPECT_DOUBLE_EQ(Variant("5.").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(Variant(7).toDouble(), 7.0);
    // Digits may be missing on one side of the point, as in "-.5" and "5.", but not on both, and
    // an exponent mark needs digits after it.
    EXPECT_THROW(Variant("1e").toDouble(), VariantError);
    EXPECT_THROW(Variant(".").toDouble(), VariantError);
    EXPECT_THROW(Variant::null().toDouble(), VariantError);
}

TEST(Variant, NzGivesDefaultOnlyForNull) {
    // Without a default, nz turns Null into Empty, which reads as a blank text where Null itself
    // would raise an error.
    EXPECT_TRUE(nz(Variant::null()).isEmpty());
    EXPECT_EQ(nz(Variant::null()).toString(), "");
    EXPECT_EQ(nz(Variant::null(), 5), Variant(5));
    // Zero and blank text are values, not Null, so the default must not replace them.
    EXPECT_EQ(nz(Variant(0), 5), Variant(0));
    EXPECT_EQ(nz(Variant(""), "x"), Variant(""));
}

TEST(Variant, EqualityKeepsTypes) {
    // Unlike in SQL, where NULL = NULL is not true, two Nulls compare equal here, so tests can
    // expect a Null directly.
    EXPECT_EQ(Variant::null(), Variant::null());
    EXPECT_NE(Variant::null(), Variant());
    // The stored type counts as well as the value, so an expected Variant(1) does not match a
    // column that came back as 1.0 or "1".
    EXPECT_NE(Variant(1), Variant(1.0));
    EXPECT_NE(Variant(1), Variant("1"));
}
