#include "testsupport/http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace drive {

namespace {

const char kDefaultResponse[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 20\r\nConnection: close\r\n\r\n<html>hello</html>\r\n";

// The request is complete at the blank line, plus Content-Length bytes of body.
bool Complete(const std::string& data) {
  size_t end = data.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::string head = data.substr(0, end);
  for (auto& c : head) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  size_t at = head.find("\r\ncontent-length:");
  if (at == std::string::npos) return true;
  size_t length = strtoul(head.c_str() + at + 17, nullptr, 10);
  return data.size() >= end + 4 + length;
}

}  // namespace

LoopbackServer::LoopbackServer() : response_(kDefaultResponse) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  listen(s, 16);
  int size = sizeof(address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  listener_ = s;
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  closesocket(static_cast<SOCKET>(listener_));
  if (thread_.joinable()) thread_.join();
  WSACleanup();
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackServer::SetResponse(std::string raw) {
  std::lock_guard<std::mutex> lock(mutex_);
  response_ = std::move(raw);
}

void LoopbackServer::Serve() {
  for (;;) {
    SOCKET client = accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    Answer(client);
  }
}

void LoopbackServer::Answer(uintptr_t socket_value) {
  auto client = static_cast<SOCKET>(socket_value);
  DWORD timeout = 5000;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  std::string data;
  char buffer[4096];
  while (!Complete(data)) {
    int n = recv(client, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  std::string response;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!data.empty()) requests_.push_back(data);
    response = response_;
  }
  send(client, response.data(), static_cast<int>(response.size()), 0);
  shutdown(client, SD_SEND);
  closesocket(client);
}

}  // namespace drive
