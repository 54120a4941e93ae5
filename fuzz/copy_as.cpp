// A request copied as a command or program: any method, address, header
// names and values and body. A request with a control character outside
// its body is copied as nothing; any other is copied by every form with no
// control character but the form's own line ends, no line of a cmd.exe
// text but its own, and a body never given as an argument curl could read
// as a file's name. The input holds a flag byte, then the method, the
// address, up to eight header names and values as texts, then the body.
#include <string>

#include "capture/copy_as.h"
#include "fuzz/targets.h"

namespace {

bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// No byte below 0x20 but '\n', no DEL.
bool OnlyLineEnds(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
  return true;
}

}  // namespace

void FuzzCopyAs(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  capture::HttpRequest r;
  r.method = input.Text();
  const std::string url = input.Text();
  r.target = "/";
  r.version = "HTTP/1.1";
  for (int i = 0; i < (flags & 7); ++i) {
    capture::HeaderLine h;
    h.name = input.Text();
    h.value = input.Text();
    r.headers.push_back(h);
  }
  const std::vector<uint8_t> body = input.Rest();
  r.body.assign(body.begin(), body.end());
  if (flags & 8) r.headers.push_back({"Content-Length", std::to_string(r.body.size())});

  const bool refused = !capture::UncopyablePart(r, url).empty();
  for (const capture::CopyAs kind : {capture::CopyAs::kCurlBash, capture::CopyAs::kCurlCmd, capture::CopyAs::kPython,
                                     capture::CopyAs::kPowerShell}) {
    const std::string text = capture::CopyRequestAs(kind, r, url);
    if (refused) {
      FUZZ_CHECK(text.empty());
      continue;
    }
    FUZZ_CHECK(!text.empty() && text.back() == '\n');
    FUZZ_CHECK(OnlyLineEnds(text));
    // The body's option starts a line (no part may hold a line end), the
    // last one, and takes curl's input or our file, never a text of the
    // request's.
    const size_t option = text.find("\n  --data-binary ");
    if (option != std::string::npos) {
      const std::string line = text.substr(option + 1, text.size() - option - 2);
      FUZZ_CHECK(line.find('\n') == std::string::npos);
      FUZZ_CHECK(line == "  --data-binary @-" || line == "  --data-binary \"@%TEMP%\\korrin-body.bin\"" ||
                 line == "  --data-binary ^\"^\"");
    }
    if (kind == capture::CopyAs::kCurlBash) {
      // Every line but the last goes on in the next: one command.
      for (size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1))
        FUZZ_CHECK(at > 0 && text[at - 1] == '\\');
    }
    if (kind == capture::CopyAs::kCurlCmd) {
      bool in_curl = false;
      for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (in_curl) {
          FUZZ_CHECK(Starts(line, "  -"));
        } else {
          FUZZ_CHECK(Starts(line, ">\"%TEMP%\\korrin-body.hex\" echo ") ||
                     Starts(line, ">>\"%TEMP%\\korrin-body.hex\" echo ") || Starts(line, "certutil -f -decodehex ") ||
                     Starts(line, "curl ^\""));
          in_curl = Starts(line, "curl ");
        }
        // A line ending in a caret goes on in the next; the curl command's
        // last does not.
        const bool goes_on = line.size() >= 2 && line.compare(line.size() - 2, 2, " ^") == 0;
        if (in_curl && !goes_on) FUZZ_CHECK(end + 1 == text.size());
        at = end + 1;
      }
      FUZZ_CHECK(in_curl);
    }
  }
}

KORRIN_FUZZ_TARGET(copy_as, FuzzCopyAs);
