// Prints the speed of the character-set conversions and of URL escaping with
// and without the window's message processing between bytes.
// Usage: encoding_bench.exe <GBK text file>   (see encoding_bench.sh)
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/encoding.h"
#include "ui/form.h"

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
  ui::Bytes data = ui::ReadFileBytes(argv[1]);
  const std::string text(data.begin(), data.end());
  std::string utf8;
  Report("GbkToUtf8", text.size(), Seconds([&] { utf8 = GbkToUtf8(text); }));
  Report("Utf8ToGbk", utf8.size(), Seconds([&] { Utf8ToGbk(utf8); }));
  std::printf("variant mapping by the %s\n", ChineseVariantSource() == VariantSource::Platform ? "platform" : "table");
  Report("ToTraditional", text.size(), Seconds([&] { ToTraditional(text); }));

  // Escaping runs on the GUI thread and lets a window process its messages.
  ui::Init();
  const ui::FormDef form_def{"窗口_测速", "测速", 200, 100, false, RGB(255, 255, 255)};
  auto* form = new ui::Form(form_def, nullptr, 0);
  form->ShowCentred();
  const std::string mb = text.substr(0, 1000000);
  std::string escaped;
  const double plain = Seconds([&] { escaped = UrlEscapeAll(mb); });
  const double pumped = Seconds([&] { escaped = UrlEscapeAll(mb, ui::KeepResponsive); });
  const double every = Seconds([&] { UrlEscapeAll(mb.substr(0, 10000), ui::ProcessMessages); }) * 100;
  Report("UrlEscapeAll, no messages", mb.size(), plain);
  Report("UrlEscapeAll, messages when due", mb.size(), pumped);
  Report("UrlEscapeAll, queue read every byte", mb.size(), every);
  const double unplain = Seconds([&] { UrlUnescape(escaped); });
  const double unpumped = Seconds([&] { UrlUnescape(escaped, ui::KeepResponsive); });
  Report("UrlUnescape, no messages", mb.size(), unplain);
  Report("UrlUnescape, messages when due", mb.size(), unpumped);
  std::printf("message processing costs x%.1f (escape), x%.1f (unescape)\n", pumped / plain, unpumped / unplain);
  DestroyWindow(form->hwnd());
  return 0;
}
