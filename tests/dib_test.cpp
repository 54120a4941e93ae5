// Clipboard DIBs into BMP files: the pixel offset worked out from each kind
// of header, masks and colour table, and malformed DIBs refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dib.h"

namespace {

void Put(ui::Bytes* b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t Get32(const ui::Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A header of header_size bytes with its fields set, then filler bytes
// (masks, colour table: 0xEE), then pixels counting up from 1.
struct DibSpec {
  const char* name;
  uint32_t header_size;
  int32_t width;
  int32_t height;
  uint16_t bits;
  uint32_t compression;
  uint32_t colours_used;
  size_t before_pixels;  // masks and colour table
  size_t pixel_bytes;
};

ui::Bytes MakeDib(const DibSpec& s) {
  ui::Bytes b(s.header_size, 0);
  Put(&b, 0, s.header_size, 4);
  if (s.header_size == 12) {
    Put(&b, 4, static_cast<uint32_t>(s.width), 2);
    Put(&b, 6, static_cast<uint32_t>(s.height), 2);
    Put(&b, 8, 1, 2);
    Put(&b, 10, s.bits, 2);
  } else {
    Put(&b, 4, static_cast<uint32_t>(s.width), 4);
    Put(&b, 8, static_cast<uint32_t>(s.height), 4);
    Put(&b, 12, 1, 2);
    Put(&b, 14, s.bits, 2);
    Put(&b, 16, s.compression, 4);
    Put(&b, 32, s.colours_used, 4);
  }
  b.insert(b.end(), s.before_pixels, 0xEE);
  for (size_t i = 0; i < s.pixel_bytes; ++i) b.push_back(static_cast<unsigned char>(i + 1));
  return b;
}

const DibSpec kDibs[] = {
    {"24-bit", 40, 2, 2, 24, 0, 0, 0, 16},                     // rows of 6 bytes padded to 8
    {"32-bit", 40, 2, 1, 32, 0, 0, 0, 8},
    {"32-bit bit fields", 40, 2, 1, 32, 3, 0, 12, 8},          // three masks
    {"32-bit alpha bit fields", 40, 2, 1, 32, 6, 0, 16, 8},    // four masks
    {"8-bit full table", 40, 4, 1, 8, 0, 0, 256 * 4, 4},
    {"8-bit 16 colours used", 40, 4, 1, 8, 0, 16, 16 * 4, 4},
    {"1-bit", 40, 8, 2, 1, 0, 0, 2 * 4, 8},
    {"16-bit with a table", 40, 2, 1, 16, 0, 2, 2 * 4, 4},
    {"V4 16-bit bit fields", 108, 2, 1, 16, 3, 0, 0, 4},       // masks inside the header
    {"V5 32-bit bit fields", 124, 2, -2, 32, 3, 0, 0, 16},
    {"V5 8-bit", 124, 4, 1, 8, 0, 0, 256 * 4, 4},
    {"core 24-bit", 12, 2, 1, 24, 0, 0, 0, 8},
    {"core 4-bit", 12, 8, 1, 4, 0, 0, 16 * 3, 4},              // 3-byte entries
};

TEST(BmpFileFromDib, TheFileHeaderPointsAtThePixels) {
  for (const DibSpec& s : kDibs) {
    const ui::Bytes dib = MakeDib(s);
    const ui::Bytes file = tools::BmpFileFromDib(dib);
    ASSERT_EQ(file.size(), dib.size() + 14) << s.name;
    EXPECT_EQ(file[0], 'B') << s.name;
    EXPECT_EQ(file[1], 'M') << s.name;
    EXPECT_EQ(Get32(file, 2), file.size()) << s.name;
    EXPECT_EQ(Get32(file, 6), 0u) << s.name;  // the two reserved words
    const uint32_t offset = Get32(file, 10);
    EXPECT_EQ(offset, 14 + s.header_size + s.before_pixels) << s.name;
    EXPECT_EQ(ui::Bytes(file.begin() + 14, file.end()), dib) << s.name;  // the DIB unchanged
    ASSERT_EQ(file.size() - offset, s.pixel_bytes) << s.name;
    for (size_t i = 0; i < s.pixel_bytes; ++i) EXPECT_EQ(file[offset + i], i + 1) << s.name << " byte " << i;
  }
}

TEST(ReadDibInfo, HeaderFieldsOfEachKind) {
  tools::DibInfo info;
  ASSERT_TRUE(tools::ReadDibInfo(MakeDib(kDibs[2]), &info));
  EXPECT_EQ(info.header_size, 40u);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 1);
  EXPECT_EQ(info.bit_count, 32);
  EXPECT_EQ(info.compression, 3u);
  EXPECT_EQ(info.mask_bytes, 12u);
  EXPECT_EQ(info.palette_bytes, 0u);
  EXPECT_EQ(info.pixel_offset, 52u);

  ASSERT_TRUE(tools::ReadDibInfo(MakeDib(kDibs[9]), &info));
  EXPECT_EQ(info.header_size, 124u);
  EXPECT_EQ(info.height, -2);  // top-down rows
  EXPECT_EQ(info.mask_bytes, 0u);

  ASSERT_TRUE(tools::ReadDibInfo(MakeDib(kDibs[12]), &info));
  EXPECT_EQ(info.header_size, 12u);
  EXPECT_EQ(info.width, 8);
  EXPECT_EQ(info.bit_count, 4);
  EXPECT_EQ(info.palette_bytes, 48u);
  EXPECT_EQ(info.pixel_offset, 60u);

  // The core header's sizes are unsigned 16-bit.
  DibSpec wide = kDibs[11];
  wide.width = 40000;
  ASSERT_TRUE(tools::ReadDibInfo(MakeDib(wide), &info));
  EXPECT_EQ(info.width, 40000);
}

TEST(BmpFileFromDib, ADibCutShortOfItsHeaderMasksOrTableIsRefused) {
  for (const DibSpec& s : kDibs) {
    DibSpec bare = s;
    bare.pixel_bytes = 0;
    const ui::Bytes whole = MakeDib(bare);
    // Ending right after the colour table is still a (pixel-less) DIB.
    EXPECT_EQ(tools::BmpFileFromDib(whole).size(), whole.size() + 14) << s.name;
    for (size_t cut : {whole.size() - 1, size_t{s.header_size} - 1, size_t{4}, size_t{3}, size_t{0}}) {
      const ui::Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_TRUE(tools::BmpFileFromDib(part).empty()) << s.name << " cut to " << cut;
    }
  }
}

TEST(BmpFileFromDib, UnknownHeaderSizesAndAbsurdCountsAreRefused) {
  for (uint32_t size : {0u, 4u, 16u, 52u, 56u, 64u, 200u, 0xFFFFFFFFu}) {
    ui::Bytes dib = MakeDib(kDibs[0]);
    dib.resize(400, 0);
    Put(&dib, 0, size, 4);
    EXPECT_TRUE(tools::BmpFileFromDib(dib).empty()) << size;
  }
  for (uint32_t colours : {0xFFFFFFFFu, 0x40000000u, 0x40000001u, 1000u}) {
    DibSpec s = kDibs[4];
    s.colours_used = colours;
    EXPECT_TRUE(tools::BmpFileFromDib(MakeDib(s)).empty()) << colours;
  }
  // Bit fields with only two of the three masks.
  ui::Bytes masks = MakeDib({"short masks", 40, 1, 1, 32, 3, 0, 8, 0});
  EXPECT_TRUE(tools::BmpFileFromDib(masks).empty());
}

// The old rule took every DIB for a 40-byte header with 12 bytes of masks
// and wrote the pixels from byte 52; a plain 24-bit DIB lost 12 bytes of
// pixels that way.
TEST(BmpFileFromDib, APlainDibHasNoMasksAfterItsHeader) {
  const ui::Bytes file = tools::BmpFileFromDib(MakeDib(kDibs[0]));
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(Get32(file, 10), 54u);
  EXPECT_EQ(file[54], 1);
}

}  // namespace
