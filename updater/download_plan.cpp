/*
 * Decisions made from plain values alone, with no state kept between calls; a refusal comes back
 * as an empty list, false or Fail. PlanRanges sets the half-open ranges to request, and
 * ParseContentRange turns a reply's header into the numbers that PlanResponse checks against the
 * position asked for.
 */
#include "updater/download_plan.h"

#include <algorithm>
#include <cstdlib>

#include "ui/gbk.h"

namespace updater {

std::vector<ByteRange> PlanRanges(int64_t total, int connections, int64_t min_piece) {
  std::vector<ByteRange> ranges;
  if (total <= 0) return ranges;
  if (connections < 1) connections = 1;
  if (min_piece < 1) min_piece = 1;
  // Rounding down keeps each range at min_piece or more when there are several: 10 bytes, 4
  // connections and min_piece 3 give n = 3 and [0,4), [4,7), [7,10).
  int64_t n = std::min<int64_t>(connections, std::max<int64_t>(1, total / min_piece));
  int64_t base = total / n, extra = total % n, at = 0;
  for (int64_t i = 0; i < n; ++i) {
    int64_t size = base + (i < extra ? 1 : 0);
    ranges.push_back({at, at + size});
    at += size;
  }
  return ranges;
}

bool ParseContentRange(const std::string& value, ContentRange* out) {
  std::string v = ui::GbkLowerAscii(value);
  size_t at = v.find("bytes");
  if (at == std::string::npos) return false;
  const char* p = v.c_str() + at + 5;
  while (*p == ' ' || *p == '=') ++p;
  char* end = nullptr;
  long long first = std::strtoll(p, &end, 10);
  if (end == p || *end != '-') return false;
  p = end + 1;
  long long last = std::strtoll(p, &end, 10);
  if (end == p || *end != '/' || last < first || first < 0) return false;
  p = end + 1;
  long long total = -1;
  if (*p != '*') {
    total = std::strtoll(p, &end, 10);
    // last is inclusive, so 100-199 needs a total of at least 200; *out stays untouched on
    // failure.
    if (end == p || total <= last) return false;
  }
  *out = {first, last, total};
  return true;
}

bool FtpBinaryTransfer(int mode, const std::string& extensions, const std::string& file_name) {
  if (mode == 2) return false;
  if (mode != 3) return true;
  std::string name = ui::GbkLowerAscii(file_name);
  for (const auto& ext : ui::Split(ui::GbkLowerAscii(extensions), '|')) {
    // An empty extension would match every name, so it is skipped.
    if (!ext.empty() && name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
      return true;
  }
  return false;
}

bool GivesUpOn(int status) { return status >= 400 && status < 500; }

ResponsePlan PlanResponse(int status, bool has_range, const ContentRange& range, int64_t pos, int64_t total) {
  if (status == 206) {
    if (!has_range || range.first != pos) return ResponsePlan::Fail;
    if (total >= 0 && range.total >= 0 && range.total != total) return ResponsePlan::Fail;  // the file changed
    return ResponsePlan::Use;
  }
  // A 200 carries the body from byte 0, so a connection at 500 must first pass over 500 bytes.
  if (status == 200) return pos == 0 ? ResponsePlan::Use : ResponsePlan::SkipToPosition;
  return ResponsePlan::Fail;
}

}  // namespace updater
