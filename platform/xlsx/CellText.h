#pragma once
// How a cell's value becomes the text that workbook readers hand on: the
// rules a VB program's conversion of a cell value to a string follows, with
// dates written the same way on every machine.

#include <optional>
#include <string>
#include <string_view>

namespace velt::xlsx {

// A number as VB prints it: at most 15 significant digits, no trailing zeros
// and no lone point ("3", "0.1", "-2.5"), scientific from 1E+15 up and below
// 0.0001 ("1E+15", "1.23456789012346E+17", "1E-05"). Independent of the
// locale.
std::string formatNumber(double value);

// A date serial number of a workbook as "YYYY-MM-DD", with " HH:MM:SS" when
// the time, rounded to the second, is not midnight. In the 1900 system day 1
// is 1900-01-01 and day 60 is the 1900-02-29 that spreadsheets count although
// it never was; a value below 1 is a time of day alone ("HH:MM:SS"). In the
// 1904 system day 0 is 1904-01-01. Empty for a value that is no date (below 0
// or after 9999-12-31).
std::optional<std::string> serialDateText(double serial, bool date1904);

// True when a number format shows a date or a time. The format code decides
// when the workbook gives one: its first section has a date or time part (y,
// m, d, h, s, or an elapsed [h], [m], [s]) outside quoted text, escapes and
// bracketed colours or locales. Without a code (empty) the identifier decides:
// the built-in date and time formats 14-22 and 45-47, and 27-36 and 50-58
// that East Asian versions of the spreadsheet define as dates. Workbooks may
// give their own codes under those identifiers, and some writers do.
bool isDateFormat(int numFmtId, std::string_view formatCode);

// "TRUE" or "FALSE".
inline const char* booleanText(bool value) { return value ? "TRUE" : "FALSE"; }

}  // namespace velt::xlsx
