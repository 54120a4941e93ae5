// What the capture costs the browser and how fast its records reach Korrin:
// 20,000 small sends to a loopback sink in this process, first unhooked,
// then with the capture provider loaded and the capture closed, then open.
// Prints calls per second for each, the closed/unhooked ratio, and the
// records per second delivered with the capture open (and whether any was
// lost). Run from the build tree: the provider comes from the staged program
// directory (KORRIN_STAGE, else build/<arch>/stage beside this program).
//
// Korrin's own side: Korrin itself, capturing with "抓取返回数据" ticked,
// while a program in the browser's place (tests/capture_client.exe as
// tool\sievo.exe) downloads 40 MB from a loopback server; prints the memory
// Korrin commits before and at most during the download, sampled every
// 50 ms, and what it dropped. Every received block reaches Korrin; only a
// response's first becomes a row.
//
// What reading a caller's buffer costs a hooked call: 16 bytes through
// core::GuardedRead (the pages looked at, the copy guarded), and through
// ReadProcessMemory of the own process, the usual trick, for comparison.
//
// Any program captured: a client of ours (tests/http_client.exe) of
// Korrin's architecture and one of the other, each making 300 WinHTTP GETs
// one after another to a loopback server, first uncaptured, then captured
// by Korrin (its id typed into the process box, "开始"); prints the
// client's requests per second both ways, its slowdown, and the records
// per second Korrin listed.
//
// The HTTPS case, when run under testsupport/with_tls_server.sh: the same
// 20,000 writes of 16 bytes as the body of one HTTPS POST through WinINet,
// each encrypted by Schannel into a TLS record of its own, the same three
// ways; with the capture open each write is a record of plain text.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_component.h"
#include "core/in_host.h"
#include "testsupport/driver.h"
#include "testsupport/http_server.h"
#include "testsupport/korrin.h"
#include "testsupport/socket_pair.h"
#include "ui/handle.h"
#include "ui/form.h"
#include "ui/text.h"

namespace {

constexpr int kCalls = 20000;
constexpr int kRounds = 7;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

// A loopback connection whose far end reads and drops what comes, with a
// plain read, not through the hooked recv.
struct Sink {
  Sink() {
    reader = std::thread([this] {
      char buffer[65536];
      DWORD got = 0;
      while (ReadFile(reinterpret_cast<HANDLE>(pair.server), buffer, sizeof(buffer), &got, nullptr) && got) {
      }
    });
  }
  ~Sink() {
    shutdown(pair.client, SD_SEND);  // the reader sees the end
    reader.join();
  }
  drive::LoopbackSocketPair pair;
  std::thread reader;
};

// kCalls sends of 16 bytes; calls per second.
double SendLoop(SOCKET s) {
  const char data[] = "GET /x HTTP/1.1\n";
  const LARGE_INTEGER start = Now();
  for (int i = 0; i < kCalls; ++i) send(s, data, 16, 0);
  return kCalls / Seconds(start, Now());
}

// One HTTPS POST to the TLS server whose body is kCalls writes of 16 bytes;
// writes per second, 0 when the request failed.
double HttpsWriteLoop(int port) {
  HINTERNET session = InternetOpenW(L"capture_bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection =
      InternetConnectW(session, L"localhost", static_cast<INTERNET_PORT>(port), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestW(connection, L"POST", L"/sink", nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD, 0);
  INTERNET_BUFFERSW buffers{};
  buffers.dwStructSize = sizeof(buffers);
  buffers.dwBufferTotal = kCalls * 16;
  double rate = 0;
  if (request && HttpSendRequestExW(request, &buffers, nullptr, 0, 0)) {
    const char data[] = "name=value&x=1\r\n";
    const LARGE_INTEGER start = Now();
    DWORD written = 0;
    int i = 0;
    while (i < kCalls && InternetWriteFile(request, data, 16, &written)) ++i;
    const double seconds = Seconds(start, Now());
    if (i == kCalls && HttpEndRequestW(request, nullptr, 0, 0)) {
      char answer[256];
      DWORD got = 0;
      while (InternetReadFile(request, answer, sizeof(answer), &got) && got) {
      }
      rate = kCalls / seconds;
    }
  }
  if (request) InternetCloseHandle(request);
  if (connection) InternetCloseHandle(connection);
  if (session) InternetCloseHandle(session);
  return rate;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::wstring StageDirectory() {
  wchar_t value[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"KORRIN_STAGE", value, MAX_PATH);
  if (n && n < MAX_PATH) return value;
  wchar_t path[MAX_PATH];
  n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  dir = dir.substr(0, dir.find_last_of(L'\\'));  // bench
  dir = dir.substr(0, dir.find_last_of(L'\\'));  // the build tree
  return dir + L"\\stage";
}

// This program's own message loop, for that long.
void Pump(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// The memory a process has committed (the commit charge: Wine leaves
// PrivateUsage at 0), 0 when it cannot be read.
size_t Committed(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  return GetProcessMemoryInfo(process, &counters, sizeof(counters)) ? counters.PagefileUsage : 0;
}

// Korrin capturing a 40 MB download of the browser, receive side on.
void KorrinDuringADownload() {
  constexpr size_t kDownload = 40 * 1024 * 1024;
  drive::LoopbackServer server;
  drive::Resource big;
  big.body.assign(kDownload, 'd');
  server.Serve("/big", big);
  drive::KorrinSession session;
  const std::wstring tests = StageDirectory().substr(0, StageDirectory().find_last_of(L'\\')) + L"\\tests";
  CopyFileW((tests + L"\\capture_client.exe").c_str(), (session.dir().path() + L"\\tool\\sievo.exe").c_str(), FALSE);
  auto client = drive::Program::Start(session.dir().path(), L"tool\\sievo.exe", drive::ToWide(server.Url("")));
  HWND browser = client ? client->WaitWindow(L"mzqrsievo") : nullptr;
  if (!browser || !session.Start(L"顶部导航2", L"窗口_web抓包")) {
    std::printf("Korrin's side not run: Korrin or the client did not start (KORRIN_STAGE names the staged programs)\n");
    return;
  }
  HWND capture = session.Find(L"窗口_web抓包");
  drive::Click(drive::Find(capture, L"选择框_抓取返回数据"));
  drive::Click(drive::Find(capture, L"超级按钮_抓包按钮", L"开始"));
  if (!drive::WaitUntil([&] { return drive::Find(capture, L"超级按钮_抓包按钮", L"暂停") != nullptr; }, 30000)) {
    std::printf("Korrin's side not run: the capture did not start\n");
    return;
  }
  ui::Handle korrin(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, session.program().pid()));
  const size_t before = Committed(korrin.get());
  size_t most = before;
  const size_t requests = server.Requests().size();
  PostMessageW(browser, WM_APP + 1, 5, 0);
  // Done once the request was answered and Korrin has listed its row and
  // worked through the rest.
  HWND list = drive::Find(capture, L"超级列表框1");
  const ULONGLONG start = GetTickCount64();
  while (GetTickCount64() - start < 120000) {
    most = std::max(most, Committed(korrin.get()));
    if (server.Requests().size() > requests && drive::ListCount(list) >= 2) break;
    Sleep(50);
  }
  for (int i = 0; i < 20; ++i) {  // a second more, while the last batches are worked through
    most = std::max(most, Committed(korrin.get()));
    Sleep(50);
  }
  std::printf("Korrin during a %zu MB download with the receive side captured: committed %zu KB before, "
              "%zu KB at most (+%zu KB; bound: +48 MB, not growing with the download)\n",
              kDownload >> 20, before / 1024, most / 1024, (most - before) / 1024);
  std::printf("  status: %s\n", ui::Gbk(drive::StatusBarText(drive::Find(capture, L"状态条1"), 1)).c_str());
}

// A client's `n` GETs, timed: requests per second, 0 when they did not end.
double ClientRate(HWND client, long n) {
  const long before = static_cast<long>(drive::Ask(client, WM_APP + 2, 0, 0));
  const LARGE_INTEGER start = Now();
  PostMessageW(client, WM_APP + 1, 3, n);
  if (!drive::WaitUntil([&] { return static_cast<long>(drive::Ask(client, WM_APP + 2, 0, 0)) >= before + n; }, 120000))
    return 0;
  return n / Seconds(start, Now());
}

// A client of Korrin's architecture (`other` false) or of the other one,
// captured by Korrin.
void CapturedClient(bool other) {
  constexpr long kRequests = 300;
  const char* kind = other == (sizeof(void*) == 8) ? "32-bit" : "64-bit";
  drive::LoopbackServer server;
  drive::KorrinSession session;
  const std::wstring tests = StageDirectory().substr(0, StageDirectory().find_last_of(L'\\')) + L"\\tests";
  const std::wstring exe = other ? L"http_client_other_arch.exe" : L"http_client.exe";
  CopyFileW((tests + L"\\" + exe).c_str(), (session.dir().path() + L"\\bench_client.exe").c_str(), FALSE);
  auto client = drive::Program::Start(session.dir().path(), L"bench_client.exe",
                                      drive::ToWide("winhttp " + server.Url("")));
  HWND window = client ? client->WaitWindow(L"KorrinHttpClient") : nullptr;
  if (!window) {
    std::printf("captured %s client not run: it did not start\n", kind);
    return;
  }
  const double alone = ClientRate(window, kRequests);
  if (!session.Start(L"顶部导航2", L"窗口_web抓包")) {
    std::printf("captured %s client not run: Korrin did not start\n", kind);
    return;
  }
  HWND capture = session.Find(L"窗口_web抓包");
  drive::SetText(drive::Find(capture, L"编辑框_浏览器进程id"), std::to_wstring(client->pid()));
  drive::Click(drive::Find(capture, L"超级按钮_抓包按钮", L"开始"));
  if (!drive::WaitUntil([&] { return drive::Find(capture, L"超级按钮_抓包按钮", L"暂停") != nullptr; }, 30000)) {
    std::printf("captured %s client not run: the capture did not start\n", kind);
    return;
  }
  HWND list = drive::Find(capture, L"超级列表框1");
  const int rows = drive::ListCount(list);
  const LARGE_INTEGER start = Now();
  const double captured = ClientRate(window, kRequests);
  const double sent = Seconds(start, Now());
  drive::WaitUntil([&] { return drive::ListCount(list) >= rows + kRequests; }, 60000);
  const int listed = drive::ListCount(list) - rows;
  const double seconds = Seconds(start, Now());
  std::printf("a captured %s client, %ld WinHTTP GETs one after another: %.0f requests/s alone, %.0f captured "
              "(%.3f x alone; goal >= 0.9); Korrin listed %d records in %.2f s (the client's last sent at %.2f s), "
              "%.0f records/s\n",
              kind, kRequests, alone, captured, alone > 0 ? captured / alone : 0.0, listed, seconds, sent,
              listed / seconds);
}

// Microseconds one read of 16 bytes takes each way, the best of 5 rounds.
void ReadCosts() {
  constexpr int kReads = 20000;
  core::InstallReadGuard();
  char from[16] = "GET /x HTTP/1.1", to[16];
  auto per_read = [&](auto read) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      const LARGE_INTEGER start = Now();
      for (int i = 0; i < kReads; ++i) read();
      best = std::min(best, Seconds(start, Now()) * 1e6 / kReads);
    }
    return best;
  };
  const double guarded = per_read([&] { core::GuardedRead(to, from, sizeof(from)); });
  const double system = per_read([&] {
    SIZE_T got = 0;
    ReadProcessMemory(GetCurrentProcess(), from, to, sizeof(from), &got);
  });
  std::printf("reading 16 bytes of a caller's buffer: %.2f us guarded, %.2f us by ReadProcessMemory of this process\n",
              guarded, system);
}

}  // namespace

int main() {
  ui::Init();
  Sink sink;
  capture::CaptureComponent component(StageDirectory());
  if (!component.ProviderInstalled()) {
    std::printf("no provider in %s\n", ui::Gbk(StageDirectory()).c_str());
    return 1;
  }
  const ui::FormDef def{"窗口_接收", "", 100, 100, false, RGB(255, 255, 255)};
  ui::Form receiver(def, nullptr, 0);
  std::atomic<long> delivered{0};
  LARGE_INTEGER last_delivery{};
  receiver.on_message = [&](UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
    if (msg != WM_COPYDATA) return false;
    capture::CaptureBatch batch;
    *result = component.Accept(*reinterpret_cast<const COPYDATASTRUCT*>(lp), &batch);
    delivered += static_cast<long>(batch.calls.size());
    last_delivery = Now();
    return true;
  };

  SendLoop(sink.pair.client);  // warms the socket and the sink up
  std::vector<double> unhooked;
  for (int i = 0; i < kRounds; ++i) unhooked.push_back(SendLoop(sink.pair.client));
  wchar_t port_text[16] = {};
  GetEnvironmentVariableW(L"KORRIN_TLS_PORT", port_text, 16);
  const int tls_port = _wtoi(port_text);
  std::vector<double> https_unhooked, https_closed;
  if (tls_port) {
    HttpsWriteLoop(tls_port);  // the handshake's first costs
    for (int i = 0; i < kRounds; ++i) https_unhooked.push_back(HttpsWriteLoop(tls_port));
  }

  // The provider, with the capture closed: wait until send is patched.
  unsigned char before[16];
  const auto* send_code = reinterpret_cast<const unsigned char*>(reinterpret_cast<void*>(&send));
  std::copy(send_code, send_code + 16, before);
  if (!component.Watch(static_cast<int32_t>(GetCurrentProcessId()))) {
    std::printf("the provider could not be loaded\n");
    return 1;
  }
  for (int i = 0; i < 500 && std::equal(before, before + 16, send_code); ++i) Sleep(10);
  Sleep(200);  // the protection calls are hooked just after the socket calls
  std::vector<double> closed;
  for (int i = 0; i < kRounds; ++i) closed.push_back(SendLoop(sink.pair.client));
  if (tls_port)
    for (int i = 0; i < kRounds; ++i) https_closed.push_back(HttpsWriteLoop(tls_port));

  // Open: the sends run on a thread of their own while this one receives.
  component.Open(receiver.hwnd());
  double open_rate = 0;
  const LARGE_INTEGER start = Now();
  std::thread sender([&] { open_rate = SendLoop(sink.pair.client); });
  const ULONGLONG give_up = GetTickCount64() + 60000;
  while (delivered < kCalls && GetTickCount64() < give_up) Pump(20);
  sender.join();
  Pump(200);
  const double delivery_seconds = Seconds(start, last_delivery);

  const long plain_delivered = delivered.load();
  const uint64_t plain_dropped = component.dropped();

  // HTTPS with the capture open: the request's header, its 20,000 writes
  // and the answer.
  double https_open = 0, https_delivery_seconds = 0;
  long https_delivered = 0;
  if (tls_port) {
    delivered = 0;
    const LARGE_INTEGER https_start = Now();
    std::thread poster([&] { https_open = HttpsWriteLoop(tls_port); });
    const ULONGLONG https_give_up = GetTickCount64() + 60000;
    while (delivered < kCalls && GetTickCount64() < https_give_up) Pump(20);
    poster.join();
    Pump(200);
    https_delivered = delivered.load();
    https_delivery_seconds = Seconds(https_start, last_delivery);
  }

  const double u = Median(unhooked), c = Median(closed);
  ReadCosts();
  std::printf("sends of 16 bytes, %d per round, median of %d rounds\n", kCalls, kRounds);
  std::printf("  unhooked:             %9.0f calls/s\n", u);
  std::printf("  hooked, capture closed: %7.0f calls/s  (%.3f x unhooked; goal >= 0.95)\n", c, c / u);
  std::printf("  hooked, capture open:   %7.0f calls/s  (%.3f x unhooked; goal >= 0.9)\n", open_rate, open_rate / u);
  std::printf("  delivered: %ld of %d records in %.3f s = %.0f records/s (goal >= 5000, none lost); dropped %llu\n",
              plain_delivered, kCalls, delivery_seconds, plain_delivered / delivery_seconds,
              static_cast<unsigned long long>(plain_dropped));
  KorrinDuringADownload();
  CapturedClient(false);
  CapturedClient(true);
  if (!tls_port) {
    std::printf("HTTPS case not run: run this under testsupport/with_tls_server.sh\n");
    return 0;
  }
  const double hu = Median(https_unhooked), hc = Median(https_closed);
  std::printf("HTTPS: one POST whose body is %d writes of 16 bytes, median of %d rounds\n", kCalls, kRounds);
  std::printf("  unhooked:             %9.0f writes/s\n", hu);
  std::printf("  hooked, capture closed: %7.0f writes/s  (%.3f x unhooked; goal >= 0.95)\n", hc, hu > 0 ? hc / hu : 0.0);
  std::printf("  hooked, capture open:   %7.0f writes/s\n", https_open);
  std::printf("  delivered: %ld records (%d writes, the header and the answer) in %.3f s = %.0f records/s"
              " (goal >= 5000, none lost); dropped %llu\n",
              https_delivered, kCalls, https_delivery_seconds,
              https_delivery_seconds > 0 ? https_delivered / https_delivery_seconds : 0.0,
              static_cast<unsigned long long>(component.dropped() - plain_dropped));
  return 0;
}
