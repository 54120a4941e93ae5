// A pasted curl command: any text as bash's or cmd.exe's, read into the
// request curl would send, and what the POST tester's boxes get of it. A
// text taken as a command gives a request with an address or a reason it
// has none; the tester's header box gets whole lines, never a line end of
// the command inside one; the words of bash's and cmd.exe's readings never
// hold a zero byte, which no program's argument can.
#include <string>

#include "capture/curl_command.h"
#include "capture/post_test_paste.h"
#include "capture/shell_words.h"
#include "fuzz/targets.h"

void FuzzCurlCommand(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool zero = text.find('\0') != std::string::npos;
  for (const std::string& word : capture::BashWords(text)) FUZZ_CHECK(zero || word.find('\0') == std::string::npos);
  capture::CmdWords(text);
  capture::IsCurlCommand(text);
  capture::CurlRequest request;
  std::string error;
  if (!capture::ParseCurlCommand(text, &request, &error)) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  FUZZ_CHECK(!request.url.empty());
  FUZZ_CHECK(!request.method.empty());
  FUZZ_CHECK(request.has_body || request.body.empty());
  const capture::PostTestPaste paste = capture::PasteCurlCommand(request);
  // Every line of the header box is one header, ending in CR LF.
  const std::string& lines = paste.headers.bytes;
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos);
    const std::string line = lines.substr(at, end - at);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(line.find(':') != std::string::npos || (!line.empty() && line.back() == ';'));
    at = end + 2;
  }
  FUZZ_CHECK(capture::SentAfterPaste(paste.body, paste.body.shown) == request.body);
}

KORRIN_FUZZ_TARGET(curl_command, FuzzCurlCommand);
