// MsgLog32.dll / MsgLog64.dll, the message log's side inside the target:
// put into the logged window's process by Korrin (or by the helper of this
// architecture), it watches the control block Korrin shares with this
// process. While a log window takes entries it hooks the logged window's
// thread (WH_CALLWNDPROC and WH_CALLWNDPROCRET for sent messages and their
// answers, WH_GETMESSAGE for posted ones), copies each of the window's
// messages into a bounded queue and goes on; a thread of the library hands
// the queue to the log window in batches. A message is never altered or
// held back; when the queue is full the entries are counted as lost. The
// hooks go as soon as the log closes or its window is gone (Korrin ended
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

HMODULE g_module = nullptr;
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

// Whether a hook sees the receiver's copy of a pointer parameter, as on
// Windows. Wine hands hooks the parameters of another process's message as
// that process sent them: read here they would be some other memory, so a
// sent text is taken from the window once it is handled instead.
bool g_parameters_are_ours = true;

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

// A text parameter of the window's own character set, as GBK.
std::string TextOf(HWND hwnd, LPARAM text, size_t limit) {
  if (!text) return {};
  std::wstring wide;
  if (IsWindowUnicode(hwnd)) {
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

LRESULT CALLBACK CallWndProc(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && l) {
    const DWORD error = GetLastError();
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
    if (Logged(m->hwnd)) {
      spy::LogEntry e = Entry(m->hwnd, m->message, m->wParam, m->lParam, spy::Delivery::kSent);
      // The text the window holds now: a sent text's pointer may be the
      // sender's own (Wine hands hooks the parameters of another process's
      // message as they were sent), and reading the window itself sends no
      // message.
      if (m->message == WM_SETTEXT) {
        wchar_t held[4096];
        const int n = InternalGetWindowText(m->hwnd, held, 4096);
        e.text = Gbk(std::wstring(held, static_cast<size_t>(n > 0 ? n : 0)));
      }
      g_queue->Add(std::move(e));
    }
    SetLastError(error);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

LRESULT CALLBACK CallWndRetProc(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && l) {
    const DWORD error = GetLastError();
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(l);
    if (Logged(m->hwnd)) {
      spy::LogEntry e = Entry(m->hwnd, m->message, m->wParam, m->lParam, spy::Delivery::kReturned);
      e.result = static_cast<int64_t>(m->lResult);
      if (m->message == WM_GETTEXT && m->lResult > 0)
        e.text = TextOf(m->hwnd, m->lParam, static_cast<size_t>(m->lResult));
      // The text the window holds now: a sent text's pointer may be the
      // sender's own (Wine hands hooks the parameters of another process's
      // message as they were sent), and reading the window itself sends no
      // message.
      if (m->message == WM_SETTEXT) {
        wchar_t held[4096];
        const int n = InternalGetWindowText(m->hwnd, held, 4096);
        e.text = Gbk(std::wstring(held, static_cast<size_t>(n > 0 ? n : 0)));
      }
      g_queue->Add(std::move(e));
    }
    SetLastError(error);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

LRESULT CALLBACK GetMsgProc(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && w == PM_REMOVE && l) {
    const DWORD error = GetLastError();
    const auto* m = reinterpret_cast<const MSG*>(l);
    if (Logged(m->hwnd)) g_queue->Add(Entry(m->hwnd, m->message, m->wParam, m->lParam, spy::Delivery::kPosted));
    SetLastError(error);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

class Hooks {
 public:
  bool installed() const { return !hooks_.empty(); }
  HWND target() const { return target_; }
  void Install(HWND target, bool with_children, uint64_t start_tick) {
    const DWORD thread = GetWindowThreadProcessId(target, nullptr);
    if (!thread) return;
    g_target = target;
    g_with_children = with_children;
    g_start_tick = start_tick;
    target_ = target;
    const struct {
      int kind;
      HOOKPROC proc;
    } kinds[] = {{WH_CALLWNDPROC, CallWndProc}, {WH_CALLWNDPROCRET, CallWndRetProc}, {WH_GETMESSAGE, GetMsgProc}};
    for (const auto& k : kinds)
      if (HHOOK h = SetWindowsHookExW(k.kind, k.proc, g_module, thread)) hooks_.push_back(h);
  }
  void Remove() {
    for (HHOOK h : hooks_) UnhookWindowsHookEx(h);
    hooks_.clear();
    target_ = nullptr;
  }

 private:
  std::vector<HHOOK> hooks_;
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
    if (wanted && !hooks.installed()) hooks.Install(target, g_control->with_children != 0, g_control->start_tick);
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
  // The hooks point into this library: it stays for the life of the process.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&Start), &g_module);
  const std::wstring name = spy::kLogControlName + std::to_wstring(GetCurrentProcessId());
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str());
  if (!mapping) return 1;
  g_control = static_cast<spy::LogControl*>(
      MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(spy::LogControl)));
  if (!g_control) return 1;
  g_queue = new Queue;
  g_parameters_are_ours = !GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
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
