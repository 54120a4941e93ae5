// What the download engine believes of a server's answer: the Content-Range
// header, the plan for a response, the split into ranges and the FTP
// transfer type. The input holds the status (two bytes), the position, the
// total and the connection count (a byte each, scaled), the mode byte, then
// the header value, the FTP extensions and the file name, each ended by a
// zero byte.
#include <algorithm>
#include <string>

#include "fuzz/targets.h"
#include "updater/download_plan.h"

void FuzzDownloadPlan(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const int status = input.U16();
  const int64_t pos = static_cast<int64_t>(input.U32());
  const int64_t total = static_cast<int64_t>(input.U64() >> 8) - 1;
  const int connections = static_cast<int8_t>(input.Byte());
  const int64_t min_piece = static_cast<int64_t>(input.U32()) - 2;
  const int mode = input.Byte() % 5;
  const std::string header = input.Text();
  const std::string extensions = input.Text();
  const std::string file_name = input.Text();

  updater::ContentRange range;
  const bool has_range = updater::ParseContentRange(header, &range);
  if (has_range) {
    FUZZ_CHECK(range.first >= 0 && range.last >= range.first);
    FUZZ_CHECK(range.total == -1 || range.total > range.last);
  }
  const updater::ResponsePlan plan = updater::PlanResponse(status, has_range, range, pos, total);
  if (plan == updater::ResponsePlan::Use && status == 206) FUZZ_CHECK(has_range && range.first == pos);
  if (status != 200 && status != 206) FUZZ_CHECK(plan == updater::ResponsePlan::Fail);

  // Ranges only for sizes the engine can meet: at most a few thousand of
  // them, whatever the count asked for.
  const int64_t file_size = total < 0 ? 0 : total % (int64_t{1} << 40);
  const std::vector<updater::ByteRange> ranges = updater::PlanRanges(file_size, connections, min_piece);
  if (file_size <= 0) {
    FUZZ_CHECK(ranges.empty());
  } else {
    FUZZ_CHECK(!ranges.empty() && ranges.size() <= static_cast<size_t>(connections < 1 ? 1 : connections));
    int64_t at = 0, smallest = ranges[0].end - ranges[0].start, largest = smallest;
    for (const auto& r : ranges) {
      FUZZ_CHECK(r.start == at && r.end > r.start);
      smallest = std::min(smallest, r.end - r.start);
      largest = std::max(largest, r.end - r.start);
      at = r.end;
    }
    FUZZ_CHECK(at == file_size && largest - smallest <= 1);
  }

  const bool binary = updater::FtpBinaryTransfer(mode, extensions, file_name);
  if (mode == 2) FUZZ_CHECK(!binary);
  if (mode != 2 && mode != 3) FUZZ_CHECK(binary);
}

KORRIN_FUZZ_TARGET(download_plan, FuzzDownloadPlan);
