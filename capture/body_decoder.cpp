#include "capture/body_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

namespace capture {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The codings of every header of that name, in the order they were applied.
std::vector<std::string> Codings(const std::vector<HeaderLine>& headers, std::string_view name) {
  std::vector<std::string> codings;
  for (const HeaderLine& h : headers) {
    if (!SameHeaderName(h.name, name)) continue;
    size_t at = 0;
    while (at <= h.value.size()) {
      size_t end = h.value.find(',', at);
      if (end == std::string::npos) end = h.value.size();
      std::string_view coding(h.value.data() + at, end - at);
      // Parameters (";q=...") are no part of the coding's name.
      coding = coding.substr(0, coding.find(';'));
      while (!coding.empty() && IsBlank(coding.front())) coding.remove_prefix(1);
      while (!coding.empty() && IsBlank(coding.back())) coding.remove_suffix(1);
      if (!coding.empty()) codings.push_back(Lower(coding));
      at = end + 1;
    }
  }
  return codings;
}

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The end of the line that starts at `at` (just past its LF), or npos when
// the bytes end first.
size_t LineEnd(const ui::Bytes& bytes, size_t at) {
  const auto it = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), '\n');
  return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin()) + 1;
}

}  // namespace

bool UnchunkBody(const ui::Bytes& body, ui::Bytes* out, bool* broken) {
  *broken = false;
  size_t at = 0;
  while (at < body.size()) {
    // The size line: hexadecimal digits, blanks some servers pad with, and
    // extensions after a ';' that say nothing about the bytes.
    uint64_t size = 0;
    size_t digits = 0;
    for (int d; at < body.size() && (d = HexDigit(body[at])) >= 0; ++at, ++digits) {
      if (size > (UINT64_MAX >> 4)) {
        *broken = true;
        return false;
      }
      size = size * 16 + static_cast<uint64_t>(d);
    }
    const bool line_goes_on = at >= body.size() || IsBlank(static_cast<char>(body[at])) || body[at] == ';' ||
                              body[at] == '\r' || body[at] == '\n';
    if (digits == 0 || !line_goes_on) {
      *broken = true;
      return false;
    }
    const size_t data = LineEnd(body, at);
    if (data == std::string::npos) return false;
    if (size == 0) return true;  // the last chunk; trailers may follow
    // The chunk's bytes, as many as were captured: never more than the
    // body holds, whatever the size line says.
    const size_t take = static_cast<size_t>(std::min<uint64_t>(size, body.size() - data));
    out->insert(out->end(), body.begin() + static_cast<std::ptrdiff_t>(data),
                body.begin() + static_cast<std::ptrdiff_t>(data + take));
    if (take < size) return false;
    at = data + take;
    // The line end after the chunk's bytes.
    if (at < body.size() && body[at] == '\r') ++at;
    if (at >= body.size()) return false;
    if (body[at] != '\n') {
      *broken = true;
      return false;
    }
    ++at;
  }
  return false;
}

BodyFailure Inflate(Compression kind, const ui::Bytes& in, ui::Bytes* out, bool* whole, size_t limit) {
  *whole = false;
  // deflate is the zlib format by the letter of HTTP, and raw deflate from
  // servers that took the word for the algorithm: the zlib header tells.
  int window_bits = 15 + 16;
  if (kind == Compression::kDeflate) {
    const bool zlib_header = in.size() >= 2 && (in[0] & 0x0F) == 8 && (in[0] >> 4) <= 7 && ((in[0] << 8) | in[1]) % 31 == 0;
    window_bits = zlib_header ? 15 : -15;
  }
  z_stream z{};
  if (inflateInit2(&z, window_bits) != Z_OK) return BodyFailure::kBroken;
  const uint8_t* next = in.data();
  size_t left = in.size();
  unsigned char piece[64 * 1024];
  BodyFailure failure = BodyFailure::kNone;
  for (;;) {
    const uInt give = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
    z.next_in = const_cast<Bytef*>(next);
    z.avail_in = give;
    z.next_out = piece;
    z.avail_out = sizeof(piece);
    const int result = inflate(&z, Z_NO_FLUSH);
    const size_t produced = sizeof(piece) - z.avail_out;
    const size_t used = give - z.avail_in;
    next += used;
    left -= used;
    if (out->size() + produced > limit) {
      failure = BodyFailure::kTooLarge;
      break;
    }
    out->insert(out->end(), piece, piece + produced);
    if (result == Z_STREAM_END) {
      // gzip members may follow one another; anything else after the end
      // is ignored, as browsers do.
      if (kind == Compression::kGzip && left >= 2 && next[0] == 0x1F && next[1] == 0x8B) {
        inflateReset(&z);
        continue;
      }
      *whole = true;
      break;
    }
    if (result == Z_OK && (produced > 0 || used > 0)) continue;
    if (result == Z_OK || result == Z_BUF_ERROR) {
      // No progress: the captured bytes ended inside the stream.
      if (left > 0) failure = BodyFailure::kBroken;
      break;
    }
    failure = BodyFailure::kBroken;
    break;
  }
  inflateEnd(&z);
  return failure;
}

DecodedBody DecodeBody(const std::vector<HeaderLine>& headers, const ui::Bytes& body, size_t limit) {
  DecodedBody decoded;
  decoded.bytes = body;
  if (body.empty()) return decoded;
  // Content codings were applied first, transfer codings last: undone the
  // other way round.
  std::vector<std::string> codings = Codings(headers, "Transfer-Encoding");
  std::reverse(codings.begin(), codings.end());
  std::vector<std::string> content = Codings(headers, "Content-Encoding");
  codings.insert(codings.end(), content.rbegin(), content.rend());
  for (const std::string& coding : codings) {
    if (coding == "identity") continue;
    ui::Bytes next;
    BodyFailure failure = BodyFailure::kNone;
    bool whole = true;
    if (coding == "chunked") {
      bool broken = false;
      whole = UnchunkBody(decoded.bytes, &next, &broken);
      if (broken) failure = BodyFailure::kBroken;
    } else if (coding == "gzip" || coding == "x-gzip") {
      failure = Inflate(Compression::kGzip, decoded.bytes, &next, &whole, limit);
    } else if (coding == "deflate") {
      failure = Inflate(Compression::kDeflate, decoded.bytes, &next, &whole, limit);
    } else {
      failure = BodyFailure::kUnknownCoding;
    }
    if (failure != BodyFailure::kNone) {
      decoded.bytes.clear();
      decoded.failure = failure;
      decoded.failed_coding = coding;
      decoded.whole = false;
      return decoded;
    }
    decoded.bytes = std::move(next);
    decoded.whole = decoded.whole && whole;
    decoded.undone.push_back(coding == "x-gzip" ? "gzip" : coding);
  }
  return decoded;
}

}  // namespace capture
