#pragma once
// Test seam of the network layer.

#include <string>

namespace velt::net::testing {

// Makes every later transfer of the process trust exactly the certificates in
// `pemFile` instead of the system's authorities, so that a test can run an
// https server on 127.0.0.1 with a certificate it made. An empty path restores
// the system's store. Verification itself stays on. Thread-safe; transfers
// already running keep what they started with.
void setTrustedCaFile(const std::string& pemFile);

}  // namespace velt::net::testing
