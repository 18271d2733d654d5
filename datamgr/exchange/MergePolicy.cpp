/*
 * Translates between the stored duplicate policy and its option button, button n standing for
 * kPolicyCodes[n - 1], and writes a chosen one back to Options.
 */
#include "datamgr/exchange/MergePolicy.h"

#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/db/WorkScope.h"

#include <stdexcept>

namespace velt::mgr::exchange {

int policyOptionOf(const std::string& stored) {
    if (stored == kPolicyCodes[0]) return 1;
    if (stored == kPolicyCodes[2]) return 3;
    return 2;
}

void StoreMergeType(int option) {
    if (option < 1 || option > 3) throw std::invalid_argument("no duplicate policy option " + std::to_string(option));
    // The check above keeps the index within 0 to 2; option 3 gives "MRG".
    const std::string code = kPolicyCodes[static_cast<std::size_t>(option - 1)];
    EnsureDatabase();
    WorkScope tx(intake::connection());
    // No row changed means that the setting is absent.
    if (intake::exec("UPDATE Options SET opt_value = ? WHERE name = 'merge_type'", {code}) == 0)
        intake::exec("INSERT INTO Options(name,opt_value) VALUES('merge_type',?)", {code});
    tx.commit();
}

}  // namespace velt::mgr::exchange
