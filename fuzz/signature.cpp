// The package signature as the server sends it: a DER ECDSA-Sig-Value is
// taken apart into r and s, or refused. What is taken is 64 bytes and each
// half is the input's integer without its padding.
#include <algorithm>

#include "fuzz/targets.h"
#include "updater/signature.h"

namespace {

// The integer's bytes without leading zeros.
ui::Bytes Significant(const ui::Bytes& bytes) {
  auto first = std::find_if(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; });
  return ui::Bytes(first, bytes.end());
}

}  // namespace

void FuzzSignature(const uint8_t* data, size_t size) {
  const ui::Bytes der(data, data + size);
  const ui::Bytes raw = updater::SignatureFromDer(der);
  if (raw.empty()) return;
  constexpr size_t n = updater::kP256CoordinateBytes;
  FUZZ_CHECK(raw.size() == 2 * n);
  FUZZ_CHECK(der.size() <= 2 + 2 * (2 + n + 1));
  // The two integers as they lie in the input, read the plain way.
  const size_t r_size = der[3];
  const ui::Bytes r(der.begin() + 4, der.begin() + 4 + r_size);
  const size_t s_at = 4 + r_size;
  const size_t s_size = der[s_at + 1];
  const ui::Bytes s(der.begin() + s_at + 2, der.begin() + s_at + 2 + s_size);
  FUZZ_CHECK(s_at + 2 + s_size == der.size());
  FUZZ_CHECK(Significant(r) == Significant(ui::Bytes(raw.begin(), raw.begin() + n)));
  FUZZ_CHECK(Significant(s) == Significant(ui::Bytes(raw.begin() + n, raw.end())));
}

KORRIN_FUZZ_TARGET(signature, FuzzSignature);
