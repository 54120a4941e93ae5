// Loopback sockets for tests and benchmarks: a listening socket on a free
// port of 127.0.0.1, and a connected pair to send on and read from.
#pragma once

#include <winsock2.h>

namespace drive {

// A socket bound to a free port of 127.0.0.1; Winsock is started for it.
SOCKET BindLoopback(int* port);

// A connected pair of TCP sockets on 127.0.0.1, closed when it goes.
struct LoopbackSocketPair {
  LoopbackSocketPair();
  ~LoopbackSocketPair();
  LoopbackSocketPair(const LoopbackSocketPair&) = delete;
  LoopbackSocketPair& operator=(const LoopbackSocketPair&) = delete;
  SOCKET client = INVALID_SOCKET;
  SOCKET server = INVALID_SOCKET;
};

}  // namespace drive
