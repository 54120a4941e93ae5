// A block of memory in another process, for the messages to its controls
// that pass pointers (list view items, rectangles, status bar texts).
#pragma once

#include <windows.h>

#include <cstddef>

namespace drive {

class RemoteBuffer {
 public:
  // In the process that owns the window; address() is null when it cannot be had.
  RemoteBuffer(HWND owner, size_t size);
  ~RemoteBuffer();
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  void* address() const { return address_; }
  bool Write(const void* data, size_t size, size_t offset = 0) const;
  bool Read(void* data, size_t size, size_t offset = 0) const;

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_;
};

}  // namespace drive
