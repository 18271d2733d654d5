#pragma once
// The Jet (Access) scalar functions that the system's statements use,
// registered on every Connection with Jet's meaning:
//
//   Mid(s, start[, length])  Left(s, n)  Right(s, n)  Len(s)
//   InStr([start, ]s1, s2)   UCase(s)  LCase(s)  Trim(s)  LTrim(s)  RTrim(s)
//   Val(s)  Nz(v[, default])  IIf(condition, a, b)  CStr(v)  CInt(v)  CLng(v)
//   Year(date)  Month(date)  Format(v, pattern)  Now()
//
// - Texts are counted in characters (UTF-8 code points), never bytes, and
//   positions are 1-based.
// - A Null text gives Null (Mid, Left, Right, Len, InStr, UCase, LCase, the
//   trims, Year, Month, Format); Val(Null) gives Null too (Jet would raise an
//   error for that row). Null where a number is required (a position or
//   length, CStr, CInt, CLng) raises "Invalid use of Null"; a start below 1 or
//   a negative length raises "Invalid procedure call or argument".
// - InStr compares ASCII letters without regard to case, as Jet compares text;
//   it gives 0 when s2 is absent.
// - Trim, LTrim and RTrim remove blanks (U+0020) only; tabs and line breaks
//   stay.
// - UCase and LCase change ASCII, Latin-1 and full-width Latin letters.
// - Val reads the leading number of a text like VB's Val (blanks, tabs and line
//   feeds inside the number are skipped; "1,000" gives 1; "&H1F" gives 31) and
//   gives an integer when the number is whole, a real otherwise.
// - Nz(Null) gives "" and Nz(Null, d) gives d.
// - IIf takes Null as false; a text condition must read as a number or as
//   True/False.
// - CInt (16-bit) and CLng (32-bit) round halves to even and raise "Overflow"
//   or "Type mismatch" like VB.
// - Year and Month take a date text "yyyy-mm-dd" (also with "/" or "." and an
//   optional time "hh:mm[:ss]") or a number as a date serial (days since
//   1899-12-30); anything else raises "Type mismatch".
// - Format handles number patterns of 0, #, "," and "." ("0000" pads with
//   zeros, "#,##0.00"; halves round away from zero) and date patterns of y, m,
//   d, h, n, s ("yyyy", "yyyy-mm-dd", "yyyymmdd", "hh:nn:ss"; m right after an
//   hour or before seconds means minutes). A value the pattern cannot read is
//   given back as text. Month and day names (mmm, ddd) are not supported.
// - Now() is the local time as the text "yyyy-mm-dd hh:mm:ss", the form in
//   which the system stores its date/time columns.
//
// LEFT and RIGHT are join keywords in SQLite: "Left(x, 3)" does not parse.
// Write substr(x, 1, 3) and substr(x, -3), or quote the name: "Left"(x, 3).
// Registering Trim, LTrim, RTrim, InStr, IIf and Format with these argument
// counts replaces SQLite's built-ins of the same names on our connections.
//
// Internal to platform_db: Connection calls it for every new connection.
struct sqlite3;

namespace velt::db {

void registerJetFunctions(sqlite3* db);

}  // namespace velt::db
