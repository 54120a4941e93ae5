// Clipboard bitmaps (CF_DIB: a bitmap header, optional colour masks, an
// optional colour table, then the pixels) turned into BMP files. The pixels
// start wherever the header says, so their offset is worked out from the
// header rather than assumed.
#pragma once

#include <cstdint>

#include "ui/gbk.h"

namespace tools {

// What the header of a DIB says about it.
struct DibInfo {
  uint32_t header_size = 0;  // 12 (core), 40, 108 (V4) or 124 (V5)
  int32_t width = 0;
  int32_t height = 0;  // negative for rows stored top-down
  uint16_t bit_count = 0;
  uint32_t compression = 0;    // 0 for the core header
  uint32_t colours_used = 0;   // 0 for the core header
  uint32_t mask_bytes = 0;     // colour masks after a 40-byte header
  uint32_t palette_bytes = 0;  // colour table after the header and masks
  uint32_t pixel_offset = 0;   // where the pixels start in the DIB
};

// False for a DIB shorter than its header, masks and colour table say, or
// with a header size that is none of the four.
bool ReadDibInfo(const ui::Bytes& dib, DibInfo* info);

// A 14-byte file header ("BM", file size, two zero words, offset of the
// pixels) followed by the DIB unchanged; empty when the DIB is malformed.
ui::Bytes BmpFileFromDib(const ui::Bytes& dib);

}  // namespace tools
