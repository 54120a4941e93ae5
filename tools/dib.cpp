#include "tools/dib.h"

#include "core/little_endian.h"

namespace tools {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Header sizes understood. V4 and V5 headers hold their masks themselves;
// the core header has 16-bit sizes and 3-byte colour table entries.
const uint32_t kHeaderSizes[] = {kCoreHeaderSize, 40, 108, 124};

bool KnownHeaderSize(uint32_t size) {
  for (uint32_t known : kHeaderSizes) {
    if (size == known) return true;
  }
  return false;
}

uint32_t MaskBytes(const DibInfo& info) {
  if (info.header_size != 40) return 0;
  if (info.compression == kBiBitfields) return 12;
  if (info.compression == kBiAlphaBitfields) return 16;
  return 0;
}

// Entries of the colour table: as many as the header says are used, else a
// full table for 1 to 8 bits per pixel (0 bits means JPEG or PNG pixels).
uint64_t PaletteEntries(const DibInfo& info) {
  if (info.colours_used) return info.colours_used;
  return info.bit_count >= 1 && info.bit_count <= 8 ? uint64_t{1} << info.bit_count : 0;
}

}  // namespace

bool ReadDibInfo(const ui::Bytes& dib, DibInfo* info) {
  if (dib.size() < 4) return false;
  DibInfo d;
  d.header_size = core::ReadLe32(&dib[0]);
  if (!KnownHeaderSize(d.header_size) || dib.size() < d.header_size) return false;
  if (d.header_size == kCoreHeaderSize) {
    d.width = static_cast<int32_t>(core::ReadLe16(&dib[4]));
    d.height = static_cast<int32_t>(core::ReadLe16(&dib[6]));
    d.bit_count = static_cast<uint16_t>(core::ReadLe16(&dib[10]));
  } else {
    d.width = static_cast<int32_t>(core::ReadLe32(&dib[4]));
    d.height = static_cast<int32_t>(core::ReadLe32(&dib[8]));
    d.bit_count = static_cast<uint16_t>(core::ReadLe16(&dib[14]));
    d.compression = core::ReadLe32(&dib[16]);
    d.colours_used = core::ReadLe32(&dib[32]);
  }
  d.mask_bytes = MaskBytes(d);
  const uint64_t palette = PaletteEntries(d) * (d.header_size == kCoreHeaderSize ? 3 : 4);
  const uint64_t pixel_offset = uint64_t{d.header_size} + d.mask_bytes + palette;
  if (pixel_offset > dib.size()) return false;  // also rules out absurd colour counts
  d.palette_bytes = static_cast<uint32_t>(palette);
  d.pixel_offset = static_cast<uint32_t>(pixel_offset);
  *info = d;
  return true;
}

ui::Bytes BmpFileFromDib(const ui::Bytes& dib) {
  DibInfo info;
  if (!ReadDibInfo(dib, &info)) return {};
  const uint64_t file_size = uint64_t{kFileHeaderSize} + dib.size();
  if (file_size > UINT32_MAX) return {};
  ui::Bytes out;
  out.reserve(static_cast<size_t>(file_size));
  out.push_back('B');
  out.push_back('M');
  core::AppendLe32(&out, static_cast<uint32_t>(file_size));
  core::AppendLe16(&out, 0);
  core::AppendLe16(&out, 0);
  core::AppendLe32(&out, kFileHeaderSize + info.pixel_offset);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

}  // namespace tools
