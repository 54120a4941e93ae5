#include "capture/tls_sockets.h"

namespace capture {

void ProtectedOutputs::Note(const void* begin, const void* end, ContextKey context) {
  const auto b = reinterpret_cast<uintptr_t>(begin), e = reinterpret_cast<uintptr_t>(end);
  if (!begin || e <= b) return;
  if (count_ == kSlots) {
    for (int i = 1; i < kSlots; ++i) blocks_[i - 1] = blocks_[i];
    --count_;
  }
  blocks_[count_++] = {b, e, context};
}

bool ProtectedOutputs::TakeSend(const void* data, size_t size, ContextKey* context) {
  const auto start = reinterpret_cast<uintptr_t>(data);
  int hit = -1;
  for (int i = 0; i < count_ && hit < 0; ++i)
    if (blocks_[i].begin == start) hit = i;
  if (hit < 0) return false;
  *context = blocks_[hit].context;
  // Blocks the send covers are done with; the end of a partly sent one
  // follows on this socket, already known as TLS.
  const uintptr_t stop = start + (size ? size : 1);
  int kept = 0;
  for (int i = 0; i < count_; ++i) {
    const bool covered = blocks_[i].begin >= start && blocks_[i].begin < stop;
    if (!covered) blocks_[kept++] = blocks_[i];
  }
  count_ = kept;
  return true;
}

void TlsSockets::Remember(uint64_t socket, bool tls, ContextKey context, SocketAnswer* answer) const {
  if (answer) *answer = {generation_.load(std::memory_order_acquire), socket, tls, context};
}

void TlsSockets::Mark(uint64_t socket, ContextKey context, SocketAnswer* answer) {
  if (answer && answer->generation == generation_.load(std::memory_order_acquire) && answer->socket == socket &&
      answer->tls && answer->context == context)
    return;
  std::lock_guard<std::mutex> hold(lock_);
  sockets_[socket] = context;
  count_.store(sockets_.size(), std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_acq_rel);
  Remember(socket, true, context, answer);
}

void TlsSockets::Closed(uint64_t socket) {
  if (count_.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (sockets_.erase(socket) == 0) return;
  count_.store(sockets_.size(), std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

bool TlsSockets::Carries(uint64_t socket, SocketAnswer* answer) const {
  if (count_.load(std::memory_order_acquire) == 0) return false;
  if (answer && answer->generation == generation_.load(std::memory_order_acquire) && answer->socket == socket)
    return answer->tls;
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = sockets_.find(socket);
  const bool tls = found != sockets_.end();
  Remember(socket, tls, tls ? found->second : ContextKey{}, answer);
  return tls;
}

uint64_t TlsSockets::SocketOf(ContextKey context) const {
  if (count_.load(std::memory_order_acquire) == 0) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& [socket, c] : sockets_)
    if (c == context) return socket;
  return 0;
}

}  // namespace capture
