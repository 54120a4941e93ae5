// The page fetcher against curl, on the same loopback server in the same
// run: a 1 KB page asked for 200 times (curl fetches the 200 over one
// kept-alive connection) and a 20 MB page, twice each. Prints the time of
// both, their ratio and the goal; for the 20 MB page also WinINet by itself
// and a bare socket (what the client library and the machine allow), and
// what keeping 20 MB in fresh memory costs: curl writes to /dev/null, the
// fetcher hands the body back. Run it under Wine from the build tree:
//   ./wine-run.sh bench/fetch_bench.exe
// curl is the Linux /usr/bin/curl, which Wine starts like any program.
#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/page_fetcher.h"
#include "testsupport/http_server.h"
#include "ui/text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSmallRequests = 200;
constexpr size_t kSmallSize = 1000;
constexpr size_t kBigSize = 20 * 1000 * 1000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

int64_t FileSize(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// curl fetches the address `times` times in one run (one connection, kept
// alive); the sum of its own transfer times, or -1 when it did not run or
// fetched other than `size` bytes a time. Wine starts Linux programs but
// does not wait for them, so a shell runs curl and leaves curl's figures in
// a file that appears when it is done.
double CurlSeconds(const std::string& url, int times, size_t size) {
  const wchar_t* figures_path = L"Z:\\tmp\\korrin-fetch-bench-curl.txt";
  DeleteFileW(figures_path);
  std::wstring urls;
  for (int i = 0; i < times; ++i) urls += L" -o /dev/null " + ui::Wide(url);
  std::wstring command = L"/bin/sh -c \"/usr/bin/curl -s -w '%{time_total},%{size_download}\\n'" + urls +
                         L" > /tmp/korrin-fetch-bench-curl.part && mv /tmp/korrin-fetch-bench-curl.part "
                         L"/tmp/korrin-fetch-bench-curl.txt\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const auto waited = Clock::now();
  while (FileSize(figures_path) <= 0 && Seconds(waited) < 300) Sleep(5);
  double total = 0;
  int transfers = 0;
  if (FILE* figures = _wfopen(figures_path, L"r")) {
    double seconds = 0;
    long long bytes = 0;
    while (std::fscanf(figures, "%lf,%lld", &seconds, &bytes) == 2) {
      if (bytes != static_cast<long long>(size)) total = -1e9;
      total += seconds;
      ++transfers;
    }
    std::fclose(figures);
  }
  DeleteFileW(figures_path);
  return transfers == times && total >= 0 ? total : -1;
}

std::string Pseudorandom(size_t size) {
  std::string body(size, '\0');
  uint32_t x = 1;
  for (auto& c : body) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return body;
}

// FetchPage asked `times` times; false when a body came back wrong. Only
// the calls are timed, not the checking of what they brought.
bool Fetch(const std::string& url, int times, const std::string& expected, double* seconds) {
  bool right = true;
  *seconds = 0;
  for (int i = 0; i < times; ++i) {
    const auto start = Clock::now();
    ui::Bytes body = core::FetchPage(core::FetchRequest(url));
    *seconds += Seconds(start);
    if (body.size() != expected.size())
      std::printf("%s: %zu bytes instead of %zu\n", url.c_str(), body.size(), expected.size());
    right = right && body.size() == expected.size() &&
            std::equal(body.begin(), body.end(), expected.begin(),
                       [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  }
  return right;
}

// The floor under this machine's Wine: the same request through a bare
// socket of the same process, read a megabyte at a time, no HTTP client.
double BareSocketSeconds(int port, const std::string& path, size_t size) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<u_short>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto start = Clock::now();
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
    closesocket(s);
    return -1;
  }
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  send(s, request.data(), static_cast<int>(request.size()), 0);
  std::vector<char> piece(1 << 20);
  size_t total = 0;
  for (int n; (n = recv(s, piece.data(), static_cast<int>(piece.size()), 0)) > 0;) total += static_cast<size_t>(n);
  const double seconds = Seconds(start);
  closesocket(s);
  return total >= size ? seconds : -1;
}

// WinINet by itself: one request on a session of its own, the body read a
// megabyte at a time and thrown away, nothing of the fetcher around it.
double BareWinInetSeconds(const std::string& url, size_t size) {
  HINTERNET session = InternetOpenA("fetch_bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (!session) return -1;
  std::vector<char> piece(1 << 20);
  size_t total = 0;
  const auto start = Clock::now();
  if (HINTERNET request = InternetOpenUrlA(session, url.c_str(), nullptr, 0,
                                           INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)) {
    DWORD got = 0;
    while (InternetReadFile(request, piece.data(), static_cast<DWORD>(piece.size()), &got) && got) total += got;
    InternetCloseHandle(request);
  }
  const double seconds = Seconds(start);
  InternetCloseHandle(session);
  return total == size ? seconds : -1;
}

// What keeping a body costs without any network: fresh memory for it,
// filled a megabyte at a time, as the fetcher fills it.
double KeepingSeconds(size_t size) {
  std::vector<uint8_t> piece(1 << 20, 7);
  const auto start = Clock::now();
  std::vector<uint8_t> kept;
  kept.reserve(size);
  for (size_t at = 0; at < size; at += piece.size())
    kept.insert(kept.end(), piece.begin(), piece.begin() + static_cast<long>(std::min(piece.size(), size - at)));
  const double seconds = Seconds(start);
  return kept.size() == size ? seconds : -1;
}

void Report(const char* what, double ours, double curl, double goal) {
  if (curl <= 0) {
    std::printf("%-22s FetchPage %8.2f ms; curl did not run (is /usr/bin/curl there?)\n", what, ours * 1000);
    return;
  }
  const double ratio = curl / ours;
  std::printf("%-22s FetchPage %8.2f ms, curl %8.2f ms: %.2fx curl's speed (goal %.1fx: %s)\n", what, ours * 1000,
              curl * 1000, ratio, goal, ratio >= goal ? "met" : "not met");
}

}  // namespace

int main() {
  // A web server's way: connections kept alive between requests.
  drive::LoopbackServer server;
  server.SetKeepAlive(true);
  drive::Resource small, big;
  small.body = Pseudorandom(kSmallSize);
  big.body = Pseudorandom(kBigSize);
  server.Serve("/small", small);
  server.Serve("/big", big);
  const std::string small_url = server.Url("/small"), big_url = server.Url("/big");

  bool right = true;
  double warm = 0;
  right = Fetch(small_url, 1, small.body, &warm) && right;  // the client library loaded, the session made
  for (int round = 1; round <= 2; ++round) {
    double ours = 0;
    const int connections_before = server.Connections();
    right = Fetch(small_url, kSmallRequests, small.body, &ours) && right;
    const int our_connections = server.Connections() - connections_before;
    const double curl = CurlSeconds(small_url, kSmallRequests, kSmallSize);
    const int curl_connections = server.Connections() - connections_before - our_connections;
    std::printf("round %d (%d requests: FetchPage used %d connections, curl %d)\n", round, kSmallRequests,
                our_connections, curl_connections);
    Report("1 KB page, a request", ours / kSmallRequests, curl / kSmallRequests, 0.5);
    right = Fetch(big_url, 1, big.body, &ours) && right;
    Report("20 MB page", ours, CurlSeconds(big_url, 1, kBigSize), 0.8);
    const double wininet = BareWinInetSeconds(big_url, kBigSize);
    std::printf("%-22s WinINet alone, body thrown away:            %8.2f ms, %.2fx curl's speed\n", "20 MB page",
                wininet * 1000, CurlSeconds(big_url, 1, kBigSize) / wininet);
    const double keeping = KeepingSeconds(kBigSize);
    std::printf("%-22s keeping 20 MB in fresh memory, no network:  %8.2f ms\n", "20 MB page", keeping * 1000);
    const double bare = BareSocketSeconds(server.port(), "/big", kBigSize);
    std::printf("%-22s bare socket of this process, no HTTP client: %8.2f ms, %.2fx curl's speed\n", "20 MB page",
                bare * 1000, CurlSeconds(big_url, 1, kBigSize) / bare);
  }
  if (!right) std::printf("FetchPage brought back a wrong body\n");
  return right ? 0 : 1;
}
