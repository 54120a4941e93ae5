/*
 * Makes loopback TCP sockets on ports the system picks; the pair's constructor needs a listener
 * from BindLoopback only until both ends exist, and its destructor closes them.
 */
#include "testsupport/socket_pair.h"

namespace drive {

SOCKET BindLoopback(int* port) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below reads back which port it took.
  address.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  int size = sizeof(address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return s;
}

LoopbackSocketPair::LoopbackSocketPair() {
  int port = 0;
  SOCKET listener = BindLoopback(&port);
  listen(listener, 1);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The listen backlog completes this connection before accept runs, so one thread can make both
  // ends.
  connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  server = accept(listener, nullptr, nullptr);
  closesocket(listener);
}

LoopbackSocketPair::~LoopbackSocketPair() {
  closesocket(client);
  closesocket(server);
}

}  // namespace drive
