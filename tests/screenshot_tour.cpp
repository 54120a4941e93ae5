// Takes the README's pictures from the real programs: Korrin page by page
// (the capture page with sievo's requests in it, and with a program the
// user chose from its list, the spy describing a
// window, the about page with a logo wall from a loopback feed), sievo, the
// screen-capture overlay and the updater at work. Each picture shows one
// window. Not a test: scripts/screenshots.sh runs it.
//   screenshot_tour.exe <folder>
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "core/update_command.h"
#include "testsupport/driver.h"
#include "testsupport/http_bodies.h"
#include "testsupport/korrin.h"
#include "testsupport/http_server.h"
#include "testsupport/tour.h"
#include "tests/spy_picking.h"
#include "ui/image.h"
#include "ui/text.h"

namespace {

// Set once in main before the tests run, and read by Shot and by the pictures saved straight from
// the screen. Each of them adds the backslash itself, so the folder is given without one.
std::wstring g_folder;

// An 88x31 logo: a coloured plate with a word on it, as a 24-bit BMP.
std::string Logo(const wchar_t* word, COLORREF plate) {
  // BMP rows are padded to a multiple of four bytes. Here 88 * 3 = 264 already is one, so (264 +
  // 3) & ~3 stays 264; a width of 87 would give 261, rounded up to 264.
  const int w = 88, h = 31, row = (w * 3 + 3) & ~3;
  BITMAPINFO info{};
  // A positive height makes the rows run bottom-up, the order a BMP file with a positive height
  // stores them in, so the bits can be appended below unchanged.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT r{0, 0, w, h};
  HBRUSH brush = CreateSolidBrush(plate);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextW(dc, word, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old_font);
  DeleteObject(font);
  // GDI may batch its drawing, so it has to be flushed before the program reads the section's
  // memory through bits.
  GdiFlush();
  // 14 bytes of file header and 40 of info header. Fields not written below stay zero, which for
  // the compression field means BI_RGB.
  std::string bmp(54, '\0');
  // Writes the value lowest byte first, as BMP wants, and byte by byte because offset 2 is not
  // aligned. The file size 54 + 264 * 31 = 8238 (0x202E) becomes 2E 20 00 00.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(54 + row * h));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  bmp[26] = 1;
  bmp[28] = 24;
  // The bits belong to the bitmap, so they are copied out before DeleteObject frees them.
  bmp.append(static_cast<const char*>(bits), static_cast<size_t>(row * h));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return bmp;
}

// Ends every process of that name on the machine that it can open, whatever the letter case and
// whoever started it. It waits up to five seconds for each, so that the process is normally gone
// before the caller goes on.
void EndAll(const wchar_t* exe) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  // Process32FirstW fails if the size is not filled in first.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, exe) != 0) continue;
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(p, 0);
      WaitForSingleObject(p, 5000);
      CloseHandle(p);
    }
  }
  CloseHandle(snapshot);
}

// A picture that fails is recorded with EXPECT, so the tour goes on to the next one.
void Shot(HWND window, const std::wstring& name) {
  const std::wstring path = g_folder + L"\\" + name + L".png";
  EXPECT_TRUE(drive::Screenshot(window, path)) << ui::Gbk(path);
}

class Tour : public ::testing::Test {
 protected:
  void SetUp() override {
    // CaptureSievo finds the browser by window class alone, so one left from an earlier run could
    // be taken for the new one.
    EndAll(L"sievo.exe");
    const struct {
      const wchar_t* word;
      COLORREF plate;
    } logos[] = {{L"Korrin", RGB(1, 52, 110)}, {L"sievo", RGB(200, 80, 20)}, {L"GBK", RGB(20, 140, 70)},
                 {L"Win32", RGB(0, 120, 215)}, {L"zlib", RGB(120, 60, 160)}, {L"WinINet", RGB(170, 30, 50)}};
    std::string list, addresses;
    for (size_t i = 0; i < std::size(logos); ++i) {
      drive::Resource logo;
      logo.body = Logo(logos[i].word, logos[i].plate);
      const std::string path = "/logo/" + std::to_string(i + 1) + ".bmp";
      server.Serve(path, logo);
      list += server.Url(path) + "|";
      addresses += "http://127.0.0.1/" + std::to_string(i + 1) + "|";
    }
    drive::Resource placeholder;
    placeholder.body = Logo(L"虚位以待", RGB(150, 150, 150));
    server.Serve("/logo/wait.bmp", placeholder);
    drive::Resource feed;
    feed.body = "文章开始最新版本[1.08]最新版本公告[欢迎使用 Korrin]公告广告LOGO[" + list + "]广告LOGO广告LOGO地址[" +
                addresses + "]广告LOGO地址期待LOGO[" + server.Url("/logo/wait.bmp") +
                "]期待LOGO期待地址[http://127.0.0.1/wait]期待地址文章结束";
    server.Serve("/feed", feed);
    drive::Resource page;
    page.body = "<html><head><title>Korrin</title></head><body>sievo</body></html>";
    server.Serve("/index.html", page);
    server.Serve("/login", page);
    const std::string ini = "[皮肤]\r\n目录=\\set\\skin.ini\r\n[更新]\r\n地址=" + server.Url("/feed") + "\r\n";
    session = std::make_unique<drive::KorrinSession>(drive::KorrinOptions().WithStartIni(&ini));
  }
  void TearDown() override {
    // Null in the updater test, which never starts Korrin.
    if (korrin) korrin->End();
    EndAll(L"sievo.exe");
  }

  // Starts capturing, lets Korrin start sievo and has sievo open two pages.
  void CaptureSievo(HWND capture) {
    drive::Click(drive::Find(capture, L"超级按钮_抓包按钮", L"开始"));
    if (HWND box = drive::WaitMessageBox(*korrin)) drive::AnswerMessageBox(box, IDYES);
    HWND browser = nullptr;
    ASSERT_TRUE(drive::WaitUntil(
        [&] { return (browser = FindWindowW(L"mzqrsievo", nullptr)) != nullptr && IsWindowVisible(browser); }, 15000));
    SetWindowPos(browser, nullptr, 20, 490, 820, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    browser_ = browser;
    HWND address = drive::Find(browser, L"组合框1");
    for (const char* path : {"/index.html", "/login?user=korrin"}) {
      const size_t before = server.Requests().size();
      drive::FocusWindow(FindWindowExW(address, nullptr, L"Edit", nullptr));
      drive::SetText(address, drive::ToWide(server.Url(path)));
      drive::PressKey(VK_RETURN);
      drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000);
    }
    HWND list = drive::Find(capture, L"超级列表框1");
    drive::WaitUntil([&] { return drive::ListCount(list) >= 2; }, 15000);
    drive::PauseAndPing(capture);
    Shot(browser, L"sievo");
    drive::FocusWindow(main);
    const RECT row = drive::ListViewRowRect(list, 1);
    drive::ClickAt(list, row.left + 10, (row.top + row.bottom) / 2);  // its data into the data box
  }

  // "乱码修复" on a log that was written as UTF-8 and read as GBK, through
  // the menu as a user takes it.
  void RepairMojibake(HWND window) {
    HWND source = drive::Find(main, L"编辑框_欲翻译"), status = drive::Find(main, L"标签_编码状态");
    const std::wstring log =
        L"[2024-05-12 10:31:07] INFO 服务器启动完成，监听端口 8080\r\n"
        L"[2024-05-12 10:31:09] WARN 配置文件 config.ini 不存在，使用默认配置\r\n"
        L"[2024-05-12 10:31:12] INFO 用户 张三 登录成功";
    const std::string utf8 = ui::Utf8(log);
    std::wstring garbled(utf8.size(), L'\0');
    garbled.resize(static_cast<size_t>(
        MultiByteToWideChar(936, 0, utf8.data(), static_cast<int>(utf8.size()), garbled.data(), static_cast<int>(utf8.size()))));
    drive::SetText(source, garbled);
    drive::Click(drive::Find(main, L"超级按钮_常用_翻译", L"编码"));
    drive::WaitUntil([] {
      HWND menu = FindWindowW(L"#32768", nullptr);
      return menu && IsWindowVisible(menu);
    });
    drive::PressKey(VK_UP);
    drive::PressKey(VK_RETURN);
    drive::WaitUntil([&] { return drive::Text(status).rfind(L"原文是", 0) == 0; }, 10000);
    drive::PauseAndPing(window);
    Shot(window, L"korrin-tools-mojibake");
  }

  // sievo opens a page the server sends gzip-compressed, chunked and in
  // GBK; its response row is shown decoded in the data box.
  void ShowDecodedPage(HWND capture) {
    const std::string page =
        "<html><head><meta charset=\"gbk\"><title>Korrin 新闻</title></head><body>\n<h1>今日新闻</h1>\n"
        "<p>程序员工具箱 Korrin 1.08 发布：抓包页面把 gzip、分块的正文解码后显示。</p>\n</body></html>";
    server.SetResponse(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n"
        "Connection: close\r\n\r\n" +
        drive::Chunked(drive::Gzip(page), 64));
    drive::Click(drive::Find(capture, L"选择框_抓取返回数据"));
    HWND address = drive::Find(browser_, L"组合框1");
    const size_t before = server.Requests().size();
    drive::FocusWindow(FindWindowExW(address, nullptr, L"Edit", nullptr));
    drive::SetText(address, drive::ToWide(server.Url("/news")));
    drive::PressKey(VK_RETURN);
    drive::WaitUntil([&] { return server.Requests().size() > before; }, 15000);
    HWND list = drive::Find(capture, L"超级列表框1");
    int row = -1;
    drive::WaitUntil(
        [&] {
          for (int i = drive::ListCount(list) - 1; i >= 0 && row < 0; --i)
            if (drive::ListViewCell(list, i, 2) == L"HTTP") row = i;
          return row >= 0;
        },
        15000);
    drive::Click(drive::Find(capture, L"超级按钮_抓包按钮", L"暂停"));
    drive::FocusWindow(main);
    const RECT r = drive::ListViewRowRect(list, row);
    drive::ClickAt(list, r.left + 10, (r.top + r.bottom) / 2);
    HWND note = drive::Find(capture, L"标签_解码");
    drive::WaitUntil([&] { return !drive::Text(note).empty(); });
    Shot(main, L"korrin-capture-decoded");
  }

  // A command as a browser's "Copy as cURL" gives it, pasted into the POST
  // tester's address box.
  void PasteCurlCommand(HWND capture) {
    const std::wstring command =
        ui::WideFromUtf8("curl '" + server.Url("/api/search") +
                         "' \\\n"
                         "  -H 'Accept: application/json' \\\n"
                         "  -H 'Content-Type: application/json' \\\n"
                         "  -b 'sid=31d4d96e' \\\n"
                         "  --data-raw '{\"keyword\":\"\xE6\x8A\x93\xE5\x8C\x85\",\"page\":1}' \\\n"
                         "  -F 'file=@report.png' \\\n"
                         "  --compressed");
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (command.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(memory), command.c_str(), (command.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      SetClipboardData(CF_UNICODETEXT, memory);
      CloseClipboard();
    }
    HWND address = drive::Find(capture, L"编辑框_post地址");
    drive::FocusWindow(address);
    drive::PressKey('V', {VK_CONTROL});
    HWND said = drive::Find(capture, L"编辑框_返回文本");
    drive::WaitUntil([&] { return !drive::Text(address).empty() && !drive::Text(said).empty(); });
  }

  drive::LoopbackServer server;
  HWND browser_ = nullptr;
  std::unique_ptr<drive::KorrinSession> session;
  drive::Program* korrin = nullptr;  // of the session
  HWND main = nullptr;
};

TEST_F(Tour, KorrinSievoAndTheOverlay) {
  ASSERT_TRUE(session->Start());
  korrin = &session->program();
  main = session->main();
  SetWindowPos(main, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::FindAll(main, L"图片框_logo1").size() == 13; }, 30000));
  drive::WalkKorrin(main, [&](const drive::TourStop& stop) {
    if (stop.name == L"capture-records") CaptureSievo(drive::Find(main, L"窗口_web抓包"));
    if (stop.name == L"capture-post") PasteCurlCommand(drive::Find(main, L"窗口_web抓包"));
    if (stop.name == L"tools-encoding") {
      drive::SetText(drive::Find(main, L"编辑框_欲翻译"), L"Korrin：程序员的工具箱");
      drive::SetText(drive::Find(main, L"编辑框_翻译结果"), L"Korrin%EF%BC%9A%E7%A8%8B%E5%BA%8F%E5%91%98");
    }
    if (stop.name == L"spy-details") {
      HWND spy = drive::Find(main, L"窗口_窗口探测");
      spy_picking::Pick(drive::Find(spy, L"图片框_窗口探测"), drive::Find(spy, L"编辑框_窗口_句柄"), main,
                        spy_picking::Centre(drive::Find(main, L"顶部导航2")));
    }
    Shot(stop.window, L"korrin-" + stop.name);
    if (stop.name == L"tools-encoding") RepairMojibake(stop.window);
    if (stop.name == L"spy-details") {
      // The properties of the window just picked.
      drive::Click(drive::Find(main, L"超级按钮_属性"));
      HWND styles = nullptr;
      ASSERT_TRUE(drive::WaitUntil([&] {
        styles = korrin->Find(L"超级列表框_窗口样式");
        return styles && drive::ListCount(styles) > 0;
      }));
      HWND window = GetAncestor(styles, GA_ROOT);
      drive::PauseAndPing(window);
      Shot(window, L"korrin-spy-properties");
      PostMessageW(window, WM_CLOSE, 0, 0);
      drive::WaitUntil([&] { return !IsWindow(window); });
    }
    if (stop.name == L"capture-records") {
      // The record menu, opened on the data box.
      HWND data = drive::Find(main, L"编辑框_抓包数据");
      drive::RightClickAt(data, 80, 12);
      HWND menu = nullptr;
      drive::WaitUntil([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); });
      Sleep(200);
      const RECT w = drive::ScreenRect(main), m = drive::ScreenRect(menu);
      ui::SaveScreenRect(RECT{w.left, w.top, w.right, std::max(w.bottom, m.bottom + 4)},
                         g_folder + L"\\korrin-capture-menu.png");
      drive::PressKey(VK_ESCAPE);
      drive::WaitUntil([&] { return !IsWindowVisible(menu); });
      ShowDecodedPage(drive::Find(main, L"窗口_web抓包"));
    }
    if (stop.name == L"tools-screen") {
      // The overlay over Korrin's own window, a rectangle half dragged.
      drive::Click(drive::Find(main, L"超级按钮_截图", L"开始截图"));
      HWND overlay = nullptr;
      ASSERT_TRUE(drive::WaitUntil(
          [&] { return (overlay = FindWindowW(L"KorrinCaptureOverlay", nullptr)) && IsWindowVisible(overlay); }));
      drive::PauseAndPing(overlay);
      RECT r = drive::ScreenRect(main);
      // Before a press: the control under the pointer outlined, and the
      // magnifier beside the pointer.
      const RECT button = drive::ScreenRect(drive::Find(main, L"超级按钮_截图", L"保存图片"));
      drive::MouseMove({button.left + 20, button.top + 10});
      drive::PauseAndPing(overlay);
      Sleep(200);
      ui::SaveScreenRect(RECT{r.left, r.top, r.right + 40, r.bottom}, g_folder + L"\\overlay-hover.png");
      drive::MouseDown({r.left + 140, r.top + 120});
      for (int i = 1; i <= 6; ++i) drive::MouseMove({r.left + 140 + 50 * i, r.top + 120 + 16 * i});
      drive::PauseAndPing(overlay);
      Sleep(200);
      ui::SaveScreenRect(RECT{r.left, r.top, r.right + 40, r.bottom}, g_folder + L"\\overlay.png");
      drive::MouseUp();
      drive::PressKey(VK_ESCAPE);
      drive::PressKey(VK_ESCAPE);
      drive::WaitUntil([&] { return !IsWindow(overlay); });
    }
  });
}

// "选择…" with a program of the user's own among the running ones, then
// that program captured: its GET and GBK POST listed with their process.
TEST_F(Tour, AnyProgramCaptured) {
  const std::wstring client_exe = session->dir().path() + L"\\LoginTool.exe";
  ASSERT_TRUE(CopyFileW((drive::TestDir() + L"\\http_client.exe").c_str(), client_exe.c_str(), FALSE));
  auto client = drive::Program::Start(session->dir().path(), L"LoginTool.exe", drive::ToWide("winhttp " + server.Url("")));
  ASSERT_TRUE(client);
  HWND client_window = client->WaitWindow(L"KorrinHttpClient");
  ASSERT_TRUE(client_window);
  ASSERT_TRUE(session->Start(L"顶部导航2", L"窗口_web抓包"));
  korrin = &session->program();
  main = session->main();
  SetWindowPos(main, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND capture = drive::Find(main, L"窗口_web抓包");
  drive::Click(drive::Find(capture, L"按钮_选择进程"));
  HWND programs = korrin->WaitControl(L"超级列表框_程序");
  ASSERT_TRUE(programs);
  const std::wstring id = std::to_wstring(client->pid());
  int row = -1;
  ASSERT_TRUE(drive::WaitUntil([&] {
    for (int i = 0; i < drive::ListCount(programs) && row < 0; ++i)
      if (drive::ListViewCell(programs, i, 1) == id) row = i;
    return row >= 0;
  }));
  const RECT r = drive::ListViewRowRect(programs, row);
  drive::ClickAt(programs, r.left + 20, (r.top + r.bottom) / 2);
  drive::PauseAndPing(GetAncestor(programs, GA_ROOT));
  Shot(GetAncestor(programs, GA_ROOT), L"korrin-capture-chooser");
  drive::DoubleClickAt(programs, r.left + 20, (r.top + r.bottom) / 2);
  ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(programs); }));
  drive::Click(drive::Find(capture, L"超级按钮_抓包按钮", L"开始"));
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::Find(capture, L"超级按钮_抓包按钮", L"暂停") != nullptr; }, 20000));
  PostMessageW(client_window, WM_APP + 1, 1, 0);
  PostMessageW(client_window, WM_APP + 1, 2, 0);
  HWND list = drive::Find(capture, L"超级列表框1");
  drive::WaitUntil([&] { return drive::ListCount(list) >= 3; }, 15000);
  drive::PauseAndPing(capture);
  Shot(main, L"korrin-capture-program");
  client->End();
}

TEST_F(Tour, TheUpdaterAtWork) {
  // A package that arrives slowly keeps the window at its download.
  drive::Resource package;
  package.body = std::string(4 << 20, 'k');
  package.bytes_per_second = 256 << 10;
  server.Serve("/Korrin-1.09.zip", package);
  const std::vector<std::wstring> fields = {L"Korrin自动更新程序", L"如果更新不了,请直接到官方下载,点击进入",
                                            L"http://127.0.0.1/home", session->dir().path() + L"\\absent.exe",
                                            ui::Wide(server.Url("/Korrin-1.09.zip")), L"更新完成", L"假"};
  auto update = drive::Program::Start(session->dir().path(), L"update.exe", core::EncodeUpdateFields(fields));
  ASSERT_TRUE(update);
  HWND window = update->WaitWindow();
  ASSERT_TRUE(window);
  Sleep(3500);  // two rounds of the once-a-second progress
  Shot(window, L"update");
  // TearDown ends only Korrin and sievo, so the updater is ended here, in mid-download.
  update->End();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Checked after InitGoogleTest, which removes its own flags from argv, so argv[1] is the folder
  // even when a test filter is passed.
  if (argc < 2) {
    std::fprintf(stderr, "usage: screenshot_tour.exe <folder>\n");
    return 2;
  }
  g_folder = ui::Wide(argv[1]);
  // Creates the last level only, so the parent must exist. A folder that is already there makes
  // the call fail harmlessly, and the result is ignored.
  CreateDirectoryW(g_folder.c_str(), nullptr);
  return RUN_ALL_TESTS();
}
