// The loopback HTTPS server testsupport/with_tls_server.sh runs beside a
// test (tls_server.py), for "localhost" with a certificate the machine
// trusts meanwhile, as the test sees it.
#pragma once

#include <string>
#include <vector>

namespace drive {

// Its port; empty when the test was not started that way.
std::string TlsServerPort();
// The raw requests it has received so far, in order.
std::vector<std::string> TlsServerRequests();

}  // namespace drive
