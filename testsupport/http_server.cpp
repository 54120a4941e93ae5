#include "testsupport/http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testsupport/socket_pair.h"

namespace drive {

namespace {

// Content-Length has to match the body: 18 characters of HTML and a CR LF make 20.
const char kDefaultResponse[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 20\r\nConnection: close\r\n\r\n<html>hello</html>\r\n";
constexpr size_t kPiece = 16 * 1024;

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// The request is complete at the blank line, plus Content-Length bytes of body.
bool Complete(const std::string& data) {
  size_t end = data.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::string head = Lower(data.substr(0, end));
  size_t at = head.find("\r\ncontent-length:");
  if (at == std::string::npos) return true;
  // 17 is the length of the searched text with its CR LF, which ties the match to the start of a
  // header line. With the blank line found at 34 and "Content-Length: 3", the request is complete
  // at 34 + 4 + 3 = 41 bytes.
  size_t length = strtoul(head.c_str() + at + 17, nullptr, 10);
  return data.size() >= end + 4 + length;
}

bool SendAll(SOCKET s, const char* data, size_t n) {
  while (n) {
    // send may take fewer bytes than offered, hence the loop; the cap of 1 MB keeps the count
    // within an int.
    int sent = send(s, data, static_cast<int>(std::min<size_t>(n, 1 << 20)), 0);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

// The body of a resource, from memory or read from its file piece by piece.
class BodySource {
 public:
  // Keeps a reference, so the resource must outlive this object. A file that cannot be opened
  // counts as an empty body.
  explicit BodySource(const Resource& r) : resource_(r) {
    if (!r.file.empty()) {
      file_ = CreateFileW(r.file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
      LARGE_INTEGER size{};
      if (file_ != INVALID_HANDLE_VALUE && GetFileSizeEx(file_, &size)) size_ = size.QuadPart;
    } else {
      size_ = static_cast<int64_t>(r.body.size());
    }
  }
  ~BodySource() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  int64_t size() const { return size_; }
  // Up to n bytes at offset into buffer; the count read.
  size_t Read(int64_t offset, char* buffer, size_t n) {
    if (resource_.file.empty()) {
      size_t from = static_cast<size_t>(offset);
      // Cut to what is left: of a 10-byte body, offset 8 and n 16 give 2 bytes, and offset 10
      // gives 0.
      n = std::min(n, resource_.body.size() - std::min(from, resource_.body.size()));
      std::copy_n(resource_.body.data() + from, n, buffer);
      return n;
    }
    OVERLAPPED at{};
    // The offset travels with the read, so no seek is needed; its two halves reach past 4 GB.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(file_, buffer, static_cast<DWORD>(n), &got, &at)) return 0;
    return got;
  }

 private:
  const Resource& resource_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  int64_t size_ = 0;
};

}  // namespace

int ClosedLoopbackPort() {
  int port = 0;
  closesocket(BindLoopback(&port));
  WSACleanup();
  return port;
}

LoopbackServer::LoopbackServer() : response_(kDefaultResponse) {
  // Listening starts before the constructor returns, so a client may connect at once, and
  // listener_ is set before the thread that reads it starts.
  SOCKET s = BindLoopback(&port_);
  listen(s, 64);
  listener_ = s;
  thread_ = std::thread([this] { Accept(); });
}

LoopbackServer::~LoopbackServer() {
  {
    // Accept tests stopping_ under this same lock: a new client is either in clients_ already and
    // is shut down here, or Accept closes it itself.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (uintptr_t c : clients_) shutdown(static_cast<SOCKET>(c), SD_BOTH);
  }
  stopped_.notify_all();
  // Closing the listener makes the blocked accept fail, which ends the accept thread. That thread
  // is joined first because it adds to workers_. The lock is free by now, as the workers need it
  // to finish.
  closesocket(static_cast<SOCKET>(listener_));
  if (thread_.joinable()) thread_.join();
  for (auto& w : workers_) w.join();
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

void LoopbackServer::SetSilent(bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_ = silent;
}

void LoopbackServer::Hold(const std::string& path, bool hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hold)
      held_.insert(path);
    else
      held_.erase(path);
  }
  // Woken workers test their own condition again, so those waiting for another path or for the end
  // of the server go back to sleep.
  stopped_.notify_all();
}

void LoopbackServer::Serve(const std::string& path, Resource resource) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replacing a resource also resets its cut and status counts; an answer already under way keeps
  // its own copy.
  resources_[path] = std::move(resource);
}

void LoopbackServer::Accept() {
  for (;;) {
    SOCKET client = accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      closesocket(client);
      return;
    }
    // Entered before the worker exists, so the worker's erase at its end always follows the
    // insert.
    clients_.insert(client);
    workers_.emplace_back([this, client] { Answer(client); });
  }
}

void LoopbackServer::Answer(uintptr_t socket_value) {
  auto client = static_cast<SOCKET>(socket_value);
  ++connections_;
  DWORD timeout = 5000;
  // After five seconds without data recv fails, and what has arrived by then is taken as the
  // request, even if it is incomplete.
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  if (keep_alive_) {
    // As web servers do on kept connections: the last small piece of an
    // answer goes out at once instead of waiting for the client's ACK.
    BOOL no_delay = TRUE;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay), sizeof(no_delay));
  }
  // One request after another while the answers keep the connection.
  for (bool kept_alive = true, first = true; kept_alive; first = false) {
    kept_alive = false;
    std::string data;
    char buffer[4096];
    bool tls = false;
    while (!Complete(data)) {
      int n = recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<size_t>(n));
      // A handshake never ends in a blank line: its first piece is enough to see it.
      tls = data[0] == kTlsHandshakeByte;
      if (tls) break;
    }
    // A kept connection the client closed or left idle just ends.
    if (data.empty() && !first) break;
    std::string response;
    bool silent = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Recorded before the answer is sent, so a client that has its answer finds its request in
      // Requests.
      if (!data.empty()) requests_.push_back(data);
      if (tls) ++tls_handshakes_;
      response = response_;
      silent = silent_;
      // The wait gives up the mutex meanwhile and ends only with the server: turning silence off
      // later does not free a connection already waiting here.
      if (silent) stopped_.wait(lock, [this] { return stopping_; });
    }
    if (tls || silent) {
      // Nothing to say: the connection just ends.
    } else if (data.empty() || !AnswerResource(socket_value, data, &kept_alive)) {
      SendAll(client, response.data(), response.size());
    }
  }
  shutdown(client, SD_SEND);
  {
    // Leaves the set before the socket is closed; otherwise the destructor could shut down a
    // handle that is closed or already reused.
    std::lock_guard<std::mutex> lock(mutex_);
    clients_.erase(socket_value);
  }
  closesocket(client);
}

bool LoopbackServer::AnswerResource(uintptr_t socket_value, const std::string& request, bool* kept_alive) {
  auto client = static_cast<SOCKET>(socket_value);
  // "GET /a?x=1 HTTP/1.1" has its spaces at 3 and 10, which gives the target "/a?x=1" and the path
  // "/a". The exact target is looked up first, then the bare path.
  size_t space = request.find(' ');
  size_t end = request.find(' ', space + 1);
  if (space == std::string::npos || end == std::string::npos) return false;
  std::string target = request.substr(space + 1, end - space - 1);
  // A proxy's request names the whole address: its path starts after the authority.
  if (Lower(target.substr(0, 7)) == "http://") {
    size_t slash = target.find('/', 7);
    target = slash == std::string::npos ? "/" : target.substr(slash);
  }
  std::string path = target.substr(0, target.find('?'));
  Resource resource;
  int64_t cut_after = -1;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [&] { return stopping_ || (!held_.count(target) && !held_.count(path)); });
    auto it = resources_.find(target);
    if (it == resources_.end()) it = resources_.find(path);
    if (it == resources_.end()) return false;
    // A copy, so that the body can be sent without holding the mutex.
    resource = it->second;
    // The counts go down in the stored resource, not in the copy. With cut_times 2, the next two
    // requests use up the cuts, even one that is answered with an error status.
    if (it->second.cut_times > 0) {
      --it->second.cut_times;
      cut_after = it->second.cut_after;
    }
    // Zero is tested before counting down: status 503 with status_times 2 answers 503 twice, then
    // 200. The value -1 passes both tests and stays.
    if (it->second.status_times == 0) resource.status = 200;
    if (it->second.status_times > 0) --it->second.status_times;
  }
  if (resource.status != 200) {
    std::string body = resource.status_body ? resource.body : std::string();
    std::string head = "HTTP/1.1 " + std::to_string(resource.status) + " Answer\r\n" + resource.headers +
                       "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    SendAll(client, head.data(), head.size());
    SendAll(client, body.data(), body.size());
    return true;
  }
  if (resource.chunked) return AnswerChunked(socket_value, request, resource);

  BodySource body(resource);
  int64_t size = body.size(), first = 0, last = size - 1;
  bool partial = false;
  std::string head_lower = Lower(request.substr(0, request.find("\r\n\r\n")));
  size_t range_at = head_lower.find("\r\nrange: bytes=");
  if (resource.ranges && range_at != std::string::npos) {
    // 15 is the length of the searched text. For 100 bytes, "20-" runs to 99, "90-500" is cut to
    // 90-99, and "100-" gets a 416. A suffix such as "-5" is read as a negative number with no
    // dash after it, so the whole body is sent.
    const char* p = head_lower.c_str() + range_at + 15;
    char* after = nullptr;
    long long a = strtoll(p, &after, 10);
    if (after != p && *after == '-') {
      const char* q = after + 1;
      long long b = strtoll(q, &after, 10);
      if (after == q) b = size - 1;
      if (a >= size || b < a) {
        std::string head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(size) +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(client, head.data(), head.size());
        return true;
      }
      first = a;
      last = std::min<int64_t>(b, size - 1);
      partial = true;
    }
  }
  // An empty body has last -1 and so a count of 0.
  int64_t count = last - first + 1;
  std::string head = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
  head += "Content-Type: application/octet-stream\r\n" + resource.headers;
  if (resource.ranges) head += "Accept-Ranges: bytes\r\n";
  if (partial)
    head += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size) +
            "\r\n";
  if (resource.length) head += "Content-Length: " + std::to_string(count) + "\r\n";
  // A connection can be kept only if the client can tell where the body ends, so a length is
  // required.
  const bool keep = keep_alive_ && resource.length && cut_after < 0 && !resource.delay_ms &&
                    resource.bytes_per_second <= 0 && head_lower.find("\r\nconnection: close") == std::string::npos;
  head += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  // True means the request has been dealt with, even when sending failed; false would make Answer
  // send the scripted response as well.
  if (!SendAll(client, head.data(), head.size())) return true;
  if (request.compare(0, 5, "HEAD ") == 0) return true;

  int64_t to_send = cut_after >= 0 ? std::min(count, cut_after) : count;
  std::vector<char> piece(kPiece * 16);
  int64_t sent = 0;
  const bool paced = resource.delay_ms || resource.bytes_per_second > 0;
  const ULONGLONG started = GetTickCount64();
  while (sent < to_send) {
    // Paced bodies go out in pieces of 16 KB, so the pauses are spread over the body; others use
    // the whole 256 KB buffer.
    size_t want = static_cast<size_t>(std::min<int64_t>(to_send - sent, paced ? kPiece : piece.size()));
    size_t n = body.Read(first + sent, piece.data(), want);
    if (!n || !SendAll(client, piece.data(), n)) break;
    sent += static_cast<int64_t>(n);
    body_bytes_sent_ += static_cast<int64_t>(n);
    if (resource.delay_ms) Sleep(static_cast<DWORD>(resource.delay_ms));
    if (resource.bytes_per_second > 0) {
      // Not ahead of the rate: the bytes sent so far are due at this time.
      const auto due = static_cast<ULONGLONG>(sent * 1000 / resource.bytes_per_second);
      // At 16384 bytes a second, 32768 bytes are due after 2000 ms; if 1500 ms have passed, it
      // sleeps 500. Counting from the start keeps time spent in send from adding to the pauses.
      const ULONGLONG elapsed = GetTickCount64() - started;
      if (due > elapsed) Sleep(static_cast<DWORD>(due - elapsed));
    }
  }
  if (cut_after >= 0 && to_send < count) {
    // A hard cut: reset rather than an orderly end of the body.
    linger hard{1, 0};
    // The option takes effect at the closesocket that ends Answer.
    setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof(hard));
  }
  *kept_alive = keep && sent == count;
  return true;
}

// The body in chunks of uneven sizes, then the last chunk; no ranges.
bool LoopbackServer::AnswerChunked(uintptr_t socket_value, const std::string& request, const Resource& resource) {
  auto client = static_cast<SOCKET>(socket_value);
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + resource.headers +
                     "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  if (!SendAll(client, head.data(), head.size()) || request.compare(0, 5, "HEAD ") == 0) return true;
  BodySource body(resource);
  // The buffer must hold the largest entry of sizes below.
  std::vector<char> piece(kPiece + 1000);
  const size_t sizes[] = {1, 1000, kPiece + 1000, 7, kPiece};
  int64_t sent = 0;
  for (size_t i = 0; sent < body.size(); ++i) {
    // The sizes are taken in turn and cut to what is left: a 20-byte body goes out as chunks of 1
    // and 19 bytes, with the size lines "1" and "13" in hexadecimal.
    size_t n = body.Read(sent, piece.data(), sizes[i % (sizeof(sizes) / sizeof(sizes[0]))]);
    if (!n) break;
    char size_line[32];
    snprintf(size_line, sizeof(size_line), "%zx\r\n", n);
    if (!SendAll(client, size_line, strlen(size_line)) || !SendAll(client, piece.data(), n) ||
        !SendAll(client, "\r\n", 2))
      return true;
    sent += static_cast<int64_t>(n);
    body_bytes_sent_ += static_cast<int64_t>(n);
    if (resource.delay_ms) Sleep(static_cast<DWORD>(resource.delay_ms));
  }
  // The chunk of size zero ends the body; an empty resource sends nothing else after the head.
  SendAll(client, "0\r\n\r\n", 5);
  return true;
}

}  // namespace drive
