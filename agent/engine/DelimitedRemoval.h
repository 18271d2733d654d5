#pragma once
// The removal of comments and tags from a page, in one pass.
//
// The cleaning of pages has always worked like this, and the plug-ins' rules
// were written against its output: find the first `open` at or after a
// position; find the first `close` after it (not overlapping `open`); take
// the text from the one through the other (a "piece"); remove every
// occurrence of that exact text from the opening on; go on searching from
// the opening less |open| - 1 characters (a removal may complete an opening
// that began just before it). Text before the first opening never changes.
//
// Done literally, each piece costs a pass over the rest of the page. Here
// the passes are applied lazily: the rest of the page is cut into segments
// that each end with `close`, a piece found is remembered, and a segment is
// checked against the pieces found so far only when the search reaches it
// or a removal joins it to the segment before. The output is the same, byte
// for byte; the time is linear in the page (plus the rare texts where a
// piece can hold `close` near its start, such as "<!-->", which are done the
// literal way from there on).
//
// `close` must not overlap itself (">" and "-->" do not). Any thread.

#include <string>
#include <string_view>

namespace velt::agent {

std::string RemoveDelimited(std::string_view text, std::string_view open, std::string_view close);

}  // namespace velt::agent
