// Prints the longest time Korrin's main window's thread went without taking
// a message, while the network is slow: during the start (a feed page that
// answers after three seconds), while the logo wall's pictures take four
// seconds, and during a POST test against a server that answers after three.
// A probe thread asks the window WM_NULL again and again; the longest wait
// for an answer is the longest time the thread was busy. Goal: under 50 ms.
// Run from the build tree: ./wine-run.sh bench/responsiveness_bench.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "testsupport/driver.h"
#include "testsupport/http_server.h"
#include "testsupport/probe.h"
#include "ui/text.h"

namespace {

double Now() { return drive::WindowProbe::Now(); }

// Korrin's main window, hidden or not, as soon as it exists: its title is
// read without asking the window, which answers only once it is built.
HWND MainWindowOf(const drive::Program& korrin) {
  HWND found = nullptr;
  drive::WaitUntil(
      [&] {
        for (HWND w : korrin.Windows()) {
          wchar_t title[16] = {};
          InternalGetWindowText(w, title, 16);
          if (std::wstring(title) == L"Korrin") found = w;
        }
        return found != nullptr;
      },
      30000);
  return found;
}

std::string Bmp88x31(unsigned char shade) {
  const int row = (88 * 3 + 3) & ~3;
  std::string bmp(54 + row * 31, static_cast<char>(shade));
  const unsigned char header[54] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 88, 0, 0, 0, 31,
                                    0,   0,   0, 1, 0, 24, 0};
  std::copy(std::begin(header), std::end(header), bmp.begin());
  const auto size = static_cast<unsigned>(bmp.size());
  for (int i = 0; i < 4; ++i) bmp[2 + i] = static_cast<char>(size >> (8 * i));
  return bmp;
}

void Report(const char* phase, double longest, double seconds) {
  std::printf("%-52s longest without a message %7.1f ms over %4.1f s  (goal < 50 ms)\n", phase, longest, seconds);
}

}  // namespace

int main() {
  drive::LoopbackServer server;
  std::string logos;
  for (int i = 1; i <= 6; ++i) {
    drive::Resource logo;
    logo.body = Bmp88x31(static_cast<unsigned char>(40 * i));
    server.Serve("/logo/" + std::to_string(i) + ".bmp", logo);
    server.Hold("/logo/" + std::to_string(i) + ".bmp", true);
    logos += server.Url("/logo/" + std::to_string(i) + ".bmp") + "|";
  }
  drive::Resource feed;
  feed.body = "文章开始最新版本[1.08]最新版本公告[测速]公告广告LOGO[" + logos +
              "]广告LOGO广告LOGO地址[http://127.0.0.1/]广告LOGO地址文章结束";
  server.Serve("/feed", feed);
  drive::Resource answer;
  answer.body = "<html>answered</html>";
  server.Serve("/post", answer);
  server.Hold("/feed", true);
  server.Hold("/post", true);

  const std::string ini = "[皮肤]\r\n目录=\\set\\skin.ini\r\n[更新]\r\n地址=" + server.Url("/feed") + "\r\n";
  drive::ProgramDir dir(&ini);
  const double started = Now();
  auto korrin = drive::Program::Start(dir.path(), L"Korrin.exe");
  if (!korrin) return 1;
  HWND main = MainWindowOf(*korrin);
  if (!main) return 1;
  drive::WindowProbe probe(main);

  // The start: the feed answers three seconds after it was asked.
  std::thread release_feed([&] {
    drive::WaitUntil([&] { return !server.Requests().empty(); }, 20000);
    Sleep(3000);
    server.Hold("/feed", false);
  });
  drive::WaitUntil([&] { return IsWindowVisible(main) != FALSE; }, 20000);
  const double shown = Now();
  std::printf("main window shown %.0f ms after the start, the feed unanswered\n", shown - started);
  Report("start, until the window showed", probe.TakeLongest(), (shown - started) / 1000.0);
  release_feed.join();
  drive::WaitUntil([&] { return drive::Text(drive::Find(main, L"标签_状态条")).find(L"测速") != std::wstring::npos; });
  Report("start, from then until the feed answered (3 s)", probe.TakeLongest(), (Now() - shown) / 1000.0);

  // The logo wall: its pictures arrive four seconds after they are asked for.
  const double wall_start = Now();
  std::thread release_logos([&] {
    Sleep(4000);
    for (int i = 1; i <= 6; ++i) server.Hold("/logo/" + std::to_string(i) + ".bmp", false);
  });
  drive::WaitUntil([&] { return drive::FindAll(main, L"图片框_logo1").size() == 13; }, 60000);
  release_logos.join();
  Report("logo wall, until its pictures arrived (4 s)", probe.TakeLongest(), (Now() - wall_start) / 1000.0);

  // A POST test against a server that answers after three seconds.
  drive::Click(drive::Find(main, L"顶部导航2"));
  drive::Click(drive::Find(main, L"超级按钮_抓包导航", L"POST测试"));
  drive::SetText(drive::Find(main, L"编辑框_post地址"), ui::Wide(server.Url("/post")));
  drive::SetText(drive::Find(main, L"编辑框_数据"), L"a=1");
  probe.TakeLongest();
  const double post_start = Now();
  drive::Click(drive::Find(main, L"超级按钮_按钮_post"));
  std::thread release_post([&] {
    Sleep(3000);
    server.Hold("/post", false);
  });
  drive::WaitUntil([&] { return drive::Text(drive::Find(main, L"编辑框_返回文本")) == L"<html>answered</html>"; }, 20000);
  release_post.join();
  Report("POST test, until the slow server answered", probe.TakeLongest(), (Now() - post_start) / 1000.0);
  for (const auto& [at, ms] : probe.SlowWaits())
    std::printf("  a wait of %.0f ms from %.0f ms after the start\n", ms, at - started);
  if (probe.Unanswered()) std::printf("%d questions were not answered within 20 s\n", probe.Unanswered());
  return 0;
}
