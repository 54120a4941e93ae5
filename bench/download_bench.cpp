// Download benchmark: one file from a loopback server, fetched by the
// updater's engine and by curl in the same run. Prints both throughputs, the
// ratio and the engine's peak memory. Run it under Wine (see bench/README.md);
// curl is the Linux /usr/bin/curl, which Wine starts like any program.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

}  // namespace

int main(int argc, char** argv) {
  int64_t megabytes = argc > 1 ? atoll(argv[1]) : 200;
  int buffer = argc > 2 ? atoi(argv[2]) : 20480;  // the engine's read size; the updater uses 20480
  int64_t size = megabytes * 1000 * 1000;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring source = std::wstring(temp) + L"korrin-bench-source.bin";
  std::wstring engine_target = std::wstring(temp) + L"korrin-bench-engine.bin";
  const char* curl_target = "/tmp/korrin-bench-curl.bin";
  std::printf("making a %lld MB file...\n", static_cast<long long>(megabytes));
  if (!MakeFile(source, size)) {
    std::printf("cannot write %ls\n", source.c_str());
    return 1;
  }

  drive::LoopbackServer server;
  drive::Resource resource;
  resource.file = source;
  server.Serve("/bench.zip", resource);
  std::string url = server.Url("/bench.zip");

  // The engine, with the updater's settings.
  size_t baseline = WorkingSet();
  update::DownloadEngine engine;
  engine.Initialise(204000);
  update::DownloadTask task;
  task.source = url;
  task.target = ui::Gbk(engine_target);
  task.buffer_size = buffer;
  task.ftp_auto_extensions = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm";
  MemoryWatch watch;
  auto start = Clock::now();
  if (!engine.AddTask(task)) {
    std::printf("the engine did not start\n");
    return 1;
  }
  while (engine.Running()) Sleep(5);
  double engine_seconds = Seconds(start);
  size_t peak = watch.Stop();
  int64_t engine_bytes = engine.DoneLength();
  bool engine_ok = engine_bytes == size && FileSize(engine_target) == size;

  // curl on the same server. Wine starts Linux programs but does not wait
  // for them, so a shell runs curl and leaves curl's own figures in a file
  // that appears when it is done.
  DeleteFileW(L"Z:\\tmp\\korrin-bench-curl.txt");
  std::wstring command = L"/bin/sh -c \"/usr/bin/curl -s -o " + ui::Wide(curl_target) +
                         L" -w %{time_total},%{size_download} " + ui::Wide(url) +
                         L" > /tmp/korrin-bench-curl.part && mv /tmp/korrin-bench-curl.part /tmp/korrin-bench-curl.txt\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  double curl_seconds = -1;
  long long curl_bytes = -1;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    auto waited = Clock::now();
    while (FileSize(L"Z:\\tmp\\korrin-bench-curl.txt") <= 0 && Seconds(waited) < 600) Sleep(5);
    FILE* figures = _wfopen(L"Z:\\tmp\\korrin-bench-curl.txt", L"r");
    if (figures) {
      if (std::fscanf(figures, "%lf,%lld", &curl_seconds, &curl_bytes) != 2) curl_seconds = -1;
      std::fclose(figures);
    }
  }

  double mb = static_cast<double>(size) / 1e6;
  std::printf("file:        %.0f MB from %s\n", mb, url.c_str());
  std::printf("engine:      %.2f s, %.1f MB/s, 5 connections, %d-byte reads, %s\n", engine_seconds,
              mb / engine_seconds, buffer, engine_ok ? "complete" : "INCOMPLETE");
  if (curl_seconds > 0 && curl_bytes == static_cast<long long>(size)) {
    std::printf("curl:        %.2f s, %.1f MB/s, 1 connection\n", curl_seconds, mb / curl_seconds);
    std::printf("ratio:       engine / curl throughput = %.2f\n", curl_seconds / engine_seconds);
  } else {
    std::printf("curl:        did not run or fetched %lld bytes (is /usr/bin/curl there?)\n", curl_bytes);
  }
  std::printf("memory:      working set %.1f MB before, %.1f MB at the peak of the engine's run (+%.1f MB)\n",
              baseline / 1e6, peak / 1e6, (peak > baseline ? peak - baseline : 0) / 1e6);
  DeleteFileW(source.c_str());
  DeleteFileW(engine_target.c_str());
  DeleteFileW(L"Z:\\tmp\\korrin-bench-curl.bin");
  DeleteFileW(L"Z:\\tmp\\korrin-bench-curl.txt");
  return engine_ok ? 0 : 1;
}
