// RAII holders for Win32 handles and GDI objects, so every path closes what
// it opened.
#pragma once

#include <windows.h>

#include <utility>

namespace ui {

// Ties the life of a handle to a C++ object that owns it alone. ScopedHandle takes its empty value
// and its closing call from a traits type, so one template serves kernel handles, GDI objects,
// menus and device contexts. Moving hands the handle on and leaves the source empty, so it is
// closed once. WindowDC and MemoryDC cover device contexts that need more than one closing call.
template <typename T, typename Traits>
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(T h) : h_(h) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  ScopedHandle& operator=(ScopedHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, Traits::Invalid()));
    return *this;
  }
  T get() const { return h_; }
  // Gives up ownership without closing; the caller must close the result.
  T release() { return std::exchange(h_, Traits::Invalid()); }
  // Closes what is held before taking over h; with no argument it leaves the holder empty.
  void reset(T h = Traits::Invalid()) {
    if (h_ != Traits::Invalid()) Traits::Close(h_);
    h_ = h;
  }
  explicit operator bool() const { return h_ != Traits::Invalid(); }

 private:
  T h_ = Traits::Invalid();
};

struct KernelTraits {
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
// CreateFile reports failure with INVALID_HANDLE_VALUE, where events and threads give null, hence
// traits apart from KernelTraits.
struct FileTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
template <typename G>
struct GdiTraits {
  static G Invalid() { return nullptr; }
  static void Close(G h) { DeleteObject(h); }
};
struct MenuTraits {
  static HMENU Invalid() { return nullptr; }
  static void Close(HMENU h) { DestroyMenu(h); }
};

struct DcTraits {
  static HDC Invalid() { return nullptr; }
  static void Close(HDC h) { DeleteDC(h); }
};

using Handle = ScopedHandle<HANDLE, KernelTraits>;
using FileHandle = ScopedHandle<HANDLE, FileTraits>;
using Bitmap = ScopedHandle<HBITMAP, GdiTraits<HBITMAP>>;
using Font = ScopedHandle<HFONT, GdiTraits<HFONT>>;
using Brush = ScopedHandle<HBRUSH, GdiTraits<HBRUSH>>;
using Menu = ScopedHandle<HMENU, MenuTraits>;
// A device context made with CreateDC or CreateCompatibleDC.
using DeviceContext = ScopedHandle<HDC, DcTraits>;

// A device context from GetDC, given back on every path.
class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  // ReleaseDC needs the window that GetDC was given, so hwnd_ is kept; null stands for the whole
  // screen.
  ~WindowDC() { ReleaseDC(hwnd_, dc_); }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// A memory device context with an object selected into it for its lifetime.
class MemoryDC {
 public:
  explicit MemoryDC(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDC() {
    // GDI does not delete a bitmap that is still selected, so the original object goes back first.
    if (old_) SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  void Select(HGDIOBJ obj) {
    HGDIOBJ prev = SelectObject(dc_, obj);
    // Keeps the first object displaced, so a second Select does not replace the one to restore.
    if (!old_) old_ = prev;
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace ui
