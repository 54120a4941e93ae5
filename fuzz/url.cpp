// The page fetcher's address and text operations: host, path and port of an
// address, where a request goes, the completed address and header lines, and
// cutting a text between two markers. The input holds a flag byte, then the
// address, the header lines, the text and its two markers, each ended by a
// zero byte.
#include "core/fetch_text.h"
#include "fuzz/targets.h"
#include "ui/gbk.h"

namespace {

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void CheckAddress(const std::string& address) {
  const std::string host = core::UrlHost(address);
  FUZZ_CHECK(host.size() <= address.size());
  FUZZ_CHECK(ui::GbkLowerAscii(host) == host);

  const std::string path = core::UrlPath(address);
  FUZZ_CHECK(path == "/" || (path[0] == '/' && EndsWith(address, path)));

  FUZZ_CHECK(core::UrlPort(address) >= 0);

  const core::ConnectionTarget target = core::TargetOf(address);
  FUZZ_CHECK(target.port > 0);
  FUZZ_CHECK(target.server.find(':') == std::string::npos);
  FUZZ_CHECK(target.secure == StartsWith(address, "https://"));

  const std::string complete = core::CompleteAddress(address);
  FUZZ_CHECK(StartsWith(complete, "http://") || StartsWith(complete, "https://"));
  FUZZ_CHECK(complete.size() >= address.size() && complete.size() <= address.size() + 7);
  const size_t scheme = complete.find("://") + 3;
  FUZZ_CHECK(EndsWith(address, complete.substr(scheme)));
}

void CheckHeaderLines(const std::string& lines, const std::string& address) {
  const std::string headers = core::CompleteHeaderLines(lines, address);
  FUZZ_CHECK(StartsWith(headers, lines));
  // Whatever was added is whole lines.
  FUZZ_CHECK(headers.size() == lines.size() || EndsWith(headers, "\r\n"));
  // curl's ways with a name: a name left out is a name, a line sent empty
  // gains no more than its line end.
  const core::SendableLines sendable = core::SendableHeaderLines(lines);
  size_t line_count = 1;
  for (char c : lines) line_count += c == '\n';
  FUZZ_CHECK(sendable.text.size() <= lines.size() + 2 * line_count);
  for (const std::string& name : sendable.omitted) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.find_first_of(":;\r\n ") == std::string::npos);
  }
}

void CheckBetween(const std::string& text, const std::string& start, const std::string& end, bool ignore_case) {
  const std::string between = core::ExtractBetween(text, start, end, ignore_case);
  if (between.empty()) return;
  const size_t s = ui::GbkFind(text, start, 0, ignore_case);
  FUZZ_CHECK(s != std::string::npos);
  const size_t b = s + start.size();
  FUZZ_CHECK(text.compare(b, between.size(), between) == 0);
  FUZZ_CHECK(ui::GbkMatchesAt(text, b + between.size(), end, ignore_case));
}

}  // namespace

void FuzzUrl(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool ignore_case = input.Flag();
  const std::string address = input.Text();
  const std::string lines = input.Text();
  const std::string text = input.Text();
  const std::string start = input.Text();
  const std::string end = input.Text();
  CheckAddress(address);
  CheckHeaderLines(lines, address);
  CheckBetween(text, start, end, ignore_case);
}

KORRIN_FUZZ_TARGET(url, FuzzUrl);
