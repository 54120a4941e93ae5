// COM for the few system objects the programs use (the WebBrowser control,
// WinHttpRequest, FileSystemObject): interface pointers released on every
// path, COM started for a thread for a scope, and an automation object
// called by name. Callers outside ui/ never hold a raw interface pointer.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>
#include <vector>

namespace ui {

// An interface pointer that releases what it holds.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* p) : p_(p) {}  // takes over a reference
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  T** out() {
    reset();
    return &p_;
  }
  void** out_void() { return reinterpret_cast<void**>(out()); }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

// COM started for this thread (single-threaded apartment) for a scope.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

// A VARIANT that clears itself.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  Variant(Variant&& o) noexcept : Variant() { std::swap(v_, o.v_); }
  static Variant Text(const std::string& gbk);
  static Variant Text(const std::wstring& text);
  static Variant Long(long value);
  static Variant Bool(bool value);
  VARIANT* get() { return &v_; }
  const VARIANT& operator*() const { return v_; }
  // The text of a string value in GBK; empty for anything else.
  std::string text() const;
  // The object of a dispatch value, null for anything else; not AddRef'd.
  IDispatch* object() const { return v_.vt == VT_DISPATCH ? v_.pdispVal : nullptr; }

 private:
  VARIANT v_;
};

// An automation object called by name, made from its ProgID or handed over.
class Automation {
 public:
  explicit Automation(const wchar_t* prog_id);
  explicit Automation(IDispatch* object);  // adds a reference of its own
  explicit operator bool() const { return static_cast<bool>(object_); }
  // Calls a method (or gets a property) with the arguments in their order;
  // false when the object lacks it or the call fails.
  bool Call(const wchar_t* name, std::vector<Variant> args, Variant* result = nullptr, WORD kind = DISPATCH_METHOD);

 private:
  ComPtr<IDispatch> object_;
};

}  // namespace ui
