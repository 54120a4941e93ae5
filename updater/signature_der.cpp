#include "updater/signature.h"

#include <cstring>

namespace updater {

namespace {

// One DER INTEGER of at most 32 significant bytes, left-padded into out.
bool ReadInteger(const ui::Bytes& der, size_t* at, unsigned char* out) {
  if (*at + 2 > der.size() || der[*at] != 0x02) return false;
  size_t n = der[*at + 1];
  *at += 2;
  if (n == 0 || n > kP256CoordinateBytes + 1 || *at + n > der.size()) return false;
  const unsigned char* p = &der[*at];
  *at += n;
  if (n == kP256CoordinateBytes + 1) {
    if (p[0] != 0) return false;
    ++p;
    --n;
  }
  std::memset(out, 0, kP256CoordinateBytes);
  std::memcpy(out + kP256CoordinateBytes - n, p, n);
  return true;
}

}  // namespace

ui::Bytes SignatureFromDer(const ui::Bytes& der) {
  // SEQUENCE { INTEGER r, INTEGER s }, short-form lengths (at most 72 bytes).
  if (der.size() < 8 || der[0] != 0x30 || der[1] != der.size() - 2) return {};
  ui::Bytes raw(2 * kP256CoordinateBytes);
  size_t at = 2;
  if (!ReadInteger(der, &at, raw.data()) || !ReadInteger(der, &at, raw.data() + kP256CoordinateBytes)) return {};
  if (at != der.size()) return {};
  return raw;
}

}  // namespace updater
