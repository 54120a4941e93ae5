// HAR files, ours (har_writer.h) and those of other tools, read back as the
// capture's records. Plain C++ without windows: the file is UTF-8 JSON, the
// records' texts are GBK.
//
// Reading is strict: a file that is not JSON, lacks a field HAR requires of
// what is read, or holds a field of the wrong type is refused whole, with
// what is wrong and where. Entries whose address is not HTTP (data:, blob:)
// are skipped and counted. Our own "_row" and "_number" put the rows back
// in their places.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_record.h"

namespace capture {

// Files beyond this size are refused before they are read.
constexpr size_t kHarMaxBytes = 256u * 1024 * 1024;
// JSON nested deeper than this is refused (a HAR file needs six levels).
constexpr int kHarMaxDepth = 64;
// JSON of more values than this is refused before it is parsed: the parsed
// tree asks the heap for up to 27 bytes a value in the 32-bit program and
// 33 in the 64-bit one (empty objects, the costliest shape; bench/har_bench
// prints it), so a file at the limit takes about 110 MB beside its own
// bytes, well inside the 32-bit program's 2 GB with a 256 MB file. A HAR
// file takes 50 to 150 values a request: room for 25,000 requests and more.
constexpr size_t kHarMaxValues = 4000000;

struct HarContents {
  std::vector<CaptureRecord> records;  // in the list's order
  int skipped = 0;                     // entries whose address is not HTTP
};
// What a file may hold at the most; the constants above, or smaller ones
// (the fuzz target's).
struct HarLimits {
  size_t bytes = kHarMaxBytes;
  int depth = kHarMaxDepth;
  size_t values = kHarMaxValues;
};

// False, with `error` (GBK) naming what is wrong and where, for anything
// that is not a well-formed HAR file or lies past the limits; `out` is then
// untouched.
bool ReadHar(std::string_view utf8, HarContents* out, std::string* error, const HarLimits& limits = {});

}  // namespace capture
