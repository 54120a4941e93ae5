// MsgLog32.dll / MsgLog64.dll, the message log's side inside the target:
// put into the logged window's process by Korrin (or by the helper of this
// architecture), it watches the control block Korrin shares with this
// process. While a log window takes entries, the logged window's procedure
// (and its children's, when they count) is wrapped by one of ours that
// copies each call and its answer, and a hook on the window's thread copies
// each posted message it takes; the copies go into a bounded queue and a
// thread of the library hands the queue to the log window in batches. A
// message is never altered or held back; when the queue is full the entries
// are counted as lost. The windows get their own procedures back and the
// hook goes as soon as the log closes or its window is gone (Korrin ended
// or killed): the target goes on as if nothing had been.
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "spy/message_log_wire.h"

namespace {

constexpr size_t kQueueLimit = 200000;  // entries
constexpr size_t kBatchLimit = 4000;    // entries a batch
constexpr DWORD kTickMs = 15;           // how often the control block is looked at
constexpr DWORD kDeliveryTimeoutMs = 5000;

spy::LogControl* g_control = nullptr;

// What the hooks look at, set while they are installed.
HWND g_target = nullptr;
bool g_with_children = false;
uint64_t g_start_tick = 0;

class Queue {
 public:
  Queue() { InitializeCriticalSectionAndSpinCount(&lock_, 4000); }
  void Add(spy::LogEntry entry) {
    EnterCriticalSection(&lock_);
    if (entries_.size() >= kQueueLimit)
      ++lost_;
    else
      entries_.push_back(std::move(entry));
    LeaveCriticalSection(&lock_);
  }
  void TakeAll(std::deque<spy::LogEntry>* out) {
    EnterCriticalSection(&lock_);
    for (auto& e : entries_) out->push_back(std::move(e));
    entries_.clear();
    LeaveCriticalSection(&lock_);
  }
  void Lose(uint64_t n) {
    EnterCriticalSection(&lock_);
    lost_ += n;
    LeaveCriticalSection(&lock_);
  }
  uint64_t lost() {
    EnterCriticalSection(&lock_);
    const uint64_t n = lost_;
    LeaveCriticalSection(&lock_);
    return n;
  }

 private:
  CRITICAL_SECTION lock_;
  std::deque<spy::LogEntry> entries_;
  uint64_t lost_ = 0;
};

Queue* g_queue = nullptr;

bool Logged(HWND hwnd) {
  return hwnd && (hwnd == g_target || (g_with_children && IsChild(g_target, hwnd)));
}

uint64_t Number(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

std::string Gbk(const std::wstring& wide) {
  const int n = WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string gbk(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(), n, nullptr, nullptr);
  return gbk;
}

// Copies what lies at the address, as far as it can be read: a parameter
// is the caller's word, and a bad pointer in it must not fault here.
bool ReadHere(const void* from, void* to, size_t size) {
  SIZE_T got = 0;
  return ReadProcessMemory(GetCurrentProcess(), from, to, size, &got) && got == size;
}

// A text parameter in the character set the procedure was called with, as GBK.
std::string TextOf(bool unicode, LPARAM text, size_t limit) {
  if (!text) return {};
  std::wstring wide;
  if (unicode) {
    const auto* w = reinterpret_cast<const wchar_t*>(text);
    wchar_t c = 0;
    while (wide.size() < limit && ReadHere(w + wide.size(), &c, sizeof(c)) && c) wide.push_back(c);
  } else {
    const auto* a = reinterpret_cast<const char*>(text);
    std::string narrow;
    char c = 0;
    while (narrow.size() < limit && ReadHere(a + narrow.size(), &c, 1) && c) narrow.push_back(c);
    const int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    wide.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide.data(), n);
  }
  return Gbk(wide);
}

spy::LogEntry Entry(HWND hwnd, UINT message, WPARAM w, LPARAM l, spy::Delivery delivery) {
  spy::LogEntry e;
  e.time_ms = GetTickCount64() - g_start_tick;
  e.window = Number(hwnd);
  e.message = message;
  e.wparam = static_cast<uint64_t>(w);
  e.lparam = static_cast<uint64_t>(l);
  e.delivery = delivery;
  STYLESTRUCT styles{};
  if ((message == WM_STYLECHANGING || message == WM_STYLECHANGED) && l &&
      ReadHere(reinterpret_cast<const void*>(l), &styles, sizeof(styles))) {
    e.style_old = styles.styleOld;
    e.style_new = styles.styleNew;
  }
  return e;
}

// The posted message the window's thread took last, until its procedure
// is called with it: a posted message is logged once, when it is taken,
// not again as a call of the procedure.
struct Taken {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};
thread_local Taken t_taken;

LRESULT CALLBACK GetMsgProc(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && w == PM_REMOVE && l) {
    const DWORD error = GetLastError();
    const auto* m = reinterpret_cast<const MSG*>(l);
    t_taken = {};
    if (Logged(m->hwnd)) {
      g_queue->Add(Entry(m->hwnd, m->message, m->wParam, m->lParam, spy::Delivery::kPosted));
      t_taken = {m->hwnd, m->message, m->wParam, m->lParam};
    }
    SetLastError(error);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

// The logged windows' own procedures, each window's procedure replaced by
// one of ours that logs the call and its answer and calls it. Hooks on the
// window's thread would see the same calls, but under Wine every call of a
// thread hook is several requests to the Wine server; a procedure of ours
// costs the call a lookup here. A window's record stays while the window
// lives: a procedure of ours may still be running when logging ends, or be
// kept by a subclass the program put over ours meanwhile.
struct Subclass {
  HWND hwnd = nullptr;
  WNDPROC original = nullptr;
  bool unicode = true;
  bool replaced = false;  // our procedure is the window's now
  bool kept = false;      // another was put over ours: ours stays in its chain for good
};

constexpr size_t kMaxWindows = 1024;

class Subclasses {
 public:
  // The procedure our procedure calls for the window.
  WNDPROC Original(HWND hwnd) {
    AcquireSRWLockShared(&lock_);
    const Subclass* record = Find(hwnd);
    const WNDPROC original = record ? record->original : nullptr;
    ReleaseSRWLockShared(&lock_);
    return original;
  }
  void Replace(HWND hwnd) {
    AcquireSRWLockExclusive(&lock_);
    Subclass* r = Find(hwnd);
    if (!r) r = Find(nullptr);  // the record of a window that is gone
    if (!r && count_ < kMaxWindows) r = &records_[count_++];
    for (size_t i = 0; !r && i < count_; ++i)  // full: a window gone unnoticed
      if (!records_[i].replaced && !records_[i].kept && !IsWindow(records_[i].hwnd)) r = &records_[i];
    if (r && r->hwnd != hwnd) *r = Subclass{hwnd};
    // A kept one logs from where it is: put over again, it would call itself.
    if (r && !r->replaced && !r->kept) {
      r->unicode = IsWindowUnicode(hwnd) != FALSE;
      const WNDPROC now = Procedure(*r);
      if (now != Ours(*r)) {
        // Known before the first call can reach ours.
        r->original = now;
        const LONG_PTR value = reinterpret_cast<LONG_PTR>(Ours(*r));
        r->replaced = now && (r->unicode ? SetWindowLongPtrW(hwnd, GWLP_WNDPROC, value)
                                         : SetWindowLongPtrA(hwnd, GWLP_WNDPROC, value)) != 0;
      }
    }
    ReleaseSRWLockExclusive(&lock_);
  }
  // The window is gone (its last message is handled): its record is free.
  void Forget(HWND hwnd) {
    AcquireSRWLockExclusive(&lock_);
    if (Subclass* r = Find(hwnd)) *r = Subclass{};
    ReleaseSRWLockExclusive(&lock_);
  }
  // Each window's own procedure back where ours still is the window's.
  void RestoreAll() {
    AcquireSRWLockExclusive(&lock_);
    for (size_t i = 0; i < count_; ++i) {
      Subclass& r = records_[i];
      if (!r.replaced) continue;
      r.replaced = false;
      if (!IsWindow(r.hwnd)) continue;
      if (Procedure(r) != Ours(r)) {
        r.kept = true;
        continue;
      }
      const LONG_PTR value = reinterpret_cast<LONG_PTR>(r.original);
      if (r.unicode)
        SetWindowLongPtrW(r.hwnd, GWLP_WNDPROC, value);
      else
        SetWindowLongPtrA(r.hwnd, GWLP_WNDPROC, value);
    }
    ReleaseSRWLockExclusive(&lock_);
  }

 private:
  static WNDPROC Ours(const Subclass& r);
  static WNDPROC Procedure(const Subclass& r) {
    return reinterpret_cast<WNDPROC>(r.unicode ? GetWindowLongPtrW(r.hwnd, GWLP_WNDPROC)
                                               : GetWindowLongPtrA(r.hwnd, GWLP_WNDPROC));
  }
  Subclass* Find(HWND hwnd) {
    for (size_t i = 0; i < count_; ++i)
      if (records_[i].hwnd == hwnd) return &records_[i];
    return nullptr;
  }
  SRWLOCK lock_ = SRWLOCK_INIT;
  Subclass records_[kMaxWindows];
  size_t count_ = 0;
};

Subclasses* g_subclasses = nullptr;
volatile LONG g_logging = 0;  // whether our procedures log, or only call on

LRESULT Logging(HWND hwnd, UINT message, WPARAM w, LPARAM l, bool unicode_proc) {
  const WNDPROC original = g_subclasses->Original(hwnd);
  auto call = [&] {
    if (!original) return unicode_proc ? DefWindowProcW(hwnd, message, w, l) : DefWindowProcA(hwnd, message, w, l);
    const LRESULT result = unicode_proc ? CallWindowProcW(original, hwnd, message, w, l)
                                        : CallWindowProcA(original, hwnd, message, w, l);
    if (message == WM_NCDESTROY) g_subclasses->Forget(hwnd);
    return result;
  };
  if (!g_logging || !Logged(hwnd)) return call();
  const Taken& taken = t_taken;
  if (taken.hwnd == hwnd && taken.message == message && taken.wparam == w && taken.lparam == l) {
    t_taken = {};  // the posted one, logged when it was taken
    return call();
  }
  const DWORD error = GetLastError();
  spy::LogEntry sent = Entry(hwnd, message, w, l, spy::Delivery::kSent);
  if (message == WM_SETTEXT) sent.text = TextOf(unicode_proc, l, 4096);
  g_queue->Add(std::move(sent));
  SetLastError(error);
  const LRESULT result = call();
  const DWORD after = GetLastError();
  spy::LogEntry answer = Entry(hwnd, message, w, l, spy::Delivery::kReturned);
  answer.result = static_cast<int64_t>(result);
  if (message == WM_GETTEXT && result > 0) answer.text = TextOf(unicode_proc, l, static_cast<size_t>(result));
  if (message == WM_SETTEXT) {
    // What the window holds now.
    wchar_t held[4096];
    const int n = InternalGetWindowText(hwnd, held, 4096);
    answer.text = Gbk(std::wstring(held, static_cast<size_t>(n > 0 ? n : 0)));
  }
  g_queue->Add(std::move(answer));
  SetLastError(after);
  return result;
}

LRESULT CALLBACK LoggingW(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return Logging(hwnd, message, w, l, true); }
LRESULT CALLBACK LoggingA(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return Logging(hwnd, message, w, l, false); }

WNDPROC Subclasses::Ours(const Subclass& r) { return r.unicode ? LoggingW : LoggingA; }

BOOL CALLBACK ReplaceChild(HWND child, LPARAM) {
  g_subclasses->Replace(child);
  return TRUE;
}

// What logs the window: our procedure in place of the window's (and its
// children's, when they count) for the calls, a hook on its thread for
// the posted messages it takes.
class Hooks {
 public:
  bool installed() const { return hook_ != nullptr; }
  HWND target() const { return target_; }
  void Install(HWND target, uint64_t start_tick) {
    const DWORD thread = GetWindowThreadProcessId(target, nullptr);
    if (!thread) return;
    g_target = target;
    g_start_tick = start_tick;
    target_ = target;
    // A thread of this process: the hook needs no module named.
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, GetMsgProc, nullptr, thread);
    if (!hook_) return;
    g_subclasses->Replace(target);
    g_logging = 1;
  }
  // Children that came since are logged too, while they count.
  void Follow(bool with_children) {
    g_with_children = with_children;
    if (with_children) EnumChildWindows(target_, ReplaceChild, 0);
  }
  void Remove() {
    g_logging = 0;
    g_subclasses->RestoreAll();
    UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    target_ = nullptr;
  }

 private:
  HHOOK hook_ = nullptr;
  HWND target_ = nullptr;
};

// Follows the control block: hooks while a log takes entries, none
// otherwise, and hands over what the hooks queued.
DWORD WINAPI Run(void*) {
  const DWORD pid = GetCurrentProcessId();
  Hooks hooks;
  std::deque<spy::LogEntry> pending;
  for (;;) {
    Sleep(kTickMs);
    const HWND receiver = reinterpret_cast<HWND>(static_cast<intptr_t>(g_control->receiver));
    const HWND target = reinterpret_cast<HWND>(static_cast<intptr_t>(g_control->target));
    const bool wanted = g_control->armed && receiver && IsWindow(receiver) && target && IsWindow(target);
    if (hooks.installed() && (!wanted || hooks.target() != target)) hooks.Remove();
    if (wanted && !hooks.installed()) hooks.Install(target, g_control->start_tick);
    if (hooks.installed()) hooks.Follow(g_control->with_children != 0);
    g_control->hooked = hooks.installed() ? 1 : 0;
    g_queue->TakeAll(&pending);
    if (!wanted) {
      pending.clear();  // nobody to take them
      continue;
    }
    // A log window that does not answer: what it cannot take in time is lost, and counted.
    if (pending.size() > kQueueLimit) {
      const size_t over = pending.size() - kQueueLimit;
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(over));
      g_queue->Lose(over);
    }
    while (!pending.empty()) {
      const size_t count = pending.size() < kBatchLimit ? pending.size() : kBatchLimit;
      std::vector<spy::LogEntry> part(std::make_move_iterator(pending.begin()),
                                      std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(count)));
      std::vector<uint8_t> batch;
      spy::EncodeLogBatch(pid, g_queue->lost(), part, &batch);
      COPYDATASTRUCT message{spy::kLogBatchKind, static_cast<DWORD>(batch.size()), batch.data()};
      DWORD_PTR answer = 0;
      if (!SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message),
                               SMTO_NORMAL | SMTO_ABORTIFHUNG, kDeliveryTimeoutMs, &answer)) {
        // Kept for the next try, as many as the queue may hold.
        for (size_t i = 0; i < count; ++i) pending[i] = std::move(part[i]);
        break;
      }
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
    }
  }
}

DWORD WINAPI Start(void*) {
  // Procedures of ours may stay in a window's chain: the library stays for
  // the life of the process.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&Start), &self);
  const std::wstring name = spy::kLogControlName + std::to_wstring(GetCurrentProcessId());
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str());
  if (!mapping) return 1;
  g_control = static_cast<spy::LogControl*>(
      MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(spy::LogControl)));
  if (!g_control) return 1;
  g_queue = new Queue;
  g_subclasses = new Subclasses;
  return Run(nullptr);
}

}  // namespace

// Nothing is hooked under the loader lock: a thread of the library does it.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    if (HANDLE thread = CreateThread(nullptr, 0, Start, nullptr, 0, nullptr)) CloseHandle(thread);
  }
  return TRUE;
}
