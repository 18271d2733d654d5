#pragma once
#include <QIcon>

namespace velt::value {

// The program's icon: three rising bars on a blue square, drawn once.
QIcon valueProgramIcon();

}  // namespace velt::value
