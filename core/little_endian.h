// Little-endian fields of the binary formats the programs read and write
// (zip archives, bitmaps, icon files, the capture's batches). Readers take
// bytes the caller has checked are there; writers append.
#pragma once

#include <cstdint>

#include "ui/gbk.h"

namespace core {

inline uint32_t ReadLe16(const unsigned char* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t ReadLe32(const unsigned char* p) { return ReadLe16(p) | ReadLe16(p + 2) << 16; }

inline void AppendLe16(ui::Bytes* out, uint32_t v) {
  out->push_back(static_cast<unsigned char>(v));
  out->push_back(static_cast<unsigned char>(v >> 8));
}
inline void AppendLe32(ui::Bytes* out, uint32_t v) {
  AppendLe16(out, v & 0xFFFF);
  AppendLe16(out, v >> 16);
}
inline void AppendLe64(ui::Bytes* out, uint64_t v) {
  AppendLe32(out, static_cast<uint32_t>(v));
  AppendLe32(out, static_cast<uint32_t>(v >> 32));
}

}  // namespace core
