// Prints what saving and loading 10,000 capture records as a HAR file cost:
// 5,000 calls of a browser (a GET or a form POST, each with its response
// of a few hundred bytes, some with GBK text), written as HAR, read back,
// and the read records put into a shown report list view the way the
// capture page fills its list (one LVM_INSERTITEM and three LVM_SETITEM a
// row, with redrawing off). Median and worst of five rounds each. Then
// what the reader's value budget allows at the most: a file of as many
// values as it takes, in the shape that costs most a value (empty
// objects), and the memory its parse takes at its peak.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "capture/har_reader.h"
#include "capture/har_writer.h"
#include "ui/text.h"

// The heap this program holds, counted by its own operator new: the live
// bytes now, and the most it held since the count was last reset.
namespace {
std::atomic<size_t> g_live{0}, g_peak{0};
}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size + sizeof(size_t) * 2);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = size;
  const size_t live = g_live += size;
  size_t peak = g_peak;
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(p) + sizeof(size_t) * 2;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* block = static_cast<char*>(p) - sizeof(size_t) * 2;
  g_live -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

// Milliseconds on the performance counter's scale. The zero point is arbitrary, so only the
// difference of two calls means anything. The frequency doesn't change while the system runs, so
// the static reads it once.
double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Leaves number unset; Records fills it in once the order is final.
capture::CaptureRecord Record(const std::string& direction, const std::string& data, uint64_t connection, int64_t time) {
  capture::CaptureRecord r;
  r.direction = direction;
  r.data.assign(data.begin(), data.end());
  r.connection = connection;
  r.process_id = 4120;
  r.time_ms = time;
  return r;
}

// Each call adds its request and then its response on the same connection, so 5,000 calls give
// 10,000 records. Connections cycle through 100 to 105. Nothing is random, so every run measures
// the same input.
std::vector<capture::CaptureRecord> Records(int calls) {
  std::vector<capture::CaptureRecord> records;
  const int64_t t = 1765700000000;
  for (int i = 0; i < calls; ++i) {
    const uint64_t connection = 100 + static_cast<uint64_t>(i % 6);
    const std::string n = std::to_string(i);
    std::string request;
    // Calls 0, 3, 6 and so on are POSTs: 1,667 of 5,000, the rest GETs.
    if (i % 3 == 0) {
      // The body is built first because Content-Length needs its size, which size() gives in
      // bytes, not characters.
      const std::string body = "name=中文用户" + n + "&comment=第" + n + "条留言&token=abcdef0123456789";
      request = "POST /form/" + n + " HTTP/1.1\r\nHost: www.example.com\r\nUser-Agent: Mozilla/4.0 (compatible)\r\n"
                "Accept: */*\r\nReferer: http://www.example.com/\r\nCookie: sid=0123456789abcdef; theme=dark\r\n"
                "Content-Type: application/x-www-form-urlencoded; charset=gbk\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
    } else {
      request = "GET /page/" + n + "?q=%D6%D0&page=" + n + " HTTP/1.1\r\nHost: www.example.com\r\n"
                "User-Agent: Mozilla/4.0 (compatible)\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                "Cookie: sid=0123456789abcdef; theme=dark\r\n\r\n";
    }
    const std::string page = "<html><head><title>第" + n + "页</title></head><body><p>中文内容 " +
                             std::string(120, 'x') + "</p></body></html>";
    const std::string response = "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Type: text/html; charset=gbk\r\n"
                                 "Content-Length: " + std::to_string(page.size()) + "\r\nConnection: keep-alive\r\n\r\n" + page;
    // Times rise through the list: call 2 is sent at t + 20 and answered at t + 24, before call 3
    // at t + 30.
    records.push_back(Record("Send", request, connection, t + i * 10));
    records.push_back(Record("Recv", response, connection, t + i * 10 + 4));
  }
  for (size_t i = 0; i < records.size(); ++i) records[i].number = static_cast<int32_t>(i);
  return records;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. With five
// rounds the median is ms[2] and the worst is the last.
void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s median %8.1f ms   worst %8.1f ms\n", what, ms[ms.size() / 2], ms.back());
}

// The records into a list view as the capture page puts them.
double Fill(HWND list, const std::vector<capture::CaptureRecord>& records) {
  const double start = Now();
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // Clearing is inside the timed part, so rounds after the first also pay for removing the
  // previous rows.
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    const capture::CaptureRecord& r = records[i];
    // These strings own the text that pszText points to below, so they must outlive the four sends
    // for this row.
    const std::wstring cells[] = {ui::Wide(std::to_string(r.number)), ui::Wide(r.direction), ui::Wide(r.prefix()),
                                  ui::Wide(r.text())};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    // One more than the index, so the first row carries 1 and no row carries 0.
    item.lParam = static_cast<LPARAM>(i + 1);
    item.pszText = const_cast<wchar_t*>(cells[0].c_str());
    const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Starts at 1 because the insertion already set column 0.
    for (int c = 1; c < 4; ++c) {
      LVITEMW cell{};
      cell.iSubItem = c;
      cell.pszText = const_cast<wchar_t*>(cells[c].c_str());
      // This message takes the row from wParam and the column from iSubItem, so cell needs neither
      // iItem nor a mask.
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    }
  }
  // Redrawing has to be back on before the list is invalidated. UpdateWindow then paints at once,
  // which puts the painting into the measured time.
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  return Now() - start;
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  const std::vector<capture::CaptureRecord> records = Records(5000);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE | LVS_REPORT, 0, 0, 640, 400,
                              nullptr, nullptr, nullptr, nullptr);
  const wchar_t* headers[] = {L"序号", L"类型", L"封包类型", L"封包数据"};
  for (int c = 0; c < 4; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = c == 3 ? 300 : 60;
    column.pszText = const_cast<wchar_t*>(headers[c]);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  std::vector<double> save, load, fill;
  size_t bytes = 0;
  for (int round = 0; round < 5; ++round) {
    double start = Now();
    const std::string har = capture::WriteHar(records, "1.08");
    save.push_back(Now() - start);
    bytes = har.size();
    capture::HarContents contents;
    std::string error;
    start = Now();
    if (!capture::ReadHar(har, &contents, &error) || contents.records.size() != records.size()) {
      std::printf("the HAR file did not read back: %s\n", ui::Utf8(ui::Wide(error)).c_str());
      return 1;
    }
    load.push_back(Now() - start);
    fill.push_back(Fill(list, contents.records));
  }
  std::printf("%zu records, HAR file %.1f MB\n", records.size(), static_cast<double>(bytes) / (1 << 20));
  Report("save (records to HAR text)", save);
  Report("load (HAR text to records)", load);
  Report("fill the list (10,000 rows)", fill);
  DestroyWindow(list);

  // {"log":{"entries":[{},{},...]}}: two values an entry, the budget's
  // worth (the file's two objects and the array are the other two).
  const size_t entries = (capture::kHarMaxValues - 2) / 2;
  std::string worst = "{\"log\":{\"entries\":[";
  worst.reserve(worst.size() + entries * 3 + 8);
  for (size_t i = 0; i < entries; ++i) worst += i ? ",{}" : "{}";
  worst += "]}}";
  capture::HarContents ignored;
  std::string error;
  const size_t held = g_live;
  g_peak = held;
  const double start = Now();
  capture::ReadHar(worst, &ignored, &error);
  const double parse_ms = Now() - start;
  const double peak = static_cast<double>(g_peak - held);
  std::printf("%zu values (the budget) of empty objects, %.1f MB of JSON: read in %.0f ms, %.0f MB more on the "
              "heap at the peak (%.0f bytes a value)\n",
              capture::kHarMaxValues, static_cast<double>(worst.size()) / (1 << 20), parse_ms, peak / (1 << 20),
              peak / static_cast<double>(capture::kHarMaxValues));
  worst.insert(worst.size() - 3, ",{}");
  const bool refused = !capture::ReadHar(worst, &ignored, &error);
  std::printf("one entry more: %s\n", refused ? ui::Utf8(ui::Wide(error)).c_str() : "read (the budget did not hold)");
  return 0;
}
