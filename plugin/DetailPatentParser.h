#pragma once
// NOLK's ParseDetailPatent: the 24 fields of one detail page by the site's
// detail rule, then normalised.

#include "shared/VeltPlugin.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace velt::nolk {

// The plug-in's field table: the output buffers' field names, in order.
extern const std::array<std::string_view, VELT_DETAIL_OUTPUT_COUNT> kFieldTable;

// Returns 0 at once, writing nothing, when the rule's PATENT_TYPE is
// "SPECIAL". Otherwise, for each field of the table, the first field rule of
// that exact name gives the value: kind 1 by its first item, kind 2 by its
// first item that yields a non-empty value (else empty); the value is written
// into the field's buffer, cut to its capacity. A field without a rule leaves
// its buffer alone. A rule of any other kind ends the call with 0, the earlier
// fields written and nothing normalised. Then NormalizeFields runs and the
// result is 1, also when the page held none of the fields.
//
// Keeps no state: calls on several threads at once are safe as long as each
// has its own buffers. Missing rule, buffers or capacities give 0.
int ParseDetailPatentRule(const VeltDetailPatentRule* rule, std::string_view page, char* const* fields,
                          const std::int32_t* sizes);

}  // namespace velt::nolk
