/*
 * Returns the given line with the effective user id of its process.
 */
#include "tests/support/ProbeLibrary.h"

#include <unistd.h>

namespace velt::testsupport::probe {

std::string heard(const std::string& line) {
    return "heard " + line + " as " + std::to_string(::geteuid());
}

}  // namespace velt::testsupport::probe
