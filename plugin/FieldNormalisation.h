#pragma once
// Rewrites the extracted fields into the forms the agent stores: dates as
// YYYY-MM-DD, application and publication numbers as country, year and a
// seven-digit serial, priorities as parallel "$"-lists of numbers and dates,
// IPC codes as a "$"-list, the patent kind as a patent-class code. Texts are
// UTF-8, positions and lengths in characters.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace velt::nolk {

// A date as YYYY-MM-DD, or empty. The trimmed text is read by the first form
// that applies: with "년", exactly 11 characters (year 1-4, month 6-7, day
// 9-10); with "-", exactly 10 characters (YYYY-MM-DD); without ",", 8 or more
// characters YYYYMMDD (6 characters get "19" in front); otherwise a month
// name ("Jan 05, 1999", "Sept. 12, 2001"). A month outside 1-12 or a day below
// 1 gives empty; the year is written as a plain number.
std::string NormalizeDate(std::string_view text);

// The priorities in a PriorityNum text (countries, numbers and dates as "|"
// lists, split by the labels "우선권번호:" and "우선권주장일:", or one entry
// per "$"): the numbers list and the dates list, joined with "$".
std::pair<std::string, std::string> NormalizePriorities(std::string_view priorityText);

// Runs the rewrites over the 24 output buffers in place, in this order:
// AppDate, AppNum, priorities, PublicDate, PublicNum, IPC, PatentClass; later
// steps read what earlier ones wrote. A buffer is read up to its terminator
// or its capacity, and a rewritten value longer than capacity - 1 bytes is cut
// there, before the first character that does not fit.
void NormalizeFields(char* const* fields, const std::int32_t* sizes);

}  // namespace velt::nolk
