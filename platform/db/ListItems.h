#pragma once
// The items of a multi-valued text as rows, registered on every Connection
// as the table-valued function list_items, so that a statement can unpack
// the stored "|" lists without a row leaving the database:
//
//   SELECT m.appl_num, s.pos, s.item, s.paired
//   FROM ApplMain m, list_items(m.assignees, '|', m.assignees_country) s
//
// Arguments: the list, its separator (one character) and, optionally, a
// second list whose items stand beside those of the first. The rows are
// the items of the first list in order, with the system's splitter rules:
//
// - a Null list, an empty one or one of blanks only gives no row;
// - otherwise the list is cut at every separator, the pieces untrimmed and
//   empty pieces kept ("A||B" gives "A", "", "B"), at most kMaxListItems of
//   them (the rest of the text is dropped);
// - `pos` counts the items from 1; `paired` is the item at the same position
//   of the second list, cut by the same rules, or "" where the second list
//   is shorter, blank or missing;
// - `trimmed` and `paired_trimmed` are `item` and `paired` without the
//   blanks at their ends, NULL where nothing is left: the form the working
//   tables store, so that a statement over many lists does not trim each
//   item again through a function call.
//
// Texts are UTF-8; the separator is ASCII, so no character is ever cut.
// Internal to platform_db: Connection calls it for every new connection.
struct sqlite3;

namespace velt::db {

// The splitters of the system's lists keep at most this many items.
inline constexpr int kMaxListItems = 99;

void registerListItems(sqlite3* db);

}  // namespace velt::db
