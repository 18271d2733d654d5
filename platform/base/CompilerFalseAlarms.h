#pragma once
// GCC 12 at -O3 inlines the standard library's string code (operator+,
// assign, replace, insert, the move constructor and destructor, also of a
// std::variant that holds a string) into the function that uses it, and
// then warns about sizes, overlaps and unset bytes it derived for paths that
// never run, on code that only joins, copies or moves strings. These are
// known false alarms of that compiler version.
//
// - VELT_GCC12_STRING_FALSE_ALARMS_BEGIN: its checks of the copy inside the
//   string code, -Wrestrict, -Wstringop-overflow and -Warray-bounds. They
//   go together: a copy is reported under the first that fires, and
//   silencing that one brings out the next.
// - VELT_GCC12_UNINITIALIZED_FALSE_ALARM_BEGIN: -Wmaybe-uninitialized on a
//   string's own bytes or length.
//
// Either, then VELT_GCC12_FALSE_ALARMS_END, around the few functions where
// the compiler gives them silences those warnings there and under GCC 12
// only: every other place, warning and compiler still warns.

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define VELT_GCC12_STRING_FALSE_ALARMS_BEGIN                        \
    _Pragma("GCC diagnostic push")                                  \
    _Pragma("GCC diagnostic ignored \"-Wrestrict\"")                \
    _Pragma("GCC diagnostic ignored \"-Wstringop-overflow\"")       \
    _Pragma("GCC diagnostic ignored \"-Warray-bounds\"")
#define VELT_GCC12_UNINITIALIZED_FALSE_ALARM_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define VELT_GCC12_FALSE_ALARMS_END _Pragma("GCC diagnostic pop")
#else
#define VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
#define VELT_GCC12_UNINITIALIZED_FALSE_ALARM_BEGIN
#define VELT_GCC12_FALSE_ALARMS_END
#endif
