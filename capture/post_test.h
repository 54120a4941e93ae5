// What the POST tester takes from a captured request: the method, the
// address (host and path, with a scheme only for HTTPS) and the body.
// Plain C++ without the platform; the request text is outside data.
#pragma once

#include <string>

namespace capture {

struct PostTestFill {
  int method_index = 1;  // 0 "POST", 1 "GET" in the method box
  std::string address;
  std::string body;
};

// From the record's four-byte prefix (empty when no row is selected) and
// the data box's text D: "POST" selects POST, anything else GET; the address
// is the text after "Host:" up to the line end, followed by the request
// path, with every half-width and full-width space removed; the path of a
// POST lies between "POST" and "HTTP/", that of any other request between
// its method (D up to the first space) and " HTTP/"; the body is D's last
// line (D split at CR LF, an empty piece after the last separator not
// counting), so a request ending with its blank line has an empty body.
// A record that came over TLS was an HTTPS request: its address starts with
// "https://", so the tester sends it where the browser did, not in the
// clear to the plain-HTTP port.
PostTestFill FillPostTestFromRecord(const std::string& prefix, const std::string& data_box, bool over_tls = false);

}  // namespace capture
