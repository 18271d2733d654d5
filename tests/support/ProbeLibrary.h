#pragma once
// A shared library of the build for the support helpers' own tests: a
// program that loads it cannot start where its user does not reach it.
#include <string>

namespace velt::testsupport::probe {

std::string heard(const std::string& line);

}  // namespace velt::testsupport::probe
