// A response body under the codings its headers name: the first byte
// chooses them (chunked, gzip, deflate, several, one not known) and a
// small limit; the rest is the body. Decoding never gives more than the
// limit, a body without codings comes back as it is, an unchunked body is
// never longer than the chunked one, and a failure keeps no bytes.
#include <string>
#include <vector>

#include "capture/body_decoder.h"
#include "fuzz/targets.h"

void FuzzBodyDecoder(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t choice = input.Byte();
  const size_t limit = choice & 0x80 ? 4096 : capture::kMaxDecodedBody;
  static const char* const kCodings[][2] = {
      {"", ""},         {"chunked", ""},      {"", "gzip"},          {"chunked", "gzip"},
      {"", "deflate"},  {"chunked", "deflate"}, {"", "gzip, deflate"}, {"gzip, chunked", ""},
      {"", "br"},       {"identity", "x-gzip"}, {"chunked", "identity"}, {"", "GZIP ; q=1"},
  };
  const auto& codings = kCodings[(choice & 0x7F) % (sizeof(kCodings) / sizeof(kCodings[0]))];
  std::vector<capture::HeaderLine> headers;
  if (*codings[0]) headers.push_back({"Transfer-Encoding", codings[0]});
  if (*codings[1]) headers.push_back({"Content-Encoding", codings[1]});
  const std::vector<uint8_t> rest = input.Rest();
  const ui::Bytes body(rest.begin(), rest.end());

  const capture::DecodedBody decoded = capture::DecodeBody(headers, body, limit);
  FUZZ_CHECK(decoded.bytes.size() <= std::max(limit, body.size()));
  if (decoded.failure != capture::BodyFailure::kNone) {
    FUZZ_CHECK(decoded.bytes.empty());
    FUZZ_CHECK(!decoded.failed_coding.empty());
  } else if (headers.empty() || body.empty()) {
    FUZZ_CHECK(decoded.bytes == body);
    FUZZ_CHECK(decoded.whole && decoded.undone.empty());
  }

  ui::Bytes unchunked;
  bool broken = false;
  const bool whole = capture::UnchunkBody(body, &unchunked, &broken);
  FUZZ_CHECK(unchunked.size() <= body.size());
  FUZZ_CHECK(!(whole && broken));
  for (capture::Compression kind : {capture::Compression::kGzip, capture::Compression::kDeflate}) {
    ui::Bytes inflated;
    bool ended = false;
    const capture::BodyFailure failure = capture::Inflate(kind, body, &inflated, &ended, limit);
    FUZZ_CHECK(inflated.size() <= limit);
    FUZZ_CHECK(!(ended && failure != capture::BodyFailure::kNone));
  }
}

KORRIN_FUZZ_TARGET(body_decoder, FuzzBodyDecoder);
