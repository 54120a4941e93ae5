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
// data is copied, a caller's memory is read only through a guarded read (a
// buffer Winsock would refuse with WSAEFAULT is not copied, and the call
// goes on to be refused), and locks are held by scope only. An overlapped
// receive is not captured but counted as dropped: its data is there only
// once the operation completes, which the program learns in ways of its
// own (a completion port, an event, a routine, a look at the structure),
// and from then on its buffer is the program's again, so no moment after
// the call is safe to copy it. Korrin's fields of the control block are
// only read; with nobody to receive the calls (Korrin's window gone), what
// is queued is dropped and counted, and nothing is captured until Korrin
// names a window again.
#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "capture/capture_wire.h"
#include "core/inline_hook.h"
#include "capture/tls_sockets.h"
#include "core/host_queue.h"
#include "core/in_host.h"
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

// What the queue may hold while Korrin does not take it (with the batch on
// its way): a call counts at its data and what holding it costs besides;
// beyond this the calls are counted as dropped.
constexpr core::QueueBounds kQueueBounds{200000, 16 * 1024 * 1024};
// What a queued call holds besides its data: its record in the queue and
// its data block's own cost on the heap.
constexpr size_t kCallRoom = sizeof(void*) * 8 + 32;
// A batch at most (a larger call goes alone).
constexpr core::QueueBounds kBatchBounds{50000, 1024 * 1024};
constexpr DWORD kDeliveryTimeoutMs = 5000;
// Once woken, the sender lets calls gather this long: fewer, larger batches,
// and the hooked calls seldom need to wake it.
constexpr DWORD kGatherMs = 10;
// A batch the capture window did not take is offered again after this long.
constexpr DWORD kRetryMs = 100;

// The receiving window the sender last found gone (0: none named at all):
// while the block names it, nothing is captured. Ours, not Korrin's: the
// block's fields are only read.
std::atomic<int64_t> g_gone_receiver{0};

bool Armed() {
  const capture::ControlBlock* c = g_control;
  return c && c->armed && c->version == capture::kControlVersion &&
         c->receiver != g_gone_receiver.load(std::memory_order_relaxed);
}

struct Call {
  capture::CallKind kind;
  capture::Channel channel;
  DWORD thread_id;
  uint64_t socket;
  DWORD flags;
  std::vector<unsigned char> data;
};

size_t CallBytes(uint64_t size) { return static_cast<size_t>(size) + kCallRoom; }

// The calls not yet handed over, shared by every hooked thread and the
// sender.
core::HostQueue<Call>* g_queue = nullptr;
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
// by fill(destination), which answers whether the caller's memory could be
// read, when the budget has room for it. False otherwise: a call without
// room or memory is counted as dropped, one whose memory cannot be read
// (Winsock refuses such a call) is not. Never throws into the caller.
template <typename Fill>
bool CopyOut(uint64_t size, Fill fill, std::vector<unsigned char>* out) noexcept {
  if (size > kQueueBounds.bytes) {
    g_queue->Lose(1);
    return false;
  }
  const size_t bytes = CallBytes(size);
  if (!g_queue->Reserve(bytes)) return false;
  try {
    out->resize(static_cast<size_t>(size));
  } catch (...) {
    g_queue->Unreserve(bytes, true);
    return false;
  }
  if (!fill(out->data())) {
    g_queue->Unreserve(bytes, false);
    return false;
  }
  return true;
}

void Queue(Call&& call) noexcept {
  const size_t bytes = CallBytes(call.data.size());
  g_queue->Push(std::move(call), bytes);
}

// A call captured: its data copied when the budget has room and the
// caller's memory can be read, the caller's last error kept.
template <typename Fill>
void Capture(capture::CallKind kind, capture::Channel channel, uint64_t socket, DWORD flags, uint64_t size,
             Fill fill) noexcept {
  const DWORD error = GetLastError();
  Call call{kind, channel, GetCurrentThreadId(), socket, flags, {}};
  if (CopyOut(size, fill, &call.data)) Queue(std::move(call));
  SetLastError(error);
}

void CaptureBytes(capture::CallKind kind, SOCKET s, const void* data, size_t size, DWORD flags) noexcept {
  Capture(kind, capture::Channel::kPlain, static_cast<uint64_t>(s), flags, size,
          [data, size](unsigned char* to) { return core::GuardedRead(to, data, size); });
}

// Whether a send carries TLS: it starts at a block of ciphertext this thread
// was just handed (the socket is then marked as TLS), or its socket is
// already known as one. first_block(&data, &size) tells where the send
// starts; it is asked only when this thread has such a block unsent.
template <typename FirstBlock>
bool SendsCiphertext(SOCKET s, FirstBlock first_block) noexcept {
  if (!g_tls_seen.load(std::memory_order_relaxed)) return false;
  ThreadTls* t = g_thread_tls.Get();
  if (!t) return false;
  capture::ContextKey context;
  try {
    if (!t->protected_outputs.empty()) {
      const void* data = nullptr;
      size_t size = 0;
      first_block(&data, &size);
      if (data && t->protected_outputs.TakeSend(data, size, &context)) {
        g_tls_sockets->Mark(static_cast<uint64_t>(s), context, &t->answer);
        return true;
      }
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

// A WSASend's or WSARecv's buffer descriptions are the caller's memory too:
// read a few at a time, guarded.
constexpr DWORD kBuffersAtOnce = 16;

// The size of the first `limit` bytes of the buffers; false when their
// descriptions cannot be read (Winsock refuses the call then).
bool GatheredSize(const WSABUF* buffers, DWORD count, uint64_t limit, uint64_t* size) noexcept {
  *size = 0;
  WSABUF part[kBuffersAtOnce];
  for (DWORD i = 0; i < count && *size < limit; i += kBuffersAtOnce) {
    const DWORD n = count - i < kBuffersAtOnce ? count - i : kBuffersAtOnce;
    if (!core::GuardedRead(part, buffers + i, n * sizeof(WSABUF))) return false;
    for (DWORD j = 0; j < n && *size < limit; ++j)
      if (part[j].buf) *size += part[j].len < limit - *size ? part[j].len : limit - *size;
  }
  return true;
}

// Those `size` bytes, one buffer after the other, written at `to`; false
// when any cannot be read (or the descriptions changed meanwhile).
bool Gather(const WSABUF* buffers, DWORD count, uint64_t size, unsigned char* to) noexcept {
  uint64_t done = 0;
  WSABUF part[kBuffersAtOnce];
  for (DWORD i = 0; i < count && done < size; i += kBuffersAtOnce) {
    const DWORD n = count - i < kBuffersAtOnce ? count - i : kBuffersAtOnce;
    if (!core::GuardedRead(part, buffers + i, n * sizeof(WSABUF))) return false;
    for (DWORD j = 0; j < n && done < size; ++j) {
      if (!part[j].buf) continue;
      const uint64_t take = part[j].len < size - done ? part[j].len : size - done;
      if (!core::GuardedRead(to + done, part[j].buf, static_cast<size_t>(take))) return false;
      done += take;
    }
  }
  return done == size;
}

// The first buffer of a WSASend, where its data starts; none when it
// cannot be read.
void FirstBuffer(const WSABUF* buffers, DWORD count, const void** data, size_t* size) noexcept {
  WSABUF first{0, nullptr};
  if (count > 0 && core::GuardedValue(buffers, &first)) {
    *data = first.buf;
    *size = first.len;
  }
}

int WSAAPI HookSend(SOCKET s, const char* buf, int len, int flags) {
  const size_t size = len > 0 ? static_cast<size_t>(len) : 0;
  const bool tls = SendsCiphertext(s, [buf, size](const void** data, size_t* length) {
    *data = buf;
    *length = size;
  });
  if (Armed() && !tls && buf && size) CaptureBytes(capture::CallKind::kSend, s, buf, size, flags);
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
  const bool tls = SendsCiphertext(
      s, [buffers, count](const void** data, size_t* size) { FirstBuffer(buffers, count, data, size); });
  if (Armed() && !tls) {
    // Copied before the call: an overlapped send's buffers stay the
    // caller's until it completes, a moment after the call at the soonest.
    const DWORD error = GetLastError();
    uint64_t size = 0;
    if (GatheredSize(buffers, count, ~uint64_t{0}, &size) && size > 0)
      Capture(capture::CallKind::kSend, capture::Channel::kPlain, static_cast<uint64_t>(s), flags, size,
              [buffers, count, size](unsigned char* to) { return Gather(buffers, count, size, to); });
    SetLastError(error);
  }
  return g_wsa_send(s, buffers, count, sent, flags, overlapped, routine);
}

int WSAAPI HookWsaRecv(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD received, LPDWORD flags,
                       LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
  const int result = g_wsa_recv(s, buffers, count, received, flags, overlapped, routine);
  if (!Armed()) return result;
  const DWORD error = GetLastError();
  if (overlapped) {
    // Under way or done at once, its data is the program's to take when
    // the operation completes: not captured, and counted.
    if ((result == 0 || error == WSA_IO_PENDING) && !ReceivesCiphertext(s)) g_queue->Lose(1);
  } else {
    DWORD got = 0, flag_value = 0;
    if (result == 0 && received && core::GuardedValue(received, &got) && got > 0 && !ReceivesCiphertext(s)) {
      if (flags) core::GuardedValue(flags, &flag_value);
      uint64_t size = 0;
      if (GatheredSize(buffers, count, got, &size) && size > 0)
        Capture(capture::CallKind::kReceive, capture::Channel::kPlain, static_cast<uint64_t>(s), flag_value, size,
                [buffers, count, size](unsigned char* to) { return Gather(buffers, count, size, to); });
    }
  }
  SetLastError(error);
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

// A message's buffer descriptions, read one at a time through a guarded
// read (before the call they are only the caller's word): visit(buffer)
// for each; false when any cannot be read, or there are more than a
// message ever has.
constexpr ULONG kMaxMessageBuffers = 64;
template <typename Visit>
bool EachBuffer(const SecBufferDesc* message, Visit visit) noexcept {
  SecBufferDesc description{};
  if (!core::GuardedValue(message, &description) || description.cBuffers > kMaxMessageBuffers ||
      (description.cBuffers && !description.pBuffers))
    return false;
  for (ULONG i = 0; i < description.cBuffers; ++i) {
    SecBuffer b{};
    if (!core::GuardedValue(description.pBuffers + i, &b) || !visit(b)) return false;
  }
  return true;
}

// The size of a message's data buffers together; 0 when the message
// cannot be read.
uint64_t MessageDataSize(const SecBufferDesc* message) noexcept {
  uint64_t size = 0;
  if (!EachBuffer(message, [&size](const SecBuffer& b) {
        if (IsData(b)) size += b.cbBuffer;
        return true;
      }))
    return 0;
  return size;
}

// Those buffers, one after the other, written at `to`, `size` bytes in
// all; false when any cannot be read.
bool CopyMessageData(const SecBufferDesc* message, uint64_t size, unsigned char* to) noexcept {
  uint64_t done = 0;
  return EachBuffer(message,
                    [&](const SecBuffer& b) {
                      if (!IsData(b)) return true;
                      if (b.cbBuffer > size - done || !core::GuardedRead(to + done, b.pvBuffer, b.cbBuffer))
                        return false;
                      done += b.cbBuffer;
                      return true;
                    }) &&
         done == size;
}

void Note(const void* begin, const void* end, const CtxtHandle* context) {
  if (ThreadTls* t = g_thread_tls.Get()) t->protected_outputs.Note(begin, end, KeyOf(context));
  g_tls_seen.store(true, std::memory_order_relaxed);
}

// The block of ciphertext an encrypted message became (header, data and
// trailer lie one after the other), noted for this thread's next send.
// Read after the call that has just used it.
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
  const bool copied =
      size > 0 &&
      CopyOut(size, [message, size](unsigned char* to) { return CopyMessageData(message, size, to); }, &call.data);
  const SECURITY_STATUS status = g_encrypt(context, quality, message, sequence);
  const DWORD error = GetLastError();
  if (status == SEC_E_OK && message) NoteEncrypted(context, message);
  if (copied && status == SEC_E_OK) {
    call.socket = SocketOf(context);
    Queue(std::move(call));
  } else if (copied) {
    g_queue->Unreserve(CallBytes(call.data.size()), false);  // nothing was sent
  }
  SetLastError(error);
  return status;
}

SECURITY_STATUS SEC_ENTRY HookDecryptMessage(PCtxtHandle context, PSecBufferDesc message, ULONG sequence,
                                             PULONG quality) {
  const SECURITY_STATUS status = g_decrypt(context, message, sequence, quality);
  if (status == SEC_E_OK && message && Armed()) {
    const DWORD error = GetLastError();
    const uint64_t size = MessageDataSize(message);
    if (size > 0)
      Capture(capture::CallKind::kReceive, capture::Channel::kTls, SocketOf(context), 0, size,
              [message, size](unsigned char* to) { return CopyMessageData(message, size, to); });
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
// A window that does not answer keeps its batch for the next try. With no
// window to take them (Korrin's gone, or none named), what waits is
// dropped and counted, and the hooks capture nothing while the block names
// that one; the block's own fields stay as Korrin wrote them. What was
// dropped so far is said in the block after each round.
DWORD WINAPI Deliver(void*) {
  const DWORD pid = GetCurrentProcessId();
  std::string name;
  try {
    name = ProcessName();
  } catch (...) {
  }
  core::Batch<Call> batch;
  bool refused = false;  // the window did not take the last batch offered
  for (;;) {
    // Woken by a call into the empty queue; calls that came during the last
    // round are gathered at once; a refused batch is offered again later.
    WaitForSingleObject(g_queue->wake(), refused ? kRetryMs : g_queue->empty() ? INFINITE : 0);
    Sleep(kGatherMs);
    const int64_t named = g_control->receiver;
    const HWND receiver = reinterpret_cast<HWND>(static_cast<intptr_t>(named));
    if (!receiver || !IsWindow(receiver)) {
      g_gone_receiver.store(named, std::memory_order_relaxed);
      g_queue->Drop(&batch);
      g_queue->DropQueued();
      refused = false;
    } else {
      const uint64_t token = g_control->token;
      auto encode = [pid, token, &name](const std::vector<Call>& calls, uint64_t dropped, std::vector<uint8_t>* wire) {
        capture::EncodeBatchHeader(pid, token, name, dropped, static_cast<uint32_t>(calls.size()), wire);
        for (const Call& c : calls)
          capture::EncodeCall(c.kind, c.channel, c.thread_id, c.socket, c.flags, c.data.data(), c.data.size(), wire);
      };
      auto send = [receiver](const std::vector<uint8_t>& wire) {
        return core::SendBatch(receiver, capture::kBatchKind, wire, kDeliveryTimeoutMs);
      };
      refused = !core::DeliverBatches(*g_queue, &batch, kBatchBounds, encode, send);
    }
    g_control->dropped = static_cast<uint32_t>(g_queue->lost());
  }
}

void* Export(HMODULE module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }

// The control block Korrin made for this process, or one made here when
// Korrin gave up waiting before the library was loaded: Korrin opens the
// same block when it watches this process again, and finds the hooks in.
// Its handle is kept for the life of the process, which keeps the block's
// name for that.
HANDLE g_control_mapping = nullptr;
capture::ControlBlock* OpenControlBlock() {
  const std::wstring name = capture::kControlName + std::to_wstring(GetCurrentProcessId());
  return static_cast<capture::ControlBlock*>(
      core::MapPeerBlock(name.c_str(), sizeof(capture::ControlBlock), true, &g_control_mapping));
}

capture::ProviderState InstallHooks() {
  HMODULE winsock = LoadLibraryW(L"ws2_32.dll");  // kept loaded while hooked
  if (!winsock) return capture::ProviderState::kNotHooked;
  const std::vector<core::InlineHook> winsock_hooks = {
      {Export(winsock, "send"), reinterpret_cast<void*>(&HookSend), reinterpret_cast<void**>(&g_send)},
      {Export(winsock, "recv"), reinterpret_cast<void*>(&HookRecv), reinterpret_cast<void**>(&g_recv)},
      {Export(winsock, "WSASend"), reinterpret_cast<void*>(&HookWsaSend),
       reinterpret_cast<void**>(&g_wsa_send)},
      {Export(winsock, "WSARecv"), reinterpret_cast<void*>(&HookWsaRecv),
       reinterpret_cast<void**>(&g_wsa_recv)},
      {Export(winsock, "closesocket"), reinterpret_cast<void*>(&HookCloseSocket),
       reinterpret_cast<void**>(&g_close_socket)},
  };
  if (!core::InstallInlineHooks(winsock_hooks)) return capture::ProviderState::kNotHooked;
  // GetProcAddress follows secur32's forwards (to sspicli.dll on current
  // Windows): each function is hooked once, where it really is. Without
  // these hooks HTTPS is captured as it goes over the socket.
  HMODULE sspi = LoadLibraryW(L"secur32.dll");
  if (!sspi) return capture::ProviderState::kHookedWithoutTls;
  const std::vector<core::InlineHook> sspi_hooks = {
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
  return core::InstallInlineHooks(sspi_hooks) ? capture::ProviderState::kHooked
                                                 : capture::ProviderState::kHookedWithoutTls;
}

DWORD WINAPI Install(void*) {
  // The hooks point into this library: it stays for the life of the process.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&Install), &self);
  try {
    g_control = OpenControlBlock();
    g_queue = new (std::nothrow) core::HostQueue<Call>(kQueueBounds);
    g_tls_sockets = new (std::nothrow) capture::TlsSockets;
    if (!g_control || !g_queue || !g_queue->wake() || !g_tls_sockets) return 1;
    // Without the guard no caller's memory can be read: nothing is hooked.
    HANDLE sender = core::InstallReadGuard() ? CreateThread(nullptr, 0, Deliver, nullptr, 0, nullptr) : nullptr;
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
