// An HTTP server on 127.0.0.1 for tests: records every raw request and
// answers each with the scripted response.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace drive {

class LoopbackServer {
 public:
  LoopbackServer();  // listens on a free port of 127.0.0.1
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path = "/") const;
  // Raw bytes of every request received so far, in order.
  std::vector<std::string> Requests() const;
  // The whole response sent to every request (status line, headers, body).
  void SetResponse(std::string raw);

 private:
  void Serve();
  void Answer(uintptr_t client);
  uintptr_t listener_ = ~uintptr_t{0};
  int port_ = 0;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::string response_;
  std::thread thread_;
};

}  // namespace drive
