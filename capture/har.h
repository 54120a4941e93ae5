// The capture's records as a HAR 1.2 file (the format browsers' developer
// tools, Fiddler, Charles and Postman exchange captures in), and HAR files
// of any of them read back as records. Plain C++ without windows: the file
// is UTF-8 JSON, the records' texts are GBK.
//
// Saving: each call is one entry, its request paired with the response of
// the same connection that followed it (PairExchanges). Bodies are written
// as text in the charset the message names (else UTF-8, else GBK, said in
// "_charset"), or as Base64 where no charset gives every byte back
// ("content.encoding", and "_encoding" for request bodies). A response body
// captured only in part says so ("_cut"). A record without a partner is
// saved as what it is, the missing side marked "_notCaptured"; bytes that
// are no HTTP message are kept whole, marked "_raw". "_row" and "_number"
// give every record's place and 序号 in the list, so that a file saved
// here loads back as the same rows.
//
// Loading is strict: a file that is not JSON, lacks a field HAR requires of
// what is read, or holds a field of the wrong type is refused whole, with
// what is wrong and where. Entries whose address is not HTTP (data:, blob:)
// are skipped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_record.h"

namespace capture {

// Files beyond this size are refused before they are read.
constexpr size_t kHarMaxBytes = 256u * 1024 * 1024;
// JSON nested deeper than this is refused (a HAR file needs six levels).
constexpr int kHarMaxDepth = 64;

// The records as a HAR file, UTF-8. `version` is Korrin's.
std::string WriteHar(const std::vector<CaptureRecord>& records, const std::string& version);

struct HarContents {
  std::vector<CaptureRecord> records;  // in the list's order
  int skipped = 0;                     // entries whose address is not HTTP
};
// False, with `error` (GBK) naming what is wrong and where, for anything
// that is not a well-formed HAR file; `out` is then untouched.
bool ReadHar(std::string_view utf8, HarContents* out, std::string* error);

// When a HAR time ("2026-12-14T15:38:28.123+08:00") was, in ms since 1970
// (UTC); false when the text is not such a time.
bool ParseHarTime(std::string_view text, int64_t* ms);
std::string HarTime(int64_t ms);

}  // namespace capture
