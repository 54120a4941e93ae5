// Functions some of the systems we run on lack (Windows 7, Wine), looked up
// at run time: each is declared once, below, and looked up once, on first
// use, in a library of the system's own: one already loaded, else one
// loaded from System32, never from the program's folder or the current one.
//
// Header-only, and it neither allocates, throws nor takes a lock of ours:
// the capture provider, which runs inside other programs and links nothing
// of ours, uses it as the programs do. A look-up takes the system loader's
// lock, so code that holds other threads of its process looks up what it
// needs before it holds the first.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cwchar>

namespace ui {

// A library of the system by file name ("shcore.dll"): the one loaded
// already, pinned so that it stays as long as the process does (what is
// taken from it is kept), or else loaded from System32 and never freed.
// Null where the system has no such library.
inline HMODULE SystemModule(const wchar_t* name) {
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module)) return module;
  module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // Windows 7 before the update that taught LoadLibraryExW that flag: the
  // library's full path in System32.
  wchar_t path[MAX_PATH];
  const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
  const size_t length = wcslen(name);
  if (folder == 0 || folder + 1 + length >= MAX_PATH) return nullptr;
  path[folder] = L'\\';
  wmemcpy(path + folder + 1, name, length + 1);
  return LoadLibraryW(path);
}

// A function of a module as the type F; null without the module or the
// function.
template <typename F>
F ModuleFunction(HMODULE module, const char* name) {
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// An optional function of a system library: get() gives it, or null where
// the system lacks it. The first get() looks it up; threads that meet there
// each look it up and find the same, so the cache needs no lock. Made
// constant (no code runs to make one), so one may be used at any time,
// also from a library while it is being loaded.
template <typename F>
class SystemFunction {
 public:
  constexpr SystemFunction(const wchar_t* module, const char* name) : module_(module), name_(name) {}
  SystemFunction(const SystemFunction&) = delete;
  SystemFunction& operator=(const SystemFunction&) = delete;

  F get() const {
    uintptr_t address = address_.load(std::memory_order_acquire);
    if (address == kNotLookedUp) {
      address = reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(ModuleFunction<F>(SystemModule(module_), name_)));
      address_.store(address, std::memory_order_release);
    }
    return reinterpret_cast<F>(reinterpret_cast<void*>(address));
  }

 private:
  static constexpr uintptr_t kNotLookedUp = 1;  // no function's address
  static_assert(std::atomic<uintptr_t>::is_always_lock_free, "the cache must not need a lock");
  const wchar_t* module_;
  const char* name_;
  mutable std::atomic<uintptr_t> address_{kNotLookedUp};
};

// The optional functions the programs and the capture provider use. The
// types are written out: the headers, set for Windows 7, declare none of
// them. Enumerations are plain ints, handles of a kind Windows 7 lacks
// (DPI_AWARENESS_CONTEXT) plain HANDLEs.
namespace system {

// Windows 10 1607 and later.
inline SystemFunction<UINT(WINAPI*)()> GetDpiForSystem{L"user32.dll", "GetDpiForSystem"};
inline SystemFunction<UINT(WINAPI*)(HWND)> GetDpiForWindow{L"user32.dll", "GetDpiForWindow"};
inline SystemFunction<HANDLE(WINAPI*)(HWND)> GetWindowDpiAwarenessContext{L"user32.dll",
                                                                         "GetWindowDpiAwarenessContext"};
inline SystemFunction<int(WINAPI*)(HANDLE)> GetAwarenessFromDpiAwarenessContext{
    L"user32.dll", "GetAwarenessFromDpiAwarenessContext"};

// Windows 8.1 and later: (monitor, MONITOR_DPI_TYPE, x, y) and (process,
// PROCESS_DPI_AWARENESS*).
inline SystemFunction<HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*)> GetDpiForMonitor{L"shcore.dll",
                                                                                     "GetDpiForMonitor"};
inline SystemFunction<HRESULT(WINAPI*)(HANDLE, int*)> GetProcessDpiAwareness{L"shcore.dll", "GetProcessDpiAwareness"};

// Windows Vista and later; an attribute Windows 7 without desktop
// composition, or Wine, may not give.
inline SystemFunction<HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD)> DwmGetWindowAttribute{L"dwmapi.dll",
                                                                                        "DwmGetWindowAttribute"};

// The native calls: (process, PROCESSINFOCLASS, buffer, size, returned).
inline SystemFunction<LONG(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*)> NtQueryInformationProcess{
    L"ntdll.dll", "NtQueryInformationProcess"};
// The process's threads one after the other, each opened as it comes:
// (process, thread or null for the first, access, attributes, flags, next).
inline SystemFunction<LONG(NTAPI*)(HANDLE, HANDLE, ACCESS_MASK, ULONG, ULONG, HANDLE*)> NtGetNextThread{
    L"ntdll.dll", "NtGetNextThread"};

}  // namespace system

}  // namespace ui
