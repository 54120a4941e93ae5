// Download benchmark: one file from a loopback server, fetched by the
// updater's engine and by curl in the same run, twice: as fast as the server
// can send it, and with the server sending each connection no faster than
// 8 MB/s, as servers that cap connections do (what the engine's several
// connections are for). Prints the throughputs, the ratios and the engine's
// peak memory. Run it under Wine (see bench/README.md); curl is the Linux
// /usr/bin/curl, which Wine starts like any program.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/http_server.h"
#include "ui/text.h"
#include "updater/download_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

size_t WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.WorkingSetSize;
}

// Highest working set seen while it runs, sampled every 10 ms.
class MemoryWatch {
 public:
  MemoryWatch() : peak_(WorkingSet()), thread_([this] {
    while (!stop_) {
      size_t now = WorkingSet();
      if (now > peak_) peak_ = now;
      Sleep(10);
    }
  }) {}
  ~MemoryWatch() { Stop(); }
  size_t Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return peak_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<size_t> peak_;
  std::thread thread_;
};

bool MakeFile(const std::wstring& path, int64_t size) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::string piece(1 << 20, '\0');
  uint32_t x = 1;
  for (auto& c : piece) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  bool ok = true;
  for (int64_t left = size; left > 0 && ok;) {
    DWORD n = static_cast<DWORD>(std::min<int64_t>(left, static_cast<int64_t>(piece.size()))), written = 0;
    piece[0] = static_cast<char>(left);  // no two pieces alike
    ok = WriteFile(f, piece.data(), n, &written, nullptr) && written == n;
    left -= n;
  }
  CloseHandle(f);
  return ok;
}

int64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

struct Run {
  double seconds = -1;
  bool complete = false;
  size_t peak = 0;  // working set at the engine's peak
};

Run RunEngine(const std::string& url, const std::wstring& target, int buffer, int connections, int64_t size) {
  Run run;
  updater::DownloadEngine engine;
  engine.Initialise(204000);
  updater::DownloadTask task;
  task.source = url;
  task.target = ui::Gbk(target);
  if (buffer > 0) task.buffer_size = buffer;
  task.connections = connections;
  task.ftp_auto_extensions = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm";
  MemoryWatch watch;
  auto start = Clock::now();
  if (!engine.AddTask(task)) return run;
  while (engine.Running()) Sleep(5);
  run.seconds = Seconds(start);
  run.peak = watch.Stop();
  run.complete = engine.DoneLength() == size && FileSize(target) == size;
  DeleteFileW(target.c_str());
  return run;
}

// curl on the same server. Wine starts Linux programs but does not wait for
// them, so a shell runs curl and leaves curl's own figures in a file that
// appears when it is done.
Run RunCurl(const std::string& url, int64_t size) {
  Run run;
  const char* target = "/tmp/korrin-bench-curl.bin";
  DeleteFileW(L"Z:\\tmp\\korrin-bench-curl.txt");
  std::wstring command = L"/bin/sh -c \"/usr/bin/curl -s -o " + ui::Wide(target) + L" -w %{time_total},%{size_download} " +
                         ui::Wide(url) +
                         L" > /tmp/korrin-bench-curl.part && mv /tmp/korrin-bench-curl.part /tmp/korrin-bench-curl.txt\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return run;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  auto waited = Clock::now();
  while (FileSize(L"Z:\\tmp\\korrin-bench-curl.txt") <= 0 && Seconds(waited) < 600) Sleep(5);
  long long bytes = -1;
  if (FILE* figures = _wfopen(L"Z:\\tmp\\korrin-bench-curl.txt", L"r")) {
    if (std::fscanf(figures, "%lf,%lld", &run.seconds, &bytes) != 2) run.seconds = -1;
    std::fclose(figures);
  }
  run.complete = bytes == static_cast<long long>(size);
  DeleteFileW(L"Z:\\tmp\\korrin-bench-curl.bin");
  DeleteFileW(L"Z:\\tmp\\korrin-bench-curl.txt");
  return run;
}

// The run of median time; incomplete when any run was.
Run Median(std::vector<Run> runs) {
  const bool complete = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.complete; });
  size_t peak = 0;
  for (const auto& r : runs) peak = std::max(peak, r.peak);
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run median = runs[runs.size() / 2];
  median.complete = complete;
  median.peak = peak;
  return median;
}

void Report(const char* label, const Run& engine, const Run& curl, double mb, double goal) {
  std::printf("%s\n", label);
  std::printf("  engine: %6.2f s, %7.1f MB/s, %s\n", engine.seconds, mb / engine.seconds,
              engine.complete ? "complete" : "INCOMPLETE");
  if (!curl.complete) {
    std::printf("  curl:   did not run or fetched the wrong size (is /usr/bin/curl there?)\n");
    return;
  }
  std::printf("  curl:   %6.2f s, %7.1f MB/s, 1 connection\n", curl.seconds, mb / curl.seconds);
  std::printf("  ratio:  engine / curl throughput = %.2f (goal >= %.1f)\n", curl.seconds / engine.seconds, goal);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t megabytes = argc > 1 ? atoll(argv[1]) : 200;
  const int buffer = argc > 2 ? atoi(argv[2]) : 0;  // the engine's read size; 0: the engine's own
  const int connections = argc > 3 ? atoi(argv[3]) : 5;
  const int64_t cap = 8 * 1000 * 1000;               // bytes per second and connection, capped
  const int64_t size = megabytes * 1000 * 1000;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring source = std::wstring(temp) + L"korrin-bench-source.bin";
  const std::wstring target = std::wstring(temp) + L"korrin-bench-engine.bin";
  std::printf("making a %lld MB file...\n", static_cast<long long>(megabytes));
  if (!MakeFile(source, size)) {
    std::printf("cannot write %ls\n", source.c_str());
    return 1;
  }
  drive::LoopbackServer server;
  drive::Resource resource;
  resource.file = source;
  server.Serve("/bench.zip", resource);
  resource.bytes_per_second = cap;
  server.Serve("/capped.zip", resource);

  // Uncapped runs last well under a second on loopback, where one scheduling
  // hiccup of either side moves the ratio: each side runs five times, taking
  // turns, and the medians are compared.
  const size_t baseline = WorkingSet();
  std::vector<Run> fast_runs, fast_curl_runs;
  for (int i = 0; i < 5; ++i) {
    fast_runs.push_back(RunEngine(server.Url("/bench.zip"), target, buffer, connections, size));
    fast_curl_runs.push_back(RunCurl(server.Url("/bench.zip"), size));
  }
  const Run fast = Median(fast_runs);
  const Run fast_curl = Median(fast_curl_runs);
  const Run capped = RunEngine(server.Url("/capped.zip"), target, buffer, connections, size);
  const Run capped_curl = RunCurl(server.Url("/capped.zip"), size);

  const double mb = static_cast<double>(size) / 1e6;
  updater::DownloadTask defaults;
  std::printf("file: %.0f MB from 127.0.0.1; the engine reads %d bytes at a time over up to %d connections\n", mb,
              buffer > 0 ? buffer : defaults.buffer_size, connections);
  Report("as fast as the server sends (median of 5 each)", fast, fast_curl, mb, 1.0);
  Report("each connection capped at 8 MB/s", capped, capped_curl, mb, 4.5);
  const size_t peak = std::max(fast.peak, capped.peak);
  std::printf("memory: working set %.1f MB before, %.1f MB at the engine's peak (+%.1f MB; goal <= 32 MB)\n",
              baseline / 1e6, peak / 1e6, (peak > baseline ? peak - baseline : 0) / 1e6);
  DeleteFileW(source.c_str());
  return fast.complete && capped.complete ? 0 : 1;
}
