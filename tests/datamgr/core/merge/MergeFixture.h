#pragma once
// The merge's and the subject commands' tests: the fixture base with
// subjects that carry a count and patents copied into every ancestor.

#include "tests/support/DataManagerTest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::mgr::test {

using velt::testsupport::Fields;
using velt::testsupport::insertPatent;

// A subject row with a fixed registration date and the count given, on any
// connection (also on a source file).
std::int32_t insertSubject(velt::db::Connection& conn, const std::string& name, std::int32_t parent,
                           std::optional<std::int64_t> cntTotal = std::nullopt);

class MergeTest : public velt::testsupport::DataManagerTest {
protected:
    std::int32_t addSubject(const std::string& name, std::int32_t parent,
                            std::optional<std::int64_t> cntTotal = std::nullopt) {
        return insertSubject(db(), name, parent, cntTotal);
    }
    // A patent of the subject, and the same row in each ancestor below the
    // root of all subjects, as the store steps keep them.
    void addPatentWithAncestors(std::int32_t subject, const std::string& applNum, const Fields& fields = {});
    // The application numbers of a subject's ApplMain rows, sorted.
    std::vector<std::string> numbersOf(std::int32_t subject);
};

}  // namespace velt::mgr::test
