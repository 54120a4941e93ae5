// Page fetcher benchmark: one body (50 MB by default) from a loopback
// server, fetched by FetchPage and by curl in the same run. Prints both
// throughputs and their ratio. Run it under Wine from the build tree:
//   ./wine-run.sh tests/fetch_bench.exe [megabytes]
// curl is the Linux /usr/bin/curl, which Wine starts like any program.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/page_fetcher.h"
#include "testsupport/http_server.h"
#include "ui/text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

int64_t FileSize(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Seconds curl took and the bytes it fetched, or -1 when it did not run.
// Wine starts Linux programs but does not wait for them, so a shell runs
// curl and leaves curl's own figures in a file that appears when it is done.
double CurlSeconds(const std::string& url, long long* bytes) {
  const wchar_t* figures_path = L"Z:\\tmp\\korrin-fetch-bench-curl.txt";
  DeleteFileW(figures_path);
  std::wstring command = L"/bin/sh -c \"/usr/bin/curl -s -o /dev/null -w %{time_total},%{size_download} " +
                         ui::Wide(url) +
                         L" > /tmp/korrin-fetch-bench-curl.part && mv /tmp/korrin-fetch-bench-curl.part "
                         L"/tmp/korrin-fetch-bench-curl.txt\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  double seconds = -1;
  *bytes = -1;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  auto waited = Clock::now();
  while (FileSize(figures_path) <= 0 && Seconds(waited) < 300) Sleep(5);
  if (FILE* figures = _wfopen(figures_path, L"r")) {
    if (std::fscanf(figures, "%lf,%lld", &seconds, bytes) != 2) seconds = -1;
    std::fclose(figures);
  }
  DeleteFileW(figures_path);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  long long megabytes = argc > 1 ? atoll(argv[1]) : 50;
  size_t size = static_cast<size_t>(megabytes) * 1000 * 1000;
  drive::Resource page;
  page.body.resize(size);
  uint32_t x = 1;
  for (auto& c : page.body) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  drive::LoopbackServer server;
  server.Serve("/page", page);
  std::string url = server.Url("/page");

  auto start = Clock::now();
  ui::Bytes body = core::FetchPage(core::FetchRequest(url).WithMethod("GET"));
  double fetch_seconds = Seconds(start);
  bool complete = body.size() == size && std::equal(body.begin(), body.end(), page.body.begin(),
                                                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
  body = {};

  long long curl_bytes = -1;
  double curl_seconds = CurlSeconds(url, &curl_bytes);

  double mb = static_cast<double>(size) / 1e6;
  std::printf("body:        %.0f MB from %s\n", mb, url.c_str());
  std::printf("FetchPage:   %.2f s, %.1f MB/s, %s\n", fetch_seconds, mb / fetch_seconds,
              complete ? "complete" : "INCOMPLETE");
  if (curl_seconds > 0 && curl_bytes == static_cast<long long>(size)) {
    std::printf("curl:        %.2f s, %.1f MB/s\n", curl_seconds, mb / curl_seconds);
    std::printf("ratio:       FetchPage / curl throughput = %.2f\n", curl_seconds / fetch_seconds);
  } else {
    std::printf("curl:        did not run or fetched %lld bytes (is /usr/bin/curl there?)\n", curl_bytes);
  }
  return complete ? 0 : 1;
}
