// Clipboard bitmaps: the fuzzer's bytes taken as a DIB, read from its header
// and turned into a BMP file, whose file header must agree with the DIB.
#include <algorithm>

#include "fuzz/targets.h"
#include "tools/dib.h"

namespace {

uint32_t Le32(const ui::Bytes& b, size_t at) {
  return b[at] | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

void FuzzDib(const uint8_t* data, size_t size) {
  const ui::Bytes dib(data, data + size);
  tools::DibInfo info;
  const bool read = tools::ReadDibInfo(dib, &info);
  const ui::Bytes file = tools::BmpFileFromDib(dib);
  FUZZ_CHECK(read == !file.empty());
  if (!read) return;

  FUZZ_CHECK(info.header_size == 12 || info.header_size == 40 || info.header_size == 108 || info.header_size == 124);
  FUZZ_CHECK(uint64_t{info.header_size} + info.mask_bytes + info.palette_bytes == info.pixel_offset);
  FUZZ_CHECK(info.pixel_offset <= dib.size());

  constexpr size_t kFileHeader = 14;
  FUZZ_CHECK(file.size() == kFileHeader + dib.size());
  FUZZ_CHECK(file[0] == 'B' && file[1] == 'M');
  FUZZ_CHECK(Le32(file, 2) == file.size());
  FUZZ_CHECK(Le32(file, 6) == 0);
  FUZZ_CHECK(Le32(file, 10) == kFileHeader + info.pixel_offset);
  FUZZ_CHECK(std::equal(dib.begin(), dib.end(), file.begin() + kFileHeader));
}

KORRIN_FUZZ_TARGET(dib, FuzzDib);
