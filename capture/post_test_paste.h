// What a curl command pasted into the POST tester's address box puts into
// the tester's boxes (capture/curl_command.h reads it), and what the
// tester sends of them afterwards: the command's own bytes, so that the
// server sees what curl would send it (a UTF-8 JSON body stays UTF-8,
// bytes of $'\xNN' stay those bytes), while the boxes show them as text.
// Plain C++ beside the charset conversions.
#pragma once

#include <string>

#include "capture/curl_command.h"

namespace capture {

// The method box's items: the tester's first two, then the others a
// command may send.
constexpr const char* kPostTestMethods[] = {"POST", "GET", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"};

// A box a paste filled: what it shows (GBK) and the bytes that stand behind it.
struct PastedBox {
  std::string shown;
  std::string bytes;
};

struct PostTestPaste {
  int method_index = -1;  // into kPostTestMethods; -1 when the method is none of them (told)
  PastedBox address, headers, body;
  bool set_proxy = false;  // the command names a proxy; else the proxy box stays
  std::string proxy;       // GBK
  std::string note;        // GBK: what was filled, and what of the command was left out
};

// Header lines as the tester's header box holds them, a line each ending in
// CR LF: "Name: value", "Name;" for an empty one, "Name:" for one left out
// (core::SendableHeaderLines reads them so).
PostTestPaste PasteCurlCommand(const CurlRequest& request);

// What the tester sends of a box a paste filled: the command's bytes while
// the box still shows what the paste put there; a text changed since, in
// UTF-8, the charset of the command.
std::string SentAfterPaste(const PastedBox& pasted, const std::string& box_text);

}  // namespace capture
