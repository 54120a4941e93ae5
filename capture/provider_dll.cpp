// ESPI11.dll, the capture provider: loaded into the browser by Korrin's
// capture component, it hooks the process's Winsock send, recv, WSASend and
// WSARecv. While the capture is open (the control block Korrin shares with
// this process says so), each call's data is copied into a queue and the
// call goes on unchanged; a thread of the provider hands the queue to
// Korrin's capture window in batches, in order. While it is closed a call
// costs a flag test (in a process that uses TLS, also a look at what its
// thread knows of TLS). A call is never altered, blocked or failed, and the
// caller's last error is kept.
//
// HTTPS: the provider also hooks the SSPI calls a Schannel client protects
// and unprotects its data with (EncryptMessage, DecryptMessage) and makes
// its handshake with (InitializeSecurityContext). The plain text of each
// protected send and unprotected receive is captured as a call of the TLS
// channel; the sockets that then carry the ciphertext are known from those
// calls (capture/tls_sockets.h) and not recorded. A client with a TLS
// library of its own is captured as before, ciphertext and all.
#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "capture/capture_wire.h"
#include "capture/inline_hook.h"
#include "capture/tls_sockets.h"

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
using CloseSocketFn = int(WSAAPI*)(SOCKET);
CloseSocketFn g_close_socket = nullptr;

using EncryptFn = SECURITY_STATUS(SEC_ENTRY*)(PCtxtHandle, ULONG, PSecBufferDesc, ULONG);
using DecryptFn = SECURITY_STATUS(SEC_ENTRY*)(PCtxtHandle, PSecBufferDesc, ULONG, PULONG);
using InitializeWFn = SECURITY_STATUS(SEC_ENTRY*)(PCredHandle, PCtxtHandle, SEC_WCHAR*, ULONG, ULONG, ULONG,
                                                  PSecBufferDesc, ULONG, PCtxtHandle, PSecBufferDesc, PULONG,
                                                  PTimeStamp);
using InitializeAFn = SECURITY_STATUS(SEC_ENTRY*)(PCredHandle, PCtxtHandle, SEC_CHAR*, ULONG, ULONG, ULONG,
                                                  PSecBufferDesc, ULONG, PCtxtHandle, PSecBufferDesc, PULONG,
                                                  PTimeStamp);
EncryptFn g_encrypt = nullptr;
DecryptFn g_decrypt = nullptr;
InitializeWFn g_initialize_w = nullptr;
InitializeAFn g_initialize_a = nullptr;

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
  capture::Channel channel;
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
  void Add(capture::CallKind kind, capture::Channel channel, uint64_t socket, DWORD flags,
           std::vector<unsigned char> data) {
    EnterCriticalSection(&lock_);
    // The sender takes the whole queue when it wakes: only the first call
    // into an empty queue needs to wake it (an event costs a trip to the
    // system, a call of its own).
    const bool wake = calls_.empty();
    if (bytes_ + data.size() + capture::kCallOverhead > kQueueLimit) {
      ++dropped_;
    } else {
      bytes_ += data.size() + capture::kCallOverhead;
      calls_.push_back({kind, channel, GetCurrentThreadId(), socket, flags, std::move(data)});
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
capture::TlsSockets* g_tls_sockets = nullptr;
// What a thread knows of TLS: the ciphertext blocks it was handed and has
// not sent yet, and its last answer about a socket.
struct ThreadTls {
  capture::ProtectedOutputs protected_outputs;
  capture::SocketAnswer answer;
};
thread_local ThreadTls t_tls;
// Set at the first ciphertext the process was handed: until then no socket
// can carry TLS, and the socket calls skip the question.
std::atomic<bool> g_tls_seen{false};

void Capture(capture::CallKind kind, SOCKET s, const void* data, size_t size, DWORD flags) {
  const DWORD error = GetLastError();
  const auto* bytes = static_cast<const unsigned char*>(data);
  g_outbox->Add(kind, capture::Channel::kPlain, static_cast<uint64_t>(s), flags,
                std::vector<unsigned char>(bytes, bytes + size));
  SetLastError(error);
}

// Whether a send carries TLS: it starts at a block of ciphertext this thread
// was just handed (the socket is then marked as TLS), or its socket is
// already known as one.
bool SendsCiphertext(SOCKET s, const void* data, size_t size) {
  if (!g_tls_seen.load(std::memory_order_relaxed)) return false;
  ThreadTls& t = t_tls;
  capture::ContextKey context;
  if (!t.protected_outputs.empty() && t.protected_outputs.TakeSend(data, size, &context)) {
    g_tls_sockets->Mark(static_cast<uint64_t>(s), context, &t.answer);
    return true;
  }
  return g_tls_sockets->Carries(static_cast<uint64_t>(s), &t.answer);
}

bool ReceivesCiphertext(SOCKET s) {
  return g_tls_seen.load(std::memory_order_relaxed) && g_tls_sockets->Carries(static_cast<uint64_t>(s), &t_tls.answer);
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
  const bool tls = SendsCiphertext(s, buf, len > 0 ? static_cast<size_t>(len) : 0);
  if (Armed() && !tls && buf && len > 0) Capture(capture::CallKind::kSend, s, buf, static_cast<size_t>(len), flags);
  return g_send(s, buf, len, flags);
}

int WSAAPI HookRecv(SOCKET s, char* buf, int len, int flags) {
  const int n = g_recv(s, buf, len, flags);
  if (n > 0 && Armed() && !ReceivesCiphertext(s))
    Capture(capture::CallKind::kReceive, s, buf, static_cast<size_t>(n), flags);
  return n;
}

int WSAAPI HookWsaSend(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD sent, DWORD flags, LPWSAOVERLAPPED overlapped,
                       LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
  const bool tls = buffers && count > 0 && SendsCiphertext(s, buffers[0].buf, buffers[0].len);
  if (Armed() && !tls) {
    const DWORD error = GetLastError();
    std::vector<unsigned char> data = Gather(buffers, count, static_cast<size_t>(-1));
    if (!data.empty())
      g_outbox->Add(capture::CallKind::kSend, capture::Channel::kPlain, static_cast<uint64_t>(s), flags,
                    std::move(data));
    SetLastError(error);
  }
  return g_wsa_send(s, buffers, count, sent, flags, overlapped, routine);
}

int WSAAPI HookWsaRecv(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD received, LPDWORD flags,
                       LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
  const int result = g_wsa_recv(s, buffers, count, received, flags, overlapped, routine);
  // Data that arrives later, with the overlapped call pending, is not seen here.
  if (result == 0 && received && *received > 0 && Armed() && !ReceivesCiphertext(s)) {
    const DWORD error = GetLastError();
    std::vector<unsigned char> data = Gather(buffers, count, *received);
    g_outbox->Add(capture::CallKind::kReceive, capture::Channel::kPlain, static_cast<uint64_t>(s), flags ? *flags : 0,
                  std::move(data));
    SetLastError(error);
  }
  return result;
}

int WSAAPI HookCloseSocket(SOCKET s) {
  g_tls_sockets->Closed(static_cast<uint64_t>(s));
  return g_close_socket(s);
}

// ---- SSPI: the plain text of TLS connections

capture::ContextKey KeyOf(const CtxtHandle* context) {
  return context ? capture::ContextKey{context->dwLower, context->dwUpper} : capture::ContextKey{};
}

unsigned long BufferType(const SecBuffer& b) { return b.BufferType & ~SECBUFFER_ATTRMASK; }

// The data buffers of a message, one after the other.
std::vector<unsigned char> MessageData(const SecBufferDesc* message) {
  std::vector<unsigned char> data;
  for (ULONG i = 0; message && message->pBuffers && i < message->cBuffers; ++i) {
    const SecBuffer& b = message->pBuffers[i];
    if (BufferType(b) != SECBUFFER_DATA || !b.pvBuffer || b.cbBuffer == 0) continue;
    const auto* bytes = static_cast<const unsigned char*>(b.pvBuffer);
    data.insert(data.end(), bytes, bytes + b.cbBuffer);
  }
  return data;
}

// The block of ciphertext an encrypted message became (header, data and
// trailer lie one after the other), noted for this thread's next send.
void NoteEncrypted(const CtxtHandle* context, const SecBufferDesc* message) {
  const char* begin = nullptr;
  const char* end = nullptr;
  for (ULONG i = 0; message->pBuffers && i < message->cBuffers; ++i) {
    const SecBuffer& b = message->pBuffers[i];
    const unsigned long type = BufferType(b);
    if (!b.pvBuffer || b.cbBuffer == 0 ||
        (type != SECBUFFER_STREAM_HEADER && type != SECBUFFER_DATA && type != SECBUFFER_STREAM_TRAILER &&
         type != SECBUFFER_TOKEN && type != SECBUFFER_PADDING))
      continue;
    const char* p = static_cast<const char*>(b.pvBuffer);
    if (!begin || p < begin) begin = p;
    if (!end || p + b.cbBuffer > end) end = p + b.cbBuffer;
  }
  t_tls.protected_outputs.Note(begin, end, KeyOf(context));
  g_tls_seen.store(true, std::memory_order_relaxed);
}

// A handshake's tokens, each sent by the caller as it is.
void NoteTokens(const CtxtHandle* context, const SecBufferDesc* output) {
  for (ULONG i = 0; output && output->pBuffers && i < output->cBuffers; ++i) {
    const SecBuffer& b = output->pBuffers[i];
    if (BufferType(b) == SECBUFFER_TOKEN && b.pvBuffer && b.cbBuffer) {
      t_tls.protected_outputs.Note(b.pvBuffer, static_cast<const char*>(b.pvBuffer) + b.cbBuffer, KeyOf(context));
      g_tls_seen.store(true, std::memory_order_relaxed);
    }
  }
}

void CaptureTls(capture::CallKind kind, const CtxtHandle* context, std::vector<unsigned char> data) {
  if (data.empty()) return;
  g_outbox->Add(kind, capture::Channel::kTls, g_tls_sockets->SocketOf(KeyOf(context)), 0, std::move(data));
}

// The plain text is taken before it is encrypted in place, and recorded
// only when it was.
SECURITY_STATUS SEC_ENTRY HookEncryptMessage(PCtxtHandle context, ULONG quality, PSecBufferDesc message,
                                             ULONG sequence) {
  std::vector<unsigned char> plain;
  if (Armed() && message) plain = MessageData(message);
  const SECURITY_STATUS status = g_encrypt(context, quality, message, sequence);
  if (status == SEC_E_OK && message) {
    const DWORD error = GetLastError();
    NoteEncrypted(context, message);
    CaptureTls(capture::CallKind::kSend, context, std::move(plain));
    SetLastError(error);
  }
  return status;
}

SECURITY_STATUS SEC_ENTRY HookDecryptMessage(PCtxtHandle context, PSecBufferDesc message, ULONG sequence,
                                             PULONG quality) {
  const SECURITY_STATUS status = g_decrypt(context, message, sequence, quality);
  if (status == SEC_E_OK && message && Armed()) {
    const DWORD error = GetLastError();
    CaptureTls(capture::CallKind::kReceive, context, MessageData(message));
    SetLastError(error);
  }
  return status;
}

bool HandshakeGoesOn(SECURITY_STATUS status) {
  return status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED || status == SEC_I_COMPLETE_NEEDED ||
         status == SEC_I_COMPLETE_AND_CONTINUE || status == SEC_I_CONTEXT_EXPIRED;
}

SECURITY_STATUS SEC_ENTRY HookInitializeW(PCredHandle credentials, PCtxtHandle context, SEC_WCHAR* target,
                                          ULONG requirements, ULONG reserved1, ULONG representation,
                                          PSecBufferDesc input, ULONG reserved2, PCtxtHandle new_context,
                                          PSecBufferDesc output, PULONG attributes, PTimeStamp expiry) {
  const SECURITY_STATUS status = g_initialize_w(credentials, context, target, requirements, reserved1, representation,
                                                input, reserved2, new_context, output, attributes, expiry);
  if (HandshakeGoesOn(status)) NoteTokens(new_context ? new_context : context, output);
  return status;
}

SECURITY_STATUS SEC_ENTRY HookInitializeA(PCredHandle credentials, PCtxtHandle context, SEC_CHAR* target,
                                          ULONG requirements, ULONG reserved1, ULONG representation,
                                          PSecBufferDesc input, ULONG reserved2, PCtxtHandle new_context,
                                          PSecBufferDesc output, PULONG attributes, PTimeStamp expiry) {
  const SECURITY_STATUS status = g_initialize_a(credentials, context, target, requirements, reserved1, representation,
                                                input, reserved2, new_context, output, attributes, expiry);
  if (HandshakeGoesOn(status)) NoteTokens(new_context ? new_context : context, output);
  return status;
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
        capture::EncodeCall(c.kind, c.channel, c.thread_id, c.socket, c.flags, c.data.data(), c.data.size(), &batch);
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
  g_tls_sockets = new capture::TlsSockets;
  HMODULE winsock = LoadLibraryW(L"ws2_32.dll");  // kept loaded while hooked
  if (!winsock) return 1;
  const std::vector<capture::InlineHook> winsock_hooks = {
      {Export(winsock, "send"), reinterpret_cast<void*>(&HookSend), reinterpret_cast<void**>(&g_send)},
      {Export(winsock, "recv"), reinterpret_cast<void*>(&HookRecv), reinterpret_cast<void**>(&g_recv)},
      {Export(winsock, "WSASend"), reinterpret_cast<void*>(&HookWsaSend),
       reinterpret_cast<void**>(&g_wsa_send)},
      {Export(winsock, "WSARecv"), reinterpret_cast<void*>(&HookWsaRecv),
       reinterpret_cast<void**>(&g_wsa_recv)},
      {Export(winsock, "closesocket"), reinterpret_cast<void*>(&HookCloseSocket),
       reinterpret_cast<void**>(&g_close_socket)},
  };
  if (HANDLE sender = CreateThread(nullptr, 0, Deliver, nullptr, 0, nullptr)) CloseHandle(sender);
  if (!capture::InstallInlineHooks(winsock_hooks)) return 1;
  // GetProcAddress follows secur32's forwards (to sspicli.dll on current
  // Windows): each function is hooked once, where it really is. Without
  // these hooks HTTPS is captured as it goes over the socket.
  HMODULE sspi = LoadLibraryW(L"secur32.dll");
  if (!sspi) return 2;
  const std::vector<capture::InlineHook> sspi_hooks = {
      {Export(sspi, "EncryptMessage"), reinterpret_cast<void*>(&HookEncryptMessage),
       reinterpret_cast<void**>(&g_encrypt)},
      {Export(sspi, "DecryptMessage"), reinterpret_cast<void*>(&HookDecryptMessage),
       reinterpret_cast<void**>(&g_decrypt)},
      {Export(sspi, "InitializeSecurityContextW"), reinterpret_cast<void*>(&HookInitializeW),
       reinterpret_cast<void**>(&g_initialize_w)},
      {Export(sspi, "InitializeSecurityContextA"), reinterpret_cast<void*>(&HookInitializeA),
       reinterpret_cast<void**>(&g_initialize_a)},
  };
  for (const auto& hook : sspi_hooks)
    if (!hook.function) return 2;
  return capture::InstallInlineHooks(sspi_hooks) ? 0 : 2;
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
