#pragma once
// The duplicate policy as the policy dialog and the workbook import offer
// it: three option buttons for the codes of Options 'merge_type', which the
// merge engine applies (ApplyDuplicatePolicy, datamgr/core/intake/DuplicatePolicy.h).

#include <array>
#include <string>

namespace velt::mgr::exchange {

// The codes of the option buttons optCon1, optCon2, optCon3, in that order:
// the stored record wins, the incoming record wins, the two are merged.
inline constexpr std::array<const char*, 3> kPolicyCodes = {"CUR", "NEW", "MRG"};

// The option button (1 to 3) that shows a stored policy. The merge engine
// applies "NEW" for every value but "CUR" and "MRG" (compared exactly: an
// empty value, a missing row, "cur" or "XYZ" included), so all of those show
// the button of "NEW".
int policyOptionOf(const std::string& stored);

// Stores the policy of option button 1 to 3 in Options 'merge_type', in a
// write transaction of its own (a savepoint inside the caller's): the row is
// updated, or added when the database lacks it. Throws on a failure, which
// leaves the stored policy as it was.
void StoreMergeType(int option);

}  // namespace velt::mgr::exchange
