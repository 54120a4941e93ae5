// ESPI11.dll, the capture provider: loaded into the browser by Korrin's
// capture component, it hooks the process's Winsock send, recv, WSASend and
// WSARecv. While the capture is open (the control block Korrin shares with
// this process says so), each call's data is copied into a queue and the
// call goes on unchanged; a thread of the provider hands the queue to
// Korrin's capture window in batches, in order. While it is closed a call
// costs a flag test. A call is never altered, blocked or failed, and the
// caller's last error is kept.
#include <winsock2.h>
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "capture/capture_wire.h"
#include "capture/inline_hook.h"

namespace {

using SendFn = int(WSAAPI*)(SOCKET, const char*, int, int);
using RecvFn = int(WSAAPI*)(SOCKET, char*, int, int);
using WsaSendFn = int(WSAAPI*)(SOCKET, LPWSABUF, DWORD, LPDWORD, DWORD, LPWSAOVERLAPPED,
                               LPWSAOVERLAPPED_COMPLETION_ROUTINE);
using WsaRecvFn = int(WSAAPI*)(SOCKET, LPWSABUF, DWORD, LPDWORD, LPDWORD, LPWSAOVERLAPPED,
                               LPWSAOVERLAPPED_COMPLETION_ROUTINE);

SendFn g_send = nullptr;
RecvFn g_recv = nullptr;
WsaSendFn g_wsa_send = nullptr;
WsaRecvFn g_wsa_recv = nullptr;

capture::ControlBlock* g_control = nullptr;

// What the queue may hold while Korrin does not take it; beyond this the
// calls are counted as dropped.
constexpr size_t kQueueLimit = 16 * 1024 * 1024;
// A batch's data at most (a larger call goes alone).
constexpr size_t kBatchLimit = 1024 * 1024;
constexpr DWORD kDeliveryTimeoutMs = 5000;
// Once woken, the sender lets calls gather this long: fewer, larger batches,
// and the hooked calls seldom need to wake it.
constexpr DWORD kGatherMs = 10;

bool Armed() { return g_control && g_control->armed; }

struct Call {
  capture::CallKind kind;
  DWORD thread_id;
  uint64_t socket;
  DWORD flags;
  std::vector<unsigned char> data;
};

// The calls not yet handed over, shared by every hooked thread and the
// sender; the lock is held only to append or to take the lot.
class Outbox {
 public:
  Outbox() {
    // Held for a moment only: a contended lock spins rather than sleeping
    // in the system.
    InitializeCriticalSectionAndSpinCount(&lock_, 4000);
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  void Add(capture::CallKind kind, SOCKET socket, DWORD flags, std::vector<unsigned char> data) {
    EnterCriticalSection(&lock_);
    // The sender takes the whole queue when it wakes: only the first call
    // into an empty queue needs to wake it (an event costs a trip to the
    // system, a call of its own).
    const bool wake = calls_.empty();
    if (bytes_ + data.size() + capture::kCallOverhead > kQueueLimit) {
      ++dropped_;
    } else {
      bytes_ += data.size() + capture::kCallOverhead;
      calls_.push_back({kind, GetCurrentThreadId(), static_cast<uint64_t>(socket), flags, std::move(data)});
    }
    LeaveCriticalSection(&lock_);
    if (wake) SetEvent(wake_);
  }
  // Everything queued, moved to the end of *out.
  void TakeAll(std::deque<Call>* out) {
    EnterCriticalSection(&lock_);
    for (Call& c : calls_) out->push_back(std::move(c));
    calls_.clear();
    LeaveCriticalSection(&lock_);
  }
  // Delivered or dropped calls leave the budget.
  void Release(size_t bytes) {
    EnterCriticalSection(&lock_);
    bytes_ -= bytes < bytes_ ? bytes : bytes_;
    LeaveCriticalSection(&lock_);
  }
  void Drop(uint64_t calls) {
    EnterCriticalSection(&lock_);
    dropped_ += calls;
    LeaveCriticalSection(&lock_);
  }
  uint64_t dropped() {
    EnterCriticalSection(&lock_);
    const uint64_t n = dropped_;
    LeaveCriticalSection(&lock_);
    return n;
  }
  HANDLE wake() const { return wake_; }

 private:
  CRITICAL_SECTION lock_;
  HANDLE wake_;
  std::deque<Call> calls_;
  size_t bytes_ = 0;
  uint64_t dropped_ = 0;
};

Outbox* g_outbox = nullptr;

void Capture(capture::CallKind kind, SOCKET s, const void* data, size_t size, DWORD flags) {
  const DWORD error = GetLastError();
  const auto* bytes = static_cast<const unsigned char*>(data);
  g_outbox->Add(kind, s, flags, std::vector<unsigned char>(bytes, bytes + size));
  SetLastError(error);
}

// The buffers of a WSASend or WSARecv, their first `limit` bytes as one block.
std::vector<unsigned char> Gather(const WSABUF* buffers, DWORD count, size_t limit) {
  std::vector<unsigned char> data;
  for (DWORD i = 0; buffers && i < count && data.size() < limit; ++i) {
    const size_t take = buffers[i].len < limit - data.size() ? buffers[i].len : limit - data.size();
    if (buffers[i].buf) data.insert(data.end(), buffers[i].buf, buffers[i].buf + take);
  }
  return data;
}

int WSAAPI HookSend(SOCKET s, const char* buf, int len, int flags) {
  if (Armed() && buf && len > 0) Capture(capture::CallKind::kSend, s, buf, static_cast<size_t>(len), flags);
  return g_send(s, buf, len, flags);
}

int WSAAPI HookRecv(SOCKET s, char* buf, int len, int flags) {
  const int n = g_recv(s, buf, len, flags);
  if (n > 0 && Armed()) Capture(capture::CallKind::kReceive, s, buf, static_cast<size_t>(n), flags);
  return n;
}

int WSAAPI HookWsaSend(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD sent, DWORD flags, LPWSAOVERLAPPED overlapped,
                       LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
  if (Armed()) {
    const DWORD error = GetLastError();
    std::vector<unsigned char> data = Gather(buffers, count, static_cast<size_t>(-1));
    if (!data.empty()) g_outbox->Add(capture::CallKind::kSend, s, flags, std::move(data));
    SetLastError(error);
  }
  return g_wsa_send(s, buffers, count, sent, flags, overlapped, routine);
}

int WSAAPI HookWsaRecv(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD received, LPDWORD flags,
                       LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
  const int result = g_wsa_recv(s, buffers, count, received, flags, overlapped, routine);
  // Data that arrives later, with the overlapped call pending, is not seen here.
  if (result == 0 && received && *received > 0 && Armed()) {
    const DWORD error = GetLastError();
    std::vector<unsigned char> data = Gather(buffers, count, *received);
    g_outbox->Add(capture::CallKind::kReceive, s, flags ? *flags : 0, std::move(data));
    SetLastError(error);
  }
  return result;
}

std::string ProcessName() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, n);
  name = name.substr(name.find_last_of(L'\\') + 1);
  char gbk[MAX_PATH * 2];
  const int m = WideCharToMultiByte(936, 0, name.c_str(), static_cast<int>(name.size()), gbk, sizeof(gbk), nullptr,
                                    nullptr);
  return std::string(gbk, m > 0 ? static_cast<size_t>(m) : 0);
}

// Hands the queue to the capture window, a batch at a time and in order.
// A window that does not answer keeps its batch for the next try; one that
// has gone closes the capture here, and what was queued is dropped.
DWORD WINAPI Deliver(void*) {
  const DWORD pid = GetCurrentProcessId();
  const std::string name = ProcessName();
  std::deque<Call> pending;
  for (;;) {
    WaitForSingleObject(g_outbox->wake(), pending.empty() ? INFINITE : 100);
    Sleep(kGatherMs);
    g_outbox->TakeAll(&pending);
    if (pending.empty()) continue;
    const HWND receiver = g_control ? reinterpret_cast<HWND>(static_cast<intptr_t>(g_control->receiver)) : nullptr;
    if (!receiver || !IsWindow(receiver)) {
      if (g_control) g_control->armed = 0;
      size_t bytes = 0;
      for (const Call& c : pending) bytes += c.data.size() + capture::kCallOverhead;
      g_outbox->Drop(pending.size());
      g_outbox->Release(bytes);
      pending.clear();
      continue;
    }
    while (!pending.empty()) {
      size_t count = 0, size = 0, bytes = 0;
      while (count < pending.size() && (count == 0 || size + pending[count].data.size() <= kBatchLimit)) {
        size += pending[count].data.size();
        bytes += pending[count].data.size() + capture::kCallOverhead;
        ++count;
      }
      ui::Bytes batch;
      capture::EncodeBatchHeader(pid, name, g_outbox->dropped(), static_cast<uint32_t>(count), &batch);
      for (size_t i = 0; i < count; ++i) {
        const Call& c = pending[i];
        capture::EncodeCall(c.kind, c.thread_id, c.socket, c.flags, c.data.data(), c.data.size(), &batch);
      }
      COPYDATASTRUCT message{capture::kBatchKind, static_cast<DWORD>(batch.size()), batch.data()};
      DWORD_PTR answer = 0;
      if (!SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message),
                               SMTO_NORMAL | SMTO_ABORTIFHUNG, kDeliveryTimeoutMs, &answer))
        break;  // kept for the next try
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
      g_outbox->Release(bytes);
    }
  }
}

void* Export(HMODULE module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }

DWORD WINAPI Install(void*) {
  // The hooks point into this library: it stays for the life of the process.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&Install), &self);
  const std::wstring name = capture::kControlName + std::to_wstring(GetCurrentProcessId());
  if (HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str()))
    g_control = static_cast<capture::ControlBlock*>(
        MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(capture::ControlBlock)));
  if (!g_control) return 1;
  g_outbox = new Outbox;
  HMODULE winsock = LoadLibraryW(L"ws2_32.dll");  // kept loaded while hooked
  if (!winsock) return 1;
  const std::vector<capture::InlineHook> hooks = {
      {Export(winsock, "send"), reinterpret_cast<void*>(&HookSend), reinterpret_cast<void**>(&g_send)},
      {Export(winsock, "recv"), reinterpret_cast<void*>(&HookRecv), reinterpret_cast<void**>(&g_recv)},
      {Export(winsock, "WSASend"), reinterpret_cast<void*>(&HookWsaSend),
       reinterpret_cast<void**>(&g_wsa_send)},
      {Export(winsock, "WSARecv"), reinterpret_cast<void*>(&HookWsaRecv),
       reinterpret_cast<void**>(&g_wsa_recv)},
  };
  if (HANDLE sender = CreateThread(nullptr, 0, Deliver, nullptr, 0, nullptr)) CloseHandle(sender);
  return capture::InstallInlineHooks(hooks) ? 0 : 1;
}

}  // namespace

// Nothing is hooked under the loader lock: a thread of the provider does it.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    if (HANDLE installer = CreateThread(nullptr, 0, Install, nullptr, 0, nullptr)) CloseHandle(installer);
  }
  return TRUE;
}
