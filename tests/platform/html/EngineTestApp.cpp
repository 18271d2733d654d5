// The browser engine is readied before the test program's QApplication, which
// the shared test environment makes when the tests start.
#include "platform/html/Engine.h"

namespace {

[[maybe_unused]] const bool g_engineReady = (velt::html::prepareEngine(), true);

}  // namespace
