// The tools window's pages "截图" and "图标提取" end to end: a window of ours
// painted with known pixels captured through the overlay with the real
// mouse, the picture saved in each format, and icons extracted from our own
// test programs through the real file dialogs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
// GDI+ headers expect min and max from windows.h, which NOMINMAX removes.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/driver.h"
#include "testsupport/korrin.h"
#include "ui/clipboard.h"
#include "ui/image.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

// The test's own window: every pixel's colour is known.
constexpr int kPatternX = 40, kPatternY = 700, kPatternW = 240, kPatternH = 180;

COLORREF PatternPixel(int x, int y) { return RGB((x * 7) & 255, (y * 11) & 255, (x ^ y) & 255); }

LRESULT CALLBACK PatternProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    std::vector<uint32_t> pixels(static_cast<size_t>(kPatternW) * kPatternH);
    for (int y = 0; y < kPatternH; ++y)
      for (int x = 0; x < kPatternW; ++x) {
        const COLORREF c = PatternPixel(x, y);
        pixels[static_cast<size_t>(y) * kPatternW + x] = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
      }
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kPatternW, -kPatternH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(dc, 0, 0, kPatternW, kPatternH, 0, 0, 0, kPatternH, pixels.data(), &info, DIB_RGB_COLORS);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND ShowPattern() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PatternProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KorrinPattern";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(WS_EX_TOPMOST, L"KorrinPattern", L"", WS_POPUP | WS_VISIBLE, kPatternX, kPatternY, kPatternW,
                           kPatternH, nullptr, nullptr, wc.hInstance, nullptr);
  UpdateWindow(w);
  drive::WaitUntil([&] { return drive::ScreenPixel(w, 7, 5) == PatternPixel(7, 5); });
  return w;
}

// The clipboard's bitmap, as its width, height and pixels top-down.
struct Pixels {
  int width = 0, height = 0;
  std::vector<COLORREF> at;  // row by row from the top
};

Pixels ClipboardPixels() {
  Pixels p;
  if (!OpenClipboard(nullptr)) return p;
  if (HANDLE data = GetClipboardData(CF_DIB)) {
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
    // 24- or 32-bit colours, after the header and, for BI_BITFIELDS, the
    // three masks (which must be the usual ones: red, green, blue bytes).
    const auto* masks = reinterpret_cast<const DWORD*>(header + 1);
    const bool bitfields = header && header->biCompression == BI_BITFIELDS;
    if (header && (header->biBitCount == 32 || header->biBitCount == 24) &&
        (header->biCompression == BI_RGB ||
         (bitfields && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF))) {
      p.width = header->biWidth;
      p.height = std::abs(header->biHeight);
      const auto* bits = reinterpret_cast<const unsigned char*>(header) + header->biSize + (bitfields ? 12 : 0);
      const int step = header->biBitCount / 8, stride = (p.width * step + 3) & ~3;
      for (int y = 0; y < p.height; ++y) {
        const int row = header->biHeight > 0 ? p.height - 1 - y : y;
        for (int x = 0; x < p.width; ++x) {
          const unsigned char* px = bits + row * stride + x * step;
          p.at.push_back(RGB(px[2], px[1], px[0]));
        }
      }
    }
    GlobalUnlock(data);
  }
  CloseClipboard();
  return p;
}

// What the screen shows in the rectangle, read before an overlay covers it.
Pixels ScreenPixels(const RECT& r) {
  Pixels p;
  p.width = r.right - r.left;
  p.height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, p.width, p.height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  for (int i = 0; i < p.width * p.height; ++i) {
    const uint32_t v = static_cast<const uint32_t*>(bits)[i];
    p.at.push_back(RGB((v >> 16) & 255, (v >> 8) & 255, v & 255));
  }
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return p;
}

// A picture file decoded by GDI+.
Pixels Decode(const std::wstring& path) {
  ui::StartImaging();
  Pixels p;
  Gdiplus::Bitmap bitmap(path.c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return p;
  p.width = static_cast<int>(bitmap.GetWidth());
  p.height = static_cast<int>(bitmap.GetHeight());
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      Gdiplus::Color c;
      bitmap.GetPixel(x, y, &c);
      p.at.push_back(RGB(c.GetR(), c.GetG(), c.GetB()));
    }
  return p;
}

std::string Read(const std::wstring& path) {
  const ui::Bytes b = ui::ReadFileBytes(path);
  return std::string(b.begin(), b.end());
}

class ToolsPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Start(L"顶部导航3"));
    korrin = &session.program();
    main = session.main();
    tools = korrin->Find(L"窗口_常用工具");
    ASSERT_TRUE(tools);
  }
  HWND Control(const wchar_t* name, const wchar_t* caption = L"") const { return drive::Find(tools, name, caption); }
  void Page(const wchar_t* caption) { drive::Click(Control(L"超级按钮_常用工具", caption)); }
  // Starts a capture from the screen-capture page; its overlay once it shows.
  HWND OpenOverlay() {
    drive::Click(Control(L"超级按钮_截图", L"开始截图"));
    HWND overlay = nullptr;
    EXPECT_TRUE(drive::WaitUntil(
        [&] { return (overlay = FindWindowW(L"KorrinCaptureOverlay", nullptr)) && IsWindowVisible(overlay); }));
    drive::PauseAndPing(overlay);
    return overlay;
  }
  // Opens a capture, clicks at `on` (after Ctrl when `step_out`), takes the
  // outlined window with Enter and expects the clipboard to hold exactly
  // the pixels the frozen screen showed in `rect`.
  void TakeWithAClick(POINT on, const RECT& rect, bool step_out, const wchar_t* shot = nullptr);
  // Clicks a bar button by message: the handler's dialog may come up
  // before the click returns.
  void Press(const wchar_t* name, const wchar_t* caption) { PostMessageW(Control(name, caption), BM_CLICK, 0, 0); }
  // Once Korrin has taken input given after the event under test (see
  // KorrinSession::InputMarkerArrived): then the event has been handled.
  ::testing::AssertionResult KorrinTookTheInput() const { return session.InputMarkerArrived(main); }
  // Saves the canvas's picture through the save dialog as that file type.
  // The page writes the file when the dialog has gone, before it takes
  // further input.
  std::wstring Save(const wchar_t* name, int file_type) {
    Press(L"超级按钮_截图", L"保存图片");
    HWND dialog = drive::WaitFileDialog(*korrin);
    EXPECT_TRUE(dialog);
    const std::wstring path = dir.path() + L"\\" + name;
    if (dialog) drive::ChooseFile(dialog, path, file_type);
    EXPECT_TRUE(KorrinTookTheInput());
    return path;
  }
  // Extracts the icons of a file through the open dialog; the list's count
  // once the page has worked the file (when the dialog has gone, before it
  // takes further input).
  int Extract(const std::wstring& file) {
    Press(L"超级按钮_图标工具", L"打开文件");
    HWND dialog = drive::WaitFileDialog(*korrin);
    EXPECT_TRUE(dialog);
    if (dialog) drive::ChooseFile(dialog, file);
    EXPECT_TRUE(KorrinTookTheInput());
    return drive::ListCount(Control(L"超级列表框2"));
  }
  // Korrin's dialogs (#32770), shown or not yet.
  int Dialogs() const {
    int n = 0;
    for (HWND w : korrin->Windows()) n += drive::ClassOf(w) == L"#32770";
    return n;
  }
  std::wstring Icon(int n) const { return dir.path() + L"\\set\\t_lg\\" + std::to_wstring(n) + L".ico"; }

  // A program folder whose name GBK cannot write: the icons and pictures
  // are saved there as anywhere.
  drive::KorrinSession session{nullptr, drive::kNameGbkHasNot};

  const drive::ProgramDir& dir = session.dir();
  drive::Program* korrin = nullptr;
  HWND main = nullptr, tools = nullptr;
};

// A push button on the pattern window, drawn, for the overlay to take.
HWND PatternButton(HWND pattern) {
  HWND button = CreateWindowExW(0, L"Button", L"按钮", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 20, 70, 26, pattern,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  RedrawWindow(pattern, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return button;
}

void ToolsPagesTest::TakeWithAClick(POINT on, const RECT& rect, bool step_out, const wchar_t* shot) {
  HWND overlay = OpenOverlay();
  ASSERT_TRUE(overlay);
  // What the frozen screen shows there (the window's look may change with
  // the pointer and the active window until the freeze), read off the
  // overlay while the pointer, its outline and the magnifier are far away.
  drive::MouseMove({kPatternX + kPatternW + 300, kPatternY - 300});
  drive::PauseAndPing(overlay);
  const Pixels expected = ScreenPixels(rect);
  drive::MouseMove({on.x - 3, on.y});
  drive::MouseMove(on);
  drive::PauseAndPing(overlay);
  if (step_out) drive::PressKey(VK_CONTROL);
  drive::MouseDown(on);
  drive::MouseUp();
  drive::PauseAndPing(overlay);
  if (shot) drive::Screenshot(overlay, drive::ShotPath(shot));
  drive::PressKey(VK_RETURN);
  ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(overlay); }));
  const Pixels copied = ClipboardPixels();
  EXPECT_EQ(copied.width, expected.width);
  EXPECT_EQ(copied.height, expected.height);
  int wrong = 0, first = -1;
  for (size_t i = 0; i < std::min(copied.at.size(), expected.at.size()); ++i)
    if (copied.at[i] != expected.at[i]) {
      ++wrong;
      if (first < 0) first = static_cast<int>(i);
    }
  const int row = std::max(1, expected.width);
  EXPECT_EQ(wrong, 0) << "the window's pixels as the screen showed them; the first wrong at " << first % row << ","
                      << first / row << ": " << std::hex << (first >= 0 ? copied.at[first] : 0) << " for "
                      << (first >= 0 ? expected.at[first] : 0);
}

// At 150% scaling (144 DPI) the capture still reads the screen pixel for
// pixel: a window taken with a click is its rectangle of the screen exactly.
class ToolsPagesAt144Test : public ToolsPagesTest {
 protected:
  drive::ScreenDpi screen_dpi_{144};
};

TEST_F(ToolsPagesAt144Test, AWindowTakenWithAClickIsItsPixelsExactly) {
  HWND pattern = ShowPattern();
  HWND button = PatternButton(pattern);
  const RECT button_rect = drive::ScreenRect(button);
  Page(L"截图");
  TakeWithAClick({(button_rect.left + button_rect.right) / 2, (button_rect.top + button_rect.bottom) / 2}, button_rect,
                 false, L"capture-overlay-taken-144.png");
}

TEST_F(ToolsPagesTest, ADraggedRectangleOfTheScreenGoesToTheClipboardAndTheCanvasAndIsSavedInEachFormat) {
  HWND pattern = ShowPattern();
  Page(L"截图");
  drive::Click(Control(L"超级按钮_截图", L"开始截图"));
  HWND overlay = nullptr;
  ASSERT_TRUE(drive::WaitUntil([&] { return (overlay = FindWindowW(L"KorrinCaptureOverlay", nullptr)) && IsWindowVisible(overlay); }));
  drive::PauseAndPing(overlay);
  // From the bottom right to the top left: (20,30)-(119,89) of the pattern.
  const POINT from{kPatternX + 119, kPatternY + 89}, to{kPatternX + 20, kPatternY + 30};
  drive::MouseDown(from);
  for (int i = 1; i <= 8; ++i) drive::MouseMove({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  drive::Screenshot(overlay, drive::ShotPath(L"capture-overlay.png"));
  drive::MouseUp();
  drive::PauseAndPing(overlay);
  drive::DoubleClickAt(overlay, kPatternX + 60, kPatternY + 60);
  ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(overlay); }));
  ASSERT_TRUE(KorrinTookTheInput());  // the page has shown the picture

  const Pixels copied = ClipboardPixels();
  ASSERT_EQ(copied.width, 100);
  ASSERT_EQ(copied.height, 60);
  int wrong = 0;
  for (int y = 0; y < copied.height; ++y)
    for (int x = 0; x < copied.width; ++x)
      wrong += copied.at[static_cast<size_t>(y) * 100 + x] != PatternPixel(20 + x, 30 + y);
  EXPECT_EQ(wrong, 0) << "every pixel as the screen showed it";

  const RECT canvas = drive::RectInParent(Control(L"画板1"));
  EXPECT_EQ(canvas.left, 4);
  EXPECT_EQ(canvas.top, 10);
  EXPECT_EQ(canvas.right - canvas.left, 100);
  EXPECT_EQ(canvas.bottom - canvas.top, 60);
  DestroyWindow(pattern);
  drive::Screenshot(main, drive::ShotPath(L"tools-capture.png"));

  const struct {
    const wchar_t* name;
    int file_type;
    std::string magic;
    bool same_pixels;
  } saves[] = {{L"shot.png", 3, "\x89PNG", true},
               {L"shot.jpg", 1, "\xFF\xD8\xFF", false},
               {L"shot.gif", 2, "GIF8", false},
               {L"shot.bmp", 4, "BM", true}};
  for (const auto& s : saves) {
    SCOPED_TRACE(ui::Gbk(s.name));
    const std::wstring path = Save(s.name, s.file_type);
    EXPECT_EQ(Read(path).substr(0, s.magic.size()), s.magic) << "the format its type names";
    const Pixels saved = Decode(path);
    EXPECT_EQ(saved.width, 100);
    EXPECT_EQ(saved.height, 60);
    if (s.same_pixels) {
      EXPECT_TRUE(saved.at == copied.at) << "the same pixels";
    }
  }
}

// Before the first press the overlay outlines the window under the
// pointer: one click takes the pattern's button to the pixel, Ctrl and a
// click its window (each compared with what the frozen screen shows in its
// rectangle); C and Shift+C copy the colour under the pointer.
TEST_F(ToolsPagesTest, TheWindowUnderThePointerIsTakenWithAClickAndItsColourWithC) {
  HWND pattern = ShowPattern();
  HWND button = PatternButton(pattern);
  const RECT button_rect = drive::ScreenRect(button), pattern_rect = drive::ScreenRect(pattern);
  Page(L"截图");
  const POINT on_button{(button_rect.left + button_rect.right) / 2, (button_rect.top + button_rect.bottom) / 2};
  {
    SCOPED_TRACE("a click");
    TakeWithAClick(on_button, button_rect, false, L"capture-overlay-taken.png");
  }
  {
    SCOPED_TRACE("Ctrl, then a click");
    TakeWithAClick(on_button, pattern_rect, true);
  }
  auto open = [&] { return OpenOverlay(); };

  HWND overlay = open();
  ASSERT_TRUE(overlay);
  const POINT at{kPatternX + 100, kPatternY + 150};
  drive::MouseMove({at.x + 2, at.y});
  drive::MouseMove(at);
  drive::PauseAndPing(overlay);
  drive::Screenshot(overlay, drive::ShotPath(L"capture-overlay-magnifier.png"));
  const COLORREF c = PatternPixel(100, 150);
  char hex[8], triple[16];
  std::snprintf(hex, sizeof(hex), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  std::snprintf(triple, sizeof(triple), "%d,%d,%d", GetRValue(c), GetGValue(c), GetBValue(c));
  drive::PressKey('C');
  EXPECT_TRUE(drive::WaitUntil([&] { return ui::ClipboardText() == hex; })) << ui::ClipboardText();
  drive::PressKey('C', {VK_SHIFT});
  EXPECT_TRUE(drive::WaitUntil([&] { return ui::ClipboardText() == triple; })) << ui::ClipboardText();
  // Before a selection the arrows move the pointer a pixel.
  drive::PressKey(VK_RIGHT);
  POINT now{};
  EXPECT_TRUE(drive::WaitUntil([&] {
    GetCursorPos(&now);
    return now.x == at.x + 1;
  })) << now.x;
  EXPECT_EQ(now.y, at.y);
  drive::PressKey(VK_ESCAPE);
  EXPECT_TRUE(drive::WaitUntil([&] { return !IsWindow(overlay); }));
  DestroyWindow(pattern);
}

TEST_F(ToolsPagesTest, IconsAreExtractedListedAndSaved) {
  Page(L"图标提取");
  // Opened from a folder whose name GBK cannot write, too.
  const std::wstring three = dir.path() + L"\\icons \u00f6\ud55c.exe";
  ASSERT_TRUE(CopyFileW((drive::TestDir() + L"\\icons_three.exe").c_str(), three.c_str(), FALSE));
  EXPECT_EQ(Extract(three), 3);
  HWND list = Control(L"超级列表框2");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(drive::ListViewCell(list, i, 0), std::to_wstring(i + 1));
  const wchar_t* const sources[] = {L"a.ico", L"b.ico", L"c.ico"};
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Read(Icon(n)) == Read(drive::TestDir() + L"\\" + sources[n - 1])) << n;
  drive::Screenshot(main, drive::ShotPath(L"tools-icons.png"));

  // Saving with nothing selected does nothing: no dialog comes up. (One
  // would disable the window the marker's input goes to.)
  drive::SelectListItem(list, -1);
  Press(L"超级按钮_图标工具", L"保存图标");
  ASSERT_TRUE(KorrinTookTheInput());
  EXPECT_EQ(Dialogs(), 0);
  // Item 2 saved as a copy of 2.ico.
  drive::SelectListItem(list, 1);
  Press(L"超级按钮_图标工具", L"保存图标");
  HWND dialog = drive::WaitFileDialog(*korrin);
  ASSERT_TRUE(dialog);
  const std::wstring copy = dir.path() + L"\\copy-of-2.ico";
  drive::ChooseFile(dialog, copy);
  EXPECT_TRUE(drive::WaitUntil([&] { return Read(copy) == Read(Icon(2)); }));

  // A later file with one icon lists only it; the older files stay.
  EXPECT_EQ(Extract(drive::TestDir() + L"\\icons_one.exe"), 1);
  EXPECT_TRUE(Read(Icon(1)) == Read(drive::TestDir() + L"\\b.ico"));
  EXPECT_TRUE(Read(Icon(3)) == Read(drive::TestDir() + L"\\c.ico"));
  EXPECT_EQ(Extract(drive::TestDir() + L"\\c.ico"), 1) << "an icon file is one icon";
  EXPECT_EQ(Extract(drive::TestDir() + L"\\arch_probe.exe"), 0) << "a program without icons";
}

}  // namespace
