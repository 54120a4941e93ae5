// Little-endian fields of the binary formats the programs read and write
// (zip archives, bitmaps, icon files, the capture's and the message log's
// batches). The Read functions take bytes the caller has checked are there;
// LeReader checks for itself; writers append.
#pragma once

#include <cstddef>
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

// Fields read one after the other from a buffer of outside data: a read
// that would run past the end fails and takes nothing.
class LeReader {
 public:
  LeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Get32(uint32_t* v) {
    if (size_ - at_ < 4) return false;
    *v = ReadLe32(data_ + at_);
    at_ += 4;
    return true;
  }
  bool Get64(uint64_t* v) {
    if (size_ - at_ < 8) return false;
    *v = ReadLe32(data_ + at_) | static_cast<uint64_t>(ReadLe32(data_ + at_ + 4)) << 32;
    at_ += 8;
    return true;
  }
  bool Take(size_t n, const uint8_t** bytes) {
    if (size_ - at_ < n) return false;
    *bytes = data_ + at_;
    at_ += n;
    return true;
  }
  size_t left() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace core
