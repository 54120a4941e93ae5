// A curl command as browsers ("Copy as cURL", for bash or for cmd.exe), API
// documents and our own "复制为 curl" hand it out, read into the request
// curl would send: its method, address, the headers the command names and
// the body's bytes. Plain C++; the command is outside data.
//
// The command is parsed, never run: the words come out as bash or cmd.exe
// would give them to curl (capture/shell_words.h). Nothing a command names is read or written: a body from a
// file (@file), a config file (-K), an upload (-T), a form (-F), output
// files and the like are left out and told. The only bodies taken from
// elsewhere are those the pasted text itself gives: `printf ... | curl
// --data-binary @-` and the hex lines cmd.exe writes and certutil decodes
// for `--data-binary "@file"`, which is how "复制为 curl" writes a body.
// Shell variables are not expanded; they are told.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "capture/http_message.h"

namespace capture {

// Pasted commands longer than this are not read as commands.
constexpr size_t kMaxCurlCommandBytes = 16u << 20;

struct CurlRequest {
  std::string method;  // as curl sends it: "GET", "POST", "HEAD", or -X's word
  std::string url;     // as the command gives it (curl puts "http://" in front of a bare host)
  // The headers curl sends of those the command names (-H, -A, -e, -b,
  // -u, and the Content-Type a body brings), in the command's order; a
  // header given empty ("Name;") has an empty value.
  std::vector<HeaderLine> headers;
  // Headers the command says not to send ("-H 'Name:'", "-A ''").
  std::vector<std::string> omitted;
  bool has_body = false;
  std::string body;   // bytes, as curl sends them
  std::string proxy;  // -x, without its "http://"
  // What was not taken, one entry each, as the command wrote it (UTF-8 or
  // the bytes it gave): "-F file=@a.png", "-o out.html", "$TOKEN"...
  std::vector<std::string> left_out;
};

// Whether the text is a curl command (its first command is curl, or the
// lines our own copies put before it), which a paste is then read as.
bool IsCurlCommand(std::string_view text);

// The request of the text's curl command. False, with `error` (UTF-8)
// saying why, for a text that holds no curl command with an address.
bool ParseCurlCommand(std::string_view text, CurlRequest* out, std::string* error);

}  // namespace capture
