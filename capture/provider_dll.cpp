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
//
// This code runs inside someone else's program: nothing it does may throw
// into a hooked call (each catches at its edge and counts a failure as a
// dropped call), a call's room in the queue's budget is taken before its
// data is copied, and locks are held by scope only.
#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "capture/capture_wire.h"
#include "capture/inline_hook.h"
#include "capture/tls_sockets.h"
#include "core/srw_lock.h"
#include "core/thread_slot.h"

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
// sender; the lock is held only to take budget, to append or to take the
// lot. A call's room in the budget is taken before its data is copied, so
// a call that cannot be kept costs nothing but a count.
class Outbox {
 public:
  Outbox() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  // Room for a call with `size` bytes of data; false, with the call counted
  // as dropped, when the budget has none.
  bool Reserve(uint64_t size) noexcept {
    core::ExclusiveLock hold(&lock_);
    if (size > kQueueLimit || bytes_ + size + capture::kCallOverhead > kQueueLimit) {
      ++dropped_;
      return false;
    }
    bytes_ += static_cast<size_t>(size) + capture::kCallOverhead;
    return true;
  }
  // A reserved call that is not kept after all gives its room back; counted
  // as dropped when it was lost, not when there was nothing to keep.
  void Unreserve(size_t size, bool dropped) noexcept {
    core::ExclusiveLock hold(&lock_);
    ReleaseLocked(size + capture::kCallOverhead);
    if (dropped) ++dropped_;
  }
  // A reserved call, queued.
  void Push(Call&& call) noexcept {
    bool wake = false;
    {
      core::ExclusiveLock hold(&lock_);
      try {
        // The sender takes the whole queue when it wakes: only the first
        // call into an empty queue needs to wake it (an event costs a trip
        // to the system, a call of its own).
        wake = calls_.empty();
        calls_.push_back(std::move(call));
      } catch (...) {
        ReleaseLocked(call.data.size() + capture::kCallOverhead);
        ++dropped_;
        return;
      }
    }
    if (wake) SetEvent(wake_);
  }
  // Everything queued, moved to the end of *out.
  void TakeAll(std::deque<Call>* out) {
    core::ExclusiveLock hold(&lock_);
    while (!calls_.empty()) {
      out->push_back(std::move(calls_.front()));
      calls_.pop_front();
    }
  }
  // Delivered or dropped calls leave the budget.
  void Release(size_t bytes) noexcept {
    core::ExclusiveLock hold(&lock_);
    ReleaseLocked(bytes);
  }
  void Drop(uint64_t calls) noexcept {
    core::ExclusiveLock hold(&lock_);
    dropped_ += calls;
  }
  uint64_t dropped() {
    core::ExclusiveLock hold(&lock_);
    return dropped_;
  }
  HANDLE wake() const { return wake_; }

 private:
  void ReleaseLocked(size_t bytes) { bytes_ -= bytes < bytes_ ? bytes : bytes_; }
  SRWLOCK lock_ = SRWLOCK_INIT;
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
core::ThreadSlot<ThreadTls> g_thread_tls;
// Set at the first ciphertext the process was handed: until then no socket
// can carry TLS, and the socket calls skip the question.
std::atomic<bool> g_tls_seen{false};

// The data of a call copied into a block of its own, `size` bytes written
// by fill(destination), when the budget has room for it. False otherwise,
// with the call counted as dropped. Never throws into the caller.
template <typename Fill>
bool CopyOut(uint64_t size, Fill fill, std::vector<unsigned char>* out) noexcept {
  if (!g_outbox->Reserve(size)) return false;
  try {
    out->resize(static_cast<size_t>(size));
  } catch (...) {
    g_outbox->Unreserve(static_cast<size_t>(size), true);
    return false;
  }
  fill(out->data());
  return true;
}

// A call captured: its data copied when the budget has room, the caller's
// last error kept.
template <typename Fill>
void Capture(capture::CallKind kind, capture::Channel channel, uint64_t socket, DWORD flags, uint64_t size,
             Fill fill) noexcept {
  const DWORD error = GetLastError();
  Call call{kind, channel, GetCurrentThreadId(), socket, flags, {}};
  if (CopyOut(size, fill, &call.data)) g_outbox->Push(std::move(call));
  SetLastError(error);
}

void CaptureBytes(capture::CallKind kind, SOCKET s, const void* data, size_t size, DWORD flags) noexcept {
  Capture(kind, capture::Channel::kPlain, static_cast<uint64_t>(s), flags, size,
          [data, size](unsigned char* to) { std::memcpy(to, data, size); });
}

// Whether a send carries TLS: it starts at a block of ciphertext this thread
// was just handed (the socket is then marked as TLS), or its socket is
// already known as one.
bool SendsCiphertext(SOCKET s, const void* data, size_t size) noexcept {
  if (!g_tls_seen.load(std::memory_order_relaxed)) return false;
  ThreadTls* t = g_thread_tls.Get();
  if (!t) return false;
  capture::ContextKey context;
  try {
    if (!t->protected_outputs.empty() && t->protected_outputs.TakeSend(data, size, &context)) {
      g_tls_sockets->Mark(static_cast<uint64_t>(s), context, &t->answer);
      return true;
    }
    return g_tls_sockets->Carries(static_cast<uint64_t>(s), &t->answer);
  } catch (...) {
    return false;  // no memory to note the socket: it is captured as it goes
  }
}

bool ReceivesCiphertext(SOCKET s) noexcept {
  if (!g_tls_seen.load(std::memory_order_relaxed)) return false;
  ThreadTls* t = g_thread_tls.Get();
  try {
    return g_tls_sockets->Carries(static_cast<uint64_t>(s), t ? &t->answer : nullptr);
  } catch (...) {
    return false;
  }
}

// The size of the first `limit` bytes of a WSASend's or WSARecv's buffers.
uint64_t GatheredSize(const WSABUF* buffers, DWORD count, uint64_t limit) {
  uint64_t size = 0;
  for (DWORD i = 0; buffers && i < count && size < limit; ++i)
    if (buffers[i].buf) size += buffers[i].len < limit - size ? buffers[i].len : limit - size;
  return size;
}

// Those bytes, one buffer after the other, written at `to`.
void Gather(const WSABUF* buffers, DWORD count, uint64_t limit, unsigned char* to) {
  uint64_t done = 0;
  for (DWORD i = 0; buffers && i < count && done < limit; ++i) {
    if (!buffers[i].buf) continue;
    const uint64_t take = buffers[i].len < limit - done ? buffers[i].len : limit - done;
    std::memcpy(to + done, buffers[i].buf, static_cast<size_t>(take));
    done += take;
  }
}

int WSAAPI HookSend(SOCKET s, const char* buf, int len, int flags) {
  const bool tls = SendsCiphertext(s, buf, len > 0 ? static_cast<size_t>(len) : 0);
  if (Armed() && !tls && buf && len > 0) CaptureBytes(capture::CallKind::kSend, s, buf, static_cast<size_t>(len), flags);
  return g_send(s, buf, len, flags);
}

int WSAAPI HookRecv(SOCKET s, char* buf, int len, int flags) {
  const int n = g_recv(s, buf, len, flags);
  if (n > 0 && Armed() && !ReceivesCiphertext(s))
    CaptureBytes(capture::CallKind::kReceive, s, buf, static_cast<size_t>(n), flags);
  return n;
}

int WSAAPI HookWsaSend(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD sent, DWORD flags, LPWSAOVERLAPPED overlapped,
                       LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
  const bool tls = buffers && count > 0 && SendsCiphertext(s, buffers[0].buf, buffers[0].len);
  if (Armed() && !tls) {
    const uint64_t all = ~uint64_t{0};
    const uint64_t size = GatheredSize(buffers, count, all);
    if (size > 0)
      Capture(capture::CallKind::kSend, capture::Channel::kPlain, static_cast<uint64_t>(s), flags, size,
              [buffers, count, all](unsigned char* to) { Gather(buffers, count, all, to); });
  }
  return g_wsa_send(s, buffers, count, sent, flags, overlapped, routine);
}

int WSAAPI HookWsaRecv(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD received, LPDWORD flags,
                       LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
  const int result = g_wsa_recv(s, buffers, count, received, flags, overlapped, routine);
  // Data that arrives later, with the overlapped call pending, is not seen here.
  if (result == 0 && received && *received > 0 && Armed() && !ReceivesCiphertext(s)) {
    const uint64_t limit = *received;
    Capture(capture::CallKind::kReceive, capture::Channel::kPlain, static_cast<uint64_t>(s), flags ? *flags : 0,
            GatheredSize(buffers, count, limit),
            [buffers, count, limit](unsigned char* to) { Gather(buffers, count, limit, to); });
  }
  return result;
}

int WSAAPI HookCloseSocket(SOCKET s) {
  try {
    g_tls_sockets->Closed(static_cast<uint64_t>(s));
  } catch (...) {
  }
  return g_close_socket(s);
}

// ---- SSPI: the plain text of TLS connections

capture::ContextKey KeyOf(const CtxtHandle* context) {
  return context ? capture::ContextKey{context->dwLower, context->dwUpper} : capture::ContextKey{};
}

unsigned long BufferType(const SecBuffer& b) { return b.BufferType & ~SECBUFFER_ATTRMASK; }

bool IsData(const SecBuffer& b) { return BufferType(b) == SECBUFFER_DATA && b.pvBuffer && b.cbBuffer != 0; }

// The size of a message's data buffers together.
uint64_t MessageDataSize(const SecBufferDesc* message) {
  uint64_t size = 0;
  for (ULONG i = 0; message && message->pBuffers && i < message->cBuffers; ++i)
    if (IsData(message->pBuffers[i])) size += message->pBuffers[i].cbBuffer;
  return size;
}

// Those buffers, one after the other, written at `to`.
void CopyMessageData(const SecBufferDesc* message, unsigned char* to) {
  for (ULONG i = 0; message && message->pBuffers && i < message->cBuffers; ++i) {
    const SecBuffer& b = message->pBuffers[i];
    if (!IsData(b)) continue;
    std::memcpy(to, b.pvBuffer, b.cbBuffer);
    to += b.cbBuffer;
  }
}

void Note(const void* begin, const void* end, const CtxtHandle* context) {
  if (ThreadTls* t = g_thread_tls.Get()) t->protected_outputs.Note(begin, end, KeyOf(context));
  g_tls_seen.store(true, std::memory_order_relaxed);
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
  Note(begin, end, context);
}

// A handshake's tokens, each sent by the caller as it is.
void NoteTokens(const CtxtHandle* context, const SecBufferDesc* output) {
  for (ULONG i = 0; output && output->pBuffers && i < output->cBuffers; ++i) {
    const SecBuffer& b = output->pBuffers[i];
    if (BufferType(b) == SECBUFFER_TOKEN && b.pvBuffer && b.cbBuffer)
      Note(b.pvBuffer, static_cast<const char*>(b.pvBuffer) + b.cbBuffer, context);
  }
}

uint64_t SocketOf(const CtxtHandle* context) noexcept {
  try {
    return g_tls_sockets->SocketOf(KeyOf(context));
  } catch (...) {
    return 0;
  }
}

// The plain text is taken before it is encrypted in place, and recorded
// only when it was.
SECURITY_STATUS SEC_ENTRY HookEncryptMessage(PCtxtHandle context, ULONG quality, PSecBufferDesc message,
                                             ULONG sequence) {
  Call call{capture::CallKind::kSend, capture::Channel::kTls, GetCurrentThreadId(), 0, 0, {}};
  const uint64_t size = Armed() && message ? MessageDataSize(message) : 0;
  const bool copied = size > 0 && CopyOut(size, [message](unsigned char* to) { CopyMessageData(message, to); },
                                          &call.data);
  const SECURITY_STATUS status = g_encrypt(context, quality, message, sequence);
  const DWORD error = GetLastError();
  if (status == SEC_E_OK && message) NoteEncrypted(context, message);
  if (copied && status == SEC_E_OK) {
    call.socket = SocketOf(context);
    g_outbox->Push(std::move(call));
  } else if (copied) {
    g_outbox->Unreserve(call.data.size(), false);  // nothing was sent
  }
  SetLastError(error);
  return status;
}

SECURITY_STATUS SEC_ENTRY HookDecryptMessage(PCtxtHandle context, PSecBufferDesc message, ULONG sequence,
                                             PULONG quality) {
  const SECURITY_STATUS status = g_decrypt(context, message, sequence, quality);
  if (status == SEC_E_OK && message && Armed()) {
    const uint64_t size = MessageDataSize(message);
    if (size > 0)
      Capture(capture::CallKind::kReceive, capture::Channel::kTls, SocketOf(context), 0, size,
              [message](unsigned char* to) { CopyMessageData(message, to); });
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

// Calls that will not be delivered leave the queue, counted as dropped.
void DropAll(std::deque<Call>* pending) {
  size_t bytes = 0;
  for (const Call& c : *pending) bytes += c.data.size() + capture::kCallOverhead;
  g_outbox->Drop(pending->size());
  g_outbox->Release(bytes);
  pending->clear();
}

// Hands the first calls of *pending to the capture window as one batch;
// false when the window did not take them (they stay for the next try).
bool DeliverBatch(HWND receiver, DWORD pid, const std::string& name, std::deque<Call>* pending) {
  size_t count = 0, size = 0, bytes = 0;
  while (count < pending->size() && (count == 0 || size + (*pending)[count].data.size() <= kBatchLimit)) {
    size += (*pending)[count].data.size();
    bytes += (*pending)[count].data.size() + capture::kCallOverhead;
    ++count;
  }
  ui::Bytes batch;
  capture::EncodeBatchHeader(pid, g_control->token, name, g_outbox->dropped(), static_cast<uint32_t>(count), &batch);
  for (size_t i = 0; i < count; ++i) {
    const Call& c = (*pending)[i];
    capture::EncodeCall(c.kind, c.channel, c.thread_id, c.socket, c.flags, c.data.data(), c.data.size(), &batch);
  }
  COPYDATASTRUCT message{capture::kBatchKind, static_cast<DWORD>(batch.size()), batch.data()};
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message),
                           SMTO_NORMAL | SMTO_ABORTIFHUNG, kDeliveryTimeoutMs, &answer))
    return false;
  pending->erase(pending->begin(), pending->begin() + static_cast<std::ptrdiff_t>(count));
  g_outbox->Release(bytes);
  return true;
}

// Hands the queue to the capture window, a batch at a time and in order.
// A window that does not answer keeps its batch for the next try; one that
// has gone closes the capture here, and what was queued is dropped.
DWORD WINAPI Deliver(void*) {
  const DWORD pid = GetCurrentProcessId();
  std::string name;
  try {
    name = ProcessName();
  } catch (...) {
  }
  std::deque<Call> pending;
  for (;;) {
    WaitForSingleObject(g_outbox->wake(), pending.empty() ? INFINITE : 100);
    Sleep(kGatherMs);
    try {
      g_outbox->TakeAll(&pending);
      if (pending.empty()) continue;
      const HWND receiver = reinterpret_cast<HWND>(static_cast<intptr_t>(g_control->receiver));
      if (!receiver || !IsWindow(receiver)) {
        g_control->armed = 0;
        DropAll(&pending);
        continue;
      }
      while (!pending.empty() && DeliverBatch(receiver, pid, name, &pending)) {
      }
    } catch (...) {
      // No memory for a batch: what waits is dropped, and counted.
      DropAll(&pending);
    }
  }
}

void* Export(HMODULE module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }

// The control block Korrin made for this process, or one made here when
// Korrin gave up waiting before the library was loaded: Korrin opens the
// same block when it watches this process again, and finds the hooks in.
capture::ControlBlock* OpenControlBlock() {
  const std::wstring name = capture::kControlName + std::to_wstring(GetCurrentProcessId());
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str());
  if (!mapping)
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(capture::ControlBlock),
                                 name.c_str());
  if (!mapping) return nullptr;
  return static_cast<capture::ControlBlock*>(
      MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(capture::ControlBlock)));
}

capture::ProviderState InstallHooks() {
  HMODULE winsock = LoadLibraryW(L"ws2_32.dll");  // kept loaded while hooked
  if (!winsock) return capture::ProviderState::kNotHooked;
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
  if (!capture::InstallInlineHooks(winsock_hooks)) return capture::ProviderState::kNotHooked;
  // GetProcAddress follows secur32's forwards (to sspicli.dll on current
  // Windows): each function is hooked once, where it really is. Without
  // these hooks HTTPS is captured as it goes over the socket.
  HMODULE sspi = LoadLibraryW(L"secur32.dll");
  if (!sspi) return capture::ProviderState::kHookedWithoutTls;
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
    if (!hook.function) return capture::ProviderState::kHookedWithoutTls;
  return capture::InstallInlineHooks(sspi_hooks) ? capture::ProviderState::kHooked
                                                 : capture::ProviderState::kHookedWithoutTls;
}

DWORD WINAPI Install(void*) {
  // The hooks point into this library: it stays for the life of the process.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&Install), &self);
  try {
    g_control = OpenControlBlock();
    g_outbox = new (std::nothrow) Outbox;
    g_tls_sockets = new (std::nothrow) capture::TlsSockets;
    if (!g_control || !g_outbox || !g_outbox->wake() || !g_tls_sockets) return 1;
    HANDLE sender = CreateThread(nullptr, 0, Deliver, nullptr, 0, nullptr);
    if (!sender) {
      g_control->state = static_cast<int32_t>(capture::ProviderState::kNotHooked);
      return 1;
    }
    CloseHandle(sender);
    // Korrin waits for this word before it says the capture is on.
    g_control->state = static_cast<int32_t>(InstallHooks());
  } catch (...) {
    // No memory to start with: nothing is hooked and the program goes on.
    if (g_control) g_control->state = static_cast<int32_t>(capture::ProviderState::kNotHooked);
  }
  return 0;
}

}  // namespace

// Nothing is hooked under the loader lock: a thread of the provider does it.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (!g_thread_tls.Init()) return TRUE;
    if (HANDLE installer = CreateThread(nullptr, 0, Install, nullptr, 0, nullptr)) CloseHandle(installer);
  } else if (reason == DLL_THREAD_DETACH) {
    g_thread_tls.Free();
  }
  return TRUE;
}
