#pragma once
// Process-wide libcurl state shared by every session: the one-time global
// initialisation and the share handle that holds the cookie jar. Internal to
// this layer; callers use Session.h and Cookies.h.

#include <curl/curl.h>

#include <string>

namespace velt::net::detail {

// Initialises libcurl once per process (safe from any thread, any number of
// times) and returns the share handle whose cookie jar every session and the
// cookie functions use. The handle lives until the process ends; it is never
// cleaned up, so sessions in static objects stay valid during exit.
CURLSH* sharedState();

// The certificate file that replaces the system's trusted authorities, or an
// empty text for the system's store (see Testing.h).
std::string trustedCaFile();

// Calls the cookie listener (Cookies.h), if any; after a transfer whose
// answers changed the jar.
void notifyCookieListener();

}  // namespace velt::net::detail
