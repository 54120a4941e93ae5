// Prints the speed of the character-set conversions and of URL escaping.
// Usage: encoding_bench.exe <GBK text file>   (see encoding_bench.sh)
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/encoding.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

double Seconds(const std::function<void()>& work) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  work();
  QueryPerformanceCounter(&end);
  return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Report(const char* name, size_t bytes, double seconds) {
  std::printf("%-34s %8.1f MB/s  (%.3f s for %.1f MB)\n", name, static_cast<double>(bytes) / 1e6 / seconds, seconds,
              static_cast<double>(bytes) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: encoding_bench <GBK text file>\n");
    return 2;
  }
  ui::Bytes data = ui::ReadFileBytes(ui::Wide(argv[1]));
  const std::string text(data.begin(), data.end());
  std::string utf8;
  Report("GbkToUtf8", text.size(), Seconds([&] { utf8 = core::GbkToUtf8(text); }));
  Report("Utf8ToGbk", utf8.size(), Seconds([&] { core::Utf8ToGbk(utf8); }));
  std::printf("variant mapping by the %s\n", core::ChineseVariantSource() == core::VariantSource::Platform ? "platform" : "table");
  Report("ToTraditional", text.size(), Seconds([&] { core::ToTraditional(text); }));

  // A megabyte escaped and back, as the tools page does on its window's
  // thread: it has to be quick enough to need no slices.
  const std::string mb = text.substr(0, 1000000);
  std::string escaped;
  Report("UrlEscapeAll", mb.size(), Seconds([&] { escaped = core::UrlEscapeAll(mb); }));
  Report("UrlUnescape", mb.size(), Seconds([&] { core::UrlUnescape(escaped); }));
  return 0;
}
