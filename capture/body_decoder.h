// A response's body as its author wrote it: the transfer codings
// (chunked, and gzip or deflate named there) and the content codings (gzip,
// deflate) its headers name undone, in the reverse of the order they were
// applied in. Plain C++ with zlib; the body is outside data.
//
// What was captured may be only the start of the body: what decodes of it
// is kept and said to be partial. Decoding is bounded: a body that would
// grow past the limit (a few kilobytes of gzip can stand for gigabytes) is
// not decoded, and the caller keeps the bytes as they came.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "capture/http_message.h"
#include "ui/gbk.h"

namespace capture {

// Decoded bodies larger than this are not decoded.
constexpr size_t kMaxDecodedBody = 32u << 20;

enum class BodyFailure {
  kNone,
  kUnknownCoding,  // a coding not decoded here (br, zstd, compress...)
  kBroken,         // the bytes are not what the coding says
  kTooLarge,       // decoded, it would pass the limit
};

struct DecodedBody {
  ui::Bytes bytes;                  // the decoded body (when failure is kNone)
  bool whole = true;                // the body ended where its framing says it does
  std::vector<std::string> undone;  // what was undone, in order: "chunked", "gzip", "deflate"
  BodyFailure failure = BodyFailure::kNone;
  std::string failed_coding;        // the coding of the failure, in lower case
};

// The body with every coding the headers name undone. A message without
// codings comes back as it is. `whole` is false when the chunked framing
// or a compressed stream ends before its end.
DecodedBody DecodeBody(const std::vector<HeaderLine>& headers, const ui::Bytes& body, size_t limit = kMaxDecodedBody);

// The parts, for the tests and the fuzz target. Each appends to `out` and
// says whether the input ended where it should. UnchunkBody sets `broken`
// for framing that is not chunked at all; what it gives is never longer
// than its input, so it needs no limit.
bool UnchunkBody(const ui::Bytes& body, ui::Bytes* out, bool* broken);
// gzip (one member or several), or deflate: the zlib format, or the raw
// one that some servers send under that name.
enum class Compression { kGzip, kDeflate };
BodyFailure Inflate(Compression kind, const ui::Bytes& in, ui::Bytes* out, bool* whole, size_t limit = kMaxDecodedBody);

}  // namespace capture
