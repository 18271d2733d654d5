#pragma once
// IPC classification codes arrive with or without a dash inside the class,
// with a blank or a dash before the main group and with or without leading
// zeros. The analyses group by the one form C12N-015/00: a four-character
// subclass, a dash, a main group of at least three digits, "/" and the
// subgroup. Pure text functions: no database, any thread.

#include <string>
#include <string_view>

namespace velt::mgr::intake {

// Normalises one code into `result` and gives 1, or gives -1 and leaves
// `result` alone when the code has no "/" at its fifth character or later
// (the code is dropped). A main group that does not read as a number is
// kept as written (C12N1a/00 gives C12N-1a/00); an empty one gives
// C12N-/00.
int NormaliseIpc(std::string_view code, std::string& result);

// Normalises the items of a "|"-list (at most 99) and writes the kept codes
// joined with "|" into `result` (empty when none is kept); gives the number
// of codes kept.
int NormaliseIpcList(std::string_view list, std::string& result);

// The IPC list of a search hit. The detail-page plug-ins turn blanks into
// list separators as well as commas ("G06F 17/30, H04L 29/01" arrives as
// "G06F|17/30||H04L|29/01"), so an item that is a bare subclass (four
// characters, no "/") directly followed by an item that is a group
// ("digits/digits", blanks around allowed) is joined with it into one code
// before the items are normalised; everything else is NormaliseIpcList. The
// limit of 99 items counts the items after this joining, so a code written
// with a blank counts once.
int NormaliseHitIpcList(std::string_view list, std::string& result);

}  // namespace velt::mgr::intake
