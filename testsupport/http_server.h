// An HTTP server on 127.0.0.1 for tests: records every raw request and
// answers each with the scripted response, or, for the paths given to
// Serve, with a resource: byte ranges, a length or none, chunked bodies,
// extra header lines (cookies, redirects), error pages, responses cut off
// after some bytes, slow responses, bodies from memory or from a file read
// piece by piece. Requests in a proxy's form (an absolute address in the
// request line) find the resources of their path. A connection that opens
// with a TLS handshake is recorded and closed unanswered; a silent server
// records requests and never answers. Each connection is answered on a
// thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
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
  int status = 200;         // another status answers with an empty body...
  // Fields below were added later; aggregate initialisers of the ones above stay valid.
  std::string headers{};    // extra header lines, each ending in CR LF (Set-Cookie, Location, ...)
  bool chunked = false;     // the body in the chunked transfer coding (no Content-Length, no ranges)
  bool status_body = false; // ...unless this is set: then it sends the body (an error page)
  int status_times = -1;    // the status answers only this many of the next responses, then 200; -1: all
  int64_t bytes_per_second = 0;  // each connection sends the body no faster than this; 0: as fast as it can
};

// A ClientHello record, the first bytes of a TLS handshake, starts with this byte.
constexpr char kTlsHandshakeByte = 0x16;

// A port of 127.0.0.1 where nothing listens: connections to it are refused.
int ClosedLoopbackPort();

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
  // Connections that began with a TLS handshake (their bytes are in Requests too).
  int TlsHandshakes() const { return tls_handshakes_; }
  // Accepts and records but never answers; connections stay open until the server ends.
  void SetSilent(bool silent);
  // While a path is held, its requests are recorded and their answers wait.
  void Hold(const std::string& path, bool hold);
  // Whole 200 answers of resources keep their connection open for the next
  // request, as a web server's do; every other answer still closes it. Off
  // unless set.
  void SetKeepAlive(bool keep_alive) { keep_alive_ = keep_alive; }
  // Connections accepted so far.
  int Connections() const { return connections_; }

 private:
  void Accept();
  void Answer(uintptr_t client);
  // *kept_alive: the answer left the connection open for another request.
  bool AnswerResource(uintptr_t client, const std::string& request, bool* kept_alive);
  bool AnswerChunked(uintptr_t client, const std::string& request, const Resource& resource);
  uintptr_t listener_ = ~uintptr_t{0};
  int port_ = 0;
  bool stopping_ = false;
  bool silent_ = false;
  std::atomic<bool> keep_alive_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<std::string> requests_;
  std::string response_;
  std::map<std::string, Resource> resources_;
  std::set<std::string> held_;
  std::set<uintptr_t> clients_;
  std::vector<std::thread> workers_;
  std::atomic<int64_t> body_bytes_sent_{0};
  std::atomic<int> tls_handshakes_{0};
  std::thread thread_;
};

}  // namespace drive
