// The download engine's decisions that need no network: how a file is split
// into ranges, what a Content-Range header says, which FTP transfer type a
// file takes and what a connection does with a response. Plain C++ without
// the platform; the headers are outside data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updater {

// A byte range [start, end).
struct ByteRange {
  int64_t start = 0;
  int64_t end = 0;
  bool operator==(const ByteRange& o) const { return start == o.start && end == o.end; }
};

// Splits [0, total) into at most `connections` ranges of at least min_piece
// bytes (one range when total is smaller); the sizes differ by at most one.
std::vector<ByteRange> PlanRanges(int64_t total, int connections, int64_t min_piece);

// "bytes 100-199/1000" -> first 100, last 199, total 1000 (-1 for "*").
struct ContentRange {
  int64_t first = 0, last = 0, total = -1;
};
bool ParseContentRange(const std::string& value, ContentRange* out);

// The FTP transfer type for a file name: mode 1 binary, 2 text, 3 binary
// when the name ends with one of the '|'-separated extensions, else text.
bool FtpBinaryTransfer(int mode, const std::string& extensions, const std::string& file_name);

// What a connection does next after a response to a request for [pos, end).
enum class ResponsePlan { Use, SkipToPosition, Fail };
ResponsePlan PlanResponse(int status, bool has_range, const ContentRange& range, int64_t pos, int64_t total);

// Whether an answer that is no body to use ends the task at once: an error
// of the request (4xx: missing, forbidden, gone) says the same however often
// it is asked. No answer (status 0: refused, dropped, timed out) and a
// server error (5xx) are asked again a few times after a pause.
bool GivesUpOn(int status);

}  // namespace updater
