// MsgLog32.dll / MsgLog64.dll, the message log's side inside the target:
// put into the logged window's process by Korrin (or by the helper of this
// architecture), it follows the control block Korrin shares with this
// process. While a log window takes entries, the logged window's procedure
// (and its children's, when they count) is wrapped by one of ours that
// copies each call and its answer, and DispatchMessage, hooked inline,
// copies each posted message the program dispatches to it (where it cannot
// be hooked, a hook on the window's thread copies each one it takes); the
// copies go into a bounded queue and a thread of the library hands the
// queue to the log window in batches. A message is never altered or held
// back; when the queue is full the entries are counted as lost. The
// windows get their own procedures back (and a thread hook goes) as soon
// as the log closes or its window is gone (Korrin ended or killed); the
// dispatch hooks stay and only call on: the target goes on as if nothing
// had been.
//
// This code runs inside someone else's program. Nothing it does may throw
// into the program (every procedure and hook of ours catches at its edge and
// counts a failure as a loss), allocate without bound (the queue is bounded
// in entries and in bytes, an entry counted at what it holds, every text
// read is capped), take much of the stack of the thread it is called on
// (its texts are read into the heap, never into buffers on the stack), read
// the caller's memory but through a guarded read, or wait on the program:
// the library's thread sleeps on events and never on a window. A record of
// a wrapped window stays until the window is gone, so that a call that took
// our procedure's address before the window got its own back still reaches
// the window's own procedure.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/host_queue.h"
#include "core/in_host.h"
#include "core/inline_hook.h"
#include "core/srw_lock.h"
#include "core/thread_slot.h"
#include "spy/message_log_wire.h"

namespace {

// What the queue may hold while Korrin does not take it, the batch on its
// way included; beyond this entries are lost, and counted. An entry counts
// at what it holds: its record and its text's room. With the batch's bytes
// on their way and a text being read, the library holds at most about
// 12 MB for the log, whatever the program does.
constexpr core::QueueBounds kQueueBounds{50000, 8 * 1024 * 1024};
// A batch at most: entries and bytes.
constexpr core::QueueBounds kBatchBounds{4000, 1024 * 1024};
constexpr DWORD kDeliveryTimeoutMs = 5000;
// Once woken by a new entry, the thread lets entries gather this long.
constexpr DWORD kGatherMs = 10;
// A batch Korrin did not take is offered again after this long.
constexpr DWORD kRetryMs = 100;
// Children made since are looked for this often while children count.
constexpr DWORD kFollowChildrenMs = 500;
// How often Korrin's window is looked at while logging, when Korrin's
// process cannot be waited on (it runs at another integrity level).
constexpr DWORD kReceiverCheckMs = 1000;
// How long a window's own thread is given to take its procedure back.
constexpr DWORD kUnwrapTimeoutMs = 500;

spy::LogControl* g_control = nullptr;
HANDLE g_control_mapping = nullptr;  // kept: see Run

// What the wrapped procedures and the hook look at, set while logging.
std::atomic<HWND> g_target{nullptr};
std::atomic<bool> g_with_children{false};
std::atomic<bool> g_logging{false};  // whether our procedures log, or only call on
uint64_t g_start_tick = 0;

// The entries not yet handed over, shared by the window threads and the
// library's thread.
core::HostQueue<spy::LogEntry>* g_queue = nullptr;

void Add(spy::LogEntry&& entry) noexcept {
  const size_t bytes = spy::MessageLog::EntryBytes(entry);
  g_queue->Add(std::move(entry), bytes);
}

bool Logged(HWND hwnd) {
  const HWND target = g_target.load(std::memory_order_relaxed);
  return hwnd && target && (hwnd == target || (g_with_children.load(std::memory_order_relaxed) && IsChild(target, hwnd)));
}

uint64_t Number(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// GBK of a text, cut whole characters short of the entry's limit.
std::string Gbk(const wchar_t* wide, size_t length) {
  std::string gbk;
  if (length == 0) return gbk;
  const int n = WideCharToMultiByte(936, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return gbk;
  gbk.resize(static_cast<size_t>(n));
  WideCharToMultiByte(936, 0, wide, static_cast<int>(length), gbk.data(), n, nullptr, nullptr);
  if (gbk.size() > spy::kLogTextLimit) {
    size_t cut = 0;
    while (cut < spy::kLogTextLimit) {
      const size_t step = static_cast<unsigned char>(gbk[cut]) >= 0x81 ? 2 : 1;
      if (cut + step > spy::kLogTextLimit) break;
      cut += step;
    }
    gbk.resize(cut);
    gbk.shrink_to_fit();  // what the entry holds is what it is counted at
  }
  return gbk;
}

// Characters at the address up to a zero or `limit` of them, as far as
// they can be read: a parameter is the caller's word, and a bad pointer in
// it must not fault here. Read a page at a time (a text may end just
// before memory that cannot be read), straight into the heap: the thread
// we are called on may have little stack left.
template <typename Char>
std::basic_string<Char> ReadZeroEnded(const Char* at, size_t limit) {
  constexpr size_t kPage = 4096;
  std::basic_string<Char> text;
  while (text.size() < limit) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(at + text.size());
    size_t chars = (kPage - from % kPage) / sizeof(Char);
    if (chars == 0) chars = 1;  // a character across two pages
    if (chars > limit - text.size()) chars = limit - text.size();
    const size_t start = text.size();
    text.resize(start + chars);
    if (!core::GuardedRead(&text[start], reinterpret_cast<const void*>(from), chars * sizeof(Char))) {
      text.resize(start);
      break;
    }
    const size_t zero = text.find(Char(0), start);
    if (zero != std::basic_string<Char>::npos) {
      text.resize(zero);
      break;
    }
  }
  return text;
}

// A text parameter in the character set the procedure was called with, as
// GBK, at most `limit` characters of it (never more than an entry carries).
std::string TextOf(bool unicode, LPARAM address, size_t limit) {
  if (!address) return {};
  if (limit > spy::kLogTextLimit) limit = spy::kLogTextLimit;
  if (unicode) {
    const std::wstring wide = ReadZeroEnded(reinterpret_cast<const wchar_t*>(address), limit);
    return Gbk(wide.data(), wide.size());
  }
  const std::string narrow = ReadZeroEnded(reinterpret_cast<const char*>(address), limit);
  const int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide.data(), n);
  return Gbk(wide.data(), wide.size());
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
      core::GuardedValue(reinterpret_cast<const void*>(l), &styles)) {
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
core::ThreadSlot<Taken> g_taken;

// A posted message the thread took (or is dispatching), logged once; the
// window's procedure, when ours, then knows it by `g_taken`.
void NotePosted(const MSG& m) noexcept {
  const DWORD error = GetLastError();
  if (Taken* stale = g_taken.Peek()) *stale = {};
  if (Logged(m.hwnd)) {
    // A thread's slot is made when it first dispatches to a logged window,
    // not for every thread of the program that dispatches anything.
    Taken* taken = g_taken.Get();
    try {
      Add(Entry(m.hwnd, m.message, m.wParam, m.lParam, spy::Delivery::kPosted));
      if (taken) *taken = {m.hwnd, m.message, m.wParam, m.lParam};
    } catch (...) {
      g_queue->Lose(1);
    }
  }
  SetLastError(error);
}

// Posted messages are seen where the program dispatches them:
// DispatchMessageW and DispatchMessageA are hooked inline, once, and stay
// hooked for the life of the process (doing nothing but call on while no
// log takes entries). A thread hook would see them where the thread takes
// them, but under Wine every message a hooked thread takes costs a round
// trip to the Wine server for the hook (a posted message took four times
// as long). Where the functions cannot be hooked, a GetMessage hook on the
// logged window's thread does the work instead. Messages a program takes
// and never dispatches (a key an accelerator or a dialog's keyboard
// handling eats) reach no window's procedure and are not logged.
using DispatchFunction = LRESULT(WINAPI*)(const MSG*);
DispatchFunction g_dispatch_w = nullptr;
DispatchFunction g_dispatch_a = nullptr;

LRESULT Dispatching(const MSG* message, DispatchFunction original) {
  MSG m;
  if (!g_logging.load(std::memory_order_relaxed) || !core::GuardedValue(message, &m)) return original(message);
  NotePosted(m);
  const LRESULT result = original(message);
  // Dispatched: a later call of the procedure with the same values is
  // another message (sent from the procedure, say).
  if (Taken* taken = g_taken.Peek()) *taken = {};
  return result;
}

LRESULT WINAPI DispatchingW(const MSG* message) { return Dispatching(message, g_dispatch_w); }
LRESULT WINAPI DispatchingA(const MSG* message) { return Dispatching(message, g_dispatch_a); }

// Whether the dispatch hooks are in: tried once, on the first log.
bool DispatchHooked() {
  static int state = 0;  // 0 not tried, 1 in, 2 cannot be
  if (state == 0) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    void* w = user32 ? reinterpret_cast<void*>(GetProcAddress(user32, "DispatchMessageW")) : nullptr;
    void* a = user32 ? reinterpret_cast<void*>(GetProcAddress(user32, "DispatchMessageA")) : nullptr;
    const bool in = w && a &&
                    core::InstallInlineHooks({{w, reinterpret_cast<void*>(&DispatchingW), reinterpret_cast<void**>(&g_dispatch_w)},
                                              {a, reinterpret_cast<void*>(&DispatchingA), reinterpret_cast<void**>(&g_dispatch_a)}});
    state = in ? 1 : 2;
  }
  return state == 1;
}

LRESULT CALLBACK GetMsgProc(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && w == PM_REMOVE && l) {
    MSG m;
    if (core::GuardedValue(reinterpret_cast<const MSG*>(l), &m)) NotePosted(m);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

// The logged windows' own procedures, each window's procedure replaced by
// one of ours that logs the call and its answer and calls it. Hooks on the
// window's thread would see the same calls, but under Wine every call of a
// thread hook is several requests to the Wine server; a procedure of ours
// costs the call a lookup here. A window's record stays while ours may be
// called for it: while ours is its procedure, for good once the program
// put another over ours (ours then stays in that chain, only calling on),
// and after the window got its own back, for a call that took our address
// before (a dispatch under way, a copy the program keeps); it is freed
// when the window is gone.
struct Subclass {
  HWND hwnd = nullptr;
  WNDPROC original = nullptr;
  bool unicode = true;
  bool replaced = false;  // our procedure is the window's now
  bool kept = false;      // another was put over ours: ours stays in its chain for good
  bool retired = false;   // the window has its own procedure back; ours only calls on, if called
};

constexpr size_t kMaxWindows = 1024;

LRESULT CALLBACK LoggingW(HWND hwnd, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK LoggingA(HWND hwnd, UINT message, WPARAM w, LPARAM l);

// Sent to a wrapped window to have its own thread give it its procedure
// back, with kUnwrapMagic as wParam; never logged, never passed on.
UINT g_unwrap_message = 0;
constexpr WPARAM kUnwrapMagic = 0x4B4F5252;

class Subclasses {
 public:
  // The procedure our procedure calls for the window: the one ours took
  // its place from, or, for a window we hold no record of (a program that
  // keeps one "old procedure" for several windows may call ours for any of
  // them), the window's class procedure, as if ours were not there.
  WNDPROC Original(HWND hwnd, bool unicode) {
    {
      core::SharedLock hold(&lock_);
      if (const Subclass* r = Find(hwnd)) return r->original;
    }
    return reinterpret_cast<WNDPROC>(unicode ? GetClassLongPtrW(hwnd, GCLP_WNDPROC)
                                             : GetClassLongPtrA(hwnd, GCLP_WNDPROC));
  }

  // Ours in place of the window's procedure, in one exchange: what the
  // exchange gives back is the procedure ours calls, even when the program
  // set one a moment before. Calls that reach ours meanwhile wait for the
  // record on its lock. A full table leaves the window unwrapped.
  void Replace(HWND hwnd) {
    bool full = false;
    {
      core::SharedLock hold(&lock_);
      const Subclass* r = Find(hwnd);
      if (r && (r->replaced || r->kept)) return;
      full = !r && free_ == 0 && count_ == kMaxWindows;
    }
    if (full) Sweep();
    core::ExclusiveLock hold(&lock_);
    Subclass* r = Find(hwnd);
    if (!r && free_ > 0) {
      r = Find(nullptr);
      --free_;
    }
    if (!r && count_ < kMaxWindows) r = &records_[count_++];
    if (!r || r->replaced || r->kept) return;
    *r = Subclass{hwnd};
    r->unicode = IsWindowUnicode(hwnd) != FALSE;
    const LONG_PTR ours = reinterpret_cast<LONG_PTR>(Ours(*r));
    const auto previous = reinterpret_cast<WNDPROC>(r->unicode ? SetWindowLongPtrW(hwnd, GWLP_WNDPROC, ours)
                                                               : SetWindowLongPtrA(hwnd, GWLP_WNDPROC, ours));
    if (!previous) {  // the window is gone, or not this process's
      Release(r);
      return;
    }
    r->original = previous;
    r->replaced = true;
  }

  // The window is gone (its last message is handled): its record is free.
  void Forget(HWND hwnd) noexcept {
    core::ExclusiveLock hold(&lock_);
    if (Subclass* r = Find(hwnd)) Release(r);
  }

  // On the window's own thread, asked by Unwrap: its own procedure back
  // where ours is still the window's; where the program put another over
  // ours, ours stays in that chain.
  void UnwrapHere(HWND hwnd) noexcept {
    core::ExclusiveLock hold(&lock_);
    Subclass* r = Find(hwnd);
    if (!r || !r->replaced) return;
    PutBack(r);
  }

  // Records of windows that are gone are freed (those kept for calls that
  // took our address before: nothing calls ours for a window that is gone).
  void Sweep() noexcept {
    core::ExclusiveLock hold(&lock_);
    for (size_t i = 0; i < count_; ++i)
      if (records_[i].hwnd && (records_[i].retired || records_[i].kept) && !IsWindow(records_[i].hwnd))
        Release(&records_[i]);
  }

  // Every window's own procedure back: each on its own thread where that
  // thread answers (nothing of the program runs between our look and our
  // exchange there), from here where it does not. Either way the record
  // stays, for a call already on its way into ours.
  void RestoreAll() {
    HWND windows[kMaxWindows];
    size_t n = 0;
    {
      core::SharedLock hold(&lock_);
      for (size_t i = 0; i < count_; ++i)
        if (records_[i].replaced) windows[n++] = records_[i].hwnd;
    }
    bool answering = true;
    for (size_t i = 0; i < n && answering; ++i) {
      DWORD_PTR ignored = 0;
      answering = SendMessageTimeoutW(windows[i], g_unwrap_message, kUnwrapMagic, 0, SMTO_ABORTIFHUNG,
                                      kUnwrapTimeoutMs, &ignored) != 0 ||
                  !IsWindow(windows[i]);
    }
    core::ExclusiveLock hold(&lock_);
    for (size_t i = 0; i < count_; ++i)
      if (records_[i].replaced) PutBack(&records_[i]);
  }

 private:
  static WNDPROC Ours(const Subclass& r) { return r.unicode ? LoggingW : LoggingA; }
  static WNDPROC Exchange(const Subclass& r, WNDPROC procedure) {
    const LONG_PTR value = reinterpret_cast<LONG_PTR>(procedure);
    return reinterpret_cast<WNDPROC>(r.unicode ? SetWindowLongPtrW(r.hwnd, GWLP_WNDPROC, value)
                                               : SetWindowLongPtrA(r.hwnd, GWLP_WNDPROC, value));
  }
  // Under the exclusive lock.
  void PutBack(Subclass* r) {
    r->replaced = false;
    const WNDPROC now = reinterpret_cast<WNDPROC>(r->unicode ? GetWindowLongPtrW(r->hwnd, GWLP_WNDPROC)
                                                             : GetWindowLongPtrA(r->hwnd, GWLP_WNDPROC));
    if (!now) {  // gone
      Release(r);
      return;
    }
    if (now != Ours(*r)) {
      r->kept = true;
      return;
    }
    const WNDPROC previous = Exchange(*r, r->original);
    if (previous != Ours(*r) && previous) {
      // The program put its own over ours between the look and the
      // exchange (possible only from another of its threads): its
      // procedure goes back on top, and ours stays in its chain.
      Exchange(*r, previous);
      r->kept = true;
      return;
    }
    // Nothing reaches ours for this window any more but a call that took
    // our address before: a dispatch under way on the window's thread
    // while we exchanged from here, or a copy the program keeps. The
    // record serves it the window's own procedure until the window goes.
    r->retired = true;
  }
  void Release(Subclass* r) noexcept {
    *r = Subclass{};
    ++free_;
  }
  Subclass* Find(HWND hwnd) {
    for (size_t i = 0; i < count_; ++i)
      if (records_[i].hwnd == hwnd) return &records_[i];
    return nullptr;
  }
  const Subclass* Find(HWND hwnd) const {
    for (size_t i = 0; i < count_; ++i)
      if (records_[i].hwnd == hwnd) return &records_[i];
    return nullptr;
  }

  SRWLOCK lock_ = SRWLOCK_INIT;
  Subclass records_[kMaxWindows];
  size_t count_ = 0;  // records in use or freed, from the start of the table
  size_t free_ = 0;   // freed records among them
};

Subclasses* g_subclasses = nullptr;

void NoteCall(HWND hwnd, UINT message, WPARAM w, LPARAM l, bool unicode) noexcept {
  try {
    spy::LogEntry sent = Entry(hwnd, message, w, l, spy::Delivery::kSent);
    if (message == WM_SETTEXT) sent.text = TextOf(unicode, l, spy::kLogTextLimit);
    Add(std::move(sent));
  } catch (...) {
    g_queue->Lose(1);
  }
}

void NoteAnswer(HWND hwnd, UINT message, WPARAM w, LPARAM l, bool unicode, LRESULT result) noexcept {
  try {
    spy::LogEntry answer = Entry(hwnd, message, w, l, spy::Delivery::kReturned);
    answer.result = static_cast<int64_t>(result);
    if (message == WM_GETTEXT && result > 0) answer.text = TextOf(unicode, l, static_cast<size_t>(result));
    if (message == WM_SETTEXT) {
      // What the window holds now (on the heap: see ReadZeroEnded).
      constexpr int kHeld = 4096;
      std::wstring held(kHeld, L'\0');
      const int n = InternalGetWindowText(hwnd, &held[0], kHeld);
      answer.text = Gbk(held.data(), static_cast<size_t>(n > 0 ? n : 0));
    }
    Add(std::move(answer));
  } catch (...) {
    g_queue->Lose(1);
  }
}

LRESULT Logging(HWND hwnd, UINT message, WPARAM w, LPARAM l, bool unicode) {
  if (message == g_unwrap_message && w == kUnwrapMagic) {
    g_subclasses->UnwrapHere(hwnd);
    return 0;
  }
  const WNDPROC original = g_subclasses->Original(hwnd, unicode);
  auto call = [&] {
    if (!original) return unicode ? DefWindowProcW(hwnd, message, w, l) : DefWindowProcA(hwnd, message, w, l);
    const LRESULT result =
        unicode ? CallWindowProcW(original, hwnd, message, w, l) : CallWindowProcA(original, hwnd, message, w, l);
    if (message == WM_NCDESTROY) g_subclasses->Forget(hwnd);
    return result;
  };
  if (!g_logging.load(std::memory_order_relaxed) || !Logged(hwnd)) return call();
  if (Taken* taken = g_taken.Peek()) {
    if (taken->hwnd == hwnd && taken->message == message && taken->wparam == w && taken->lparam == l) {
      *taken = {};  // the posted one, logged when it was taken
      return call();
    }
  }
  const DWORD error = GetLastError();
  NoteCall(hwnd, message, w, l, unicode);
  SetLastError(error);
  const LRESULT result = call();
  const DWORD after = GetLastError();
  NoteAnswer(hwnd, message, w, l, unicode, result);
  SetLastError(after);
  return result;
}

LRESULT CALLBACK LoggingW(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return Logging(hwnd, message, w, l, true); }
LRESULT CALLBACK LoggingA(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return Logging(hwnd, message, w, l, false); }

BOOL CALLBACK ReplaceChild(HWND child, LPARAM) {
  g_subclasses->Replace(child);
  return TRUE;
}

// What logs the window: our procedure in place of the window's (and its
// children's, when they count) for the calls, the dispatch hooks (or,
// where they cannot be, a hook on its thread) for the posted messages.
class Hooks {
 public:
  bool installed() const { return installed_; }
  HWND target() const { return target_; }
  uint64_t token() const { return token_; }
  void Install(HWND target, uint64_t start_tick, uint64_t token) {
    const DWORD thread = GetWindowThreadProcessId(target, nullptr);
    if (!thread) return;
    g_start_tick = start_tick;
    g_subclasses->Sweep();
    if (!DispatchHooked()) {
      // A thread of this process: the hook needs no module named.
      hook_ = SetWindowsHookExW(WH_GETMESSAGE, GetMsgProc, nullptr, thread);
      if (!hook_) return;
    }
    installed_ = true;
    target_ = target;
    token_ = token;
    g_target = target;
    g_subclasses->Replace(target);
    g_logging = true;
  }
  // Children that came since are logged too, while they count.
  void Follow(bool with_children) {
    g_with_children = with_children;
    if (with_children) EnumChildWindows(target_, ReplaceChild, 0);
  }
  void Remove() {
    g_logging = false;
    g_subclasses->RestoreAll();
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    installed_ = false;
    target_ = nullptr;
    token_ = 0;
    g_target = nullptr;
  }

 private:
  bool installed_ = false;
  HHOOK hook_ = nullptr;
  HWND target_ = nullptr;
  uint64_t token_ = 0;
};

// Korrin's process, waited on beside the events: its end takes the hooks
// away at once. Where it cannot be opened (another integrity level), its
// window is looked at now and then instead.
class Receiver {
 public:
  ~Receiver() { Close(); }
  void Follow(HWND receiver) {
    if (receiver == window_) return;
    Close();
    window_ = receiver;
    DWORD pid = 0;
    if (receiver && GetWindowThreadProcessId(receiver, &pid) && pid)
      process_ = OpenProcess(SYNCHRONIZE, FALSE, pid);
  }
  HANDLE process() const { return process_; }

 private:
  void Close() {
    if (process_) CloseHandle(process_);
    process_ = nullptr;
    window_ = nullptr;
  }
  HWND window_ = nullptr;
  HANDLE process_ = nullptr;
};

// Follows the control block: hooks while a log takes entries, none
// otherwise, and hands over what the hooks queued. It sleeps until Korrin
// changes the block, an entry arrives, Korrin's process ends, or, while
// logging, it is time to look for new children or to offer a batch again.
// A block of another version than this library's is left alone, as if no
// log took entries.
void Run(HANDLE block_changed, const std::wstring& block_name) {
  Hooks hooks;
  Receiver korrin;
  core::Batch<spy::LogEntry> batch;  // taken from the queue, not yet delivered
  for (;;) {
    HANDLE events[3] = {block_changed, g_queue->wake(), korrin.process()};
    const DWORD count = korrin.process() ? 3 : 2;
    DWORD timeout = INFINITE;
    if (hooks.installed()) {
      if (!korrin.process()) timeout = kReceiverCheckMs;
      if (g_with_children.load()) timeout = kFollowChildrenMs;
      // A batch Korrin did not take is offered again after a while; entries
      // that came during the last round are handed over at once.
      if (!batch.empty())
        timeout = kRetryMs;
      else if (!g_queue->empty())
        timeout = 0;
    }
    if (WaitForMultipleObjects(count, events, FALSE, timeout) == WAIT_OBJECT_0 + 1) Sleep(kGatherMs);
    // Opened late when Korrin made the block after the library was loaded
    // (a log that gave up on a slow start and was asked for again), and
    // tried again at each change while it cannot be had: each try leaves
    // nothing open. The one that works keeps its handle for the life of
    // the process, so that a later log of Korrin's opens this same block.
    if (!g_control)
      g_control = static_cast<spy::LogControl*>(
          core::MapPeerBlock(block_name.c_str(), sizeof(spy::LogControl), false, &g_control_mapping));
    if (!g_control) continue;
    const HWND receiver = reinterpret_cast<HWND>(static_cast<intptr_t>(g_control->receiver));
    const HWND target = reinterpret_cast<HWND>(static_cast<intptr_t>(g_control->target));
    const uint64_t token = g_control->token;
    // A window handle outlives its process's end for a moment, and may then
    // be used again for another's: Korrin's end is taken from its process.
    const bool korrin_ended = korrin.process() && WaitForSingleObject(korrin.process(), 0) == WAIT_OBJECT_0;
    const bool wanted = g_control->version == spy::kLogControlVersion && g_control->armed && token &&
                        !korrin_ended && receiver && IsWindow(receiver) && target && IsWindow(target);
    if (hooks.installed() && (!wanted || hooks.target() != target || hooks.token() != token)) {
      hooks.Remove();
      // What the session's hooks queued is not the next one's.
      g_queue->Drop(&batch);
      g_queue->DropQueued();
    }
    if (wanted && !hooks.installed()) {
      g_queue->ResetLost();  // a session counts its own losses
      hooks.Install(target, g_control->start_tick, token);
    }
    if (hooks.installed()) hooks.Follow(g_control->with_children != 0);
    korrin.Follow(wanted ? receiver : nullptr);
    g_control->hooked = hooks.installed() ? 1 : 0;
    g_control->hooked_for = hooks.installed() ? token : 0;
    if (!wanted) continue;
    const DWORD pid = GetCurrentProcessId();
    auto encode = [pid, token](const std::vector<spy::LogEntry>& entries, uint64_t lost, std::vector<uint8_t>* wire) {
      size_t size = 64;
      for (const spy::LogEntry& e : entries) size += 64 + e.text.size();
      wire->reserve(size);  // the batch's bytes once, not grown to twice their size
      spy::EncodeLogBatch(pid, token, lost, entries, wire);
    };
    auto send = [receiver](const std::vector<uint8_t>& wire) {
      return core::SendBatch(receiver, spy::kLogBatchKind, wire, kDeliveryTimeoutMs);
    };
    core::DeliverBatches(*g_queue, &batch, kBatchBounds, encode, send);  // a batch not taken waits in `batch`
  }
}

DWORD WINAPI Start(void*) {
  try {
    // Procedures of ours may stay in a window's chain: the library stays for
    // the life of the process.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&Start), &self);
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    g_unwrap_message = RegisterWindowMessageW(L"KorrinMessageLogUnwrap");
    g_queue = new (std::nothrow) core::HostQueue<spy::LogEntry>(kQueueBounds);
    g_subclasses = new (std::nothrow) Subclasses;
    // Korrin makes the event with the block and sets it after each change;
    // made here when Korrin's has gone, so that a later log still wakes us.
    HANDLE block_changed = CreateEventW(nullptr, FALSE, FALSE, (spy::kLogWakeName + pid).c_str());
    // Without the guard no parameter's memory can be read: nothing is logged.
    if (!g_queue || !g_queue->wake() || !g_subclasses || !g_unwrap_message || !block_changed ||
        !core::InstallReadGuard())
      return 1;
    SetEvent(block_changed);  // look at the block once now
    Run(block_changed, spy::kLogControlName + pid);
  } catch (...) {
    // No memory to start with: the library stays idle and the program goes on.
  }
  return 1;
}

}  // namespace

// The spy's question about a window of this process (ProcedureQuery): two
// reads of the system, nothing allocated, nothing that can throw. A
// question of another layout than this library's is not answered.
extern "C" __declspec(dllexport) DWORD WINAPI KorrinReadProcedures(void* block) {
  auto* query = static_cast<spy::ProcedureQuery*>(block);
  if (!query || query->version != spy::kProcedureQueryVersion || query->size != sizeof(spy::ProcedureQuery)) return 0;
  const auto hwnd = reinterpret_cast<HWND>(static_cast<intptr_t>(query->window));
  if (!IsWindow(hwnd)) return 0;
  // Asked in the window's own character set: asked in the other, the
  // system answers with a handle that converts, not the procedure.
  const bool unicode = IsWindowUnicode(hwnd) != FALSE;
  query->window_procedure = static_cast<uint64_t>(static_cast<ULONG_PTR>(
      unicode ? GetWindowLongPtrW(hwnd, GWLP_WNDPROC) : GetWindowLongPtrA(hwnd, GWLP_WNDPROC)));
  query->class_procedure = static_cast<uint64_t>(unicode ? GetClassLongPtrW(hwnd, GCLP_WNDPROC)
                                                         : GetClassLongPtrA(hwnd, GCLP_WNDPROC));
  return 1;
}

// Nothing is hooked under the loader lock: a thread of the library does it.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (!g_taken.Init()) return TRUE;
    if (HANDLE thread = CreateThread(nullptr, 0, Start, nullptr, 0, nullptr)) CloseHandle(thread);
  } else if (reason == DLL_THREAD_DETACH) {
    g_taken.Free();
  }
  return TRUE;
}
