#include "testsupport/http_bodies.h"

#include <zlib.h>

namespace drive {

namespace {

std::string Compressed(const std::string& bytes, int window_bits) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string Gzip(const std::string& bytes) { return Compressed(bytes, 15 + 16); }
std::string ZlibDeflate(const std::string& bytes) { return Compressed(bytes, 15); }
std::string RawDeflate(const std::string& bytes) { return Compressed(bytes, -15); }

std::string Chunked(const std::string& bytes, size_t piece) {
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const std::string chunk = bytes.substr(at, piece);
    std::string size;
    for (size_t n = chunk.size(); n; n /= 16) size.insert(size.begin(), "0123456789abcdef"[n % 16]);
    out += size + "\r\n" + chunk + "\r\n";
  }
  return out + "0\r\n\r\n";
}

}  // namespace drive
