// An HTTP server on 127.0.0.1 for tests: records every raw request and
// answers each with the scripted response, or, for the paths given to
// Serve, with a resource: byte ranges, a length or none, responses cut off
// after some bytes, slow responses, bodies from memory or from a file read
// piece by piece. Each connection is answered on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace drive {

struct Resource {
  std::string body;         // the body, unless a file is named
  std::wstring file;        // a file whose bytes are the body
  bool ranges = true;       // answers "Range: bytes=a-b" with 206 and Content-Range
  bool length = true;       // sends Content-Length; without it the end of the body is the closed connection
  int64_t cut_after = -1;   // closes the connection after this many body bytes...
  int cut_times = 0;        // ...in this many of the next responses
  int delay_ms = 0;         // a pause after every 16 KB of body
  int status = 200;         // another status answers with an empty body
};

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

  // Answers requests for path (with or without a query) with the resource.
  void Serve(const std::string& path, Resource resource);
  // Body bytes sent for resources so far.
  int64_t BodyBytesSent() const { return body_bytes_sent_; }

 private:
  void Accept();
  void Answer(uintptr_t client);
  bool AnswerResource(uintptr_t client, const std::string& request);
  uintptr_t listener_ = ~uintptr_t{0};
  int port_ = 0;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::string response_;
  std::map<std::string, Resource> resources_;
  std::set<uintptr_t> clients_;
  std::vector<std::thread> workers_;
  std::atomic<int64_t> body_bytes_sent_{0};
  std::thread thread_;
};

}  // namespace drive
